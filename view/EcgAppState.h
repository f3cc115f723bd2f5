// The application object's members that views and the subsystems above them read and write.
#pragma once

#include "platform/LogFile.h"

#include <string>

// The application object derives from this; views reach it through GetAppState() without
// depending on the application shell.
class CEcgAppState
{
public:
    CEcgAppState();
    virtual ~CEcgAppState();
    CEcgAppState(const CEcgAppState&) = delete;
    CEcgAppState& operator=(const CEcgAppState&) = delete;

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
};

// The application state most recently constructed and still alive; nullptr when there is none.
CEcgAppState* GetAppState();
