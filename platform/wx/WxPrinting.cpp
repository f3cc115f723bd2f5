// wx printing: the view's four printing steps run inside a wxPrintout, on the printer's cairo context.
#include "platform/wx/WxPrinting.h"

#include "platform/ui/Frame.h"
#include "platform/wx/WxModal.h"

#include <cairo.h>
#include <wx/app.h>
#include <wx/cmndata.h>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/dcprint.h>
#include <wx/graphics.h>
#include <wx/print.h>
#include <wx/printdlg.h>

namespace uiwx
{

namespace
{

// The print settings of the session: the last dialog's printer and orientation.
wxPrintData& Settings()
{
    static wxPrintData data;
    return data;
}

ui::DeviceCaps CapsOf(wxPrintout& p)
{
    ui::DeviceCaps caps;
    p.GetPageSizePixels(&caps.horzRes, &caps.vertRes);
    p.GetPageSizeMM(&caps.horzSize, &caps.vertSize);
    p.GetPPIPrinter(&caps.logPixelsX, &caps.logPixelsY);
    return caps;
}

class ViewPrintout : public wxPrintout
{
public:
    ViewPrintout(ui::CView& view, const ui::CPrintInfo& info)
        : wxPrintout("Mirovanta"), m_view(view), m_info(info)
    {
    }

    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override
    {
        *minPage = m_info.m_nMinPage;
        *maxPage = m_info.m_nMaxPage;
        *from = m_info.m_nFromPage;
        *to = m_info.m_nToPage;
    }
    bool HasPage(int page) override { return page >= m_info.m_nMinPage && page <= m_info.m_nMaxPage; }

    void OnBeginPrinting() override
    {
        if (auto* dc = Context())
            m_view.OnBeginPrinting(dc->Get(), &m_info);
        m_begun = true;
    }
    bool OnPrintPage(int page) override
    {
        auto* dc = Context();
        if (!dc)
            return false;
        m_info.m_nCurPage = page;
        m_view.OnPrint(dc->Get(), &m_info);
        m_dc.reset();
        return true;
    }
    void OnEndPrinting() override
    {
        if (!m_begun)
            return;
        if (auto* dc = Context())
            m_view.OnEndPrinting(dc->Get(), &m_info);
        m_dc.reset();
        m_begun = false;
    }

private:
    WxCairoDC* Context()
    {
        wxDC* dc = GetDC();
        if (!dc || !dc->IsOk())
            return nullptr;
        int pw = 0, ph = 0;
        GetPageSizePixels(&pw, &ph);
        wxSize size = dc->GetSize();
        double sx = pw > 0 ? double(size.x) / pw : 1.0, sy = ph > 0 ? double(size.y) / ph : 1.0;
        m_dc = std::make_unique<WxCairoDC>(*dc, true, sx, sy);
        if (!m_dc->Get())
            return nullptr;
        ui::DeviceCaps caps = CapsOf(*this);
        m_dc->Get()->SetDeviceCaps(caps);
        m_dc->Get()->SetClipBox({0, 0, caps.horzRes, caps.vertRes});
        return m_dc.get();
    }

