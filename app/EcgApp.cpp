// Start-up and shutdown of the application object.
#include "app/EcgApp.h"

#include "platform/Paths.h"
#include "platform/ui/MessageBox.h"
#include "repository/RepositoryDatabase.h"

#include <algorithm>
#include <cctype>
#include <csignal>

namespace fs = std::filesystem;

namespace
{
const char kOptions[] = "Options";
}

CEcgApp::CEcgApp() : ui::CWinApp("Mirovanta-Ecg") {}

CEcgApp::~CEcgApp()
{
    if (m_pLog)
    {
        mv::SetAppLog(nullptr, m_nLogLevel);
        delete m_pLog;
        m_pLog = nullptr;
    }
}

CEcgApp* GetEcgApp() { return dynamic_cast<CEcgApp*>(ui::AfxGetApp()); }

std::string CEcgApp::GetApplicationPath() const { return mv::paths::ProgramFolder().string(); }

std::string CEcgApp::DatabasePath()
{
    // Read afresh: the value may have changed since start-up.
    return repository::DatabaseFile(GetProfileString(kOptions, "Repository Path", "")).string();
}

bool CEcgApp::CreateRepositoryDatabase() { return repository::CreateRepositoryDatabase(DatabasePath()); }

bool CEcgApp::UpgradeRepositoryDatabase() { return repository::UpgradeRepositoryDatabase(DatabasePath()); }

bool CEcgApp::InitInstance()
{
    // Sockets report a closed peer as an error, not as a signal that ends the program.
    std::signal(SIGPIPE, SIG_IGN);

    SetRegistryKey("Talvo-Telemedicine");

    m_nComMode = GetProfileInt(kOptions, "ComMode", 0);
    m_nComByName = 1;
    m_nMobileService = GetProfileInt(kOptions, "MobileService", 0);
    m_strServerIP = GetProfileString(kOptions, "ServerIP", "192.168.0.1");
    m_strServerPort = GetProfileString(kOptions, "ServerPort", "2000");
    m_nPowerFrequency = GetProfileInt(kOptions, "Power Frequency", 0);
    m_nLanguage = GetProfileInt(kOptions, "Language", 0);
    m_nAnalyzeChannel = GetProfileInt(kOptions, "AnalyzeChannel", 1);
    for (int i = 0; i < 7; ++i)
        m_strServerLabel[i] = GetProfileString(kOptions, "ServerLabel" + std::to_string(i + 1), "");
    m_nLogLevel = GetProfileInt(kOptions, "LogLevel", 1);

    WriteProfileString(kOptions, "Application Path", GetApplicationPath());

    fs::path documents = mv::paths::CommonDocuments();
    if (!mv::paths::EnsureFolder(documents))
    {
        ui::AfxMessageBox("No working directoy found!", ui::MB_OK);
        return false;
    }
    // Folders that exist already, or cannot be made, are no error here.
    fs::path data = documents / "Mirovanta";
    mv::paths::EnsureFolder(data);
    data /= "Data";
    mv::paths::EnsureFolder(data);
    m_strDataFolder = data.string();

    fs::path logs = mv::paths::AllUsersProfile() / "Mirovanta";
    mv::paths::EnsureFolder(logs);
    logs /= "logs";
    mv::paths::EnsureFolder(logs);
    m_strLogFolder = logs.string();

    if (GetProfileString(kOptions, "Repository Path", "").empty())
        WriteProfileString(kOptions, "Repository Path", m_strDataFolder);

    m_pLog = new CLogFile(m_strLogFolder);
    mv::SetAppLog(m_pLog, m_nLogLevel);

    m_bStartedWithDicomFile = false;
    if (!m_lpCmdLine.empty())
    {
        std::string line = m_lpCmdLine;
        while (!line.empty() && line.back() == '"')
            line.pop_back();
        size_t lead = line.find_first_not_of('"');
        line = lead == std::string::npos ? std::string() : line.substr(lead);
        m_strCommandLine = line;
        std::string tail = line.size() >= 4 ? line.substr(line.size() - 4) : line;
        std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
        if (tail == ".dce")
        {
            m_bStartedWithDicomFile = true;
            m_bMultiView = false;
        }
    }

    if (!repository::CanOpenDatabase(DatabasePath()) && !CreateRepositoryDatabase())
        return false;
    if (!UpgradeRepositoryDatabase())
        return false;

    if (!m_pFrameHost)
        return true;
    if (!m_pFrameHost->CreateMainFrame(184))
        return false;
    m_pFrameHost->ShowMainFrame(true);
    m_bMultiView = false;
    m_nDeviceIndex = 0;
    m_pFrameHost->OpenEcgView();
    return true;
}
