// The view's picture rendered headlessly: grid, step heights, pulses per screen, colours, status fields.
#include "ViewFixture.h"
#include "res/ViewBitmaps.h"

#include <array>
#include <gmock/gmock.h>

using namespace viewtest;
using ui::RGB;

namespace
{

constexpr int kWidth = 1400;
constexpr int kHeight = 800;

struct Picture
{
    std::unique_ptr<ui::CImageDC> dc;
    ui::DrawObserver seen;
    ui::COLORREF At(int x, int y) const { return dc->Image().Pixel(x, y); }
};

std::unique_ptr<Picture> Paint(CEcgView& v, int w = kWidth, int h = kHeight)
{
    auto p = std::make_unique<Picture>();
    p->dc = std::make_unique<ui::CImageDC>(w, h);
    p->dc->SetObserver(&p->seen);
    v.OnDraw(p->dc.get());
    return p;
}

// x of grid division i of n across the trace area.
int GridX(const ViewRect& r, int i, int n)
{
    return r.left + int(i * double(r.Width()) / n + 0.5);
}
int GridY(const ViewRect& r, int i, int n)
{
    return r.top + int(i * double(r.Height()) / n + 0.5);
}

// Rows of column x in the trace area that show colour c.
std::vector<int> RowsOf(const Picture& p, const ViewRect& r, int x, ui::COLORREF c)
{
    std::vector<int> rows;
    for (int y = r.top; y < r.bottom; ++y)
        if (p.At(x, y) == c)
            rows.push_back(y);
    return rows;
}

} // namespace

class DrawTest : public ViewTest
{
};

struct GridCase
{
    int scheme;
    int feed;
    int gain;
};

class GridTest : public DrawTest, public ::testing::WithParamInterface<GridCase>
{
};

// The paper is the same at every speed and gain: 1 mm fine lines, 5 mm minor and 1 cm major lines,
// spread in floating point so that the last division ends on the area's edge.
TEST_P(GridTest, ColoursAndSpacing)
{
    const GridCase c = GetParam();
    TestView& v = MakeView();
    v.m_nColorScheme = c.scheme;
    v.SetPaperFeed(c.feed);
    v.SetGain(c.gain);
    auto p = Paint(v);
    const ViewRect r = v.m_rcTraces;
    ASSERT_GT(r.Width(), 800);
    const ui::COLORREF fine = CEcgView::SchemeColour(c.scheme, CEcgView::kClrGrid1);
    const ui::COLORREF five = CEcgView::SchemeColour(c.scheme, CEcgView::kClrGrid5);
    const ui::COLORREF paper = CEcgView::SchemeColour(c.scheme, CEcgView::kClrTraceArea);
    const int y = (GridY(r, 1, 200) + GridY(r, 2, 200)) / 2; // clear of every horizontal line
    for (int i : {1, 2, 7, 123, 399})
        EXPECT_EQ(p->At(GridX(r, i, 400), y), fine) << "1 mm line " << i;
    for (int i : {5, 15, 395})
        EXPECT_EQ(p->At(GridX(r, i, 400), y), five) << "5 mm line " << i;
    for (int i : {10, 200, 390})
    {
        // Two pixels wide, centred on the division.
        EXPECT_EQ(p->At(GridX(r, i, 400), y), five) << "1 cm line " << i;
        EXPECT_EQ(p->At(GridX(r, i, 400) - 1, y), five) << "1 cm line " << i;
    }
    // Between two fine lines the paper shows.
    int gap = (GridX(r, 3, 400) + GridX(r, 4, 400)) / 2;
    if (gap != GridX(r, 3, 400))
    {
        EXPECT_EQ(p->At(gap, y), paper);
    }
    const int x =
        GridX(r, 3, 400) + 1 == GridX(r, 4, 400) ? r.left + 1 : (GridX(r, 3, 400) + GridX(r, 4, 400)) / 2;
    for (int i : {1, 11, 199})
        EXPECT_EQ(p->At(x, GridY(r, i, 200)), fine) << "horizontal 1 mm " << i;
    EXPECT_EQ(p->At(x, GridY(r, 100, 200)), five);
    EXPECT_EQ(p->At(x, GridY(r, 100, 200) - 1), five);
}

