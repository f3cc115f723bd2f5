// Printing on wxWidgets: the print dialog, the print loop through wxPrintout, preview and the default
// printer.
#pragma once

#include "platform/ui/Print.h"

#include <memory>

class wxDC;
class wxGCDC;

namespace uiwx
{

// A device context on any wx DC, through its cairo context; scale maps page pixels to the DC's pixels.
class WxCairoDC
{
public:
    WxCairoDC(wxDC& dc, bool printing, double scaleX = 1.0, double scaleY = 1.0);
    ~WxCairoDC();
    ui::CDC* Get() { return m_cdc.get(); }

private:
    std::unique_ptr<wxGCDC> m_gcdc;
    std::unique_ptr<ui::CDC> m_cdc;
};

class WxPrintDialogs : public ui::PrintDialogBackend
{
public:
    ui::PrintDialogAnswer Run(const ui::PrintDialogRequest& request) override;
    bool RunSetup() override;
};

class WxPrinter : public ui::PrintBackend
{
public:
    bool Print(ui::CView& view, bool preview) override;
    std::unique_ptr<ui::PrintTarget> DefaultPrinter() override;
};

} // namespace uiwx
