// The wx application object that runs the program's application object.
#pragma once

#include "platform/ui/WinApp.h"
#include "platform/wx/WxCursor.h"
#include "platform/wx/WxDialogs.h"
#include "platform/wx/WxFileDialog.h"
#include "platform/wx/WxFrameHost.h"
#include "platform/wx/WxMessageBox.h"
#include "platform/wx/WxPrinting.h"
#include "platform/wx/WxProbe.h"
#include "platform/wx/WxProgress.h"
#include "platform/wx/WxTimers.h"

#include <wx/app.h>
#include <wx/timer.h>

namespace uiwx
{

// Takes wx's start and exit calls and holds the user interface backends and the frame host by
// value, so they live exactly as long as the application object.
class WxApp : public wxApp
{
public:
    WxApp() : m_probe(m_host) {}
    bool OnInit() override;
    int OnExit() override;

    WxFrameHost& FrameHost() { return m_host; }

private:
    void OnStopTimer(wxTimerEvent&);

    WxMessageBoxBackend m_boxes;
    WxFileDialogBackend m_fileDialogs;
    WxDialogBackend m_dialogs;
    WxTimers m_timers;
    WxPrintDialogs m_printDialogs;
    WxPrinter m_printer;
    WxCursors m_cursors;
    WxProgress m_progress;
    WxFrameHost m_host;
    // Constructed from m_host, so it must stay declared below it: members are built in declaration
    // order and destroyed in reverse.
    WxProbe m_probe;
    wxTimer m_stopTimer;
};

} // namespace uiwx