INSTANTIATE_TEST_SUITE_P(SpeedsGainsSchemes, GridTest,
                         ::testing::Values(GridCase{0, 5, 2}, GridCase{0, 1, 0}, GridCase{0, 7, 5},
                                           GridCase{1, 5, 2}, GridCase{1, 3, 4}));

TEST_F(DrawTest, GridSwitchedOffKeepsTheFiveMillimetreLines)
{
    TestView& v = MakeView();
    v.m_bGrid = false;
    auto p = Paint(v);
    const ViewRect r = v.m_rcTraces;
    const int y = r.top + 3;
    EXPECT_EQ(p->At(GridX(r, 1, 400), y), RGB(255, 255, 255));
    EXPECT_EQ(p->At(GridX(r, 5, 400), y), RGB(210, 210, 210));
    EXPECT_EQ(p->At(GridX(r, 10, 400), y), RGB(210, 210, 210));
}

// A 1 mV step in Single Lead mode is gain millimetres high at every gain step.
TEST_F(DrawTest, OneMillivoltStepAtEachGain)
{
    TestView& v = MakeView();
    v.SetEcgMode(0);
    const double mmPerMv[] = {2.5, 5, 10, 20, 30, 40};
    for (int gain = 0; gain <= 5; ++gain)
    {
        v.SetGain(gain);
        Tserie& t = *v.m_traces[CEcgView::kLeadII];
        const int S = v.m_nSamplesPerScreen;
        for (int i = 0; i < S; ++i)
            t.Add(i < S / 2 ? 0.0 : 100.0, 0, false);
        auto p = Paint(v);
        const ViewRect r = v.m_rcTraces;
        const ui::COLORREF trace = RGB(70, 70, 255);
        auto low = RowsOf(*p, r, GridX(r, 100, 400) + 2, trace);
        auto high = RowsOf(*p, r, GridX(r, 300, 400) + 2, trace);
        ASSERT_EQ(low.size(), 1u) << gain;
        ASSERT_EQ(high.size(), 1u) << gain;
        // The baseline sits in the middle of the area.
        EXPECT_NEAR(low[0], r.top + r.Height() / 2, 1) << gain;
        const double pixelsPerMm = r.Height() / 200.0;
        EXPECT_NEAR(low[0] - high[0], mmPerMv[gain] * pixelsPerMm, 1.5) << "gain step " << gain;
    }
}

// A square wave of 60 pulses a minute shows the screen's seconds as pulses: 400 mm at the feed.
TEST_F(DrawTest, PulsesPerScreenAtEachFeed)
{
    TestView& v = MakeView();
    v.SetEcgMode(0);
    const int expected[] = {0, 160, 80, 40, 16, 8, 4, 2};
    for (int feed = 1; feed <= 7; ++feed)
    {
        v.SetPaperFeed(feed);
        Tserie& t = *v.m_traces[CEcgView::kLeadII];
        const int S = v.m_nSamplesPerScreen;
        for (int i = 0; i < S; ++i)
            t.Add((i % 500) < 250 ? 100.0 : 0.0, 0, false);
        auto p = Paint(v, 1900, 800);
        const ViewRect r = v.m_rcTraces;
        // Midway between the levels only the edges cross; a pulse has two.
        const int y = r.top + r.Height() / 2 - int(50 * double(r.Height()) / v.m_nAmplitudeUnits);
        int runs = 0;
        bool inside = false;
        for (int x = r.left; x < r.right; ++x)
        {
            bool on = p->At(x, y) == RGB(70, 70, 255);
            runs += on && !inside;
            inside = on;
        }
        EXPECT_NEAR(runs / 2.0, expected[feed], 1.0) << "feed step " << feed;
    }
}

