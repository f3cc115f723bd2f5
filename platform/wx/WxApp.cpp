// wx application: routes message boxes to wx, passes the command line, runs start-up.
#include "platform/wx/WxApp.h"

#include <atomic>
#include <csignal>

namespace uiwx
{

namespace
{

// Set by SIGTERM/SIGINT; the GUI thread polls it and closes the program the normal way.
std::atomic<bool> g_stopRequested{false};

void OnStopSignal(int) { g_stopRequested = true; }

} // namespace

bool WxFrameHost::CreateMainFrame(int)
{
    ui::CWinApp* app = ui::AfxGetApp();
    m_frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(app ? app->m_pszAppName : std::string()),
                          wxDefaultPosition, wxSize(1024, 768));
    wxTheApp->SetTopWindow(m_frame);
    return true;
}

void WxFrameHost::ShowMainFrame(bool maximized)
{
    if (!m_frame)
        return;
    if (maximized)
        m_frame->Maximize(true);
    m_frame->Show(true);
}

bool WxApp::OnInit()
{
    ui::SetMessageBoxBackend(&m_boxes);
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

    struct sigaction sa{};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    m_stopTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &WxApp::OnStopTimer, this, m_stopTimer.GetId());
    m_stopTimer.Start(200);

    return app->InitInstance();
}

void WxApp::OnStopTimer(wxTimerEvent&)
{
    if (!g_stopRequested)
        return;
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
    ui::SetMessageBoxBackend(nullptr);
    return rc;
}

} // namespace uiwx
