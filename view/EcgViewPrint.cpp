// Printing a shown recording page by page on the paper model, screen printing, and showing a stored file.
#include "view/EcgAppState.h"
#include "view/EcgView.h"
#include "view/PrntScreen.h"
#include "view/ViewCursor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

// Works out the page range, asks the user for a part of it and stores the answer in info. It
// returns false without a recording or info, or when the dialog is cancelled.
bool CEcgView::OnPreparePrinting(ui::CPrintInfo* info)
{
    if (!m_bEcgOpen || !info)
        return false;
    // Whole pages, rounded up, so the last part of a recording is printed as well.
    const double records = m_ecgFile.GetRecordCount();
    double pages;
    if (m_bOverview)
    {
        // Printing loads its pages through ShowPage, which overwrites the scroll position, so
        // OnEndPrinting needs this copy to return to.
        m_nSavedPosition = GetOverviewPosition(false);
        pages = m_nOverviewSamples > 0 ? records / m_nOverviewSamples / 10.0 : 0.0;
    }
    else
    {
        m_nSavedPosition = GetPagePosition(false);
        pages = m_nSamplesPerScreen > 0 ? records / m_nSamplesPerScreen : 0.0;
    }
    // With 1000 samples per screen, 12000 records make 12 pages and 12001 make 13. The small
    // subtraction keeps a rounding error from adding a page, and an empty recording still counts
    // as one.
    const int last = std::max(1, int(std::ceil(pages - 1e-9)));
    info->SetMinPage(1);
    info->SetMaxPage(last);

    ui::PrintDialogRequest request;
    request.flags = ui::PD_USEDEVMODECOPIES | ui::PD_NOSELECTION | ui::PD_PAGENUMS;
    request.orientation = m_bOverview ? ui::DMORIENT_PORTRAIT : ui::DMORIENT_LANDSCAPE;
    request.minPage = 1;
    request.maxPage = last;
    // The dialog starts from the page being viewed: scroll position 7 gives page 4, and overview
    // row 25 gives page 3.
    request.fromPage =
        std::clamp(m_bOverview ? m_nSavedPosition / 10 + 1 : m_nSavedPosition / 2 + 1, 1, last);
    request.toPage = last;
    info->m_nOrientation = request.orientation;

    ui::PrintDialogAnswer answer = ui::RunPrintDialog(request);
    if (answer.choice == ui::PrintDialogAnswer::Cancel)
        return false;
    if (answer.choice == ui::PrintDialogAnswer::AllPages)
    {
        info->m_nFromPage = 1;
        info->m_nToPage = last;
    }
    else
    {
        // The first page is settled before the last, which uses it as its lower bound. An answer
        // of 5 to 3 becomes 5 to 5, never a reversed range.
        info->m_nFromPage = std::clamp(answer.fromPage, 1, last);
        info->m_nToPage = std::clamp(answer.toPage, info->m_nFromPage, last);
    }
    info->m_bDirect = true;
    return true;
}

// Measures the paper, then switches the amplitude and grid settings to print values. OnEndPrinting
// has to follow, as it puts the saved values back.
void CEcgView::OnBeginPrinting(ui::CDC* dc, ui::CPrintInfo* info)
{
    // The sizes are divisors below, so a device that reports 0 is taken as 1.
    const int horzSize = std::max(dc->GetDeviceCaps(ui::HORZSIZE), 1);
    const int vertSize = std::max(dc->GetDeviceCaps(ui::VERTSIZE), 1);
    const int xPerMm = dc->GetDeviceCaps(ui::HORZRES) / horzSize;
    const int yPerMm = dc->GetDeviceCaps(ui::VERTRES) / vertSize;
    const float logX = float(std::max(dc->GetDeviceCaps(ui::LOGPIXELSX), 1));
    const float logY = float(std::max(dc->GetDeviceCaps(ui::LOGPIXELSY), 1));
    // Ten millimetres plus twice the part of the paper the printer cannot reach.
    m_nPrintMarginX =
        xPerMm * 10 + 2 * int(float(dc->GetDeviceCaps(ui::PHYSICALOFFSETX)) / logX * 25.4f * float(xPerMm));
    // The offset goes from pixels to millimetres and back to pixels. With 23 pixels per
    // millimetre, 600 per inch and an offset of 100, one side is 97, so the margin is 230 + 194 =
    // 424.
    m_nPrintMarginY =
        yPerMm * 10 + 2 * int(float(dc->GetDeviceCaps(ui::PHYSICALOFFSETY)) / logY * 25.4f * float(yPerMm));
    // The rectangle starts at 0, and the whole margin is taken off the right and bottom edges.
    m_rcPrint = {0, 0, dc->GetDeviceCaps(ui::HORZRES) - m_nPrintMarginX,
                 dc->GetDeviceCaps(ui::VERTRES) - m_nPrintMarginY};
    if (info)
        info->m_rectDraw = {m_rcPrint.left, m_rcPrint.top, m_rcPrint.right, m_rcPrint.bottom};
    // A printer of fewer than 4 pixels per millimetre still prints at the screen's scale.
    m_nPrintScaleX = std::max(xPerMm / 4, 1);
    m_nPrintScaleY = std::max(yPerMm / 4, 1);
    dc->SetBkColor(SchemeColour(m_nColorScheme, kClrTraceArea));
    m_nPrintPage = info ? info->m_nCurPage : 1;
    m_bPrinting = true;

    // These copies must be taken before the branches below assign the print values.
    m_nSavedBaseAmplitude = m_nBaseAmplitude;
    m_nSavedGridRowsCm = m_nGridRowsCm;
    if (m_bOverview)
    {
        m_nGridRowsCm = 30;
        m_nBaseAmplitude = 3000;
        SetOverviewGain(m_nOverviewGainStep);
    }
    else if (m_bHeartRateView)
    {
        SetHeartRatePaperFeed(m_nHrFeedStep);
        SetHeartRateGain();
    }
    else
    {
        m_nGridRowsCm = 20;
        m_nBaseAmplitude = 2000;
        SetGain(m_nGainStep);
    }
}

