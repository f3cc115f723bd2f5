// The main frame's creation: toolbar and its images.
#include "app/MainFrm.h"

#include "app/EcgApp.h"
#include "res/Resource.h"

std::string SectionForDevice(int deviceIndex)
{
    if (deviceIndex >= 1 && deviceIndex <= 7)
        return "Options" + std::to_string(deviceIndex);
    return "Options";
}

CMainFrame::CMainFrame()
{
    CEcgApp* app = GetEcgApp();
    m_nDeviceIndex = app ? app->m_nDeviceIndex : 0;
    m_strSection = SectionForDevice(m_nDeviceIndex);
}

int CMainFrame::OnCreate()
{
    if (!m_wndToolBar.Create(Host(), res::MainToolBar()))
        return -1;
    // Its result is not needed: a toolbar without images still works.
    m_wndToolBar.LoadTrueColorToolBar(24, res::IDB_TOOLBAR, res::IDB_TOOLBAR, res::IDB_TOOLBAR_DISABLED);
    SetEcgViewMode(true);
    SetHeartRateViewMode(false);
    return 0;
}
