// wx application: routes message boxes to wx, passes the command line, runs start-up.
#include "platform/wx/WxApp.h"

#include "platform/wx/WxModal.h"

#include <atomic>
#include <csignal>
#include <wx/evtloop.h>
#include <wx/image.h>

namespace uiwx
{

namespace
{

// Set by SIGTERM/SIGINT; the GUI thread polls it and closes the program the normal way.
std::atomic<bool> g_stopRequested{false};

void OnStopSignal(int)
{
    g_stopRequested = true;
}

} // namespace

bool WxApp::OnInit()
{
    ui::SetMessageBoxBackend(&m_boxes);
    ui::SetFileDialogBackend(&m_fileDialogs);
    ui::SetDialogBackend(&m_dialogs);
    ui::SetTimerBackend(&m_timers);
    ui::SetPrintDialogBackend(&m_printDialogs);
    ui::SetPrintBackend(&m_printer);
    ui::SetCursorBackend(&m_cursors);
    ui::SetProgressBackend(&m_progress);
    wxInitAllImageHandlers();
    ui::CWinApp* app = ui::AfxGetApp();
    if (!app)
        return false;
    std::string line;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            line += ' ';
        line += argv[i].utf8_string();
    }
    app->m_lpCmdLine = line;

    struct sigaction sa
    {
    };
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    m_stopTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &WxApp::OnStopTimer, this, m_stopTimer.GetId());
    m_stopTimer.Start(200);

    if (!app->InitInstance())
        return false;
    m_probe.Start();
    return true;
}

void WxApp::OnStopTimer(wxTimerEvent&)
{
    if (!g_stopRequested)
        return;
    // A dialog or the busy display runs a loop of its own on the stack, over windows of the frame: closing
    // the frame under it would free what it still uses. They are ended as their Cancel would end them,
    // one a tick, and the frame is closed once the stack is back in the main loop. A box, chooser or print
    // dialog waits for its answer.
    if (NativeModalScope::Running())
        return;
    const wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active && !active->IsMain())
    {
        m_progress.Cancel();
        WxDialogBackend::CloseCurrent();
        return;
    }
    m_stopTimer.Stop();
    if (wxWindow* top = GetTopWindow())
        top->Close(true);
    else
        ExitMainLoop();
}

int WxApp::OnExit()
{
    ui::CWinApp* app = ui::AfxGetApp();
    int rc = app ? app->ExitInstance() : 0;
    ui::SetProgressBackend(nullptr);
    ui::SetCursorBackend(nullptr);
    ui::SetPrintBackend(nullptr);
    ui::SetPrintDialogBackend(nullptr);
    ui::SetTimerBackend(nullptr);
    ui::SetDialogBackend(nullptr);
    ui::SetFileDialogBackend(nullptr);
    ui::SetMessageBoxBackend(nullptr);
    return rc;
}

} // namespace uiwx
