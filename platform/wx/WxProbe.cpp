// The test driver's steps.
#include "platform/wx/WxProbe.h"

#include "platform/wx/WxDialogs.h"
#include "platform/wx/WxFileDialog.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>

namespace uiwx
{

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
