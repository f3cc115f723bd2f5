// One paint of the ECG view: header status fields, lead column, bottom line, paper grid and traces.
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

const char* const kDaysEn[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kDaysDe[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
const char* const kMonthsEn[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthsDe[] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                 "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

template <typename... Args> std::string Format(const char* format, Args... args)
{
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

int MonthIndex(int m) { return m < 0 ? 0 : (m > 11 ? 11 : m); }

ui::CRect Rc(const ViewRect& r) { return {r.left, r.top, r.right, r.bottom}; }

void Line(CDC* dc, int x0, int y0, int x1, int y1)
{
    dc->MoveTo(x0, y0);
    dc->LineTo(x1, y1);
}

void TextCentred(CDC* dc, int left, int width, int y, const std::string& text)
{
    ui::CSize size = dc->GetTextExtent(text);
    dc->TextOut(left + (width - size.cx) / 2, y, text);
}

void Pieces(CDC* dc, int x, int top, int firstLine, int lineHeight, const std::string& text)
{
    for (size_t j = 0; j * kMarkerPiece < text.size(); ++j)
        dc->TextOut(x, top + (int(j) + firstLine) * lineHeight, text.substr(j * kMarkerPiece, kMarkerPiece));
}

} // namespace

COLORREF CEcgView::SchemeColour(int scheme, int role)
{
    const bool dark = scheme == 1;
    switch (role)
    {
    case kClrHeader: return RGB(240, 240, 240);
    case kClrTraceArea: return dark ? RGB(70, 70, 70) : RGB(255, 255, 255);
    case kClrSeparator: return RGB(140, 140, 140);
    case kClrText: return RGB(0, 0, 0);
    case kClrHighlight: return RGB(255, 0, 0);
    case kClrTrace: return dark ? RGB(255, 255, 255) : RGB(70, 70, 255);
    case kClrSpeed: return RGB(255, 0, 20);
    case kClrGpsCurve: return RGB(0, 255, 88);
    case kClrGrid5: return dark ? RGB(100, 100, 100) : RGB(210, 210, 210);
    case kClrGrid1: return dark ? RGB(80, 80, 80) : RGB(240, 240, 240);
    case kClrEvent: return dark ? RGB(255, 100, 100) : RGB(255, 180, 180);
    case kClrComment: return dark ? RGB(255, 255, 255) : RGB(0, 0, 0);
    case kClrEctopic: return RGB(255, 0, 0);
    case kClrNormalBeat: return dark ? RGB(255, 255, 255) : RGB(0, 0, 0);
    case kClrGpsMarker: return dark ? RGB(255, 255, 255) : RGB(0, 0, 0);
    // The dark scheme's bookmark is a lighter green that stands out on the grey paper.
    case kClrBookmark: return dark ? RGB(120, 230, 90) : RGB(60, 180, 30);
    case kClrErase: return dark ? RGB(100, 100, 100) : RGB(255, 255, 255);
    case kClrCursor: return dark ? RGB(255, 255, 10) : RGB(10, 160, 10);
    case kClrActiveBorder: return RGB(120, 120, 180);
    default: return RGB(0, 0, 0);
    }
}

void CEcgView::InitStatusFields()
{
    const CEcgAppState* app = GetAppState();
    const bool german = app && app->m_nLanguage == 1;
    const bool multi = app && app->m_bMultiView;
    auto tr = [german](const char* en, const char* de) { return std::string(german ? de : en); };
    if (multi)
    {
        m_statusOrder = {kFieldHeartRate, kFieldGain,   kFieldFeed,     kFieldFilter,
                         kFieldHrLimits,  kFieldBattery, kFieldRecording};
        m_statusCaptions = {tr("HR", "HF"), tr("Gain", "Verstärkung"), tr("Feed", "Vorschub"), "Filter",
                            "HR Low | HR High", tr("Battery", "Batterie"), "Rec"};
        m_statusSamples = {"99999", "9.9 mm/mV", "9999 mm/s", "AF | 99 Hz", "999 | 999", "Low", "RECORD"};
    }
    else
    {
        m_statusOrder = {kFieldHeartRate, kFieldDateTime, kFieldMode,   kFieldGain,     kFieldFeed,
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
        m_statusSamples = {"99999",     "Mon | 99. WWW | 99:99:99", "Goldberger II",     "9.9 mm/mV", "9999 mm/s",
                           "AF | 99 Hz", "99999 ms (HF 999)",       "9999 mV",           "999 | 999", "Low"};
    }
    m_statusWidths.assign(m_statusCaptions.size(), 0);
}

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
        case kFieldFilter: break;
        default: continue;
        }
        dc->SelectFont({m_normalFontHeight * sy, false});
        int caption = dc->GetTextExtent(m_statusCaptions[k]).cx;
        dc->SelectFont({m_boldFontHeight * sy, true});
        int sample = k < m_statusSamples.size() ? dc->GetTextExtent(m_statusSamples[k]).cx : 0;
        m_statusWidths[k] = std::max(caption, sample) + x;
    }
    dc->SelectFont(old);
}

void CEcgView::DrawOutlineRect(CDC* dc, int left, int top, int right, int bottom)
{
    Line(dc, left, top, right - 2, top);
    Line(dc, left, top, left, bottom);
    Line(dc, left, bottom, right - 2, bottom);
    Line(dc, right - 2, top, right - 2, bottom);
}

void CEcgView::OnDraw(CDC* target)
{
    const bool printing = target->IsPrinting();
    const CEcgAppState* app = GetAppState();
    if (!printing && (m_bActive || !(app && app->m_bMultiView)))
        ui::SetCursor(ui::Cursor::Arrow);
    // A window paint of only what the monitoring ticks changed: the kept picture has it already.
    if (CopyChangedToWindow(target))
        return;

    // 1. The client rectangle is the target's area.
    ui::CRect clip = target->GetClipBox();
    m_rcClient = {clip.left, clip.top, clip.right, clip.bottom};
    if (!printing)
        m_boldFontHeight = FullScreenClientSize().first > 1024 ? 20 : 18;
    if (m_statusOrder.empty())
        InitStatusFields();

    // 2. The picture is composed off screen; a window's picture stays with the view for the ticks.
    const bool window = !printing && !target->UpdateRects().empty();
    std::optional<VCMemDC> memDC;
    if (window)
        memDC.emplace(target, m_sweep.picture);
    else
        memDC.emplace(target);
    MeasureStatusFields(target);
    DrawParts(&*memDC, kPartAll);
    if (window)
        RememberSweep(target->GetBkColor());
}

void CEcgView::DrawParts(CDC* dc, unsigned parts)
{
    const bool printing = dc->IsPrinting();
    const CEcgAppState* app = GetAppState();
    const bool multi = app && app->m_bMultiView;
    const int sx = printing ? m_nPrintScaleX : 1;
    const int sy = printing ? m_nPrintScaleY : 1;

    // 3. Colours of the scheme; every trace is drawn in the trace colour.
    for (int role = 0; role < kColourRoles; ++role)
        m_colours[size_t(role)] = SchemeColour(m_nColorScheme, role);
    for (auto& t : m_traces)
        t->m_penColour = Colour(kClrTrace);

    // 4. Trace-area background behind everything drawn into the area.
    dc->SetBkColor(Colour(kClrTraceArea));
    const ui::CPen oldPen = dc->SelectPen({ui::PS_SOLID, 1, Colour(kClrSeparator)});
    const ui::CFont oldFont = dc->GetFont();

    // 5. Layout.
    ViewRect client = printing ? m_rcPrint : m_rcClient;
    if (multi && !printing)
        client = {client.left + 4, client.top + 4, client.right - 4, client.bottom - 4};
    const int header = 60 * sy;
    const int strip = 28 * sy;
    const int column = m_statusWidths.empty() ? 0 : m_statusWidths[0];
    m_rcHeader = {client.left, client.top, client.right, client.top + header};
    m_rcStrip = {client.left, client.bottom - strip, client.right, client.bottom};
    if (printing)
    {
        m_rcColumn = {client.left, client.top + header, client.left + column, client.bottom - strip};
        m_rcTraces = {client.left + column + 1, client.top + header + 1, client.right, client.bottom - strip};
    }
    else
    {
        m_rcColumn = {client.left, client.top + header, client.left + column, client.bottom - 46};
        m_rcTraces = {client.left + column + 1, client.top + header + 1, client.right - 18, client.bottom - 47};
    }
    if (parts & kPartTraces)
        dc->FillSolidRect(Rc(m_rcTraces), Colour(kClrTraceArea));

    // 8 (fonts first, as every part below writes). Heights scale with the printer.
    dc->SelectFont({m_normalFontHeight * sy, false});

    // 6. Content of the trace area.
    const bool content = (parts & kPartTraces) != 0;
    if (content && m_bOverview)
    {
        DrawGrid(dc);
        static const int leadTrace[6] = {kLeadI, kLeadII, kLeadIII, kAvl, kAvr, kAvf};
        int lead = m_nOverviewLead >= 0 && m_nOverviewLead < 6 ? m_nOverviewLead : 1;
        DrawOverview(dc, leadTrace[lead]);
    }
    else if (content && m_bHeartRateView)
    {
        DrawGrid(dc);
        DrawHeartRateCurve(dc, kHeartRate);
        DrawCursors(dc);
        if (m_bShowGps)
        {
            DrawSpeedCurve(dc, kSpeed);
            DrawGpsCurve(dc, kGps);
        }
    }
    else if (content && !m_bOverview && !m_bHeartRateView)
    {
        DrawGrid(dc);
        for (int row = 0; row < m_nTraceCount; ++row)
            DrawTrace(dc, row);
        if (m_bEcgOpen)
            DrawCursors(dc);
    }

    // 7. Header, column and strip on the header background, with their separators.
    const COLORREF headerBg = Colour(kClrHeader);
    dc->SetBkColor(headerBg);
    if (parts & kPartFrame)
        dc->FillSolidRect(Rc(m_rcColumn), headerBg);
    if (parts & kPartHeader)
        dc->FillSolidRect(Rc(m_rcHeader), headerBg);
    if (parts & kPartStrip)
        dc->FillSolidRect(Rc(m_rcStrip), headerBg);
    dc->SelectPen({ui::PS_SOLID, 1, Colour(kClrSeparator)});
    Line(dc, client.left, m_rcHeader.bottom, client.right, m_rcHeader.bottom);
    Line(dc, m_rcColumn.right, m_rcColumn.top, m_rcColumn.right, m_rcColumn.bottom);
    Line(dc, client.left, m_rcStrip.top, client.right, m_rcStrip.top);

    // 8. Scroll bars beside the trace area (screen only).
    if (!printing)
    {
        m_rcHScroll = {client.left, client.bottom - 45, client.right, client.bottom - 28};
        m_rcVScroll = {client.right - 16, client.top + 61, client.right, client.bottom - 46};
    }
    if (!printing && (parts & kPartFrame))
    {
        dc->FillSolidRect({client.left, client.bottom - 46, client.right, client.bottom - 28}, headerBg);
        dc->FillSolidRect({client.right - 17, client.top + 61, client.right, client.bottom - 46}, headerBg);
        Line(dc, client.left, client.bottom - 46, client.right, client.bottom - 46);
        Line(dc, client.right - 17, client.top + 61, client.right - 17, client.bottom - 46);
        DrawScrollBar(dc, m_rcHScroll, m_hScrollBar, true);
        DrawScrollBar(dc, m_rcVScroll, m_vScrollBar, false);
    }

    // 9, 10. Fonts: normal, bold and the label font; the document keeps the program's name.
    const ui::CFont normal{m_normalFontHeight * sy, false};
    const ui::CFont bold{m_boldFontHeight * sy, true};
    if (ui::CDocument* doc = GetDocument())
        doc->SetTitle("Mirovanta");

    // 11. The bottom line.
    dc->SelectFont(normal);
    dc->SetTextColor(Colour(kClrText));
    std::string bottom;
    std::string recTime;
    const bool dicom = app && app->m_bStartedWithDicomFile;
    if (dicom && m_bEcgOpen)
    {
        bottom = m_strDicomPatientName + " #" + Format("%04d", std::atoi(m_strDicomPatientNumber.c_str()));
        if (!m_strDicomBirthDate.empty() && !multi)
            bottom += ", Birthdate " + m_strDicomBirthDate + " ";
        std::tm t = m_dicomStudyDate.ToTm();
        bottom += Format("| ECG #%s, %s, Starttime %02d:%02d:%02d", m_strDicomPatientId.c_str(),
                         Format("%02d. %s %04d", t.tm_mday, kMonthsEn[MonthIndex(t.tm_mon)],
                                t.tm_year + 1900)
                             .c_str(),
                         t.tm_hour, t.tm_min, t.tm_sec);
    }
    else
    {
        bottom = m_strPatientTexts[0] + " " + m_strPatientTexts[4];
        if (m_bEcgOpen)
        {
            const bool german = app && app->m_nLanguage == 1;
            bottom += Format("| %s, Starttime %02d:%02d:%02d",
                             Format("%02d. %s %04d", m_ecgDate.day,
                                    (german ? kMonthsDe : kMonthsEn)[MonthIndex(m_ecgDate.month - 1)],
                                    m_ecgDate.year)
                                 .c_str(),
                             m_ecgDate.hour, m_ecgDate.minute, m_ecgDate.second);
        }
        else if (m_bRecording && multi)
        {
            long long elapsed = (long long)(WallNow() - m_recordStart);
            recTime = elapsed > 0 ? Format(" | Rec Time: %02d:%02d:%02d", int(elapsed / 3600), int(elapsed / 60 % 60),
                                           int(elapsed % 60))
                                  : std::string("-");
        }
        if (!m_bEcgOpen && app && (app->m_nComMode != 0 || multi))
            bottom = (app->m_nComMode != 0 ? GetDeviceLabel(m_nServerDevice) : m_strDeviceName) + " | " + bottom;
    }
    const int bottomX = m_rcStrip.left + 10 * sx;
    const int bottomY = m_rcStrip.top + 7 * sy;
    if (parts & kPartStrip)
        dc->TextOut(bottomX, bottomY, bottom);
    if ((parts & kPartStrip) && !recTime.empty())
    {
        dc->SetTextColor(Colour(kClrHighlight));
        dc->TextOut(bottomX + dc->GetTextExtent(bottom).cx, bottomY, recTime);
        dc->SetTextColor(Colour(kClrText));
    }

    // 12. Status fields, left to right.
    const bool german = app && app->m_nLanguage == 1;
    int x = client.left;
    const std::time_t now = WallNow();
    for (size_t k = 0; (parts & kPartHeader) && k < m_statusOrder.size() && k < m_statusWidths.size(); ++k)
    {
        const int field = m_statusOrder[k];
        const int w = m_statusWidths[k];
        bool caption = w > 0;
        if (printing && field == kFieldBattery && !m_bOverview)
            caption = false;
        if (printing && m_bOverview && k >= 6)
            caption = false;
        if (caption)
        {
            dc->SelectFont(normal);
            dc->SetTextColor(Colour(kClrText));
            TextCentred(dc, x, w, m_rcHeader.top + 8 * sy, m_statusCaptions[k]);
        }
        std::string value;
        COLORREF colour = Colour(kClrText);
        bool hasValue = true;
        switch (field)
        {
        case kFieldHeartRate:
            value = (m_dHeartRate > 0 && m_bMonitoring) ? Format("%d", int(m_dHeartRate)) : "-";
            colour = Colour(kClrHighlight);
            break;
        case kFieldDateTime:
            if (m_bRecording)
            {
                if (!m_bConnected)
                    m_recordStart = now;
                long long elapsed = (long long)(now - m_recordStart);
                value = elapsed > 0 ? Format("%02d:%02d:%02d", int(elapsed / 3600), int(elapsed / 60 % 60),
                                             int(elapsed % 60))
                                    : "-";
                colour = Colour(kClrHighlight);
            }
            else if (m_bEcgOpen)
            {
                long long seconds = m_bOverview
                                        ? (long long)GetOverviewPosition(m_bPrinting) * m_nOverviewSamples / 500
                                        : ((long long)m_nPageOffset +
                                           (long long)GetPagePosition(m_bPrinting) * (m_nSamplesPerScreen / 2)) /
                                              500;
                // A DICOM file shown from the command line is no repository recording: its study's date.
                const bool dicomShown = app && app->m_bStartedWithDicomFile && !m_strDicomTempPath.empty();
                mv::DateTime base = dicomShown ? m_dicomStudyDate : m_ecgDate;
                if (base.year < 1970 || base.year > 3000)
                    base.year = 3000;
                std::time_t t0 = base.ToTime();
                std::time_t shown = (t0 == -1 ? 0 : t0) + std::time_t(seconds);
                std::tm tm{};
                localtime_r(&shown, &tm);
                value = Format("%s | %02d. %s | %02d:%02d:%02d", (german ? kDaysDe : kDaysEn)[tm.tm_wday], tm.tm_mday,
                               (german ? kMonthsDe : kMonthsEn)[tm.tm_mon], tm.tm_hour, tm.tm_min, tm.tm_sec);
            }
            else
                value = "-";
            break;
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
            break;
        case kFieldGain:
        {
            int step = m_bOverview ? m_nOverviewGainStep : m_nGainStep;
            if (m_bHeartRateView && !m_bOverview)
                value = "-";
            else if (step >= 0 && size_t(step) < m_gainCaptions.size())
                value = m_gainCaptions[size_t(step)];
            break;
        }
        case kFieldFeed:
        {
            const auto& captions = (m_bHeartRateView && !m_bOverview) ? m_hrFeedCaptions : m_feedCaptions;
            int step = m_bOverview ? m_nOverviewFeedStep : (m_bHeartRateView ? m_nHrFeedStep : m_nFeedStep);
            if (step >= 0 && size_t(step) < captions.size())
                value = captions[size_t(step)];
            break;
        }
        case kFieldFilter:
        {
            const bool mains = m_bFilter50Hz || m_bFilter60Hz;
            if (m_bFilterAF)
                value = mains ? "AF | " : "AF";
            if (mains)
                value += m_bFilter50Hz ? "50 Hz" : "60 Hz";
            if (value.empty())
                value = "-";
            break;
        }
        case kFieldBattery:
            hasValue = false;
            if (!printing)
            {
                int id = m_bBatteryOk ? res::IDB_BATTERY_OK
                                      : ((now % 2) ? res::IDB_BATTERY : res::IDB_BATTERY_WARNING);
                const ui::Bitmap& b = res::ViewBitmap(id);
                dc->DrawBitmap(id, b, x + (w - b.width) / 2, m_rcHeader.top + 30);
            }
            break;
        case kFieldRecording:
            hasValue = false;
            if (!printing && m_bRecording)
            {
                const ui::Bitmap& b = res::ViewBitmap(res::IDB_RECORDING);
                dc->DrawBitmap(res::IDB_RECORDING, b, x - b.width / 2, m_rcHeader.top + 30);
            }
            break;
        default: hasValue = false; break;
        }
        if (hasValue)
        {
            dc->SelectFont(bold);
            dc->SetTextColor(colour);
            TextCentred(dc, x, w, m_rcHeader.top + 30 * sy, value);
        }
        x += w;
        bool separator = true;
        if (printing && !m_bOverview && (field == kFieldHrLimits || field == kFieldBattery))
            separator = false;
        if (printing && m_bOverview && k >= 6)
            separator = false;
        if (separator)
        {
            dc->SelectPen({ui::PS_SOLID, 1, Colour(kClrSeparator)});
            Line(dc, x, m_rcHeader.top, x, m_rcHeader.bottom);
        }
    }

    // 13. Left column: lead labels, overview times or the heart-rate scales.
    dc->SelectFont(normal);
    dc->SetTextColor(Colour(kClrText));
    const int rows = m_bOverview ? 10 : (m_bHeartRateView ? 1 : std::max(m_nModeTraceCount, 1));
    const int q = m_rcColumn.Height() / rows;
    for (int r = 0; (parts & kPartFrame) && r < rows; ++r)
    {
        int rowTop = m_rcColumn.top + r * q;
        if (r > 0)
        {
            dc->SelectPen({ui::PS_SOLID, 1, Colour(kClrSeparator)});
            Line(dc, m_rcColumn.left, rowTop, m_rcColumn.right, rowTop);
        }
        int labelY = rowTop + q / 2 - 5 * sy;
        if (m_bOverview)
        {
            int sample = OverviewSampleAt(m_rcTraces.left, labelY, m_bPrinting);
            mv::DateTime base = m_ecgDate;
            if (base.year < 1970 || base.year > 3000)
                base.year = 3000;
            std::time_t t0 = base.ToTime();
            std::time_t shown = (t0 == -1 ? 0 : t0) + sample / 500;
            std::tm tm{};
            localtime_r(&shown, &tm);
            TextCentred(dc, m_rcColumn.left, m_rcColumn.Width(), labelY,
                        Format("%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec));
        }
        else if (!m_bHeartRateView && size_t(r) < m_traceLabels.size())
            TextCentred(dc, m_rcColumn.left, m_rcColumn.Width(), labelY, m_traceLabels[size_t(r)]);
    }
    if (m_bHeartRateView && (parts & kPartFrame))
    {
        const int step = (m_rcTraces.Height() + 2) / 25;
        for (int k = 1; step > 0 && k <= 125 && m_rcTraces.top + k * step < m_rcTraces.bottom; ++k)
        {
            int y = m_rcTraces.top + k * step - 12 * sy;
            if (250 - 10 * k > 9)
            {
                std::string label = Format("%d", 250 - 10 * k);
                dc->SetTextColor(Colour(kClrTrace));
                dc->TextOut(m_rcTraces.left - 2 * sx - dc->GetTextExtent(label).cx, y, label);
            }
            if (m_bShowGps && 25 - k > 0)
            {
                dc->SetTextColor(Colour(kClrSpeed));
                dc->TextOut(m_rcColumn.left + 10 * sx, y, Format("%d", 25 - k));
            }
        }
        dc->SetTextColor(Colour(kClrSpeed));
        dc->TextOut(m_rcColumn.left + 10 * sx, m_rcTraces.top + 2 * sy, "m/s");
        dc->SetTextColor(Colour(kClrTrace));
        dc->TextOut(m_rcTraces.left - 2 * sx - dc->GetTextExtent("BPM").cx, m_rcTraces.top + 2 * sy, "BPM");
    }

    // 14. The Multi View border tells the active view from the others.
    if (multi && !printing && !m_bOverview)
    {
        dc->SelectPen({ui::PS_SOLID, 8, m_bActive ? Colour(kClrActiveBorder) : headerBg});
        DrawOutlineRect(dc, m_rcClient.left, m_rcClient.top, m_rcClient.right, m_rcClient.bottom);
    }

    // 15. The previous font and pen; the memory context copies the picture when it goes.
    dc->SelectFont(oldFont);
    dc->SelectPen(oldPen);
}

void CEcgView::DrawGrid(CDC* dc)
{
    const ViewRect& r = m_rcTraces;
    const bool hr = m_bHeartRateView && !m_bOverview;
    const int nx = hr ? 40 * 5 : m_nGridColumnsCm * 10;
    const int ny = hr ? 25 * 5 : m_nGridRowsCm * 10;
    if (nx <= 0 || ny <= 0 || r.Width() <= 0 || r.Height() <= 0)
        return;
    // Spacing in floating point, so the last division ends on the area's edge.
    const double dx = double(r.Width()) / nx;
    const double dy = double(r.Height()) / ny;
    auto X = [&](int i) { return r.left + int(i * dx + 0.5); };
    auto Y = [&](int i) { return (hr ? int(5 * dy + 0.5) : 0) + r.top + int(i * dy + 0.5); };
    const int vTop = hr ? r.top + int(5 * dy + 0.5) : r.top;
    const ui::CPen major{ui::PS_SOLID, 2, Colour(kClrGrid5)};
    const ui::CPen minor{ui::PS_SOLID, 1, Colour(kClrGrid5)};
    const ui::CPen fine{ui::PS_SOLID, 1, Colour(kClrGrid1)};
    const ui::CPen old = dc->SelectPen(fine);
    // A repaint of a part of the area draws only the lines that reach into it.
    const ui::CRect clip = dc->GetClipBox();
    auto VLine = [&](int x, int top) {
        const int w = std::max(1, dc->GetPen().width);
        if (x - w / 2 + w > clip.left && x - w / 2 < clip.right)
            Line(dc, x, top, x, r.bottom);
    };
    auto HLine = [&](int y) {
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
    std::time_t labelBase = 0;
    if (hr)
    {
        mv::DateTime base = m_ecgDate;
        if (base.year < 1970 || base.year > 3000)
            base.year = 3000;
        std::time_t t0 = base.ToTime();
        labelBase = (t0 == -1 ? 0 : t0) +
                    std::time_t(((long long)m_nPageOffset +
                                 (long long)GetPagePosition(m_bPrinting) * (m_nSamplesPerScreen / 2)) /
                                500);
        dc->SetTextColor(Colour(kClrText));
        dc->SelectFont({m_normalFontHeight * (dc->IsPrinting() ? m_nPrintScaleY : 1), false});
    }
    int label = 0;
    for (int i = 5; i < nx; i += 5)
    {
        if (i % 10 == 0)
        {
            dc->SelectPen(major);
            VLine(X(i), vTop);
        }
        else if (hr)
        {
            dc->SelectPen(major);
            Line(dc, X(i), r.top + int(3 * dy + 0.5), X(i), r.bottom);
            std::time_t t = labelBase + label * spacing[hrStep][0] + spacing[hrStep][1];
            std::tm tm{};
            localtime_r(&t, &tm);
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
        const int oldMode = dc->SetBkMode(ui::TRANSPARENT);
        dc->SetTextColor(Colour(kClrHighlight));
        std::string rate = (m_dHeartRate > 0 && m_bMonitoring) ? Format("%d", int(m_dHeartRate)) + "bpm" : "";
        dc->TextOut(r.left + 10, r.top + 200, rate);
        dc->TextOut(r.left + 10, r.top, Format("%3.1f", m_frameDecoder.SpeedValue() / 10.0) + " m/s");
        dc->SetBkMode(oldMode);
        dc->SelectFont(oldFont);
    }
    dc->SelectPen(old);
}

void CEcgView::DrawTrace(CDC* dc, int row)
{
    const int t = TraceOfRow(row);
    if (t < 0 || t >= kTraceCount)
        return;
    const Tserie& trace = *m_traces[size_t(t)];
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
    const size_t capacity = size_t(GetAppState() && GetAppState()->m_bMultiView ? kMultiViewPointCapacity
                                                                                : kPointCapacity);
    if (m_points.size() < capacity)
        m_points.resize(capacity);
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
        y = std::clamp(y, r.top, r.bottom);
        m_points[size_t(i)] = {x, y};
        if (i == newest)
            newestX = x;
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
            const ui::COLORREF bk = dc->SetBkColor(Colour(kClrTraceArea));
            dc->FillRect({x, r.top, x + 10, r.bottom}, {Colour(kClrEvent), ui::HS_DIAGCROSS});
            dc->SetBkColor(bk);
            break;
        }
        case 2:
        case 3:
            if (m_bShowRMarks && x > r.left + 15)
            {
                int labelX = (x + previousBeatX) / 2;
                previousBeatX = x;
                if (lead2.Flag(i) == 2)
                {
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
                    char text[ecg::kCommentTextSize + 8] = {};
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
                Pieces(dc, x, r.top, 3, 16 * s, Format("Marker %d", -101 - lead2.Flag(i)));
            }
            break;
        default: break;
        }
    }
    dc->SetBkMode(oldBkMode);
    if (n > 1 && t < 6)
    {
        dc->SelectPen({trace.m_nPenStyle, 1, trace.m_penColour});
        // A repaint of a part of the area strokes only the segments that reach into it; a dotted or
        // dashed pen keeps its whole path, so its pattern starts where it always does.
        int first = 0, last = n - 2;
        if (trace.m_nPenStyle == ui::PS_SOLID)
        {
            const ui::CRect clip = dc->GetClipBox();
            while (first < last && m_points[size_t(first) + 1].x < clip.left)
                ++first;
            while (last > first && m_points[size_t(last) - 1].x >= clip.right)
                --last;
        }
        dc->Polyline(m_points.data() + first, last - first + 1);
    }
    // The sweep shows where the next live samples arrive.
    if (!m_bEcgOpen && !m_bOverview && newestX >= r.left && newestX < r.right)
        dc->FillSolidRect({newestX, r.top, newestX + 10, r.bottom}, Colour(kClrErase));
}
