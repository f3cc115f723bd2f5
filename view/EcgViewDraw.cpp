// One paint of the ECG view: the layout, then the trace area, the header band of status fields, the lead
// column, the bottom line and the scroll bars.
#include "platform/ui/Cursor.h"
#include "res/ViewBitmaps.h"
#include "view/EcgAppState.h"
#include "view/EcgView.h"
#include "view/ScrollBarLayout.h"
#include "view/VCMemDC.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

using ui::CDC;
using ui::COLORREF;
using ui::RGB;

namespace
{

// Printed texts are cut into pieces of this many characters, one line each.
constexpr size_t kMarkerPiece = 30;

// Indexed by tm_wday, so Sunday has to come first. The German list keeps the same order, and one
// index serves both.
const char* const kDaysEn[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kDaysDe[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
// Indexed from zero like tm_mon; a month counted from 1 needs one taken off first.
const char* const kMonthsEn[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthsDe[] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                 "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

// Text beyond 511 characters is cut off. The arguments pass through a C variadic call, so they
// must match the format, and strings go in as c_str().
template <typename... Args> std::string Format(const char* format, Args... args)
{
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Keeps a bad month inside the name tables: month 0 of an unset date arrives as -1 and gives
// January.
int MonthIndex(int m)
{
    return m < 0 ? 0 : (m > 11 ? 11 : m);
}

ui::CRect Rc(const ViewRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

void Line(CDC* dc, int x0, int y0, int x1, int y1)
{
    dc->MoveTo(x0, y0);
    dc->LineTo(x1, y1);
}

// Measures with the font selected at the moment, so the caller selects it first. Text wider than
// the field sticks out by the same amount on both sides.
void TextCentred(CDC* dc, int left, int width, int y, const std::string& text)
{
    ui::CSize size = dc->GetTextExtent(text);
    dc->TextOut(left + (width - size.cx) / 2, y, text);
}

// The local time that many seconds into a recording started at start; a year the clock cannot hold
// counts as 3000.
std::tm TimeInto(mv::DateTime start, long long seconds)
{
    if (start.year < 1970 || start.year > 3000)
        start.year = 3000;
    const std::time_t t0 = start.ToTime();
    // A start time that cannot be converted comes back as -1 and counts as 0. Adding the seconds
    // before the split into fields lets the result run over midnight or the end of a month.
    const std::time_t shown = (t0 == -1 ? 0 : t0) + std::time_t(seconds);
    std::tm tm{};
    localtime_r(&shown, &tm);
    return tm;
}

// A day as the bottom line writes it: "05. Mar 2024".
std::string DayText(int day, const char* month, int year)
{
    return Format("%02d. %s %04d", day, month, year);
}

// firstLine moves the text down by whole lines. A text of 70 characters takes three lines of 30,
// 30 and 10; an empty one writes nothing.
void Pieces(CDC* dc, int x, int top, int firstLine, int lineHeight, const std::string& text)
{
    for (size_t j = 0; j * kMarkerPiece < text.size(); ++j)
        dc->TextOut(x, top + (int(j) + firstLine) * lineHeight, text.substr(j * kMarkerPiece, kMarkerPiece));
}

} // namespace

// Scheme 1 is the dark one and any other number gives the light one. Roles without a case come out
// black, so a new role needs its entry here to be visible on dark paper.
COLORREF CEcgView::SchemeColour(int scheme, int role)
{
    const bool dark = scheme == 1;
    switch (role)
    {
    case kClrHeader:
        return RGB(240, 240, 240);
    case kClrTraceArea:
        return dark ? RGB(70, 70, 70) : RGB(255, 255, 255);
    case kClrSeparator:
        return RGB(140, 140, 140);
    case kClrText:
        return RGB(0, 0, 0);
    case kClrHighlight:
        return RGB(255, 0, 0);
    case kClrTrace:
        return dark ? RGB(255, 255, 255) : RGB(70, 70, 255);
    case kClrSpeed:
        return RGB(255, 0, 20);
    case kClrGpsCurve:
        return RGB(0, 255, 88);
    case kClrGrid5:
        return dark ? RGB(100, 100, 100) : RGB(210, 210, 210);
    case kClrGrid1:
        return dark ? RGB(80, 80, 80) : RGB(240, 240, 240);
    case kClrEvent:
        return dark ? RGB(255, 100, 100) : RGB(255, 180, 180);
    case kClrComment:
        return dark ? RGB(255, 255, 255) : RGB(0, 0, 0);
    case kClrEctopic:
        return RGB(255, 0, 0);
    case kClrNormalBeat:
        return dark ? RGB(255, 255, 255) : RGB(0, 0, 0);
    case kClrGpsMarker:
        return dark ? RGB(255, 255, 255) : RGB(0, 0, 0);
    // The dark scheme's bookmark is a lighter green that stands out on the grey paper.
    case kClrBookmark:
        return dark ? RGB(120, 230, 90) : RGB(60, 180, 30);
    case kClrErase:
        return dark ? RGB(100, 100, 100) : RGB(255, 255, 255);
    case kClrCursor:
        return dark ? RGB(255, 255, 10) : RGB(10, 160, 10);
    case kClrActiveBorder:
        return RGB(120, 120, 180);
    default:
        return RGB(0, 0, 0);
    }
}

// Fills lists that belong together by position: entry k of the order, the captions and the samples
// describes the same field. OnDraw calls this only while the order is empty, so a change of
// language or of Multi View shows up after another call.
void CEcgView::InitStatusFields()
{
    const CEcgAppState* app = GetAppState();
    const bool german = app && app->m_nLanguage == 1;
    const bool multi = app && app->m_bMultiView;
    auto tr = [german](const char* en, const char* de) { return std::string(german ? de : en); };
    if (multi)
    {
        // Multi View has no fields for date, mode or cursors, but adds the recording sign. The
        // heart rate stays first in both sets because LayOut takes the lead column's width from
        // entry 0.
        m_statusOrder = {kFieldHeartRate, kFieldGain,    kFieldFeed,     kFieldFilter,
                         kFieldHrLimits,  kFieldBattery, kFieldRecording};
        m_statusCaptions = {tr("HR", "HF"), tr("Gain", "Verstärkung"), tr("Feed", "Vorschub"),
                            "Filter",       "HR Low | HR High",        tr("Battery", "Batterie"),
                            "Rec"};
        m_statusSamples = {"99999", "9.9 mm/mV", "9999 mm/s", "AF | 99 Hz", "999 | 999", "Low", "RECORD"};
    }
    else
    {
        m_statusOrder = {kFieldHeartRate, kFieldDateTime, kFieldMode,    kFieldGain,     kFieldFeed,
                         kFieldFilter,    kFieldXCursor,  kFieldYCursor, kFieldHrLimits, kFieldBattery};
        m_statusCaptions = {tr("HR", "HF"),
                            tr("Weekday | Date | Time", "Wochentag | Datum | Uhrzeit"),
                            "Mode",
                            tr("Gain", "Verstärkung"),
                            tr("Feed", "Vorschub"),
                            "Filter",
                            "X-Cursor",
                            "Y-Cursor",
                            "HR Low | HR High",
                            tr("Battery", "Batterie")};
        // Sample texts stand in for the widest value expected; they are measured but not drawn. A
        // caption and its sample must keep the same position.
        m_statusSamples = {
            "99999",      "Mon | 99. WWW | 99:99:99", "Goldberger II", "9.9 mm/mV", "9999 mm/s",
            "AF | 99 Hz", "99999 ms (HF 999)",        "9999 mV",       "999 | 999", "Low"};
    }
    m_statusWidths.assign(m_statusCaptions.size(), 0);
}

// Field widths come from sample texts, not from current values, so the header does not shift when
// a value changes. The font found on entry is put back at the end.
void CEcgView::MeasureStatusFields(CDC* dc)
{
    const bool printing = dc->IsPrinting();
    const int x = printing ? 20 * m_nPrintScaleX : 20;
    const int sy = printing ? m_nPrintScaleY : 1;
    const ui::CFont old = dc->GetFont();
    m_statusWidths.assign(m_statusCaptions.size(), 0);
    for (size_t k = 0; k < m_statusOrder.size() && k < m_statusCaptions.size(); ++k)
    {
        switch (m_statusOrder[k])
        {
        case kFieldHeartRate:
        case kFieldGain:
        case kFieldFeed:
        case kFieldBattery:
        case kFieldMode:
        case kFieldDateTime:
        case kFieldFilter:
            break;
        default:
            // The heart-rate limits, the two cursors and the recording sign keep width 0.
            // DrawStatusFields then writes no caption for them and does not move on.
            continue;
        }
        dc->SelectFont({m_normalFontHeight * sy, false});
        int caption = dc->GetTextExtent(m_statusCaptions[k]).cx;
        dc->SelectFont({m_boldFontHeight * sy, true});
        int sample = k < m_statusSamples.size() ? dc->GetTextExtent(m_statusSamples[k]).cx : 0;
        // Caption and sample are measured in the fonts they are later drawn in. A caption of 30
        // and a sample of 55 give 75 on the screen, with 20 as spacing.
        m_statusWidths[k] = std::max(caption, sample) + x;
    }
    dc->SelectFont(old);
}

// The right side is pulled in by two: with right at 800 the vertical line runs at 798, and the
// horizontal ones end there too.
void CEcgView::DrawOutlineRect(CDC* dc, int left, int top, int right, int bottom)
{
    Line(dc, left, top, right - 2, top);
    Line(dc, left, top, left, bottom);
    Line(dc, left, bottom, right - 2, bottom);
    Line(dc, right - 2, top, right - 2, bottom);
}

// Paints either by copying a kept picture or by the full path of measuring, layout and drawing.
// The same path serves the printer, which has its own scales and print rectangle.
void CEcgView::OnDraw(CDC* target)
{
    const bool printing = target->IsPrinting();
    const CEcgAppState* app = GetAppState();
    // In Multi View only the active view sets the pointer, so a repaint of another view does not
    // change it.
    if (!printing && (m_bActive || !(app && app->m_bMultiView)))
        ui::SetCursor(ui::Cursor::Arrow);
    // A window paint of only what the monitoring ticks changed: the kept picture has it already.
    if (CopyChangedToWindow(target))
        return;

    // 1. The client rectangle is the target's area.
    ui::CRect clip = target->GetClipBox();
    m_rcClient = {clip.left, clip.top, clip.right, clip.bottom};
    // The bold size follows the width of the full screen, not that of the view. A printout keeps
    // the size last set for the screen.
    if (!printing)
        m_boldFontHeight = FullScreenClientSize().first > 1024 ? 20 : 18;
    if (m_statusOrder.empty())
        InitStatusFields();

    // 2. The picture is composed off screen; a window's picture stays with the view for the ticks.
    const bool window = !printing && !target->UpdateRects().empty();
    std::optional<VCMemDC> memDC;
    // The window's context draws into m_sweep.picture, which outlives this call; the other kind is
    // given just the target. The optional holds either one until the method ends.
    if (window)
        memDC.emplace(target, m_sweep.picture);
    else
        memDC.emplace(target);
    // Must run before LayOut, which takes the lead column's width from the first measured field.
    MeasureStatusFields(target);
    LayOut(printing);
    DrawParts(&*memDC, kPartAll);
    // Runs once the picture is complete and before memDC goes out of scope at the end of the
    // method.
    if (window)
        RememberSweep(target->GetBkColor());
}

// Cuts the area into header, lead column, traces, bottom strip and scroll bars. It fills m_layout
// and draws nothing; the drawing methods read their rectangles from there.
void CEcgView::LayOut(bool printing)
{
    const CEcgAppState* app = GetAppState();
    const int sy = printing ? m_nPrintScaleY : 1;
    ViewRect a = printing ? m_rcPrint : m_rcClient;
    // The margin of four makes room for the border: its pen is 8 wide and centred on the client
    // edge, so half of it falls inside.
    if (app && app->m_bMultiView && !printing)
        a = {a.left + 4, a.top + 4, a.right - 4, a.bottom - 4};
    const int header = 60 * sy;
    const int strip = 28 * sy;
    // The lead column is as wide as the heart-rate field above it, so their right edges meet.
    // Before any measuring the width is 0.
    const int column = m_statusWidths.empty() ? 0 : m_statusWidths[0];
    ViewLayout& l = m_layout;
    l.area = a;
    l.header = {a.left, a.top, a.right, a.top + header};
    l.strip = {a.left, a.bottom - strip, a.right, a.bottom};
    if (printing)
    {
        // No room for scroll bars; the screen's stay where they were.
        l.column = {a.left, a.top + header, a.left + column, a.bottom - strip};
        l.traces = {a.left + column + 1, a.top + header + 1, a.right, a.bottom - strip};
        return;
    }
    // From here on the numbers are screen pixels without a scale. 46 is the strip's 28 plus 18 for
    // the horizontal scroll bar with its line.
    l.column = {a.left, a.top + header, a.left + column, a.bottom - 46};
    // One pixel is left free on the sides next to the separators, so filling the trace area does
    // not wipe them out.
    l.traces = {a.left + column + 1, a.top + header + 1, a.right - 18, a.bottom - 47};
    l.hScroll = {a.left, a.bottom - 45, a.right, a.bottom - 28};
    // 61 is the header's 60 plus the separator line below it.
    l.vScroll = {a.right - 16, a.top + 61, a.right, a.bottom - 46};
    // Each band is its bar plus one pixel more, at the top here and at the left for the vertical
    // one. DrawScrollBars puts the dividing line there.
    l.hScrollBand = {a.left, a.bottom - 46, a.right, a.bottom - 28};
    l.vScrollBand = {a.right - 17, a.top + 61, a.right, a.bottom - 46};
}

// Draws the parts named in the mask; OnDraw asks for all of them. The order matters: colours
// first, then the traces, then the bands, which cover whatever reached out of the trace area, and
// last the texts on the bands.
void CEcgView::DrawParts(CDC* dc, unsigned parts)
{
    const bool printing = dc->IsPrinting();
    const CEcgAppState* app = GetAppState();
    const int sy = printing ? m_nPrintScaleY : 1;

    // Colours of the scheme; every trace is drawn in the trace colour.
    for (int role = 0; role < kColourRoles; ++role)
        m_colours[size_t(role)] = SchemeColour(m_nColorScheme, role);
    // The curves take their pen colour from the trace itself, so a change of scheme has to reach
    // every trace before drawing starts.
    for (auto& t : m_traces)
        t->m_penColour = Colour(kClrTrace);

    // The trace area's background behind everything drawn into the area.
    dc->SetBkColor(Colour(kClrTraceArea));
    // The pen and font found here are put back at the end, since the methods called below select
    // their own.
    const ui::CPen oldPen = dc->SelectPen({ui::PS_SOLID, 1, Colour(kClrSeparator)});
    const ui::CFont oldFont = dc->GetFont();
    if (parts & kPartTraces)
        dc->FillSolidRect(Rc(m_layout.traces), Colour(kClrTraceArea));
    // Fonts first, as every part below writes; heights scale with the printer.
    dc->SelectFont({m_normalFontHeight * sy, false});
    if (parts & kPartTraces)
        DrawTraceArea(dc);

    // Runs for any mask, as it also strokes the separators and leaves their pen selected.
    DrawBands(dc, parts);
    if (!printing && (parts & kPartFrame))
        DrawScrollBars(dc);
    // The document keeps the program's name.
    if (ui::CDocument* doc = GetDocument())
        doc->SetTitle("Mirovanta");
    if (parts & kPartStrip)
        DrawBottomLine(dc);
    if (parts & kPartHeader)
        DrawStatusFields(dc);
    if (parts & kPartFrame)
        DrawLeadColumn(dc);

    // The Multi View border tells the active view from the others.
    if (app && app->m_bMultiView && !printing && !m_bOverview)
    {
        // An inactive view gets its border in the header colour instead of none, which also paints
        // over the border it had while active.
        dc->SelectPen({ui::PS_SOLID, 8, m_bActive ? Colour(kClrActiveBorder) : Colour(kClrHeader)});
        DrawOutlineRect(dc, m_rcClient.left, m_rcClient.top, m_rcClient.right, m_rcClient.bottom);
    }

    // The previous font and pen; the memory context copies the picture when it goes.
    dc->SelectFont(oldFont);
    dc->SelectPen(oldPen);
}

// The overview goes before the heart-rate view when both flags are set. The grid comes first so
// that the curves lie on top of it.
void CEcgView::DrawTraceArea(CDC* dc)
{
    DrawGrid(dc);
    if (m_bOverview)
    {
        // The order must match the lead names in StatusFieldValue, because m_nOverviewLead indexes
        // both lists. Out of range, both fall back to entry 1, lead II.
        static const int leadTrace[6] = {kLeadI, kLeadII, kLeadIII, kAvl, kAvr, kAvf};
        int lead = m_nOverviewLead >= 0 && m_nOverviewLead < 6 ? m_nOverviewLead : 1;
        DrawOverview(dc, leadTrace[lead]);
    }
    else if (m_bHeartRateView)
    {
        DrawHeartRateCurve(dc, kHeartRate);
        DrawCursors(dc);
        if (m_bShowGps)
        {
            DrawSpeedCurve(dc, kSpeed);
            DrawGpsCurve(dc, kGps);
        }
    }
    else
    {
        for (int row = 0; row < m_nTraceCount; ++row)
            DrawTrace(dc, row);
        // In the ECG view the cursors need an open recording; the heart-rate view above draws them
        // without this test.
        if (m_bEcgOpen)
            DrawCursors(dc);
    }
}

// Fills the bands named in the mask, but strokes the three separators each time. They come after
// the fills so that no band covers them.
void CEcgView::DrawBands(CDC* dc, unsigned parts)
{
    const ViewLayout& l = m_layout;
    const COLORREF headerBg = Colour(kClrHeader);
    // This background colour stays selected after the return.
    dc->SetBkColor(headerBg);
    if (parts & kPartFrame)
        dc->FillSolidRect(Rc(l.column), headerBg);
    if (parts & kPartHeader)
        dc->FillSolidRect(Rc(l.header), headerBg);
    if (parts & kPartStrip)
        dc->FillSolidRect(Rc(l.strip), headerBg);
    dc->SelectPen({ui::PS_SOLID, 1, Colour(kClrSeparator)});
    Line(dc, l.area.left, l.header.bottom, l.area.right, l.header.bottom);
    Line(dc, l.column.right, l.column.top, l.column.right, l.column.bottom);
    Line(dc, l.area.left, l.strip.top, l.area.right, l.strip.top);
}

// Selects no pen of its own: the two dividing lines use the separator pen that DrawBands left
// selected, so it has to run right after that method.
void CEcgView::DrawScrollBars(CDC* dc)
{
    const ViewLayout& l = m_layout;
    dc->FillSolidRect(Rc(l.hScrollBand), Colour(kClrHeader));
    dc->FillSolidRect(Rc(l.vScrollBand), Colour(kClrHeader));
    Line(dc, l.hScrollBand.left, l.hScrollBand.top, l.hScrollBand.right, l.hScrollBand.top);
    Line(dc, l.vScrollBand.left, l.vScrollBand.top, l.vScrollBand.left, l.vScrollBand.bottom);
    DrawScrollBar(dc, l.hScroll, m_hScrollBar, true);
    DrawScrollBar(dc, l.vScroll, m_vScrollBar, false);
}

// The text has two forms: study data when the program was started with a DICOM file and an ECG is
// open, otherwise the patient texts with start time, recording time or device name as they apply.
void CEcgView::DrawBottomLine(CDC* dc)
{
    const bool printing = dc->IsPrinting();
    const CEcgAppState* app = GetAppState();
    const bool multi = app && app->m_bMultiView;
    const bool german = app && app->m_nLanguage == 1;
    std::string bottom;
    std::string recTime;
    if (app && app->m_bStartedWithDicomFile && m_bEcgOpen)
    {
        // The number is padded to four digits, so "12" becomes #0012. A text that does not start
        // with a number gives #0000.
        bottom = m_strDicomPatientName + " #" + Format("%04d", std::atoi(m_strDicomPatientNumber.c_str()));
        if (!m_strDicomBirthDate.empty() && !multi)
            bottom += ", Birthdate " + m_strDicomBirthDate + " ";
        std::tm t = m_dicomStudyDate.ToTm();
        // tm_mon already counts from zero, whereas m_ecgDate.month counts from 1 and has one taken
        // off below. This form uses the English month names in either language.
        bottom += Format("| ECG #%s, %s, Starttime %02d:%02d:%02d", m_strDicomPatientId.c_str(),
                         DayText(t.tm_mday, kMonthsEn[MonthIndex(t.tm_mon)], t.tm_year + 1900).c_str(),
                         t.tm_hour, t.tm_min, t.tm_sec);
    }
    else
    {
        bottom = m_strPatientTexts[0] + " " + m_strPatientTexts[4];
        if (m_bEcgOpen)
            bottom += Format("| %s, Starttime %02d:%02d:%02d",
                             DayText(m_ecgDate.day,
                                     (german ? kMonthsDe : kMonthsEn)[MonthIndex(m_ecgDate.month - 1)],
                                     m_ecgDate.year)
                                 .c_str(),
                             m_ecgDate.hour, m_ecgDate.minute, m_ecgDate.second);
        else if (m_bRecording && multi)
        {
            // 3725 seconds give 01:02:05. If no time has passed yet, a dash is shown.
            long long elapsed = (long long)(WallNow() - m_recordStart);
            recTime = elapsed > 0 ? Format(" | Rec Time: %02d:%02d:%02d", int(elapsed / 3600),
                                           int(elapsed / 60 % 60), int(elapsed % 60))
                                  : std::string("-");
        }
        // Without an open recording the line starts with the device: the label of the selected
        // server device when m_nComMode is set, otherwise the plain device name.
        if (!m_bEcgOpen && app && (app->m_nComMode != 0 || multi))
            bottom =
                (app->m_nComMode != 0 ? GetDeviceLabel(m_nServerDevice) : m_strDeviceName) + " | " + bottom;
    }
    const int x = m_layout.strip.left + 10 * (printing ? m_nPrintScaleX : 1);
    const int y = m_layout.strip.top + 7 * (printing ? m_nPrintScaleY : 1);
    dc->SelectFont({m_normalFontHeight * (printing ? m_nPrintScaleY : 1), false});
    dc->SetTextColor(Colour(kClrText));
    dc->TextOut(x, y, bottom);
    // The time gets its own colour and so its own call. It follows directly because the width of
    // the first text is measured in the font still selected.
    if (!recTime.empty())
    {
        dc->SetTextColor(Colour(kClrHighlight));
        dc->TextOut(x + dc->GetTextExtent(bottom).cx, y, recTime);
        dc->SetTextColor(Colour(kClrText));
    }
}

// Gives the elapsed time while recording, a dash with nothing open, and otherwise the moment at
// the left edge of the page. The colour changes only in the first case; in the others the caller's
// stays.
std::string CEcgView::DateTimeFieldText(std::time_t now, COLORREF& colour)
{
    if (m_bRecording)
    {
        // While there is no connection the start moves along with the clock. The elapsed time
        // stays 0, a dash is shown, and counting begins with the connection.
        if (!m_bConnected)
            m_recordStart = now;
        long long elapsed = (long long)(now - m_recordStart);
        colour = Colour(kClrHighlight);
        return elapsed > 0
                   ? Format("%02d:%02d:%02d", int(elapsed / 3600), int(elapsed / 60 % 60), int(elapsed % 60))
                   : "-";
    }
    if (!m_bEcgOpen)
        return "-";
    // The sample number at the left edge divided by 500 samples per second. With an offset of 250,
    // page position 4 and 5000 samples per screen, 250 + 4 * 2500 = 10250 gives 20 seconds.
    long long seconds = m_bOverview ? (long long)GetOverviewPosition(m_bPrinting) * m_nOverviewSamples / 500
                                    : ((long long)m_nPageOffset +
                                       (long long)GetPagePosition(m_bPrinting) * (m_nSamplesPerScreen / 2)) /
                                          500;
    const CEcgAppState* app = GetAppState();
    const bool german = app && app->m_nLanguage == 1;
    // A DICOM file shown from the command line is no repository recording: its study's date.
    const bool dicomShown = app && app->m_bStartedWithDicomFile && !m_strDicomTempPath.empty();
    const std::tm tm = TimeInto(dicomShown ? m_dicomStudyDate : m_ecgDate, seconds);
    return Format("%s | %02d. %s | %02d:%02d:%02d", (german ? kDaysDe : kDaysEn)[tm.tm_wday], tm.tm_mday,
                  (german ? kMonthsDe : kMonthsEn)[tm.tm_mon], tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// Returns true when the field is shown as text, even if the text is empty, and false for fields
// drawn as a picture or without a value. The caller passes an empty value, which stays empty when
// a step is out of range.
bool CEcgView::StatusFieldValue(int field, std::time_t now, std::string& value, COLORREF& colour)
{
    switch (field)
    {
    case kFieldHeartRate:
        // A rate left over from earlier monitoring is not shown: both a positive value and running
        // monitoring are needed.
        value = (m_dHeartRate > 0 && m_bMonitoring) ? Format("%d", int(m_dHeartRate)) : "-";
        colour = Colour(kClrHighlight);
        return true;
    case kFieldDateTime:
        value = DateTimeFieldText(now, colour);
        return true;
    case kFieldMode:
        if (m_bOverview)
        {
            static const char* const leads[6] = {"I", "II", "III", "aVL", "-aVR", "aVF"};
            value = leads[m_nOverviewLead >= 0 && m_nOverviewLead < 6 ? m_nOverviewLead : 1];
        }
        else if (m_bHeartRateView)
            value = m_bFoetusMode ? "CTG" : "Heart Rate";
        else if (m_nEcgMode >= 0 && size_t(m_nEcgMode) < m_modeNames.size())
            value = m_modeNames[size_t(m_nEcgMode)];
        return true;
    case kFieldGain:
    {
        int step = m_bOverview ? m_nOverviewGainStep : m_nGainStep;
        // The heart-rate curve is not drawn with the gain step, so a dash stands here. The
        // overview has a step of its own and shows it.
        if (m_bHeartRateView && !m_bOverview)
            value = "-";
        else if (step >= 0 && size_t(step) < m_gainCaptions.size())
            value = m_gainCaptions[size_t(step)];
        return true;
    }
    case kFieldFeed:
    {
        // List and step are chosen apart but must agree. The overview wins in both: it takes the
        // ECG captions with its own step, even if the heart-rate view is on as well.
        const auto& captions = (m_bHeartRateView && !m_bOverview) ? m_hrFeedCaptions : m_feedCaptions;
        int step = m_bOverview ? m_nOverviewFeedStep : (m_bHeartRateView ? m_nHrFeedStep : m_nFeedStep);
        if (step >= 0 && size_t(step) < captions.size())
            value = captions[size_t(step)];
        return true;
    }
    case kFieldFilter:
    {
        // One slot serves both mains filters, with 50 Hz going first if both are on. Possible
        // results are "AF | 50 Hz", "AF", "60 Hz" and a dash.
        const bool mains = m_bFilter50Hz || m_bFilter60Hz;
        if (m_bFilterAF)
            value = mains ? "AF | " : "AF";
        if (mains)
            value += m_bFilter50Hz ? "50 Hz" : "60 Hz";
        if (value.empty())
            value = "-";
        return true;
    }
    default:
        return false;
    }
}

// Goes from left to right, with x as the left edge of the current field. Each field may have a
// caption at the top and a text or picture below it.
void CEcgView::DrawStatusFields(CDC* dc)
{
    const bool printing = dc->IsPrinting();
    const int sy = printing ? m_nPrintScaleY : 1;
    const ui::CFont normal{m_normalFontHeight * sy, false};
    const ui::CFont bold{m_boldFontHeight * sy, true};
    const ViewRect& header = m_layout.header;
    int x = m_layout.area.left;
    // Read once, so that the clock text and the blinking battery of one paint belong to the same
    // second.
    const std::time_t now = WallNow();
    for (size_t k = 0; k < m_statusOrder.size() && k < m_statusWidths.size(); ++k)
    {
        const int field = m_statusOrder[k];
        const int w = m_statusWidths[k];
        bool caption = w > 0;
        if (printing && field == kFieldBattery && !m_bOverview)
            caption = false;
        // In the single-view order, entry 6 is the X cursor, so a printed overview shows captions
        // up to the filter. The separator test below uses the same limit.
        if (printing && m_bOverview && k >= 6)
            caption = false;
        if (caption)
        {
            dc->SelectFont(normal);
            dc->SetTextColor(Colour(kClrText));
            TextCentred(dc, x, w, header.top + 8 * sy, m_statusCaptions[k]);
        }
        std::string value;
        COLORREF colour = Colour(kClrText);
        if (StatusFieldValue(field, now, value, colour))
        {
            dc->SelectFont(bold);
            dc->SetTextColor(colour);
            TextCentred(dc, x, w, header.top + 30 * sy, value);
        }
        else if (field == kFieldBattery && !printing)
        {
            // The picture changes with the parity of the second, which makes a low battery blink
            // as long as the header is repainted.
            int id = m_bBatteryOk ? res::IDB_BATTERY_OK
                                  : ((now % 2) ? res::IDB_BATTERY : res::IDB_BATTERY_WARNING);
            const ui::Bitmap& b = res::ViewBitmap(id);
            dc->DrawBitmap(id, b, x + (w - b.width) / 2, header.top + 30);
        }
        else if (field == kFieldRecording && !printing && m_bRecording)
        {
            const ui::Bitmap& b = res::ViewBitmap(res::IDB_RECORDING);
            // This field has width 0, so the sign is centred on the edge reached so far instead of
            // inside a field.
            dc->DrawBitmap(res::IDB_RECORDING, b, x - b.width / 2, header.top + 30);
        }
        x += w;
        bool separator = true;
        // On a printed page these two fields stay empty, so no line is drawn for them either.
        if (printing && !m_bOverview && (field == kFieldHrLimits || field == kFieldBattery))
            separator = false;
        if (printing && m_bOverview && k >= 6)
            separator = false;
        if (separator)
        {
            dc->SelectPen({ui::PS_SOLID, 1, Colour(kClrSeparator)});
            Line(dc, x, header.top, x, header.bottom);
        }
    }
}

// Splits the column into as many rows as the trace area has. The count is at least 1, which keeps
// the division below from failing when the mode has no traces.
void CEcgView::DrawLeadColumn(CDC* dc)
{
    const int sy = dc->IsPrinting() ? m_nPrintScaleY : 1;
    const ViewRect& column = m_layout.column;
    dc->SelectFont({m_normalFontHeight * sy, false});
    dc->SetTextColor(Colour(kClrText));
    const int rows = m_bOverview ? 10 : (m_bHeartRateView ? 1 : std::max(m_nModeTraceCount, 1));
    // Whole pixels: what the division leaves over stays below the last row.
    const int q = column.Height() / rows;
    for (int r = 0; r < rows; ++r)
    {
        int rowTop = column.top + r * q;
        if (r > 0)
        {
            dc->SelectPen({ui::PS_SOLID, 1, Colour(kClrSeparator)});
            Line(dc, column.left, rowTop, column.right, rowTop);
        }
        int labelY = rowTop + q / 2 - 5 * sy;
        if (m_bOverview)
        {
            // Each overview row is labelled with the time its first sample was taken.
            const std::tm tm =
                TimeInto(m_ecgDate, OverviewSampleAt(m_layout.traces.left, labelY, m_bPrinting) / 500);
            TextCentred(dc, column.left, column.Width(), labelY,
                        Format("%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec));
        }
        else if (!m_bHeartRateView && size_t(r) < m_traceLabels.size())
            TextCentred(dc, column.left, column.Width(), labelY, m_traceLabels[size_t(r)]);
    }
    // Comes last, so the scales are written into the column that DrawBands has already filled.
    if (m_bHeartRateView)
        DrawHeartRateScales(dc);
}

// Writes two scales along the same lines: beats per minute at the right edge of the column and,
// with GPS on, metres per second at the left. One line stands for 10 BPM or 1 m/s.
void CEcgView::DrawHeartRateScales(CDC* dc)
{
    const bool printing = dc->IsPrinting();
    const int sx = printing ? m_nPrintScaleX : 1;
    const int sy = printing ? m_nPrintScaleY : 1;
    const ViewRect& traces = m_layout.traces;
    const int left = m_layout.column.left + 10 * sx;
    // 25 steps cover 250 BPM. A height of 748 gives a step of 30, so 240 stands at the first line,
    // 30 below the top.
    const int step = (traces.Height() + 2) / 25;
    // An area too low for a step of one pixel gives step 0 and no labels; the test keeps the loop
    // from writing 125 of them on one spot.
    for (int k = 1; step > 0 && k <= 125 && traces.top + k * step < traces.bottom; ++k)
    {
        int y = traces.top + k * step - 12 * sy;
        // Ends the scale at 10, reached with k = 24, so there is no label for zero.
        if (250 - 10 * k > 9)
        {
            std::string label = Format("%d", 250 - 10 * k);
            dc->SetTextColor(Colour(kClrTrace));
            dc->TextOut(traces.left - 2 * sx - dc->GetTextExtent(label).cx, y, label);
        }
        if (m_bShowGps && 25 - k > 0)
        {
            dc->SetTextColor(Colour(kClrSpeed));
            dc->TextOut(left, y, Format("%d", 25 - k));
        }
    }
    dc->SetTextColor(Colour(kClrSpeed));
    dc->TextOut(left, traces.top + 2 * sy, "m/s");
    dc->SetTextColor(Colour(kClrTrace));
    dc->TextOut(traces.left - 2 * sx - dc->GetTextExtent("BPM").cx, traces.top + 2 * sy, "BPM");
}

// Draws from fine to coarse so that the stronger lines end up on top, then the large figures. It
// runs before the curves, which therefore cross both.
void CEcgView::DrawGrid(CDC* dc)
{
    const ViewRect& r = m_rcTraces;
    const bool hr = m_bHeartRateView && !m_bOverview;
    // The heart-rate paper has 40 by 25 centimetres with five divisions each, 200 by 125 in all.
    // The ECG paper has ten divisions per centimetre.
    const int nx = hr ? 40 * 5 : m_nGridColumnsCm * 10;
    const int ny = hr ? 25 * 5 : m_nGridRowsCm * 10;
    if (nx <= 0 || ny <= 0 || r.Width() <= 0 || r.Height() <= 0)
        return;
    // Spacing in floating point, so the last division ends on the area's edge.
    const double dx = double(r.Width()) / nx;
    const double dy = double(r.Height()) / ny;
    // Each position is worked out from its index instead of adding up a rounded width, so rounding
    // errors do not build up across the area.
    auto X = [&](int i) { return r.left + int(i * dx + 0.5); };
    // In the heart-rate view the rows start five divisions lower, which leaves the top centimetre
    // for the time labels. The loops below therefore also test against the bottom edge.
    auto Y = [&](int i) { return (hr ? int(5 * dy + 0.5) : 0) + r.top + int(i * dy + 0.5); };
    const int vTop = hr ? r.top + int(5 * dy + 0.5) : r.top;
    const ui::CPen major{ui::PS_SOLID, 2, Colour(kClrGrid5)};
    const ui::CPen minor{ui::PS_SOLID, 1, Colour(kClrGrid5)};
    const ui::CPen fine{ui::PS_SOLID, 1, Colour(kClrGrid1)};
    const ui::CPen old = dc->SelectPen(fine);
    // A repaint of a part of the area draws only the lines that reach into it.
    const ui::CRect clip = dc->GetClipBox();
    auto VLine = [&](int x, int top)
    {
        // Uses the width of the pen selected at the time of the call, so the pen has to be chosen
        // first. A thick line whose centre is outside the clip can still reach into it.
        const int w = std::max(1, dc->GetPen().width);
        if (x - w / 2 + w > clip.left && x - w / 2 < clip.right)
            Line(dc, x, top, x, r.bottom);
    };
    auto HLine = [&](int y)
    {
        // Horizontal lines are shortened to the clip's width; a clip beside the area leaves
        // nothing to draw.
        const int x0 = std::max(r.left, clip.left), x1 = std::min(r.right, clip.right);
        if (x1 > x0)
            Line(dc, x0, y, x1, y);
    };

    if (m_bGrid)
    {
        for (int i = 1; i < nx; ++i)
            VLine(X(i), vTop);
        for (int i = 1; i < ny && Y(i) < r.bottom; ++i)
            HLine(Y(i));
    }

    // Heart-rate view: a time label at every odd centimetre.
    static const int spacing[7][2] = {{0, 0}, {240, 120}, {120, 60}, {80, 40}, {60, 30}, {48, 24}, {40, 20}};
    // Steps without their own spacing label as the default feed (1 cm/min).
    const int hrStep = (m_nHrFeedStep >= 1 && m_nHrFeedStep <= 6) ? m_nHrFeedStep : 2;
    // Seconds into the recording at the page's left edge.
    long long labelBase = 0;
    if (hr)
    {
        // The same sum as in DateTimeFieldText, so the labels and the time in the header start
        // from the same moment.
        labelBase =
            ((long long)m_nPageOffset + (long long)GetPagePosition(m_bPrinting) * (m_nSamplesPerScreen / 2)) /
            500;
        dc->SetTextColor(Colour(kClrText));
        dc->SelectFont({m_normalFontHeight * (dc->IsPrinting() ? m_nPrintScaleY : 1), false});
    }
    int label = 0;
    for (int i = 5; i < nx; i += 5)
    {
        // Every fifth division is a whole centimetre in the heart-rate view and half of one on ECG
        // paper. Multiples of ten are thus even centimetres in the first and whole ones in the
        // second.
        if (i % 10 == 0)
        {
            dc->SelectPen(major);
            VLine(X(i), vTop);
        }
        else if (hr)
        {
            dc->SelectPen(major);
            // Starts at three divisions instead of five, so a labelled line reaches up towards its
            // time.
            Line(dc, X(i), r.top + int(3 * dy + 0.5), X(i), r.bottom);
            // The table holds the seconds between labels and the seconds to the first one. At feed
            // step 2 the labels stand at 60, 180 and 300 seconds after the page's left edge.
            const std::tm tm =
                TimeInto(m_ecgDate, labelBase + label * spacing[hrStep][0] + spacing[hrStep][1]);
            dc->TextOut(X(i), r.top + 2, Format("%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec));
            ++label;
        }
        else
        {
            dc->SelectPen(minor);
            VLine(X(i), r.top);
        }
    }
    for (int i = 5; i < ny && Y(i) < r.bottom; i += 5)
    {
        dc->SelectPen((i % 10 == 0 || hr) ? major : minor);
        HLine(Y(i));
    }

    // The large heart-rate figure for reading from a distance (screen only).
    if (m_bLargeHeartRate && !dc->IsPrinting())
    {
        const ui::CFont oldFont = dc->SelectFont({std::max(r.Height() / 5, 1), false});
        // With a transparent background the grid stays visible between the digits. The mode is put
        // back below because other texts rely on the one set before.
        const int oldMode = dc->SetBkMode(ui::TRANSPARENT);
        dc->SetTextColor(Colour(kClrHighlight));
        std::string rate = (m_dHeartRate > 0 && m_bMonitoring) ? Format("%d", int(m_dHeartRate)) + "bpm" : "";
        dc->TextOut(r.left + 10, r.top + 200, rate);
        // The speed value counts tenths of a metre per second, so 125 is shown as 12.5 m/s.
        dc->TextOut(r.left + 10, r.top, Format("%3.1f", m_frameDecoder.SpeedValue() / 10.0) + " m/s");
        dc->SetBkMode(oldMode);
        dc->SelectFont(oldFont);
    }
    dc->SelectPen(old);
}

// Gathers the points and draws the markers in one pass, then strokes the curve over the markers.
// Every early return comes before the drawing state is changed.
void CEcgView::DrawTrace(CDC* dc, int row)
{
    const int t = TraceOfRow(row);
    if (t < 0 || t >= kTraceCount)
        return;
    const Tserie& trace = *m_traces[size_t(t)];
    // The baseline belongs to the row, not to the trace shown in it. With one or two rows the next
    // entry is used, so a single row takes the baseline of entry 1.
    const int baselineOf = m_nTraceCount < 3 ? row + 1 : row;
    const double baseline =
        (baselineOf >= 0 && baselineOf < kTraceCount) ? m_traces[size_t(baselineOf)]->m_dBaseline : 0.0;
    const ViewRect& r = m_rcTraces;
    const int S = m_nSamplesPerScreen;
    const int H = m_nAmplitudeUnits;
    if (S <= 0 || H <= 0)
        return;
    const double xs = double(r.Width()) / S;
    const double ys = double(r.Height()) / H;
    const int s = dc->IsPrinting() ? m_nPrintScaleY : 1;
    const int n = std::min({S, trace.m_nCount, trace.Capacity()});
    const size_t capacity =
        size_t(GetAppState() && GetAppState()->m_bMultiView ? kMultiViewPointCapacity : kPointCapacity);
    if (m_points.size() < capacity)
        m_points.resize(capacity);
    // With more samples than the buffer holds, the trace is left out as a whole instead of being
    // cut short.
    if (n > int(m_points.size()))
        return;

    const Tserie& lead2 = *m_traces[kLeadII];
    const Tserie& rate = *m_traces[kHeartRate];
    const Tserie& speed = *m_traces[kSpeed];
    int newestX = -1;
    const int newest = trace.LastIndex();
    int previousBeatX = r.left;
    const int oldBkMode = dc->SetBkMode(ui::OPAQUE);
    for (int i = 0; i < n; ++i)
    {
        int x = int(i * xs + 0.5) + r.left;
        int y = int(baseline * ys - (trace.Value(i) * ys + 0.5)) + r.top;
        // A swing beyond the area runs along its edge instead of into the header or the strip.
        y = std::clamp(y, r.top, r.bottom);
        m_points[size_t(i)] = {x, y};
        if (i == newest)
            newestX = x;
        // Markers are drawn along with lead II alone; otherwise each row would repeat them over
        // the full height. A mode without lead II shows none.
        if (t != kLeadII)
            continue;
        switch (lead2.Flag(i))
        {
        case -110:
            dc->SelectPen({ui::PS_SOLID, 2, Colour(kClrBookmark)});
            Line(dc, x, r.top, x, r.bottom);
            dc->SetTextColor(Colour(kClrBookmark));
            Pieces(dc, x, r.top, 3, 16 * s, "Bookmark");
            break;
        case 1:
        {
            // The hatch is drawn with the trace area's colour set as background, and the previous
            // colour is put back for the texts that follow.
            const ui::COLORREF bk = dc->SetBkColor(Colour(kClrTraceArea));
            dc->FillRect({x, r.top, x + 10, r.bottom}, {Colour(kClrEvent), ui::HS_DIAGCROSS});
            dc->SetBkColor(bk);
            break;
        }
        case 2:
        case 3:
            // Beats within 15 of the left edge are skipped entirely and do not count as the
            // previous beat either.
            if (m_bShowRMarks && x > r.left + 15)
            {
                // The rate belongs to the interval, so it stands halfway between two beats: at 200
                // and 300 it is written at 250. For the first beat the left edge takes the place
                // of the earlier one.
                int labelX = (x + previousBeatX) / 2;
                previousBeatX = x;
                if (lead2.Flag(i) == 2)
                {
                    // Lines for normal beats appear from feed step 5 on and rates from step 4;
                    // ectopic beats get their line at any feed.
                    if (m_nFeedStep > 4)
                    {
                        dc->SelectPen({ui::PS_DOT, 1, Colour(kClrNormalBeat)});
                        Line(dc, x, r.top, x, r.bottom);
                    }
                }
                else
                {
                    dc->SelectPen({ui::PS_SOLID, 1, Colour(kClrEctopic)});
                    Line(dc, x, r.top, x, r.bottom);
                }
                int bpm = int(rate.Value(i));
                if (m_nFeedStep > 3 && i < rate.m_nCount && bpm > 0)
                {
                    dc->SetTextColor(Colour(kClrHighlight));
                    dc->TextOut(labelX, r.bottom - 20 * s, Format("%d", bpm));
                }
            }
            break;
        case -100:
            if (m_bShowComments)
            {
                dc->SelectPen({ui::PS_SOLID, 1, Colour(kClrComment)});
                Line(dc, x, r.top, x, r.bottom);
                if (m_bEcgOpen)
                {
                    // Zeroed beforehand, so the buffer already holds an empty string when the call
                    // is made.
                    char text[ecg::kCommentTextSize + 8] = {};
                    // The number of the comment is stored in the heart-rate trace's flag at the
                    // same sample; lead II's flag says only that there is a comment.
                    m_ecgFile.GetComment(text, rate.FlagByte(i));
                    dc->SetTextColor(Colour(kClrComment));
                    Pieces(dc, x, r.top, 1, 16 * s, text);
                }
            }
            break;
        case -101:
            if (m_bShowGps && x > r.left + 15)
            {
                dc->SelectPen({ui::PS_SOLID, 1, Colour(kClrGpsMarker)});
                Line(dc, x, r.top, x, r.top + 40);
                // -1 stands for no speed sample at this index; the marker is then drawn without a
                // text.
                double v = i < speed.m_nCount ? speed.Value(i) / 10.0 : -1.0;
                if (v >= 0)
                {
                    dc->SetTextColor(Colour(kClrText));
                    dc->TextOut(x + 5, r.top + 20 * s, Format("%3.1f", v) + " m/s");
                }
            }
            break;
        case -102:
        case -103:
        case -104:
        case -105:
            if (m_bShowComments)
            {
                dc->SelectPen({ui::PS_SOLID, 1, Colour(kClrComment)});
                Line(dc, x, r.top, x, r.bottom);
                dc->SetTextColor(Colour(kClrComment));
                // Flags -102 to -105 become markers 1 to 4.
                Pieces(dc, x, r.top, 3, 16 * s, Format("Marker %d", -101 - lead2.Flag(i)));
            }
            break;
        default:
            break;
        }
    }
    dc->SetBkMode(oldBkMode);
    // Traces numbered 6 and above get no line here.
    if (n > 1 && t < 6)
    {
        dc->SelectPen({trace.m_nPenStyle, 1, trace.m_penColour});
        // A repaint of a part of the area strokes only the segments that reach into it; a dotted or
        // dashed pen keeps its whole path, so its pattern starts where it always does.
        int first = 0, last = n - 2;
        if (trace.m_nPenStyle == ui::PS_SOLID)
        {
            const ui::CRect clip = dc->GetClipBox();
            // Stops while the next point is the first one inside, so one point left of the clip is
            // kept and the segment crossing the edge is still drawn. This relies on x not falling
            // from point to point.
            while (first < last && m_points[size_t(first) + 1].x < clip.left)
                ++first;
            // The same on the right side: one point beyond the edge stays. The tests on first and
            // last leave at least one point, even if the whole curve lies outside.
            while (last > first && m_points[size_t(last) - 1].x >= clip.right)
                --last;
        }
        dc->Polyline(m_points.data() + first, last - first + 1);
    }
    // The sweep shows where the next live samples arrive.
    if (!m_bEcgOpen && !m_bOverview && newestX >= r.left && newestX < r.right)
        dc->FillSolidRect({newestX, r.top, newestX + 10, r.bottom}, Colour(kClrErase));
}
