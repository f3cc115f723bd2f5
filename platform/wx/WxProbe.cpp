// The test driver's steps.
#include "platform/wx/WxProbe.h"

#include "platform/wx/WxDialogs.h"
#include "platform/wx/WxFileDialog.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/progdlg.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace uiwx
{

namespace
{

// One colour channel of a true-colour pixel, scaled to eight bits.
unsigned char Channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = __builtin_ctzl(mask);
    unsigned long max = mask >> shift;
    return (unsigned char)(((pixel & mask) >> shift) * 255 / max);
}

// The screen as the X server holds it now. The toolkit's screen device context hands back its first
// picture again on later calls under a bare X server, so the probe reads the root window itself.
void SaveScreen(const std::string& file)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* x = XGetImage(display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                          ZPixmap);
    if (x)
    {
        wxImage image(attributes.width, attributes.height);
        unsigned char* rgb = image.GetData();
        for (int y = 0; y < attributes.height; ++y)
            for (int px = 0; px < attributes.width; ++px)
            {
                unsigned long p = XGetPixel(x, px, y);
                size_t at = (size_t(y) * size_t(attributes.width) + size_t(px)) * 3;
                rgb[at] = Channel(p, x->red_mask);
                rgb[at + 1] = Channel(p, x->green_mask);
                rgb[at + 2] = Channel(p, x->blue_mask);
            }
        XDestroyImage(x);
        image.SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG);
    }
    XCloseDisplay(display);
}

} // namespace

std::function<const ui::DialogResource*(int)>& WxProbe::DialogFinder()
{
    static std::function<const ui::DialogResource*(int)> finder;
    return finder;
}

bool WxProbe::Start()
{
    const char* script = std::getenv("MIROVANTA_UI_PROBE");
    if (!script || !*script)
        return false;
    std::ifstream in(script);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            m_steps.push_back(line);
    m_timer.SetOwner(this);
    Bind(wxEVT_TIMER, &WxProbe::OnTick, this);
    m_timer.Start(500);
    return true;
}

void WxProbe::OnTick(wxTimerEvent&)
{
    if (m_steps.empty())
    {
        m_timer.Stop();
        return;
    }
    std::string step = m_steps.front();
    m_steps.pop_front();
    Run(step);
}