TEST_F(DrawTest, TraceColoursOfBothSchemes)
{
    for (int scheme : {0, 1})
    {
        TestView& v = MakeView();
        v.m_nColorScheme = scheme;
        v.SetEcgMode(1);
        for (int tr : {0, 1, 2})
            for (int i = 0; i < v.m_nSamplesPerScreen / 2; ++i)
                v.m_traces[size_t(tr)]->Add(0.0, 0, false);
        auto p = Paint(v);
        const ViewRect r = v.m_rcTraces;
        const ui::COLORREF colour = scheme ? RGB(255, 255, 255) : RGB(70, 70, 255);
        for (int row = 0; row < 3; ++row)
        {
            int baseline =
                r.top + int(v.m_traces[size_t(row)]->m_dBaseline * r.Height() / v.m_nAmplitudeUnits);
            auto rows = RowsOf(*p, r, GridX(r, 133, 400) + 2, colour);
            EXPECT_THAT(rows, ::testing::Contains(
                                  ::testing::AllOf(::testing::Ge(baseline - 1), ::testing::Le(baseline))))
                << "scheme " << scheme << " row " << row;
        }
        // The live sweep clears a band after the newest sample.
        const int newest =
            int((v.m_nSamplesPerScreen / 2 - 1) * double(r.Width()) / v.m_nSamplesPerScreen + 0.5) + r.left;
        for (int x = newest; x < newest + 10; ++x)
            EXPECT_EQ(p->At(x, r.top + 5), scheme ? RGB(100, 100, 100) : RGB(255, 255, 255)) << x;
    }
}

TEST_F(DrawTest, SpeedAndGpsCurvesInTheirOwnColours)
{
    TestView& v = MakeView();
    v.m_bHeartRateView = true;
    v.m_bShowGps = true;
    const int S = v.m_nSamplesPerScreen;
    // Every sample carries a GPS record, so both curves follow their values.
    for (int i = 0; i < S; ++i)
    {
        v.m_traces[CEcgView::kLeadII]->Add(0.0, -101, false);
        v.m_traces[CEcgView::kSpeed]->Add(double(v.m_nAmplitudeUnits / 4), 0, false);
        v.m_traces[CEcgView::kGps]->Add(double(v.m_nAmplitudeUnits * 10 * 3 / 4), 0, false);
    }
    auto p = Paint(v);
    const ViewRect r = v.m_rcTraces;
    const int x = GridX(r, 200, 400) + 3;
    auto near = [](int y) { return ::testing::AllOf(::testing::Ge(y - 2), ::testing::Le(y + 2)); };
    // The GPS value on a tenth of the speed scale: three quarters up; the speed a quarter up.
    EXPECT_THAT(RowsOf(*p, r, x, RGB(0, 255, 88)), ::testing::Contains(near(r.top + r.Height() / 4)));
    EXPECT_THAT(RowsOf(*p, r, x, RGB(255, 0, 20)), ::testing::Contains(near(r.top + r.Height() * 3 / 4)));
}