    ui::CView& m_view;
    ui::CPrintInfo m_info;
    std::unique_ptr<WxCairoDC> m_dc;
    bool m_begun = false;
};

class WxPrinterTarget : public ui::PrintTarget
{
public:
    ui::CDC* StartDoc(const std::string& name, int orientation) override
    {
        wxPrintData data = Settings();
        if (orientation == ui::DMORIENT_LANDSCAPE)
            data.SetOrientation(wxLANDSCAPE);
        else if (orientation == ui::DMORIENT_PORTRAIT)
            data.SetOrientation(wxPORTRAIT);
        m_printer = std::make_unique<wxPrinterDC>(data);
        if (!m_printer->IsOk() || !m_printer->StartDoc(wxString::FromUTF8(name)))
            return nullptr;
        m_dc = std::make_unique<WxCairoDC>(*m_printer, true);
        if (!m_dc->Get())
            return nullptr;
        ui::DeviceCaps caps;
        wxSize px = m_printer->GetSize(), mm = m_printer->GetSizeMM(), ppi = m_printer->GetPPI();
        caps.horzRes = px.x;
        caps.vertRes = px.y;
        caps.horzSize = mm.x;
        caps.vertSize = mm.y;
        caps.logPixelsX = ppi.x;
        caps.logPixelsY = ppi.y;
        m_dc->Get()->SetDeviceCaps(caps);
        m_dc->Get()->SetClipBox({0, 0, px.x, px.y});
        return m_dc->Get();
    }
    bool StartPage() override
    {
        m_printer->StartPage();
        return true;
    }
    bool EndPage() override
    {
        m_printer->EndPage();
        return true;
    }
    bool EndDoc() override
    {
        m_dc.reset();
        m_printer->EndDoc();
        return true;
    }

private:
    std::unique_ptr<wxPrinterDC> m_printer;
    std::unique_ptr<WxCairoDC> m_dc;
};

} // namespace

WxCairoDC::WxCairoDC(wxDC& dc, bool printing, double scaleX, double scaleY)
{
    if (auto* printer = dynamic_cast<wxPrinterDC*>(&dc))
        m_gcdc = std::make_unique<wxGCDC>(*printer);
    else if (auto* memory = dynamic_cast<wxMemoryDC*>(&dc))
        m_gcdc = std::make_unique<wxGCDC>(*memory);
    else if (auto* window = dynamic_cast<wxWindowDC*>(&dc))
        m_gcdc = std::make_unique<wxGCDC>(*window);
    if (!m_gcdc || !m_gcdc->GetGraphicsContext())
        return;
    auto* cr = static_cast<cairo_t*>(m_gcdc->GetGraphicsContext()->GetNativeContext());
    if (!cr)
        return;
    if (scaleX != 1.0 || scaleY != 1.0)
        cairo_scale(cr, scaleX, scaleY);
    m_cdc = std::make_unique<ui::CDC>(cr, printing);
}

WxCairoDC::~WxCairoDC() = default;

bool WxPrintDialogs::RunSetup()
{
    wxPageSetupDialogData data(Settings());
    wxPageSetupDialog dialog(wxTheApp->GetTopWindow(), &data);
    NativeModalScope waiting;
    if (dialog.ShowModal() != wxID_OK)
        return false;
    Settings() = dialog.GetPageSetupDialogData().GetPrintData();
    return true;
}

ui::PrintDialogAnswer WxPrintDialogs::Run(const ui::PrintDialogRequest& request)
{
    wxPrintDialogData data(Settings());
    if (request.orientation == ui::DMORIENT_LANDSCAPE)
        data.GetPrintData().SetOrientation(wxLANDSCAPE);
    else if (request.orientation == ui::DMORIENT_PORTRAIT)
        data.GetPrintData().SetOrientation(wxPORTRAIT);
    data.SetMinPage(request.minPage);
    data.SetMaxPage(request.maxPage);
    data.SetFromPage(request.fromPage);
    data.SetToPage(request.toPage);
    data.EnablePageNumbers((request.flags & ui::PD_PAGENUMS) != 0);
    data.EnableSelection((request.flags & ui::PD_NOSELECTION) == 0);
    wxPrintDialog dialog(wxTheApp->GetTopWindow(), &data);
    ui::PrintDialogAnswer answer;
    int shown;
    {
        NativeModalScope waiting;
        shown = dialog.ShowModal();
    }
    if (shown != wxID_OK)
    {
        answer.choice = ui::PrintDialogAnswer::Cancel;
        return answer;
    }
    wxPrintDialogData& chosen = dialog.GetPrintDialogData();
    Settings() = chosen.GetPrintData();
    answer.choice = chosen.GetAllPages() ? ui::PrintDialogAnswer::AllPages : ui::PrintDialogAnswer::PageRange;
    answer.fromPage = chosen.GetFromPage();
    answer.toPage = chosen.GetToPage();
    return answer;
}

bool WxPrinter::Print(ui::CView& view, bool preview)
{
    ui::CPrintInfo info;
    info.m_bPreview = preview;
    if (!view.OnPreparePrinting(&info))
        return false;
    wxPrintDialogData data(Settings());
    if (info.m_nOrientation == ui::DMORIENT_LANDSCAPE)
        data.GetPrintData().SetOrientation(wxLANDSCAPE);
    else if (info.m_nOrientation == ui::DMORIENT_PORTRAIT)
        data.GetPrintData().SetOrientation(wxPORTRAIT);
    data.SetMinPage(info.m_nMinPage);
    data.SetMaxPage(info.m_nMaxPage);
    data.SetFromPage(info.m_nFromPage);
    data.SetToPage(info.m_nToPage);
    if (preview)
    {
        auto* p = new wxPrintPreview(new ViewPrintout(view, info), new ViewPrintout(view, info), &data);
        if (!p->IsOk())
        {
            delete p;
            return false;
        }
        auto* frame = new wxPreviewFrame(p, wxTheApp->GetTopWindow(), "Mirovanta");
        frame->Initialize();
        frame->Show(true);
        return true;
    }
    wxPrinter printer(&data);
    ViewPrintout printout(view, info);
    return printer.Print(wxTheApp->GetTopWindow(), &printout, false);
}

std::unique_ptr<ui::PrintTarget> WxPrinter::DefaultPrinter()
{
    if (!Settings().IsOk())
        return nullptr;
    return std::make_unique<WxPrinterTarget>();
}

} // namespace uiwx
