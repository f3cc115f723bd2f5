// Reports read from outside: poppler's pdfinfo, pdffonts, pdftotext, pdfimages and pdftoppm, and qpdf.
#include "ReportData.h"
#include "platform/LogFile.h"
#include "support/FsyncWatch.h"
#include "support/TempHome.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numeric>

namespace fs = std::filesystem;
using rtest::Quote;
using rtest::Shell;

namespace
{

// Writes PDF reports from made-up recordings and judges them with outside command line programs,
// so the report code is not measured by its own idea of a page. Text and structure are checked in
// the tools' output. For measurements one strip is rendered to pixels, colour tests sort these
// into trace, grid and marker, and Runs turns a row or column of them into line centres. The
// expected positions rest on samples 2 ms apart, so at 25 mm/s one sample takes 0.05 mm.
constexpr double kDpi = 254; // 10 pixels to the millimetre

// The owner's name has letters outside Latin-1, so the report must write real Unicode text and the
// font must have the glyphs. The fields are fixed arrays, and snprintf keeps each copy within its
// array.
PatientInfo Patient()
{
    PatientInfo p;
    std::snprintf(p.pname, sizeof p.pname, "%s", "Rex");
    std::snprintf(p.ofirstname, sizeof p.ofirstname, "%s", "Łucja");
    std::snprintf(p.olastname, sizeof p.olastname, "%s", "Ďáblová-Müller");
    std::snprintf(p.dcmpid, sizeof p.dcmpid, "%s", "PID-0815");
    return p;
}

// The sample places the strip and the time is only printed, so a caller must keep the two in step:
// recordings here start at 14:05:09, and sample 5000 is 10 s later, at second 19.
Bookmark Mark(int sample, int second = 19)
{
    Bookmark b;
    b.sample = sample;
    b.time = {2024, 3, 2, 14, 5, second};
    return b;
}

class PdfOutsideTest : public mvtest::HomeTest
{
protected:
    // Writes a report of the bookmarks; the steps and lead count as the view would pass them.
    fs::path Write(Fclass* ecg, std::vector<Bookmark> marks, int feed = 5, int gain = 2, int leads = 1,
                   const fs::path& logo = MV_REPORT_LOGO, const std::string& name = "report.pdf")
    {
        PdfEcgReport report;
        // Speed and gain are step numbers, not physical values: the defaults, 5 and 2, stand for
        // 25 mm/s and 10 mm/mV.
        report.SetPaperSpeed(feed);
        report.SetAmplitude(gain);
        report.SetLeadMode(leads);
        report.SetLogoFile(logo);
        ReportInfo info;
        info.bookmarks = std::move(marks);
        fs::path out = home->Root() / name;
        std::string error;
        // A failed write is reported but does not stop the test; the path is returned all the
        // same.
        EXPECT_TRUE(report.WritePdf(info, Patient(), ecg, out.string(), " 02. Mar 2024, 14:05:09",
                                    "Tierarztpraxis Sonnenhof", error))
            << error;
        return out;
    }
    // The page's text laid out, each run of blanks as one.
    std::string Text(const fs::path& pdf, int page)
    {
        // The same number as first and last page limits the text to one page. The layout mode
        // keeps a caption's parts on one line, in reading order.
        std::string text = Shell("pdftotext -layout -f " + std::to_string(page) + " -l " +
                                 std::to_string(page) + " " + Quote(pdf.string()) + " - 2>/dev/null");
        std::string out;
        // Blanks alone are merged, line ends stay. Expected texts can then be written with single
        // blanks, however far apart the parts stand on the page.
        for (char c : text)
            if (c != ' ' || out.empty() || out.back() != ' ')
                out += c;
        return out;
    }
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        // The search goes on one character after a hit, so overlapping hits would count too.
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

// The rows of trace pixels in one column of the strip, as their mean.
double TraceRow(const rtest::Render& r, int x)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < r.picture.height; ++y)
        if (rtest::IsTrace(r.picture.At(x, y)))
            sum += y, ++n;
    // The mean gives the middle of a line several pixels thick: rows 40, 41 and 42 give 41. A
    // column without trace gives -1, which no real row can be.
    return n ? sum / n : -1;
}