TEST_F(DrawTest, MarkersOfLeadTwo)
{
    TestView& v = MakeView();
    v.SetEcgMode(3);
    v.m_bShowRMarks = true;
    v.m_bShowComments = true;
    Tserie& lead2 = *v.m_traces[CEcgView::kLeadII];
    Tserie& rate = *v.m_traces[CEcgView::kHeartRate];
    const int S = v.m_nSamplesPerScreen;
    auto flagAt = [&](int i) -> int8_t
    {
        switch (i)
        {
        case 5:
            return 3; // an R mark too close to the left edge
        case 400:
            return -110; // bookmark
        case 1000:
            return 1; // device event
        case 2000:
            return 3; // other beat
        case 2500:
            return 2; // normal beat
        case 3000:
            return -102; // Marker 1
        case 3500:
            return -100; // comment, live: line without text
        default:
            return 0;
        }
    };
    for (int i = 0; i < S; ++i)
    {
        lead2.Add(0.0, flagAt(i), false);
        rate.Add(i == 2000 ? 75.0 : 0.0, 0, false);
    }
    // A bookmark flag on another trace draws nothing.
    v.m_traces[CEcgView::kLeadI]->Reset(S, v.m_nAmplitudeUnits);
    for (int i = 0; i < S; ++i)
        v.m_traces[CEcgView::kLeadI]->Add(0.0, i == 600 ? -110 : 0, false);
    auto p = Paint(v);
    const ViewRect r = v.m_rcTraces;
    auto X = [&](int i) { return int(i * double(r.Width()) / S + 0.5) + r.left; };
    const int y = r.top + r.Height() - 30;
    EXPECT_EQ(p->At(X(400), y), RGB(60, 180, 30));
    EXPECT_EQ(p->At(X(400) - 1, y), RGB(60, 180, 30));
    EXPECT_NE(p->At(X(600), y), RGB(60, 180, 30));
    EXPECT_EQ(p->At(X(2000), y), RGB(255, 0, 0));
    EXPECT_NE(p->At(X(5), y), RGB(255, 0, 0));
    EXPECT_EQ(p->At(X(3000), y), RGB(0, 0, 0));
    EXPECT_EQ(p->At(X(3500), y), RGB(0, 0, 0));
    // The event band is hatched in the event colour on the paper.
    int hatch = 0;
    for (int yy = r.top; yy < r.top + 40; ++yy)
        for (int xx = X(1000); xx < X(1000) + 10; ++xx)
            hatch += p->At(xx, yy) == RGB(255, 180, 180);
    EXPECT_GT(hatch, 20);
    // The normal beat's dotted line leaves gaps.
    int dots = 0;
    for (int yy = r.top + 50; yy < r.top + 80; ++yy)
        dots += p->At(X(2500), yy) == RGB(0, 0, 0);
    EXPECT_GT(dots, 5);
    EXPECT_LT(dots, 30);
    EXPECT_EQ(std::count_if(p->seen.texts.begin(), p->seen.texts.end(),
                            [](const auto& t) { return t.text == "Bookmark"; }),
              1);
    const ui::DrawObserver::Text* bookmark = p->seen.Find("Bookmark");
    ASSERT_NE(bookmark, nullptr);
    EXPECT_EQ(bookmark->colour, RGB(60, 180, 30));
    EXPECT_EQ(bookmark->x, X(400));
    ASSERT_TRUE(p->seen.Has("Marker 1"));
    EXPECT_TRUE(p->seen.Has("75")) << "the beat's rate under the mark";
    EXPECT_EQ(p->seen.Find("75")->colour, RGB(255, 0, 0));
    // No comment text on a live display.
    EXPECT_FALSE(p->seen.Has("Patient moved"));
}

struct LanguageCase
{
    int language;
    std::vector<std::string> captions;
};

class StatusCaptionTest : public DrawTest, public ::testing::WithParamInterface<LanguageCase>
{
};

TEST_P(StatusCaptionTest, CaptionsAndValuesOfAnIdleView)
{
    state->m_nLanguage = GetParam().language;
    TestView& v = MakeView();
    auto p = Paint(v);
    for (const std::string& caption : GetParam().captions)
        EXPECT_TRUE(p->seen.Has(caption)) << caption;
    // Cursor and limit fields take no room and show nothing.
    EXPECT_FALSE(p->seen.Has("X-Cursor"));
    EXPECT_FALSE(p->seen.Has("HR Low | HR High"));
    for (const char* value : {"Goldberger", "10 mm/mV", "50 mm/s"})
        EXPECT_TRUE(p->seen.Has(value)) << value;
    const auto* hr = p->seen.Find("-");
    ASSERT_NE(hr, nullptr);
    EXPECT_EQ(hr->colour, RGB(255, 0, 0)) << "the heart-rate field comes first, in the highlight colour";
    ASSERT_EQ(p->seen.images.size(), 1u);
    EXPECT_EQ(p->seen.images[0].id, res::IDB_BATTERY_OK);
    // Lead labels of Goldberger II.
    for (const char* label : {"I", "II", "III", "aVR", "aVL", "aVF"})
        EXPECT_TRUE(p->seen.Has(label)) << label;
}

INSTANTIATE_TEST_SUITE_P(Languages, StatusCaptionTest,
                         ::testing::Values(LanguageCase{0,
                                                        {"HR", "Weekday | Date | Time", "Mode", "Gain",
                                                         "Feed", "Filter", "Battery"}},
                                           LanguageCase{1,
                                                        {"HF", "Wochentag | Datum | Uhrzeit", "Mode",
                                                         "Verstärkung", "Vorschub", "Filter", "Batterie"}}));

