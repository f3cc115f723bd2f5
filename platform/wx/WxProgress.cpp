// The busy display on wxWidgets.
#include "platform/wx/WxProgress.h"

#include "platform/wx/WxText.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/progdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>

namespace uiwx
{

namespace
{

// Steps come as often as network packets; the window is redrawn at most this often for the same text.
constexpr auto kRedraw = std::chrono::milliseconds(100);

} // namespace

WxProgress::WxProgress() = default;
WxProgress::~WxProgress() = default;

void WxProgress::Begin(const std::string& title, bool canCancel)
{
    End();
    m_cancelled = false;
    m_text.clear();
    if (!canCancel)
    {
        wxBeginBusyCursor();
        m_busyCursor = true;
        return;
    }
    m_arrow = std::make_unique<wxBusyCursorSuspender>();
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    // Room for the longest step text ("Connecting to AE at host:port") from the start.
    const wxString room(' ', 60);
    m_dialog = std::make_unique<wxProgressDialog>(Wx(title), room, 100, parent,
                                                  wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME);
    m_shown = std::chrono::steady_clock::now();
}

bool WxProgress::Step(const std::string& text)
{
    if (!m_dialog)
        return true;
    // After Cancel the window is still drawn and its events handled until the work has stopped.
    const auto now = std::chrono::steady_clock::now();
    if (text == m_text && now - m_shown < kRedraw)
        return !m_cancelled;
    m_text = text;
    m_shown = now;
    if (!m_dialog->Pulse(Wx(text)))
        m_cancelled = true;
    return !m_cancelled;
}

bool WxProgress::Idle(int milliseconds)
{
    if (!wxTheApp)
        return false;
    // A loop of its own, so timers fire and the windows are drawn as in the main loop.
    wxGUIEventLoop loop;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.ScheduleExit(); });
    timer.StartOnce(milliseconds);
    loop.Run();
    return true;
}

void WxProgress::End()
{
    m_dialog.reset();
    m_arrow.reset();
    if (m_busyCursor && wxIsBusy())
        wxEndBusyCursor();
    m_busyCursor = false;
}

} // namespace uiwx