void WxProbe::Run(const std::string& step)
{
    std::istringstream in(step);
    std::string verb, arg;
    in >> verb;
    std::getline(in >> std::ws, arg);
    if (verb == "dump")
        std::ofstream(arg) << m_host.Describe();
    else if (verb == "screenshot")
        SaveScreen(arg);
    else if (verb == "command" && m_host.Window())
    {
        wxCommandEvent ev(wxEVT_MENU, m_host.WxId(unsigned(std::strtoul(arg.c_str(), nullptr, 10))));
        ev.SetEventObject(m_host.Window());
        wxQueueEvent(m_host.Window(), ev.Clone());
    }
    else if (verb == "show")
    {
        // The active view shows a stored recording, as Open & Manage ECG would.
        if (ui::CView* view = m_host.ActiveView())
            view->ShowStoredFile(arg);
    }
    else if (verb == "viewclick")
    {
        // A left click into the active view at client pixel "x y", as the mouse would give it.
        int x = 0, y = 0;
        std::istringstream(arg) >> x >> y;
        if (ui::CView* view = m_host.ActiveView())
            view->OnMouseDown(ui::CView::MouseButton::Left, x, y, false);
    }
    else if (verb == "viewshot")
        m_host.RenderActiveView(arg);
    else if (verb == "choosefile")
        WxFileDialogBackend::AcceptCurrent(arg);
    else if (verb == "click")
        WxDialogBackend::ClickCurrent(std::atoi(arg.c_str()));
    else if (verb == "select")
    {
        std::istringstream args(arg);
        int control = 0, index = -1;
        args >> control >> index;
        WxDialogBackend::SelectCurrent(control, index);
    }
    else if (verb == "header")
    {
        std::istringstream args(arg);
        int control = 0, column = -1;
        args >> control >> column;
        WxDialogBackend::ClickHeaderCurrent(control, column);
    }
    else if (verb == "type")
    {
        std::istringstream args(arg);
        int control = 0;
        args >> control;
        std::string text;
        std::getline(args >> std::ws, text);
        WxDialogBackend::TypeCurrent(control, text);
    }
    else if (verb == "drag")
    {
        // A real press, pointer moves and release through the display, in the active view's pixels.
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        std::istringstream points(arg);
        if (points >> x1 >> y1 >> x2 >> y2 && m_host.ActiveViewToScreen(x1, y1) && m_host.ActiveViewToScreen(x2, y2))
        {
            wxUIActionSimulator sim;
            sim.MouseMove(x1, y1);
            wxYield();
            sim.MouseDown();
            wxYield();
            for (int i = 1; i <= 10; ++i)
            {
                sim.MouseMove(x1 + (x2 - x1) * i / 10, y1 + (y2 - y1) * i / 10);
                wxYield();
            }
            sim.MouseUp();
            wxYield();
        }
    }
    else if (verb == "rightclick")
    {
        // A real right click on the active view, in its pixels.
        int x = 0, y = 0;
        std::istringstream point(arg);
        if (point >> x >> y && m_host.ActiveViewToScreen(x, y))
        {
            // No yield here: a menu it opens must run after this step, so the next steps can answer it.
            wxUIActionSimulator sim;
            sim.MouseMove(x, y);
            sim.MouseClick(wxMOUSE_BTN_RIGHT);
        }
    }
    else if (verb == "dialogclick")
    {
        // A real left click on a control of the dialog on screen, in the control's pixels.
        int id = 0, x = 0, y = 0;
        std::istringstream point(arg);
        if (point >> id >> x >> y && WxDialogBackend::ControlToScreen(id, x, y))
        {
            wxUIActionSimulator sim;
            sim.MouseMove(x, y);
            sim.MouseClick();
        }
    }
    else if (verb == "dialoghover")
    {
        // The real pointer moved onto a control of the dialog on screen, in the control's pixels.
        int id = 0, x = 0, y = 0;
        std::istringstream point(arg);
        if (point >> id >> x >> y && WxDialogBackend::ControlToScreen(id, x, y))
        {
            wxUIActionSimulator sim;
            sim.MouseMove(x, y);
        }
    }
    else if (verb == "key")
    {
        // A real key press: "down", "return" or "escape".
        const int code = arg == "down" ? WXK_DOWN : arg == "return" ? WXK_RETURN : arg == "escape" ? WXK_ESCAPE : 0;
        if (code)
        {
            wxUIActionSimulator sim;
            sim.Char(code);
        }
    }
    else if (verb == "cancelbusy")
    {
        // A real left click on the Cancel of the progress window on screen.
        for (wxWindow* top : wxTopLevelWindows)
            if (wxDynamicCast(top, wxProgressDialog) && top->IsShown())
                if (wxWindow* cancel = top->FindWindow(wxID_CANCEL))
                {
                    const wxRect r = cancel->GetScreenRect();
                    wxUIActionSimulator sim;
                    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
                    sim.MouseClick();
                    break;
                }
    }
    else if (verb == "keys")
    {
        // Real key presses typing the text, into whatever window has the focus (a desktop chooser too).
        wxUIActionSimulator sim;
        sim.Text(arg.c_str());
    }
    else if (verb == "close")
        WxDialogBackend::CloseCurrent();
    else if (verb == "fit")
        std::ofstream(arg) << WxDialogBackend::DescribeCurrentFit();
    else if (verb == "columns")
        std::ofstream(arg) << WxDialogBackend::DescribeCurrentColumns();
    else if (verb == "opendialog")
    {
        // A dialog straight from its description, for dialogs no command can open without a device.
        const int id = std::atoi(arg.c_str());
        if (const ui::DialogResource* res = DialogFinder() ? DialogFinder()(id) : nullptr)
            CallAfter(
                [res]
                {
                    ui::CDialog dialog(*res);
                    dialog.DoModal();
                });
    }
    else if (verb == "dialog")
    {
        std::ofstream out(arg);
        if (ui::CDialog* d = WxDialogBackend::Current())
        {
            out << "dialog " << d->Resource().id << " \"" << d->Resource().caption << "\"\n";
            for (const ui::ControlResource& c : d->Resource().controls)
                if (const ui::ControlState* s = d->Control(c.id))
                {
                    out << "control " << c.id << " \"" << s->text << "\" link=" << s->link
                        << " underlined=" << s->underlined << "\n";
                    for (const std::string& item : s->items)
                        out << "  item \"" << item << "\"\n";
                    for (const std::vector<std::string>& row : s->rows)
                    {
                        out << "  row";
                        for (const std::string& t : row)
                            out << " \"" << t << "\"";
                        out << "\n";
                    }
                }
        }
        else
            out << "no dialog\n";
    }
}

} // namespace uiwx