TEST_F(PdfOutsideTest, DocumentTextsFontsAndPages)
{
    auto ecg = rtest::MakeRecording(home->Root() / "a.ecg", 30000, [](int) { return 0.0; });
    fs::path one = Write(ecg.get(), {Mark(5000)}, 5, 2, 3, MV_REPORT_LOGO, "one.pdf");
    // Three bookmarks are one more than a page holds, which forces a second page. The seconds 29
    // and 39 belong to samples 10000 and 15000.
    fs::path three = Write(ecg.get(), {Mark(5000), Mark(10000, 29), Mark(15000, 39)}, 5, 2, 3, MV_REPORT_LOGO,
                           "three.pdf");

    int status = -1;
    std::string info = Shell("pdfinfo " + Quote(one.string()), &status);
    EXPECT_EQ(status, 0);
    // The line end is part of the search, or 1 would also match 10 and more pages.
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       612 x 792 pts (letter)"), std::string::npos) << info;
    info = Shell("pdfinfo " + Quote(three.string()));
    EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
    for (const fs::path& pdf : {one, three})
    {
        // Only the exit status counts: qpdf returns 0 when it finds neither errors nor warnings.
        Shell("qpdf --check " + Quote(pdf.string()) + " >/dev/null 2>&1", &status);
        EXPECT_EQ(status, 0) << pdf;
    }

    // Every text in the embedded Liberation Sans, with Unicode.
    std::string fonts = Shell("pdffonts " + Quote(one.string()) + " 2>/dev/null");
    EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
    // The three "yes" say that the font is embedded, is a subset and has a map back to Unicode.
    // Without that map the text could not be searched or copied.
    EXPECT_NE(fonts.find("CID TrueType      Identity-H       yes yes yes"), std::string::npos) << fonts;
    EXPECT_EQ(Count(fonts, "\n"), 3) << fonts; // the heading, its rule and one font

    std::string page = Text(one, 1);
    for (const char* expected :
         {"Talvo Mirovanta", "Tierarztpraxis Sonnenhof", "Patient Name: Rex, Łucja Ďáblová-Müller",
          "Patient ID: PID-0815", "Sat | 02. Mar | 14:05:19 Paper Speed: 25.0 mm/s Amplitude: 10.0 mm/mV",
          "02. Mar 2024, 14:05:09 Page 01 of 01", "III"})
        EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;
    EXPECT_EQ(Count(page, "Paper Speed"), 1);

    // Three bookmarks: two strips on page 1, one on page 2; header and footer on both.
    std::string p1 = Text(three, 1), p2 = Text(three, 2);
    EXPECT_EQ(Count(p1, "Paper Speed"), 2);
    EXPECT_NE(p1.find("14:05:29 Paper Speed"), std::string::npos) << p1;
    EXPECT_EQ(Count(p2, "Paper Speed"), 1);
    EXPECT_NE(p2.find("14:05:39 Paper Speed"), std::string::npos) << p2;
    EXPECT_NE(p1.find("Page 01 of 02"), std::string::npos);
    EXPECT_NE(p2.find("Page 02 of 02"), std::string::npos);
    for (const char* each : {"Talvo Mirovanta", "Tierarztpraxis Sonnenhof", "Patient ID: PID-0815"})
        EXPECT_NE(p2.find(each), std::string::npos) << each;

    // The logo is one image on each page.
    std::string images = Shell("pdfimages -list " + Quote(three.string()));
    // Counting the rgb rows leaves out a transparency mask, which pdfimages lists as a row of its
    // own.
    EXPECT_EQ(Count(images, " rgb "), 2) << images;
}

