// Test driver inside the running program: a script of steps named by MIROVANTA_UI_PROBE.
#pragma once

#include "platform/wx/WxFrameHost.h"

#include <deque>
#include <string>
#include <wx/timer.h>

namespace uiwx
{

// Steps, one a line: "dump <file>" (menu bar, toolbar and children as text), "screenshot <file>" (PNG of
// the screen), "command <id>" (as if the menu item were chosen), "click <control id>" (in the dialog on
// screen), "dialog <file>" (the dialog on screen as text), "show <file>" (the active view shows a stored
// recording), "viewshot <file>" (PNG of the active view rendered off screen), "choosefile <path>" (the
// file chooser on screen takes the path and closes with OK), "viewclick <x> <y>" (a left click into the
// active view), "wait".
class WxProbe : public wxEvtHandler
{
public:
    explicit WxProbe(WxFrameHost& host) : m_host(host) {}
    // Reads the script named by the environment; false when there is none.
    bool Start();

private:
    void OnTick(wxTimerEvent&);
    void Run(const std::string& step);

    WxFrameHost& m_host;
    std::deque<std::string> m_steps;
    wxTimer m_timer;
};

} // namespace uiwx
