// The test driver's steps.
#include "platform/wx/WxProbe.h"

#include "platform/wx/WxDialogs.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace uiwx
{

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
    {
        wxScreenDC screen;
        wxSize size = screen.GetSize();
        wxBitmap shot(size);
        {
            wxMemoryDC mem(shot);
            mem.Blit(0, 0, size.x, size.y, &screen, 0, 0);
        }
        shot.SaveFile(wxString::FromUTF8(arg), wxBITMAP_TYPE_PNG);
    }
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
    else if (verb == "viewshot")
        m_host.RenderActiveView(arg);
    else if (verb == "click")
        WxDialogBackend::ClickCurrent(std::atoi(arg.c_str()));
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
    else if (verb == "close")
        WxDialogBackend::CloseCurrent();
    else if (verb == "fit")
        std::ofstream(arg) << WxDialogBackend::DescribeCurrentFit();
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
                    out << "control " << c.id << " \"" << s->text << "\" link=" << s->link << "\n";
        }
        else
            out << "no dialog\n";
    }
}

} // namespace uiwx
