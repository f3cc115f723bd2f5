// The application object: start-up, the settings everyone reads, folders, log and repository.
#pragma once

#include "platform/LogFile.h"
#include "platform/ui/FrameHost.h"
#include "platform/ui/WinApp.h"

#include <string>

class CEcgApp : public ui::CWinApp
{
public:
    CEcgApp();
    ~CEcgApp() override;

    bool InitInstance() override;

    // Folder of the running program.
    std::string GetApplicationPath() const;

    bool CreateRepositoryDatabase();
    bool UpgradeRepositoryDatabase();

    // The window side of start-up; without one, start-up ends after the repository.
    void SetFrameHost(ui::FrameHost* host) { m_pFrameHost = host; }

    std::string m_strDataFolder;
    std::string m_strLogFolder;
    int m_nDeviceIndex = 0;
    bool m_bMultiView = false;
    bool m_bStartedWithDicomFile = false;
    int m_nComMode = 0;
    int m_nComByName = 0;
    int m_nMobileService = 0;
    bool m_bSerialMode = false;
    std::string m_strCommandLine;
    std::string m_strServerIP;
    std::string m_strServerPort;
    std::string m_strServerLabel[7];
    int m_nLanguage = 0;
    int m_nPowerFrequency = 0;
    int m_nAnalyzeChannel = 0;
    std::string m_strAESCU, m_strAESCP, m_strPacsServer, m_strPacsServerPort, m_strWLAESCP,
        m_strWorklistServer, m_strWorklistServerPort, m_strLocalMoveScuPort, m_strInstitutionName;
    int m_nLogLevel = 0;
    CLogFile* m_pLog = nullptr;

private:
    std::string DatabasePath();

    ui::FrameHost* m_pFrameHost = nullptr;
};

// The running application object, when it is a CEcgApp.
CEcgApp* GetEcgApp();