TEST_F(DrawTest, FieldWidthIsTheWiderOfCaptionAndSamplePlusTwenty)
{
    state->m_nLanguage = 1;
    TestView& v = MakeView();
    auto p = Paint(v);
    ui::CImageDC probe(10, 10);
    for (size_t k : {0u, 1u, 3u, 4u, 9u})
    {
        probe.SelectFont({14, false});
        int caption = probe.GetTextExtent(v.m_statusCaptions[k]).cx;
        probe.SelectFont({20, true});
        int sample = probe.GetTextExtent(v.m_statusSamples[k]).cx;
        EXPECT_EQ(v.m_statusWidths[k], std::max(caption, sample) + 20) << v.m_statusCaptions[k];
    }
    EXPECT_EQ(v.m_statusWidths[6], 0);
    EXPECT_EQ(v.m_statusWidths[8], 0);
    // The lead column is as wide as the heart-rate field.
    EXPECT_EQ(v.m_rcTraces.left, v.m_statusWidths[0] + 1);
}

namespace
{
std::array<int, 4> Edges(const ViewRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}
} // namespace

// The bands are laid out before anything is drawn: on the screen, inside the Multi View border and on a
// printer page, which leaves the screen's scroll bars where the hit tests find them.
TEST_F(DrawTest, BandsOfTheScreenOfMultiViewAndOfAPrinterPage)
{
    TestView& v = MakeView();
    Paint(v);
    int c = v.m_statusWidths[0];
    EXPECT_EQ(Edges(v.m_layout.header), (std::array<int, 4>{0, 0, kWidth, 60}));
    EXPECT_EQ(Edges(v.m_layout.strip), (std::array<int, 4>{0, kHeight - 28, kWidth, kHeight}));
    EXPECT_EQ(Edges(v.m_layout.column), (std::array<int, 4>{0, 60, c, kHeight - 46}));
    EXPECT_EQ(Edges(v.m_rcTraces), (std::array<int, 4>{c + 1, 61, kWidth - 18, kHeight - 47}));
    EXPECT_EQ(Edges(v.m_layout.hScroll), (std::array<int, 4>{0, kHeight - 45, kWidth, kHeight - 28}));
    EXPECT_EQ(Edges(v.m_layout.vScroll), (std::array<int, 4>{kWidth - 16, 61, kWidth, kHeight - 46}));

    const ViewLayout screen = v.m_layout;
    ui::CImageDC page(2400, 1600, true);
    v.m_rcPrint = {0, 0, 2380, 1570};
    v.m_nPrintScaleX = v.m_nPrintScaleY = 2;
    page.SetClipBox({0, 0, 2400, 1600});
    v.OnDraw(&page);
    c = v.m_statusWidths[0];
    EXPECT_EQ(Edges(v.m_layout.header), (std::array<int, 4>{0, 0, 2380, 120}));
    EXPECT_EQ(Edges(v.m_layout.strip), (std::array<int, 4>{0, 1570 - 56, 2380, 1570}));
    EXPECT_EQ(Edges(v.m_rcTraces), (std::array<int, 4>{c + 1, 121, 2380, 1570 - 56}));
    EXPECT_EQ(Edges(v.m_layout.hScroll), Edges(screen.hScroll));
    EXPECT_EQ(Edges(v.m_layout.vScroll), Edges(screen.vScroll));

    state->m_bMultiView = true;
    TestView& multi = MakeView();
    Paint(multi);
    c = multi.m_statusWidths[0];
    EXPECT_EQ(Edges(multi.m_layout.header), (std::array<int, 4>{4, 4, kWidth - 4, 64}));
    EXPECT_EQ(Edges(multi.m_rcTraces), (std::array<int, 4>{4 + c + 1, 65, kWidth - 22, kHeight - 51}));
    EXPECT_EQ(Edges(multi.m_layout.hScroll), (std::array<int, 4>{4, kHeight - 49, kWidth - 4, kHeight - 32}));
}

// A press goes to the scroll bar where the last paint put it.
TEST_F(DrawTest, APressPagesTheBarThePaintLaidOut)
{
    TestView& v = MakeView();
    ASSERT_TRUE(v.ShowStoredFile(WriteRecording(std::vector<EcgRecord>(20000, Sample(0))).string()));
    ASSERT_EQ(v.m_hScrollBar.position, 0);
    Paint(v);
    // The track right of the thumb, in the middle of the bar's height.
    v.OnMouseDown(ui::CView::MouseButton::Left, kWidth / 2, kHeight - 37, false);
    EXPECT_EQ(v.m_hScrollBar.position, 2);
    // A bar laid out elsewhere by a paint of another size is not hit there.
    Paint(v, kWidth, kHeight + 100);
    v.OnMouseDown(ui::CView::MouseButton::Left, kWidth / 2, kHeight - 37, false);
    EXPECT_EQ(v.m_hScrollBar.position, 2);
}

