// The PDF report writer: strips, grid, header and footer on US Letter pages.
#include "reports/PdfEcgReport.h"

#include "platform/AtomicFile.h"
#include "platform/LogFile.h"
#include "platform/Paths.h"
#include "platform/TextEncoding.h"
#include "recording/Fclass.h"
#include "reports/PdfDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using reports::PdfDocument;
using reports::PdfPage;

namespace
{

constexpr int W4 = PdfEcgReport::kPageWidth;
constexpr int H4 = PdfEcgReport::kPageHeight;
constexpr int R = W4 - 200; // right edge of rules and right-aligned texts
constexpr int T = H4 - 200; // top edge
// Integer division: 3168 / 20 gives 158.
constexpr int U = H4 / 20;  // band unit
constexpr int kLogoBottom = 3018;
constexpr int kLogoHeight = 120; // the header keeps its height without a logo

const fs::path kFontCandidates[] = {
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/liberation/LiberationSans-Regular.ttf",
};

const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The field may fill its array to the last byte without a terminator, so the length is bounded by
// the size.
std::string FixedText(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

std::string TimeText(const mv::DateTime& t)
{
    std::tm tm = t.ToTm();
    // mktime works out the weekday, but may also adjust the other fields, so it gets a copy and
    // only the weekday is taken over. If it fails, the weekday from ToTm stays.
    std::tm probe = tm;
    if (std::mktime(&probe) != -1)
        tm.tm_wday = probe.tm_wday;
    char text[64];
    // The remainders keep the indexes inside the tables: month 1 gives (1 + 11) % 12 = 0, Jan, and
    // an unset month 0 gives Dec. A weekday of -1 becomes 6, Sat.
    std::snprintf(text, sizeof text, "%s | %02d. %s | %02d:%02d:%02d", kDays[(tm.tm_wday % 7 + 7) % 7], t.day,
                  kMonths[(t.month + 11) % 12], t.hour, t.minute, t.second);
    return text;
}

// An empty file counts as read and leaves out empty; the caller has to ask for that itself.
bool ReadWholeFile(const fs::path& file, std::vector<unsigned char>& out)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A text in the font's encoding: the embedded TrueType font takes UTF-8; the standard Helvetica (when no
// TrueType font is installed) takes CP1252, other letters becoming "?".
std::string Encode(const std::string& text, bool unicode)
{
    if (unicode)
        return mv::ToUtf8(text);
    std::string out;
    // Going by characters rather than bytes, a letter of several UTF-8 bytes becomes a single "?".
    for (char32_t c : mv::DecodeText(text))
    {
        const int b = mv::Cp1252Byte(c);
        out += b >= 0 ? char(b) : '?';
    }
    return out;
}

// A stroked polyline in integer page units, written as PDF path operators; a point that lies on the
// straight run from its predecessor to its successor is dropped.
class PathBuilder
{
public:
    // Depths are measured down from the top of a page of height h; PDF's y axis runs upward. The points
    // are written relative to (x0, y0), near the trace, so that their numbers stay short.
    PathBuilder(long h, long x0, long y0) : m_ox(x0), m_oy(y0)
    {
        // Moves the origin to (x0, y0) inside its own saved state; Finish writes the matching Q.
        m_out = "q 1 0 0 1 " + std::to_string(x0) + " " + std::to_string(h - y0) + " cm\n";
    }

    // The newest point is held back in (m_x1, m_y1) and written only when the next one shows it to
    // be a corner. (m_x0, m_y0) is the kept point before it, which has a meaning only from the
    // second point on.
    void Add(long x, long y)
    {
        if (m_n > 0 && x == m_x1 && y == m_y1)
            return;
        if (m_n >= 2)
        {
            long ax = m_x1 - m_x0, ay = m_y1 - m_y0, bx = x - m_x1, by = y - m_y1;
            // A zero cross product means one straight line, a positive dot product the same
            // direction. After (0,0) and (1,2), the point (2,4) gives 0 and 5 and replaces (1,2).
            // A trace that turns back on itself has a negative dot product and keeps its turning
            // point.
            if (ax * by - ay * bx == 0 && ax * bx + ay * by > 0)
            {
                m_x1 = x;
                m_y1 = y;
                return;
            }
        }
        if (m_n >= 1)
            Emit(m_x1, m_y1);
        m_x0 = m_x1;
        m_y0 = m_y1;
        m_x1 = x;
        m_y1 = y;
        ++m_n;
    }
    // The operators of the whole path, stroked; empty for fewer than two points.
    std::string Finish()
    {
        // The last point is still held back and has to be written now.
        if (m_n >= 1)
            Emit(m_x1, m_y1);
        if (m_points < 2)
            return {};
        m_out += "S Q\n";
        // Moves the text out, so the builder is used up after this.
        return std::move(m_out);
    }

private:
    // Writes the point relative to the origin with y turned upward: a depth of 640 under y0 = 653
    // becomes 13. The first point is a move, the later ones are lines.
    void Emit(long x, long y)
    {
        char buf[64];
        char* p = std::to_chars(buf, buf + 24, x - m_ox).ptr;
        *p++ = ' ';
        p = std::to_chars(p, p + 24, m_oy - y).ptr;
        *p++ = ' ';
        *p++ = m_points == 0 ? 'm' : 'l';
        *p++ = '\n';
        // Two numbers of at most 20 characters and four single ones stay within the 64 bytes.
        m_out.append(buf, size_t(p - buf));
        ++m_points;
    }

    long m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
    long m_ox, m_oy;
    int m_n = 0;
    int m_points = 0;
    std::string m_out;
};

} // namespace

// The view's steps as paper speeds and gains: the captions of the nominal 20 x 20 cm grid, which the
// paper now measures truly; the strip shows as much of that grid as fits its 170 x 95 mm.
PdfEcgReport::PdfEcgReport()
{
    for (pdfTserie& lead : m_leads)
        lead.Reset(m_nShownSamples, m_nAmplitudeUnits);
    // The defaults are 50 mm/s, 10 mm/mV and three leads. SetLeadMode comes last because its
    // baselines are worked out from the amplitude units.
    SetPaperSpeed(6);
    SetAmplitude(2);
    SetLeadMode(3);
    m_logoFile = mv::paths::ProgramFolder() / "talvo-logo-color.png";
    for (const fs::path& f : kFontCandidates)
    {
        std::error_code ec;
        // With the error_code an unreadable folder counts as a missing font instead of throwing.
        // If no candidate exists, m_fontFile stays empty and WritePdf takes Helvetica.
        if (fs::is_regular_file(f, ec))
        {
            m_fontFile = f;
            break;
        }
    }
}

// The rectangle holds depths from the top of the page, so drawing subtracts them from H4. Strip 0
// runs from 240 to about 2167.6 across and from 474 to about 1551.2 down.
PdfEcgReport::Rect PdfEcgReport::StripRect(int index)
{
    Rect r;
    r.left = kStripLeft;
    r.top = kStripTop[index ? 1 : 0];
    r.right = r.left + kStripWidthMm * kUnitsPerMm;
    r.bottom = r.top + kStripHeightMm * kUnitsPerMm;
    return r;
}

void PdfEcgReport::SetPaperSpeed(int feedStep)
{
    // Factor times two, so that feed step 7's half stays an integer.
    int twice = 2;
    switch (feedStep)
    {
    case 1:
        twice = 80;
        break;
    case 2:
        twice = 40;
        break;
    case 3:
        twice = 20;
        break;
    case 4:
        twice = 8;
        break;
    case 5:
        twice = 4;
        break;
    case 6:
        twice = 2;
        break;
    case 7:
        twice = 1;
        break;
    default:
        break;
    }
    // Step 6 gives 2000 * 2 / 2 = 2000 samples, step 1 gives 80000 and step 7 gives 1000. An
    // unknown step counts as step 6.
    m_nSamplesPerStrip = m_nBaseSamples * twice / 2;
    // The drawn strip is 170 of the nominal 200 mm wide and takes the same share of the samples,
    // 1700 of 2000, which keeps the caption true on paper.
    m_nShownSamples = int(std::lround(m_nSamplesPerStrip * kStripWidthMm / kNominalMm));
    char text[64];
    std::snprintf(text, sizeof text, "Paper Speed: %0.1f mm/s", PaperSpeedMmPerSecond());
    m_strPaperSpeed = text;
    // The lead buffers are sized by the shown samples, so they must follow the change.
    ResetTraces();
}

double PdfEcgReport::PaperSpeedMmPerSecond() const
{
    // One sample is 2 ms: 2000 samples are 4 s over 200 mm, hence 50 mm/s.
    return (m_nGridWidth * 10.0) / (2.0 * m_nSamplesPerStrip / 1000.0);
}

void PdfEcgReport::SetAmplitude(int gainStep)
{
    switch (gainStep)
    {
    case 0:
        m_nAmplitudeUnits = m_nBaseAmplitude * 4;
        break;
    case 1:
        m_nAmplitudeUnits = m_nBaseAmplitude * 2;
        break;
    case 3:
        m_nAmplitudeUnits = m_nBaseAmplitude / 2;
        break;
    case 4:
        m_nAmplitudeUnits = m_nBaseAmplitude / 3;
        // Integer division gives 666, so the gain comes out as 30.03 and the caption reads 30.0.
        break;
    case 5:
        m_nAmplitudeUnits = m_nBaseAmplitude / 4;
        break;
    default:
        // Also serves step 2, the normal gain of 10 mm/mV.
        m_nAmplitudeUnits = m_nBaseAmplitude;
        break;
    }
    char text[64];
    std::snprintf(text, sizeof text, "Amplitude: %0.1f mm/mV", AmplitudeMmPerMv());
    m_strAmplitude = text;
    ResetTraces();
}

double PdfEcgReport::AmplitudeMmPerMv() const
{
    // Half the grid height is 10, the gain at base amplitude. Fewer units over the strip mean a
    // larger gain: 1000 instead of 2000 gives 20 mm/mV.
    return (m_nGridHeight / 2) / (double(m_nAmplitudeUnits) / m_nBaseAmplitude);
}

// Gives each lead an equal band and puts its zero line in the middle, in amplitude units. Call it
// after SetAmplitude, as the baselines here are computed from the units of that moment.
void PdfEcgReport::SetLeadMode(int leadCount)
{
    if (leadCount < 1 || leadCount > 6)
        return;
    m_nLeadCount = leadCount;
    if (leadCount == 1)
    {
        // A single lead is lead II at index 1, the one DrawLeadTrace then picks.
        m_leads[1].m_dBaseline = (m_nAmplitudeUnits / 1) / 2;
        return;
    }
    // For 3 leads and 2000 units the step is 666 and the baselines are 333, 999 and 1665.
    int step = m_nAmplitudeUnits / leadCount;
    for (int b = 0; b < leadCount; ++b)
        m_leads[size_t(b)].m_dBaseline = step * b + step / 2;
}

void PdfEcgReport::ResetTraces()
{
    for (pdfTserie& lead : m_leads)
        lead.Reset(m_nShownSamples, m_nAmplitudeUnits);
}

void PdfEcgReport::AddLeadSample(int lead, double value, bool flag)
{
    // A lead outside 0..5 is ignored. The scale is applied here, so the buffers hold scaled
    // values.
    if (lead >= 0 && lead < 6)
        m_leads[size_t(lead)].Add(value * kSampleScale, flag ? 1 : 0);
}

void PdfEcgReport::FillStrip(int startSample, Fclass* ecg)
{
    ResetTraces();
    if (!ecg)
        return;
    bool pending = false;
    const long long count = ecg->GetRecordCount();
    EcgRecord r;
    for (int i = 1; i <= m_nShownSamples; ++i)
    {
        // Summed in 64 bits so that a start near the int limit can't overflow. The first record
        // read is the one after startSample.
        long long index = (long long)startSample + i;
        // Past the end of the recording the buffers stay short, and the right part of the strip is
        // left without a trace.
        if (index > count)
            break;
        ecg->GetRecord(r, uint32_t(index));
        // A negative code marks an event, not a sample. It uses up one turn of the loop but adds
        // no point; several events in a row leave one mark on the next sample.
        if (r.code < 0)
        {
            pending = true;
            continue;
        }
        double i1 = r.Channel(1), i2 = r.Channel(0), i3 = r.Channel(2);
        AddLeadSample(0, i1, false);
        AddLeadSample(1, i2, pending);
        pending = false;
        AddLeadSample(2, i3, false);
        AddLeadSample(3, -(i2 + i1) / 2, false);
        AddLeadSample(4, i1 - i2 / 2, false);
        AddLeadSample(5, i2 - i1 / 2, false);
    }
}

void PdfEcgReport::DrawStrip(PdfPage& page)
{
    DrawGrid(page);
    DrawMarkers(page);
    for (int k = 0; k < m_nLeadCount; ++k)
        DrawLeadTrace(page, k);
}

void PdfEcgReport::DrawGrid(PdfPage& page)
{
    const double step = kGridMm * kUnitsPerMm;
    // 170 / 5 gives 34 steps across, 95 / 5 gives 19 down. The odd 19 is why the last line needs
    // its own rule.
    const int across = int(std::lround(kStripWidthMm / kGridMm));
    const int down = int(std::lround(kStripHeightMm / kGridMm));
    // Every second line is solid, and so are the four edges: a side with an odd number of steps would
    // otherwise end on a dashed line.
    auto isSolid = [](int k, int last) { return k % 2 == 0 || k == last; };
    // The dashed lines come first and the solid ones over them, so each pass needs only one Pen
    // call.
    for (int solid = 0; solid < 2; ++solid)
    {
        page.Pen(1, 0.65, 0.65, 0.65, solid == 0);
        for (int k = 0; k <= across; ++k)
        {
            if (isSolid(k, across) != (solid == 1))
                continue;
            double x = m_strip.left + k * step;
            page.Line(x, H4 - m_strip.top, x, H4 - m_strip.bottom);
        }
        for (int k = 0; k <= down; ++k)
        {
            if (isSolid(k, down) != (solid == 1))
                continue;
            double y = H4 - (m_strip.top + k * step);
            page.Line(m_strip.left, y, m_strip.right, y);
        }
    }
}

void PdfEcgReport::DrawMarkers(PdfPage& page)
{
    // Drawn under the traces, so a marker never hides the complex it marks.
    const pdfTserie& lead = m_leads[1];
    const double xs = (m_strip.right - m_strip.left) / m_nShownSamples;
    bool pen = false;
    for (int i = 0; i < lead.Count() && i < m_nShownSamples; ++i)
    {
        if (lead.Flag(i) != 1)
            continue;
        // The pen is set at the first marker only; it stays valid for the others, and a strip
        // without events writes none.
        if (!pen)
            page.Pen(4, 1.0, 0.71, 0.71);
        pen = true;
        // The same rounding as in DrawLeadTrace, so the marker stands exactly on its sample.
        double x = m_strip.left + std::trunc(i * xs + 0.5);
        page.Line(x, H4 - m_strip.bottom, x, H4 - m_strip.top);
    }
}

void PdfEcgReport::DrawLeadTrace(PdfPage& page, int k)
{
    if (m_nLeadCount == 1)
        k = 1;
    const pdfTserie& lead = m_leads[size_t(k)];
    const int n = std::min(lead.Count(), m_nShownSamples);
    if (n <= 0)
        return;
    // About 1.13 page units per sample at 1700 samples, but only 0.028 at 68000, where some 35
    // samples share one unit.
    const double xs = (m_strip.right - m_strip.left) / m_nShownSamples;
    // Amplitude units to page units at the caption's true mm/mV; the zero line keeps its place in the strip.
    const double ys = AmplitudeMmPerMv() / 100.0 * kUnitsPerMm;
    // With baseline 333 of 2000 the zero line lies 179 units below the top of the strip, at depth
    // 653 in strip 0.
    const double zero =
        m_strip.top + std::trunc(lead.m_dBaseline / m_nAmplitudeUnits * (m_strip.bottom - m_strip.top));
    // Rounded inward, so that a clamped point can't leave the strip. A larger deflection runs flat
    // along the edge.
    const double top = std::ceil(m_strip.top), bottom = std::floor(m_strip.bottom);
    auto depth = [&](int i)
    { return long(std::clamp(std::trunc(zero - lead.Value(i) * ys + 0.5), top, bottom)); };

    // The lead name stands 10 units above the zero line. It is written before the path, since Text
    // changes the font state and RawPath needs a closed page state.
    page.Text(m_labelFont, 32, m_strip.left, H4 - zero + 10, Encode(m_leadNames[size_t(k)], m_bUnicode));
    page.Pen(2, 0.27, 0.27, 1.0);

    // Samples that fall on one page unit across are drawn as the vertical span they cover, and points on
    // a straight run are left out: the same picture with far fewer path points.
    PathBuilder path(H4, long(m_strip.left), long(zero));
    // First, lowest, highest and last depth of the current column; together they are enough to
    // draw all its samples.
    long colX = long(m_strip.left), colFirst = depth(0), colMin = colFirst, colMax = colFirst,
         colLast = colFirst;
    path.Add(colX, colFirst);
    // Draws the column's span and ends at its last depth, so the line to the next column starts at
    // the right place. The extreme nearer the start goes first: depths first 600, min 590, max
    // 640, last 630 are drawn in the order 600, 590, 640, 630. A column of one sample adds
    // nothing, as Add drops repeated points.
    auto flush = [&]
    {
        if (colFirst <= colLast)
        {
            path.Add(colX, colMin);
            path.Add(colX, colMax);
        }
        else
        {
            path.Add(colX, colMax);
            path.Add(colX, colMin);
        }
        path.Add(colX, colLast);
    };
    for (int i = 1; i < n; ++i)
    {
        long x = long(m_strip.left + std::trunc(i * xs + 0.5));
        long v = depth(i);
        if (x == colX)
        {
            colMin = std::min(colMin, v);
            colMax = std::max(colMax, v);
            colLast = v;
            continue;
        }
        flush();
        path.Add(x, v);
        colX = x;
        colFirst = colMin = colMax = colLast = v;
    }
    // The last column has no successor to flush it.
    flush();
    page.RawPath(path.Finish());
}

void PdfEcgReport::DrawTextLine(PdfPage& page, double xLeft, double xRight, double y,
                                const std::string& leftTop, const std::string& rightTop,
                                const std::string& leftBottom, const std::string& rightBottom)
{
    auto right = [&](const std::string& text, double at)
    {
        std::string t = Encode(text, m_bUnicode);
        // The width is measured on the encoded text, the same bytes that are drawn, so the right
        // edges line up at xRight.
        page.Text(m_mainFont, 32, xRight - page.TextWidth(m_mainFont, 32, t), at, t);
    };
    page.Text(m_labelFont, 32, xLeft, y + 4, Encode(leftTop, m_bUnicode));
    right(rightTop, y + 4);
    page.Text(m_mainFont, 32, xLeft, y - 10, Encode(leftBottom, m_bUnicode));
    right(rightBottom, y - 10);
}

bool PdfEcgReport::WritePdf(const ReportInfo& report, PatientInfo patient, Fclass* ecg,
                            const std::string& pdfPath, const std::string& dateText,
                            const std::string& institution, std::string& error)
{
    error.clear();
    // A fresh document for each call; m_mainFont and m_labelFont point into it and are valid only
    // until this method returns.
    PdfDocument doc;
    if (!doc.Failed())
        doc.Check(HPDF_SetCompressionMode(doc.Get(), HPDF_COMP_ALL), "compression");

    // Fonts: Liberation Sans embedded with Unicode; the standard Helvetica only when it is not installed.
    m_bUnicode = false;
    if (!doc.Failed() && !m_fontFile.empty())
    {
        std::error_code ec;
        if (fs::is_regular_file(m_fontFile, ec))
        {
            // Must come before HPDF_GetFont, which otherwise doesn't know the "UTF-8" encoding.
            doc.Check(HPDF_UseUTFEncodings(doc.Get()), "font encoding");
            const char* name = doc.CheckHandle(
                HPDF_LoadTTFontFromFile(doc.Get(), m_fontFile.c_str(), HPDF_TRUE), "loading the font");
            if (name)
                m_mainFont = doc.CheckHandle(HPDF_GetFont(doc.Get(), name, "UTF-8"), "loading the font");
            // Set only when every step went well. A font file that exists but can't be loaded
            // leaves the document failed, so the report ends with that error rather than falling
            // back to Helvetica.
            m_bUnicode = !doc.Failed();
        }
    }
    if (!doc.Failed() && !m_bUnicode)
    {
        mv::AppLog(1, "PDF report: no TrueType font at " + m_fontFile.string() +
                          "; letters outside CP1252 are written as ?");
        m_mainFont =
            doc.CheckHandle(HPDF_GetFont(doc.Get(), "Helvetica", "WinAnsiEncoding"), "loading the font");
    }
    m_labelFont = m_mainFont;

    // The logo: one image for every page; a logo that cannot be read is left out.
    HPDF_Image logo = nullptr;
    // Without a logo the width is 0 and the height 120, so the header rule starts at 250 and keeps
    // its place.
    double logoW = 0, logoH = kLogoHeight;
    std::vector<unsigned char> png;
    if (!doc.Failed())
    {
        if (!ReadWholeFile(m_logoFile, png) || png.empty())
            mv::AppLog(1, "PDF report: the logo " + m_logoFile.string() +
                              " cannot be read; the report is written without it");
        else
        {
            logo = HPDF_LoadPngImageFromMem(doc.Get(), png.data(), HPDF_UINT(png.size()));
            if (!logo)
            {
                // The document had no failure before the image call, so forgiving it hides nothing
                // else.
                doc.Forgive();
                mv::AppLog(1, "PDF report: the logo " + m_logoFile.string() +
                                  " is no PNG image it can use; the report is written without it");
            }
            else
            {
                // One pixel is drawn as one page unit, a quarter point.
                logoW = HPDF_Image_GetWidth(logo);
                logoH = HPDF_Image_GetHeight(logo);
            }
        }
    }

    const std::vector<Bookmark>& marks = report.bookmarks;
    const int n = int(marks.size());
    // Rounds up: 5 bookmarks need 3 pages, the last with one strip.
    const int pages = n / 2 + n % 2;
    const std::string title = Encode("Talvo Mirovanta", m_bUnicode);
    size_t next = 0;
    for (int pageNo = 1; pageNo <= pages && !doc.Failed(); ++pageNo)
    {
        HPDF_Page handle = doc.CheckHandle(HPDF_AddPage(doc.Get()), "adding a page");
        if (!handle ||
            !doc.Check(HPDF_Page_SetSize(handle, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT), "page size"))
            break;
        PdfPage page(doc, handle);
        page.GSave();
        // A Letter page is 612 x 792 points; at a quarter the drawing code can count in 2448 x
        // 3168 units. GRestore at the end of the page closes this state.
        page.Scale(0.25);

        std::string times[2];
        int strips = 0;
        for (int s = 0; s < 2 && next < marks.size(); ++s, ++next, ++strips)
        {
            if (s == 0)
            {
                if (logo)
                    page.Image(logo, 200, kLogoBottom, logoW, logoH);
                // Width 0 is PDF's thinnest line of the output device.
                page.Pen(0, 0, 0, 0);
                page.Line(250 + logoW, kLogoBottom + logoH, R, kLogoBottom + logoH);
                double w = std::trunc(page.TextWidth(m_mainFont, 48, title));
                page.Text(m_mainFont, 48, R - w, kLogoBottom + logoH - 48 - 6, title);
            }
            // Set before DrawStrip, because the grid, the markers and the traces read their place
            // from m_strip.
            m_strip = StripRect(s);
            times[s] = TimeText(marks[next].time);
            // Puts the bookmark in the middle: sample 5000 with 1700 shown starts at 4150. Near
            // the beginning the start stays at 1, and the bookmark then lies left of the middle.
            int start = std::max(1, marks[next].sample - m_nShownSamples / 2);
            FillStrip(start, ecg);
            DrawStrip(page);
        }

        page.Pen(0, 0, 0, 0);
        page.Line(50, 200, R, 200);
        for (int s = 0; s < strips; ++s)
            page.Text(m_mainFont, 32, 240, T - ((8 + 8 * s) * U + 152),
                      Encode(times[s] + "   " + m_strPaperSpeed + "   " + m_strAmplitude, m_bUnicode));
        char pageText[48];
        std::snprintf(pageText, sizeof pageText, "  Page %02d of %02d", pageNo, pages);
        DrawTextLine(page, 50, R, 204, " ", dateText + pageText, "", "");

        // The baseline is 2968 - (158 - 88) = 2898; the two patient lines follow 48 units apart.
        page.Text(m_mainFont, 48, 240, T - (U - 88), Encode(institution, m_bUnicode));
        page.Text(m_mainFont, 32, 240, 2850,
                  Encode("Patient Name: " + FixedText(patient.pname, sizeof patient.pname) + ", " +
                             FixedText(patient.ofirstname, sizeof patient.ofirstname) + " " +
                             FixedText(patient.olastname, sizeof patient.olastname),
                         m_bUnicode));
        page.Text(m_mainFont, 32, 240, 2802,
                  Encode("Patient ID: " + FixedText(patient.dcmpid, sizeof patient.dcmpid), m_bUnicode));
        page.GRestore();
    }

    std::vector<unsigned char> bytes;
    // Drawing calls return no result here, so a failure on a page shows up only now. Nothing has
    // been written to pdfPath yet, and an earlier file there is untouched.
    if (doc.Failed() || !doc.Save(bytes))
    {
        error = doc.Error();
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return mv::WriteFileAtomically(pdfPath, text, error);
}
