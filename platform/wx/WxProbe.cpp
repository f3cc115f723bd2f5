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
    XImage* x = XGetImage(display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                          AllPlanes, ZPixmap);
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

// The dialog on screen as text: its controls with their texts, combo entries and list rows.
std::string DescribeDialog()
{
    std::ostringstream out;
    ui::CDialog* d = WxDialogBackend::Current();
    if (!d)
        return "no dialog\n";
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
    return out.str();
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

const std::vector<WxProbe::Verb>& WxProbe::Verbs()
{
    static const std::vector<Verb> verbs = {
        {"dump", [](WxProbe& p, const std::string& arg) { std::ofstream(arg) << p.m_host.Describe(); }},
        {"screenshot", [](WxProbe&, const std::string& arg) { SaveScreen(arg); }},
        {"command",
         [](WxProbe& p, const std::string& arg)
         {
             if (!p.m_host.Window())
                 return;
             wxCommandEvent ev(wxEVT_MENU, p.m_host.WxId(unsigned(std::strtoul(arg.c_str(), nullptr, 10))));
             ev.SetEventObject(p.m_host.Window());
             wxQueueEvent(p.m_host.Window(), ev.Clone());
         }},
        {"show",
         [](WxProbe& p, const std::string& arg)
         {
             // The active view shows a stored recording, as Open & Manage ECG would.
             if (ui::CView* view = p.m_host.ActiveView())
                 view->ShowStoredFile(arg);
         }},
        {"viewclick",
         [](WxProbe& p, const std::string& arg)
         {
             // A left click into the active view at client pixel "x y", as the mouse would give it.
             int x = 0, y = 0;
             std::istringstream(arg) >> x >> y;
             if (ui::CView* view = p.m_host.ActiveView())
                 view->OnMouseDown(ui::CView::MouseButton::Left, x, y, false);
         }},
        {"viewshot", [](WxProbe& p, const std::string& arg) { p.m_host.RenderActiveView(arg); }},
        {"choosefile", [](WxProbe&, const std::string& arg) { WxFileDialogBackend::AcceptCurrent(arg); }},
        {"click",
         [](WxProbe&, const std::string& arg) { WxDialogBackend::ClickCurrent(std::atoi(arg.c_str())); }},
        {"select",
         [](WxProbe&, const std::string& arg)
         {
             std::istringstream args(arg);
             int control = 0, index = -1;
             args >> control >> index;
             WxDialogBackend::SelectCurrent(control, index);
         }},
        {"header",
         [](WxProbe&, const std::string& arg)
         {
             std::istringstream args(arg);
             int control = 0, column = -1;
             args >> control >> column;
             WxDialogBackend::ClickHeaderCurrent(control, column);
         }},
        {"type",
         [](WxProbe&, const std::string& arg)
         {
             std::istringstream args(arg);
             int control = 0;
             args >> control;
             std::string text;
             std::getline(args >> std::ws, text);
             WxDialogBackend::TypeCurrent(control, text);
         }},
        {"drag",
         [](WxProbe& p, const std::string& arg)
         {
             // A real press, pointer moves and release through the display, in the active view's pixels.
             int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
             std::istringstream points(arg);
             if (!(points >> x1 >> y1 >> x2 >> y2 && p.m_host.ActiveViewToScreen(x1, y1) &&
                   p.m_host.ActiveViewToScreen(x2, y2)))
                 return;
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
         }},
        {"rightclick",
         [](WxProbe& p, const std::string& arg)
         {
             // A real right click on the active view, in its pixels.
             int x = 0, y = 0;
             std::istringstream point(arg);
             if (!(point >> x >> y && p.m_host.ActiveViewToScreen(x, y)))
                 return;
             // No yield here: a menu it opens must run after this step, so the next steps can answer it.
             wxUIActionSimulator sim;
             sim.MouseMove(x, y);
             sim.MouseClick(wxMOUSE_BTN_RIGHT);
         }},
        {"dialogclick",
         [](WxProbe&, const std::string& arg)
         {
             // A real left click on a control of the dialog on screen, in the control's pixels.
             int id = 0, x = 0, y = 0;
             std::istringstream point(arg);
             if (!(point >> id >> x >> y && WxDialogBackend::ControlToScreen(id, x, y)))
                 return;
             wxUIActionSimulator sim;
             sim.MouseMove(x, y);
             sim.MouseClick();
         }},
        {"dialoghover",
         [](WxProbe&, const std::string& arg)
         {
             // The real pointer moved onto a control of the dialog on screen, in the control's pixels.
             int id = 0, x = 0, y = 0;
             std::istringstream point(arg);
             if (!(point >> id >> x >> y && WxDialogBackend::ControlToScreen(id, x, y)))
                 return;
             wxUIActionSimulator sim;
             sim.MouseMove(x, y);
         }},
        {"key",
         [](WxProbe&, const std::string& arg)
         {
             // A real key press: "down", "return" or "escape".
             const int code = arg == "down"     ? WXK_DOWN
                              : arg == "return" ? WXK_RETURN
                              : arg == "escape" ? WXK_ESCAPE
                                                : 0;
             if (!code)
                 return;
             wxUIActionSimulator sim;
             sim.Char(code);
         }},
        {"cancelbusy",
         [](WxProbe&, const std::string&)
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
         }},
        {"keys",
         [](WxProbe&, const std::string& arg)
         {
             // Real key presses typing the text, into whatever window has the focus (a desktop chooser too).
             wxUIActionSimulator sim;
             sim.Text(arg.c_str());
         }},
        {"close", [](WxProbe&, const std::string&) { WxDialogBackend::CloseCurrent(); }},
        {"fit", [](WxProbe&, const std::string& arg)
         { std::ofstream(arg) << WxDialogBackend::DescribeCurrentFit(); }},
        {"columns", [](WxProbe&, const std::string& arg)
         { std::ofstream(arg) << WxDialogBackend::DescribeCurrentColumns(); }},
        {"opendialog",
         [](WxProbe& p, const std::string& arg)
         {
             // A dialog straight from its description, for dialogs no command can open without a device.
             const int id = std::atoi(arg.c_str());
             if (const ui::DialogResource* res = DialogFinder() ? DialogFinder()(id) : nullptr)
                 p.CallAfter(
                     [res]
                     {
                         ui::CDialog dialog(*res);
                         dialog.DoModal();
                     });
         }},
        {"dialog", [](WxProbe&, const std::string& arg) { std::ofstream(arg) << DescribeDialog(); }},
        // A step that only lets the program run on for one tick.
        {"wait", [](WxProbe&, const std::string&) {}},
    };
    return verbs;
}

void WxProbe::Run(const std::string& step)
{
    std::istringstream in(step);
    std::string verb, arg;
    in >> verb;
    std::getline(in >> std::ws, arg);
    for (const Verb& v : Verbs())
        if (verb == v.name)
        {
            v.run(*this, arg);
            return;
        }
}

} // namespace uiwx