TEST_F(DrawTest, FilterFieldTexts)
{
    TestView& v = MakeView();
    struct
    {
        bool af, f50, f60;
        const char* text;
    } cases[] = {{false, false, false, "-"},
                 {true, false, true, "AF | 60 Hz"},
                 {true, false, false, "AF"},
                 {false, true, false, "50 Hz"}};
    for (const auto& c : cases)
    {
        v.m_bFilterAF = c.af;
        v.m_bFilter50Hz = c.f50;
        v.m_bFilter60Hz = c.f60;
        auto p = Paint(v);
        const auto& texts = p->seen.texts;
        // The filter value follows its caption.
        auto caption =
            std::find_if(texts.begin(), texts.end(), [](const auto& t) { return t.text == "Filter"; });
        ASSERT_NE(caption, texts.end());
        ASSERT_NE(caption + 1, texts.end());
        EXPECT_EQ((caption + 1)->text, c.text);
    }
}

TEST_F(DrawTest, LowBatteryBlinksAndTheHeartRateShowsWhileMonitoring)
{
    TestView& v = MakeView();
    v.m_bBatteryOk = 0;
    v.SetWall(kTuesday);
    auto even = Paint(v);
    v.Advance(std::chrono::seconds(1));
    auto odd = Paint(v);
    ASSERT_EQ(even->seen.images.size(), 1u);
    ASSERT_EQ(odd->seen.images.size(), 1u);
    EXPECT_EQ(even->seen.images[0].id, res::IDB_BATTERY_WARNING);
    EXPECT_EQ(odd->seen.images[0].id, res::IDB_BATTERY);

    v.m_bMonitoring = true;
    v.m_dHeartRate = 87;
    auto p = Paint(v);
    ASSERT_TRUE(p->seen.Has("87"));
    EXPECT_EQ(p->seen.Find("87")->colour, RGB(255, 0, 0));
    v.m_bMonitoring = false;
}

TEST_F(DrawTest, BottomLineOfALiveViewThroughTheIcuServer)
{
    state->m_nComMode = 1;
    state->m_strServerLabel[2] = "ICU-3";
    TestView& v = MakeView();
    v.m_nServerDevice = 2;
    v.m_strPatientTexts[0] = "Bello";
    v.m_strPatientTexts[4] = "Miller";
    auto p = Paint(v);
    const auto* line = p->seen.Find("ICU-3 | Bello Miller");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->x, 10);
    EXPECT_EQ(line->y, kHeight - 28 + 7);
}

// A DICOM file named on the command line is no repository recording: the date field shows its study's
// date and time, as the bottom line does.
TEST_F(DrawTest, DateFieldOfACommandLineDicomFileIsItsStudyDate)
{
    TestView& v = MakeView();
    ASSERT_TRUE(v.ShowStoredFile(WriteRecording(std::vector<EcgRecord>(3000, Sample(0))).string()));
    state->m_bStartedWithDicomFile = true;
    v.m_strDicomTempPath = v.m_ecgPath;
    v.m_ecgDate = mv::DateTime{};
    v.m_dicomStudyDate = mv::DateTime{2015, 3, 5, 10, 15, 0};
    auto p = Paint(v);
    EXPECT_TRUE(p->seen.Has("Thu | 05. Mar | 10:15:00"));
    EXPECT_FALSE(p->seen.Has("Wed | 01. Jan | 00:00:00"));
}

TEST_F(DrawTest, PngOfAPaintIsWritten)
{
    TestView& v = MakeView();
    for (int tr = 0; tr < 6; ++tr)
        for (int i = 0; i < 3000; ++i)
            v.m_traces[size_t(tr)]->Add(80.0 * std::sin(i / 40.0), 0, false);
    auto p = Paint(v);
    const std::filesystem::path file = std::filesystem::path(VIEWDRAW_ARTEFACTS) / "live-view.png";
    ASSERT_TRUE(p->dc->Image().WritePng(file));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}
