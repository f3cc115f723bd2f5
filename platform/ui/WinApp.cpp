// Application base and its profile functions.
#include "platform/ui/WinApp.h"

#include "platform/LogFile.h"
#include "platform/ui/MessageBox.h"

#include "platform/ui/CommandIds.h"
#include "platform/ui/Frame.h"

namespace ui
{

namespace
{
// Registers the current application and gives it settings access and the Exit command. The free
// functions reach it through g_app, and each profile read or write goes through Profile(), which
// creates the settings object on first use. SetRegistryKey belongs before the first access,
// because the file is picked from the key held at that moment.
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(std::string appName) : m_pszAppName(std::move(appName))
{
    g_app = this;
    OnCommand(ID_APP_EXIT, [this] { OnAppExit(); });
}

void CWinApp::OnAppExit()
{
    // Without a main window the Exit command does nothing.
    if (m_pMainWnd)
        m_pMainWnd->Close();
}

CMDIFrameWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

CWinApp::~CWinApp()
{
    // An older application destroyed after a newer one was built must not clear the newer one's
    // registration.
    if (g_app == this)
        g_app = nullptr;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

void CWinApp::SetRegistryKey(const std::string& company)
{
    m_pszRegistryKey = company;
    // Replaces any profile already in use, so references obtained from Profile() before this call
    // are no longer valid.
    m_profile = std::make_unique<mv::Profile>(mv::Profile::DefaultFile(company, m_pszAppName));
}

mv::Profile& CWinApp::Profile()
{
    if (!m_profile)
        m_profile = std::make_unique<mv::Profile>(mv::Profile::DefaultFile(m_pszRegistryKey, m_pszAppName));
    return *m_profile;
}

int CWinApp::GetProfileInt(const std::string& section, const std::string& entry, int def)
{
    return Profile().GetInt(section, entry, def);
}

std::string CWinApp::GetProfileString(const std::string& section, const std::string& entry,
                                      const std::string& def)
{
    return Profile().GetString(section, entry, def);
}

std::optional<std::vector<uint8_t>> CWinApp::GetProfileBinary(const std::string& section,
                                                              const std::string& entry)
{
    return Profile().GetBinary(section, entry);
}

bool CWinApp::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    // The result is only passed on; telling the user is left to the caller, through
    // ReportSettingsNotSaved.
    return Profile().WriteInt(section, entry, value);
}

bool CWinApp::WriteProfileString(const std::string& section, const std::string& entry,
                                 const std::string& value)
{
    return Profile().WriteString(section, entry, value);
}

bool CWinApp::WriteProfileBinary(const std::string& section, const std::string& entry,
                                 const std::vector<uint8_t>& value)
{
    return Profile().WriteBinary(section, entry, value);
}

void ReportSettingsNotSaved()
{
    CWinApp* app = AfxGetApp();
    std::string file = app ? app->Profile().File().string() : std::string();
    mv::AppLog(1, "Settings could not be saved to " + file);
    AfxMessageBox("The settings could not be saved to " + file + ".", MB_OK);
}

} // namespace ui
