// The MDI main frame: menu 184 and the true-colour toolbar 225.
#pragma once

#include "app/TrueColorToolBar.h"
#include "platform/ui/Frame.h"

#include <string>

// "Options" for device 0, "Options1".."Options7" for 1..7, "Options" for any other index.
std::string SectionForDevice(int deviceIndex);

class CMainFrame : public ui::CMDIFrameWnd
{
public:
    CMainFrame();

    int OnCreate() override;

    // Notifications of the view when the display switches between ECG and heart rate; nothing to do.
    void SetEcgViewMode(bool) {}
    void SetHeartRateViewMode(bool) {}

    std::string m_strSection;
    int m_nDeviceIndex = 0;
    CTrueColorToolBar m_wndToolBar;
    // Never created.
    CTrueColorToolBar m_wndToolBar2;
};
