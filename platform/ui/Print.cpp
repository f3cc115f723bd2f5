// The print dialog routing, the PDF print target and the print loop.
#include "platform/ui/Print.h"

#include "platform/ui/Frame.h"

#include <cairo-pdf.h>
#include <cairo.h>

namespace ui
{

namespace
{

// Runs print jobs by driving a view and a print target together, and holds the backends for the
// dialogs and the printer. RunPrintJob lets the view prepare first, opens the target with the
// orientation the view chose, then draws page after page on the one context from StartDoc.
// PdfPrintTarget keeps its cairo surface, cairo context and CDC from StartDoc to EndDoc and
// remembers a page failure until the end.
PrintDialogBackend* g_dialogs = nullptr;
PrintBackend* g_printer = nullptr;

} // namespace

void SetPrintDialogBackend(PrintDialogBackend* backend)
{
    g_dialogs = backend;
}

PrintDialogAnswer RunPrintDialog(const PrintDialogRequest& request)
{
    if (g_dialogs)
        return g_dialogs->Run(request);
    return {};
}

bool RunPrintSetup()
{
    return g_dialogs && g_dialogs->RunSetup();
}

PrintDialogAnswer ScriptedPrintDialogs::Run(const PrintDialogRequest& request)
{
    requests.push_back(request);
    if (answers.empty())
        return {};
    PrintDialogAnswer a = answers.front();
    answers.erase(answers.begin());
    return a;
}

void SetPrintBackend(PrintBackend* backend)
{
    g_printer = backend;
}
PrintBackend* GetPrintBackend()
{
    return g_printer;
}

PdfPrintTarget::PdfPrintTarget(std::filesystem::path file, int dotsPerInch)
    : m_file(std::move(file)), m_nDpi(dotsPerInch > 0 ? dotsPerInch : 300)
{
}

PdfPrintTarget::~PdfPrintTarget()
{
    // The CDC was built on m_cr, so it goes first, then the context, then the surface. After
    // EndDoc all three are already null.
    m_dc.reset();
    if (m_cr)
        cairo_destroy(m_cr);
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

CDC* PdfPrintTarget::StartDoc(const std::string&, int orientation)
{
    // A4: 210 x 297 mm.
    const double wPt = 210.0 / 25.4 * 72.0, hPt = 297.0 / 25.4 * 72.0;
    const bool landscape = orientation == DMORIENT_LANDSCAPE;
    m_widthPt = landscape ? hPt : wPt;
    m_heightPt = landscape ? wPt : hPt;
    m_surface = cairo_pdf_surface_create(m_file.c_str(), m_widthPt, m_heightPt);
    // cairo reports failure through an error surface, not a null pointer, so the status is checked
    // and the object still destroyed.
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        return nullptr;
    }
    m_cr = cairo_create(m_surface);
    // Drawing is in printer pixels of the chosen resolution.
    cairo_scale(m_cr, 72.0 / m_nDpi, 72.0 / m_nDpi);
    m_dc = std::make_unique<CDC>(m_cr, true);
    DeviceCaps caps;
    caps.horzSize = landscape ? 297 : 210;
    caps.vertSize = landscape ? 210 : 297;
    // Truncated to whole pixels: at 300 dpi in portrait, 210 / 25.4 * 300 = 2480.3 gives 2480.
    caps.horzRes = int(caps.horzSize / 25.4 * m_nDpi);
    caps.vertRes = int(caps.vertSize / 25.4 * m_nDpi);
    caps.logPixelsX = caps.logPixelsY = m_nDpi;
    m_dc->SetDeviceCaps(caps);
    m_dc->SetClipBox({0, 0, caps.horzRes, caps.vertRes});
    return m_dc.get();
}

bool PdfPrintTarget::StartPage()
{
    return m_cr != nullptr;
}

bool PdfPrintTarget::EndPage()
{
    if (!m_cr)
        return false;
    cairo_show_page(m_cr);
    ++m_nPages;
    if (cairo_status(m_cr) != CAIRO_STATUS_SUCCESS)
        m_bFailed = true;
    return !m_bFailed;
}

bool PdfPrintTarget::EndDoc()
{
    if (!m_surface)
        return false;
    m_dc.reset();
    cairo_destroy(m_cr);
    m_cr = nullptr;
    // Finishing writes out the rest of the PDF, so the status is read after it.
    cairo_surface_finish(m_surface);
    bool ok = cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS && !m_bFailed;
    cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    return ok;
}

bool RunPrintJob(CView& view, PrintTarget& target, const std::string& docName, bool preview)
{
    CPrintInfo info;
    info.m_bPreview = preview;
    if (!view.OnPreparePrinting(&info))
        return false;
    CDC* dc = target.StartDoc(docName, info.m_nOrientation);
    if (!dc)
        return false;
    info.m_rectDraw = dc->GetClipBox();
    view.OnBeginPrinting(dc, &info);
    bool ok = true;
    // The requested range is clipped to the view's limits: 2 to 0xFFFF with a maximum of 3 prints
    // pages 2 and 3. An empty range prints no page, yet the job still begins and ends.
    const int from = std::max(info.m_nFromPage, info.m_nMinPage);
    const int to = std::min(info.m_nToPage, info.m_nMaxPage);
    for (int page = from; page <= to && ok; ++page)
    {
        info.m_nCurPage = page;
        ok = target.StartPage();
        if (ok)
        {
            view.OnPrint(dc, &info);
            ok = target.EndPage();
        }
    }
    view.OnEndPrinting(dc, &info);
    // EndDoc stands first so that it runs even after a failed page. It may free dc, as the PDF
    // target does, so OnEndPrinting has to come before it.
    return target.EndDoc() && ok;
}

} // namespace ui
