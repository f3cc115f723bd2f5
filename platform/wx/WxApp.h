// The wx application object that runs the program's application object.
#pragma once

#include "platform/ui/FrameHost.h"
#include "platform/ui/WinApp.h"
#include "platform/wx/WxMessageBox.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/timer.h>

namespace uiwx
{

// The main window until the program's own frames exist.
class WxFrameHost : public ui::FrameHost
{
public:
    bool CreateMainFrame(int resourceId) override;
    void ShowMainFrame(bool maximized) override;
    bool OpenEcgView() override { return true; }

private:
    wxFrame* m_frame = nullptr;
};

class WxApp : public wxApp
{
public:
    bool OnInit() override;
    int OnExit() override;

    WxFrameHost& FrameHost() { return m_host; }

private:
    void OnStopTimer(wxTimerEvent&);

    WxMessageBoxBackend m_boxes;
    WxFrameHost m_host;
    wxTimer m_stopTimer;
};

} // namespace uiwx
