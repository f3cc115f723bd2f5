// Child frame layout: the whole area for one view, a quarter each in Multi View.
#include "app/ChildFrm.h"

#include "app/EcgApp.h"
#include "platform/ui/Dialog.h"
#include "res/Resource.h"

namespace
{

// Places each ECG child frame by view mode and device number and supplies the captions for its two
// toggle commands. Layout does the arithmetic alone; PreCreateWindow uses it for the first
// position and OnSize applies it again on every size change. The mode is read from the application
// each time, so a switch takes effect at the next layout.
bool MultiView()
{
    CEcgApp* app = GetEcgApp();
    return app && app->m_bMultiView;
}

} // namespace

CChildFrame::CChildFrame()
{
    CEcgApp* app = GetEcgApp();
    m_nDeviceIndex = app ? app->m_nDeviceIndex : 0;
}

std::optional<ui::Rect> CChildFrame::Layout(bool multiView, int deviceIndex, ui::Size client)
{
    const int W = client.w, H = client.h;
    if (!multiView)
    {
        // The toolbar's band below the top is left free.
        ui::Rect r{-2, -2, W, H - 35};
        if (r.w < 0 || r.h < 0)
            return std::nullopt;
        return r;
    }
    // Bit 0 of the index picks the right column, bit 1 the lower row. In an 800 by 600 client,
    // device 3 gets x 398, y 284, width 398, height 284. Index 4 would share the place of index 0.
    ui::Rect r{(deviceIndex & 1) ? W / 2 - 2 : 0, (deviceIndex & 2) ? H / 2 - 16 : 0, W / 2 - 2, H / 2 - 16};
    if (r.w < 0 || r.h < 0)
        return std::nullopt;
    return r;
}

bool CChildFrame::PreCreateWindow(ui::CREATESTRUCT& cs)
{
    ui::CMDIFrameWnd* main = GetMDIFrame();
    const ui::Size client = main ? main->GetClientSize() : ui::Size{};
    const bool multi = MultiView();
    // The same limits below which Layout yields nothing in Multi View; here the window is refused.
    // A single view that is too small is still created, with the place cs already had.
    if (multi && (client.w / 2 < 2 || client.h / 2 < 16))
        return false;
    std::optional<ui::Rect> r = Layout(multi, m_nDeviceIndex, client);
    if (r)
    {
        cs.x = r->x;
        cs.y = r->y;
        cs.cx = r->w;
        cs.cy = r->h;
    }
    if (multi)
    {
        cs.style &= ~(ui::WS_CAPTION | ui::WS_MAXIMIZEBOX);
        cs.style |= ui::WS_BORDER | ui::WS_THICKFRAME;
    }
    else
    {
        cs.style &= ~(ui::WS_CAPTION | ui::WS_THICKFRAME);
        cs.style |= ui::WS_MAXIMIZE;
    }
    return ui::CMDIChildWnd::PreCreateWindow(cs);
}

// The requested size does not decide the result: the frame is moved back to its layout place, and
// cx and cy only go on to the base class.
void CChildFrame::OnSize(int cx, int cy)
{
    ui::CMDIFrameWnd* main = GetMDIFrame();
    if (!main)
        return;
    std::optional<ui::Rect> r = Layout(MultiView(), m_nDeviceIndex, main->GetClientSize());
    if (!r)
        return;
    MoveWindow(*r);
    ui::CMDIChildWnd::OnSize(cx, cy);
}

bool CChildFrame::GetCommandCaption(unsigned id, std::string& text) const
{
    // Without an active view both commands show their start captions.
    const ui::CView* view = GetActiveView();
    if (id == res::ID_MONITOR_ECG)
    {
        text = view && view->IsMonitoring() ? "Stop ECG" : "Start ECG";
        return true;
    }
    if (id == res::ID_RECORD_ECG)
    {
        text = view && view->IsRecording() ? "Stop Recording ECG" : "Record ECG";
        return true;
    }
    return false;
}

bool CChildFrame::OnToolTipText(unsigned id, std::string& text)
{
    std::string caption;
    if (!GetCommandCaption(id, caption))
        return ui::CMDIChildWnd::OnToolTipText(id, text);
    // The tip's buffer holds 80 characters with its terminating zero.
    text = ui::TruncateChars(caption, 79);
    return true;
}
