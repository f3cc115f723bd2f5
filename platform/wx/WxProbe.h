// Test driver inside the running program: a script of steps named by MIROVANTA_UI_PROBE.
#pragma once

#include "platform/ui/Resources.h"
#include "platform/wx/WxFrameHost.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>
#include <wx/timer.h>

namespace uiwx
{

// Steps, one a line: "dump <file>" (menu bar, toolbar and children as text), "screenshot <file>" (PNG of
// the screen), "command <id>" (as if the menu item were chosen), "show <file>" (the active view shows a
// stored recording), "viewclick <x> <y>" (a left click into the active view), "viewshot <file>" (PNG of the
// active view rendered off screen), "choosefile <path>" (the file chooser on screen takes the path and
// closes with OK), "click <control id>" (in the dialog on screen), "select <control id> <index>" (a list row
// or combo entry of the dialog on screen), "header <control id> <column>" (a list's column heading), "type
// <control id> <text>" (into an edit), "drag <x1> <y1> <x2> <y2>" (a real left-button drag over the active
// view, in its pixels, negative ones from its right or bottom), "rightclick <x> <y>" (a real right click
// there), "dialogclick <control id> <x> <y>" (a real click on a control of the dialog on screen, in its
// pixels), "dialoghover <control id> <x> <y>" (the real pointer moved there), "key down|return|escape" (a
// real key press), "cancelbusy" (a real click on the Cancel of the progress window on screen), "keys
// <text>" (real key presses typing the text into the focused window), "close" (the dialog on screen, as by
// its close box), "fit <file>" (each text control of the dialog on screen beside the room its text needs),
// "columns <file>" (each list column of the dialog on screen, its width beside its widest text),
// "opendialog <id>" (a dialog straight from its description), "dialog <file>" (the dialog on screen as
// text, with combo entries and list rows), "wait" (one tick). Unknown verbs are skipped.
class WxProbe : public wxEvtHandler
{
public:
    explicit WxProbe(WxFrameHost& host) : m_host(host) {}
    // Reads the script named by the environment; false when there is none.
    bool Start();
    // Where "opendialog" finds a dialog's description; the program sets it.
    static std::function<const ui::DialogResource*(int)>& DialogFinder();

private:
    void OnTick(wxTimerEvent&);
    void Run(const std::string& step);

    struct Verb
    {
        const char* name;
        std::function<void(WxProbe&, const std::string& arg)> run;
    };
    // Every verb a script may use, in the order the comment above lists them.
    static const std::vector<Verb>& Verbs();

    WxFrameHost& m_host;
    std::deque<std::string> m_steps;
    wxTimer m_timer;
};

} // namespace uiwx
