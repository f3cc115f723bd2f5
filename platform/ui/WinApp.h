// The application object's base: its name, command line and the profile (settings) functions.
#pragma once

#include "platform/Profile.h"
#include "platform/ui/CmdTarget.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui
{

class CMDIFrameWnd;

// Handles the framework's Exit command by closing the main frame.
class CWinApp : public CCmdTarget
{
public:
    explicit CWinApp(std::string appName);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual bool InitInstance() { return true; }
    virtual int ExitInstance() { return 0; }

    // Selects the settings file of the company key and the application name.
    void SetRegistryKey(const std::string& company);

    int GetProfileInt(const std::string& section, const std::string& entry, int def);
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& def = "");
    std::optional<std::vector<uint8_t>> GetProfileBinary(const std::string& section,
                                                         const std::string& entry);
    bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
    bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
    bool WriteProfileBinary(const std::string& section, const std::string& entry,
                            const std::vector<uint8_t>& value);

    mv::Profile& Profile();

    std::string m_pszAppName;
    std::string m_pszRegistryKey;
    // The arguments after the program's name, joined by blanks.
    std::string m_lpCmdLine;
    // The main window; owned by the application object that sets it.
    CMDIFrameWnd* m_pMainWnd = nullptr;

protected:
    virtual void OnAppExit();

private:
    std::unique_ptr<mv::Profile> m_profile;
};

// The application object most recently constructed and still alive.
CWinApp* AfxGetApp();
CMDIFrameWnd* AfxGetMainWnd();

// Tells the user (and the log) that a setting could not be written to the settings file.
void ReportSettingsNotSaved();

} // namespace ui