TEST_F(PdfOutsideTest, GridTraceAndMarkerColoursMeasureTrue)
{
    // 1 mV from record 4001 to 4500 and an event before record 5232; bookmark at 5000.
    auto ecg = rtest::MakeRecording(home->Root() / "a.ecg", 10000,
                                    [](int i) { return i > 4000 && i <= 4500 ? 1.0 : 0.0; }, {}, {5231});
    fs::path pdf = Write(ecg.get(), {Mark(5000)});
    const auto strip = PdfEcgReport::StripRect(0);
    // The margin of 20 pixels shows the edge lines in their full width; cut at the strip's border,
    // their centres would shift.
    rtest::Render r = rtest::RenderArea(pdf, kDpi, strip, 20);
    const int left = int(r.PxX(strip.left)), right = int(r.PxX(strip.right));
    const int top = int(r.PxY(strip.top)), bottom = int(r.PxY(strip.bottom));

    // Grid lines 5 mm apart each way, every second one solid (dashed lines cover half their length).
    auto coverageX = [&](int x)
    {
        // The result is the share of the column's pixels that are grey, from 0 to 1: about 0.5 for
        // a dashed line and near 1 for a solid one.
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            n += rtest::IsGrid(r.picture.At(x, y));
        return double(n) / (bottom - top + 1);
    };
    auto coverageY = [&](int y)
    {
        int n = 0;
        for (int x = left; x <= right; ++x)
            n += rtest::IsGrid(r.picture.At(x, y));
        return double(n) / (right - left + 1);
    };
    // The limit 0.3 lies below a dashed line's half and so finds both kinds; the 0.8 used further
    // down leaves the solid ones. The range starts 3 pixels outside the strip to take in the edge
    // lines.
    auto columns = rtest::Runs(left - 3, right + 4, [&](int x) { return coverageX(x) > 0.3; });
    auto rows = rtest::Runs(top - 3, bottom + 4, [&](int y) { return coverageY(y) > 0.3; });
    // 170 mm in steps of 5 mm are 34 gaps and so 35 lines; 95 mm are 19 gaps and 20 lines.
    ASSERT_EQ(columns.size(), 35u);
    ASSERT_EQ(rows.size(), 20u);
    for (size_t i = 1; i < columns.size(); ++i)
        EXPECT_NEAR((columns[i] - columns[i - 1]) / r.PxPerMm(), 5.0, 0.15) << i;
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_NEAR((rows[i] - rows[i - 1]) / r.PxPerMm(), 5.0, 0.15) << i;
    EXPECT_NEAR((columns.back() - columns.front()) / r.PxPerMm(), 170.0, 0.3);
    auto solid = rtest::Runs(left - 3, right + 4, [&](int x) { return coverageX(x) > 0.8; });
    // Solid lines stand every 10 mm: 17 gaps in 170 mm, 18 lines.
    ASSERT_EQ(solid.size(), 18u);
    EXPECT_NEAR((solid[1] - solid[0]) / r.PxPerMm(), 10.0, 0.15);
    // All four edges are solid, the bottom one too, though 95 mm is an odd number of 5 mm steps.
    EXPECT_NEAR(solid.front(), columns.front(), 1.0);
    EXPECT_NEAR(solid.back(), columns.back(), 1.0);
    auto solidRows = rtest::Runs(top - 3, bottom + 4, [&](int y) { return coverageY(y) > 0.8; });
    // Downwards the solid lines at 0 to 90 mm are ten, and the bottom edge at 95 mm is the
    // eleventh.
    ASSERT_EQ(solidRows.size(), 11u);
    EXPECT_NEAR(solidRows.front(), rows.front(), 1.0);
    EXPECT_NEAR(solidRows.back(), rows.back(), 1.0);

    // Exact colours at the centre of the wide lines: the grey grid, the blue trace, the pink marker.
    auto has = [&](int rr, int gg, int bb)
    {
        for (int y = 0; y < r.picture.height; ++y)
            for (int x = 0; x < r.picture.width; ++x)
            {
                // Three steps of tolerance in each channel allow for rounding in the renderer, yet
                // a blended edge pixel hardly passes.
                const unsigned char* p = r.picture.At(x, y);
                if (std::abs(p[0] - rr) <= 3 && std::abs(p[1] - gg) <= 3 && std::abs(p[2] - bb) <= 3)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(has(166, 166, 166));
    EXPECT_TRUE(has(69, 69, 255));
    EXPECT_TRUE(has(255, 181, 181));

    // The marker: one pink line, at the sample after the event (record 5232 is slot 1930 of 3400).
    auto markers =
        rtest::Runs(left, right, [&](int x) { return rtest::IsMarker(r.picture.At(x, (top + bottom) / 4)); });
    ASSERT_EQ(markers.size(), 1u);
    // 1930 samples of 2 ms at 25 mm/s are 96.5 mm from the left edge.
    EXPECT_NEAR((markers[0] - left) / r.PxPerMm(), 1930 * 0.002 * 25, 0.2);
    // The pulse rises at record 4001: slot 699, 1 s (25 mm) wide.
    const int mid = (top + bottom) / 2;
    // The first column is 10 mm into the strip, before the pulse. The second is at slot 800, 40 mm
    // in, and the pulse lasts from about 35 to 60 mm.
    double low = TraceRow(r, left + 100), high = TraceRow(r, left + int(800 * 0.002 * 25 * r.PxPerMm()));
    // Rows count downwards, so the higher voltage has the smaller row and the difference is low
    // minus high.
    EXPECT_NEAR((low - high) / r.PxPerMm(), 10.0, 0.2);
    EXPECT_NEAR(low, mid, 3);
    // Halfway up the pulse a row meets neither the baseline nor the top, just the two steep edges.
    auto edges = rtest::Runs(left, right,
                             [&](int x) { return rtest::IsTrace(r.picture.At(x, int((low + high) / 2))); });
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_NEAR((edges[0] - left) / r.PxPerMm(), 699 * 0.002 * 25, 0.2);
    // The pulse lasts 500 samples, 1 s, which must measure 25 mm at this speed.
    EXPECT_NEAR((edges[1] - edges[0]) / r.PxPerMm(), 25.0, 0.2);
}

TEST_F(PdfOutsideTest, OneMillivoltAtEveryGain)
{
    auto ecg = rtest::MakeRecording(home->Root() / "a.ecg", 10000,
                                    [](int i) { return i > 4000 && i <= 4500 ? 1.0 : 0.0; });
    const auto strip = PdfEcgReport::StripRect(0);
    // The expected height is what the report itself states for the step, so this loop ties the
    // drawing to that figure; the figure for step 2 is pinned to 10 mm in the test above.
    for (int gain = 0; gain <= 5; ++gain)
    {
        fs::path pdf = Write(ecg.get(), {Mark(5000)}, 5, gain, 1);
        rtest::Render r = rtest::RenderArea(pdf, kDpi, strip, 20);
        const int left = int(r.PxX(strip.left));
        // Here 0.05 is the millimetres per sample at 25 mm/s, which puts the column at slot 800
        // again, inside the pulse.
        double low = TraceRow(r, left + 100), high = TraceRow(r, left + int(800 * 0.05 * r.PxPerMm()));
        PdfEcgReport report;
        report.SetAmplitude(gain);
        EXPECT_NEAR((low - high) / r.PxPerMm(), report.AmplitudeMmPerMv(), 0.2) << "gain step " << gain;
    }
}

TEST_F(PdfOutsideTest, OneSecondAtEveryFeed)
{
    // A square wave whose edges lie 25 mm apart at each speed: a period of 50 / speed seconds.
    const double speeds[] = {1.25, 2.5, 5, 12.5, 25, 50, 100};
    const auto strip = PdfEcgReport::StripRect(0);
    for (int feed = 1; feed <= 7; ++feed)
    {
        const double speed = speeds[feed - 1];
        // Samples in 25 mm of paper at 500 a second: 500 at 25 mm/s, 125 at 100 mm/s and 10000 at
        // 1.25 mm/s.
        const int half = int(std::lround(25 / speed * 500));
        // The slowest speed sets the length: 170 mm at 1.25 mm/s are 136 s, or 68000 samples, and
        // centred on 40000 they still lie within the recording.
        auto ecg = rtest::MakeRecording(home->Root() / "w.ecg", 80000,
                                        [&](int i) { return (i / half) % 2 ? 1.0 : 0.0; });
        fs::path pdf = Write(ecg.get(), {Mark(40000)}, feed, 2, 1);
        rtest::Render r = rtest::RenderArea(pdf, kDpi, strip, 20);
        const int left = int(r.PxX(strip.left)), right = int(r.PxX(strip.right));
        // The wave goes from 0 to 10 mm above the middle, so the row 5 mm above it meets the trace
        // at the edges alone.
        const double zero = r.PxY((strip.top + strip.bottom) / 2);
        auto edges = rtest::Runs(
            left, right, [&](int x) { return rtest::IsTrace(r.picture.At(x, int(zero - 5 * r.PxPerMm()))); });
        ASSERT_GE(edges.size(), 5u) << "feed step " << feed;
        // The mean over all gaps spreads the error of a pixel or so at the two ends. Five edges
        // give four gaps, hence the division by one less than the count.
        const double spacing = (edges.back() - edges.front()) / double(edges.size() - 1) / r.PxPerMm();
        const double halfSeconds = half * 0.002;
        // Millimetres per second, measured against the half period after rounding to whole
        // samples, within one percent.
        EXPECT_NEAR(spacing / halfSeconds, speed, speed * 0.01) << "feed step " << feed;
    }
}

TEST_F(PdfOutsideTest, EdgeCasesOfTheStrips)
{
    // The strip's pixel edges are handed to each check. An ASSERT in a check leaves that check
    // alone, and the loop goes on with the next case.
    struct Case
    {
        const char* what;
        int records;
        int bookmark;
        int leads;
        std::function<double(int)> leadII;
        std::vector<int> events;
        // Checks on strip 1's render.
        std::function<void(const rtest::Render&, int left, int right, int top, int bottom)> check;
    };
    const auto strip = PdfEcgReport::StripRect(0);
    // One centre for each trace line crossing the column, from top to bottom, so the count is the
    // number of leads drawn there and an empty result means none.
    auto rowsOfTrace = [](const rtest::Render& r, int x)
    { return rtest::Runs(0, r.picture.height, [&](int y) { return rtest::IsTrace(r.picture.At(x, y)); }); };
    const Case cases[] = {
        {"a bookmark near the start draws from the recording's start",
         10000,
         10,
         1,
         [](int i) { return i > 500 && i <= 600 ? 1.0 : 0.0; },
         {},
         [&](const rtest::Render& r, int left, int, int top, int bottom)
         {
             double zero = (top + bottom) / 2.0;
             // 400 pixels are 40 mm, enough for the pulse between about 25 and 30 mm; the first
             // run is its rising edge.
             auto edge = rtest::Runs(
                 left, left + 400,
                 [&](int x) { return rtest::IsTrace(r.picture.At(x, int(zero - 5 * r.PxPerMm()))); });
             ASSERT_FALSE(edge.empty());
             // Record 501 is slot 499 of a strip starting at sample 1.
             EXPECT_NEAR((edge[0] - left) / r.PxPerMm(), 499 * 0.05, 0.2);
         }},
        {"a bookmark near the end leaves the rest of the strip empty",
         6000,
         5900,
         1,
         [](int) { return 0.0; },
         {},
         [&](const rtest::Render& r, int left, int right, int top, int bottom)
         {
             // Start 4200: 1800 samples drawn, 90 mm.
             auto drawn = rtest::Runs(left, right + 1,
                                      [&](int x)
                                      {
                                          // A column counts as drawn with a single trace pixel at
                                          // any height in the strip.
                                          for (int y = top; y <= bottom; ++y)
                                              if (rtest::IsTrace(r.picture.At(x, y)))
                                                  return true;
                                          return false;
                                      });
             ASSERT_FALSE(drawn.empty());
             double end = left;
             // The last column with trace is the end of the drawing. The bookmark stays in the
             // middle of the strip, at 85 mm, so the trace stops 90 mm in instead of filling the
             // width.
             for (int x = left; x <= right; ++x)
                 if (!rowsOfTrace(r, x).empty())
                     end = x;
             EXPECT_NEAR((end - left) / r.PxPerMm(), 1799 * 0.05, 0.3);
         }},
        {"several events in a row give one marker",
         10000,
         5000,
         1,
         [](int) { return 0.0; },
         {5000, 5001, 5002, 6000},
         [&](const rtest::Render& r, int left, int right, int top, int)
         {
             // Events 5000 to 5002 share one marker and 6000 has its own, hence two. The row 3 mm
             // below the top is far from the flat trace in the middle.
             auto markers =
                 rtest::Runs(left, right, [&](int x) { return rtest::IsMarker(r.picture.At(x, top + 30)); });
             EXPECT_EQ(markers.size(), 2u);
         }},
        {"values beyond the strip lie on its edges",
         10000,
         5000,
         1,
         [](int i) { return i < 4000   ? 100.0
                            : i < 6000 ? -100.0
                                       : 0.0; },
         {},
         [&](const rtest::Render& r, int left, int right, int top, int bottom)
         {
             // 100 mV would reach 1000 mm up in a strip 95 mm high. The two columns lie 10 mm from
             // the left and 50 mm from the right, in the high and the low stretch of the signal.
             auto rowsHigh = rowsOfTrace(r, left + 100), rowsLow = rowsOfTrace(r, right - 500);
             ASSERT_EQ(rowsHigh.size(), 1u);
             ASSERT_EQ(rowsLow.size(), 1u);
             EXPECT_NEAR(rowsHigh[0], top, 2);
             EXPECT_NEAR(rowsLow[0], bottom, 2);
         }},
        {"three leads at 1/6, 3/6 and 5/6",
         10000,
         5000,
         3,
         [](int) { return 0.0; },
         {},
         [&](const rtest::Render& r, int left, int, int top, int bottom)
         {
             auto rows = rowsOfTrace(r, left + 300);
             // In 95 mm the three baselines lie at about 15.8, 47.5 and 79.2 mm.
             ASSERT_EQ(rows.size(), 3u);
             for (int b = 0; b < 3; ++b)
                 EXPECT_NEAR(rows[size_t(b)], top + (bottom - top) * (2 * b + 1) / 6.0, 3) << b;
         }},
        {"six leads at (2b + 1) / 12",
         10000,
         5000,
         6,
         [](int) { return 0.0; },
         {},
         [&](const rtest::Render& r, int left, int, int top, int bottom)
         {
             auto rows = rowsOfTrace(r, left + 300);
             // Six bands of about 15.8 mm, the first baseline in the middle of its band at 7.9 mm.
             ASSERT_EQ(rows.size(), 6u);
             for (int b = 0; b < 6; ++b)
                 EXPECT_NEAR(rows[size_t(b)], top + (bottom - top) * (2 * b + 1) / 12.0, 3) << b;
         }},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The recording's file is made anew under one name; the previous one is released at the
        // end of its turn. The PDFs get a number each, which also keeps their renders apart.
        auto ecg = rtest::MakeRecording(home->Root() / "e.ecg", c.records, c.leadII, {}, c.events);
        fs::path pdf = Write(ecg.get(), {Mark(c.bookmark)}, 5, 2, c.leads, MV_REPORT_LOGO,
                             "edge" + std::to_string(++n) + ".pdf");
        rtest::Render r = rtest::RenderArea(pdf, kDpi, strip, 20);
        c.check(r, int(r.PxX(strip.left)), int(r.PxX(strip.right)), int(r.PxY(strip.top)),
                int(r.PxY(strip.bottom)));
        if (c.leads == 6)
        {
            std::string text = Text(pdf, 1);
            for (const char* name : {"aVR", "aVL", "aVF"})
                EXPECT_NE(text.find(name), std::string::npos) << name;
        }
    }
}

TEST_F(PdfOutsideTest, MissingOrUnreadableLogoLeavesItOutAndSaysSo)
{
    fs::create_directories(home->Root() / "logs");
    CLogFile log(home->Root() / "logs");
    // The log is a local object and the program keeps a pointer to it, so the pointer must be
    // taken back before the test ends.
    mv::SetAppLog(&log, 1);
    auto ecg = rtest::MakeRecording(home->Root() / "a.ecg", 10000, [](int) { return 0.0; });
    mvtest::WriteFile(home->Root() / "bad.png", "not a picture");
    // Two ways to fail: no file at all, and a file that opens but holds no image. Write itself
    // checks that the report still succeeds.
    for (const fs::path& logo : {home->Root() / "missing.png", home->Root() / "bad.png"})
    {
        fs::path pdf = Write(ecg.get(), {Mark(5000)}, 5, 2, 1, logo);
        int status = -1;
        Shell("qpdf --check " + Quote(pdf.string()) + " >/dev/null 2>&1", &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Count(Shell("pdfimages -list " + Quote(pdf.string())), " rgb "), 0);
        EXPECT_NE(Text(pdf, 1).find("Talvo Mirovanta"), std::string::npos);
    }
    mv::SetAppLog(nullptr, 0);
    std::string logged = mvtest::ReadFile(log.FileName());
    EXPECT_NE(logged.find("the logo " + (home->Root() / "missing.png").string() + " cannot be read"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("bad.png is no PNG image"), std::string::npos) << logged;
}

TEST_F(PdfOutsideTest, FailedWriteSaysWhyAndLeavesNoFile)
{
    auto ecg = rtest::MakeRecording(home->Root() / "a.ecg", 10000, [](int) { return 0.0; });
    PdfEcgReport report;
    ReportInfo info;
    info.bookmarks = {Mark(5000)};
    std::string error;
    // The message must name the folder and carry the system's reason, since that is what a user
    // can act on.
    EXPECT_FALSE(report.WritePdf(info, Patient(), ecg.get(), (home->Root() / "no/such/r.pdf").string(), "",
                                 "", error));
    EXPECT_EQ(error, "cannot create a file in " + (home->Root() / "no/such").string() +
                         ": No such file or directory");

    // A folder in the way: the rename fails and the temporary file goes.
    fs::create_directories(home->Root() / "out" / "taken.pdf" / "x");
    EXPECT_FALSE(report.WritePdf(info, Patient(), ecg.get(), (home->Root() / "out" / "taken.pdf").string(),
                                 "", "", error));
    // Searching from position 0 backwards makes this a test of how the text begins.
    EXPECT_EQ(error.rfind("cannot replace ", 0), 0u) << error;
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(home->Root() / "out"))
        ++entries;
    // The one entry is the folder taken.pdf; a temporary file left behind would be a second.
    EXPECT_EQ(entries, 1u);

    // An earlier report is replaced whole.
    fs::path old = home->Root() / "out" / "old.pdf";
    mvtest::WriteFile(old, "earlier");
    EXPECT_TRUE(report.WritePdf(info, Patient(), ecg.get(), old.string(), "", "", error)) << error;
    EXPECT_EQ(mvtest::ReadFile(old).rfind("%PDF-", 0), 0u);
}

TEST_F(PdfOutsideTest, ReportIsFlushedBeforeItIsRenamedIntoPlace)
{
    auto ecg = rtest::MakeRecording(home->Root() / "a.ecg", 10000, [](int) { return 0.0; });
    PdfEcgReport report;
    ReportInfo info;
    info.bookmarks = {Mark(5000)};
    const fs::path folder = home->Root() / "out";
    fs::create_directories(folder);
    const fs::path pdf = folder / "r.pdf";
    mvtest::WriteFile(pdf, "earlier");
    std::string error;
    {
        // The flush fails as an interrupted write would: the earlier report stays whole, nothing is left.
        mvtest::FsyncWatch watch(pdf);
        // The failed flush must be taken as a failed write, although all the bytes were handed
        // over before it.
        watch.failFiles = true;
        EXPECT_FALSE(report.WritePdf(info, Patient(), ecg.get(), pdf.string(), "", "", error));
        EXPECT_EQ(error, "cannot write " + pdf.string() + ": Input/output error");
        // A single flush was tried, the file's; the folder's would come after a rename, which must
        // not happen now.
        EXPECT_EQ(watch.Near().size(), 1u);
        EXPECT_EQ(mvtest::ReadFile(pdf), "earlier");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
    // A new watch, made after the failing one has gone, so flushes work again.
    mvtest::FsyncWatch watch(pdf);
    ASSERT_TRUE(report.WritePdf(info, Patient(), ecg.get(), pdf.string(), "", "", error)) << error;
    const std::vector<mvtest::FsyncWatch::Sync> syncs = watch.Near();
    ASSERT_EQ(syncs.size(), 2u);
    // The whole report is on disk under another name before the rename; then the folder is.
    EXPECT_FALSE(syncs[0].folder);
    EXPECT_NE(syncs[0].file.filename(), pdf.filename());
    // What stood under the report's name at that moment: still the old text, so the rename had not
    // happened.
    EXPECT_EQ(syncs[0].target, "earlier");
    // The size flushed equals the final size, so nothing was added after the flush.
    EXPECT_EQ(syncs[0].size, static_cast<long long>(fs::file_size(pdf)));
    EXPECT_TRUE(syncs[1].folder);
    // By the time the folder is flushed the new report is in place, and the flush makes its name
    // last.
    EXPECT_EQ(syncs[1].target.rfind("%PDF-", 0), 0u);
}

} // namespace