// Loads the page into the same traces the screen uses, then draws it. Page 3 starts at half-screen
// position 4, shifted by the current offset, or at overview row 20.
void CEcgView::OnPrint(ui::CDC* dc, ui::CPrintInfo* info)
{
    m_nPrintPage = info ? info->m_nCurPage : 1;
    if (m_bOverview)
        ShowPage(10 * m_nPrintPage - 10, 0);
    else
        ShowPage(2 * m_nPrintPage - 2, m_nPageOffset);
    dc->SetClipBox({m_rcPrint.left, m_rcPrint.top, m_rcPrint.right, m_rcPrint.bottom});
    OnDraw(dc);
}

void CEcgView::OnEndPrinting(ui::CDC*, ui::CPrintInfo*)
{
    m_bPrinting = false;
    m_nPrintScaleX = m_nPrintScaleY = 1;
    // The saved values go back before the gain is set again for the view in use.
    m_nBaseAmplitude = m_nSavedBaseAmplitude;
    m_nGridRowsCm = m_nSavedGridRowsCm;
    if (m_bOverview)
        SetOverviewGain(m_nOverviewGainStep);
    else if (m_bHeartRateView)
        SetHeartRateGain();
    else
        SetGain(m_nGainStep);
    int offset = 0;
    if (!m_bOverview)
    {
        SetTraceCount(m_nTraceCount);
        offset = m_nPageOffset;
    }
    // The traces still hold the last printed page, so the page seen before printing is loaded
    // again. In the overview the saved position is a row and the offset stays 0.
    ShowPage(m_nSavedPosition, offset);
    Invalidate(true);
}

// Without a print backend the command does nothing; the same goes for the preview.
void CEcgView::OnFilePrint()
{
    if (ui::PrintBackend* printer = ui::GetPrintBackend())
        printer->Print(*this, false);
}

void CEcgView::OnFilePrintPreview()
{
    if (ui::PrintBackend* printer = ui::GetPrintBackend())
        printer->Print(*this, true);
}

void CEcgView::OnPrintScreen()
{
    CShownWaitCursor wait;
    CPrntScreen screen("Error in Quick Print!", "Message");
    screen.SetSource(
        [this](int mode)
        {
            (void)mode;
            const ViewRect& c = m_rcClient;
            // A window without width or height still gives an image of one pixel.
            auto image = std::make_unique<ui::CImageDC>(std::max(c.Width(), 1), std::max(c.Height(), 1));
            OnDraw(image.get());
            return image;
        });
    screen.Print(2, 2, 0);
}

namespace
{

// The recording time at the end of a repository file name: "..._YYYYMMDD_HHMMSS.ecg".
bool TimeFromName(const std::string& stem, mv::DateTime& out)
{
    if (stem.size() < 15)
        return false;
    // The last 15 characters hold the time: "20240131_142530" is read as 31 January 2024,
    // 14:25:30. The result goes to a local first, so out keeps its value if the name does not fit.
    const std::string tail = stem.substr(stem.size() - 15);
    mv::DateTime d;
    if (std::sscanf(tail.c_str(), "%4d%2d%2d_%2d%2d%2d", &d.year, &d.month, &d.day, &d.hour, &d.minute,
                    &d.second) != 6 ||
        !d.IsValid())
        return false;
    out = d;
    return true;
}

} // namespace

// Refuses while monitoring, before anything is closed. Otherwise the recording shown so far is
// closed even if the new file then fails to open.
bool CEcgView::ShowStoredFile(const std::string& path)
{
    if (m_bMonitoring)
        return false;
    CloseEcg();
    if (!m_ecgFile.OpenForUpdate(path, 1))
    {
        ShowFileError(-1);
        return false;
    }
    // The open flag and the path must be set before OpenResultFile, which gives up without them.
    m_bEcgOpen = true;
    m_ecgPath = path;
    EmptyBookmarks();
    OpenResultFile();
    const PatientInfo& patient = m_ecgFile.GetPatientInfo();
    // strnlen stops at the size of the field, so a name that fills it without a closing zero is
    // not read past its end.
    m_strPatientTexts[0] = std::string(patient.pname, strnlen(patient.pname, sizeof patient.pname));
    m_strPatientTexts[4] =
        std::string(patient.olastname, strnlen(patient.olastname, sizeof patient.olastname));
    std::error_code ec;
    // The time in the file name takes precedence; the file's last write time is used only when the
    // name holds no valid one.
    if (!TimeFromName(std::filesystem::path(path).stem().string(), m_ecgDate))
    {
        auto written = std::filesystem::last_write_time(path, ec);
        if (!ec)
            m_ecgDate = mv::DateTime::FromTime(
                std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written)));
    }
    m_bOverview = false;
    m_nPageOffset = 0;
    m_hScrollBar.enabled = true;
    m_vScrollBar.enabled = false;
    ShowPage(0, 0);
    // Only prepares the range of the vertical bar, which stays disabled while single screens are
    // shown.
    UpdateOverviewScrollBar(0);
    return true;
}
