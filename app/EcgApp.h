// The application object: start-up, the settings everyone reads, folders, log and repository.
#pragma once

#include "platform/LogFile.h"
#include "platform/ui/Frame.h"
#include "platform/ui/FrameHost.h"
#include "platform/ui/WinApp.h"

#include <functional>
#include <memory>
#include <string>

class CMainFrame;

class CEcgApp : public ui::CWinApp
{
public:
    CEcgApp();
    ~CEcgApp() override;

    bool InitInstance() override;
    int ExitInstance() override;

    // Folder of the running program.
    std::string GetApplicationPath() const;

    bool CreateRepositoryDatabase();
    bool UpgradeRepositoryDatabase();

    // The window side of start-up; without one, start-up ends after the repository.
    void SetFrameHost(ui::FrameHost* host) { m_pFrameHost = host; }
    // Makes the view of each new ECG child window; by default an empty view.
    void SetViewFactory(ui::CMultiDocTemplate::ViewFactory factory) { m_viewFactory = std::move(factory); }

    // A new document, child frame and view; the caller sets m_nDeviceIndex first.
    void OpenEcgView();
    void OpenSecondView();
    void OpenThirdView();
    void ActivateEcgView();
    void ActivateSecondView();
    void ActivateThirdView();

    void OnAppAbout();
    void OnMultiView();
    void OnUpdateMultiView(ui::CCmdUI* pCmdUI);
    void OnUpdateSystemSettings(ui::CCmdUI* pCmdUI);
    // What System Settings does once its dialog was confirmed: the communication settings are written
    // and the views rebuilt in the same mode.
    void StoreSystemSettings();
    // Closes every document without asking.
    void CloseAllDocuments();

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
    ui::CMultiDocTemplate* m_pDocTemplate = nullptr;
    ui::CMultiDocTemplate* m_pSecondTemplate = nullptr;
    ui::CMultiDocTemplate* m_pThirdTemplate = nullptr;
    ui::CDocument* m_pEcgDocument = nullptr;
    ui::CDocument* m_pSecondDocument = nullptr;
    ui::CDocument* m_pThirdDocument = nullptr;
    ui::CMDIChildWnd* m_pEcgChildFrame = nullptr;
    ui::CMDIChildWnd* m_pSecondChildFrame = nullptr;
    ui::CMDIChildWnd* m_pThirdChildFrame = nullptr;
    CMainFrame* m_pMainFrame = nullptr;

private:
    bool CreateWindows();
    void DestroyWindows();
    ui::CDocument* OpenView(ui::CMultiDocTemplate* tmpl, ui::CMDIChildWnd*& child);

    std::string DatabasePath();

    ui::FrameHost* m_pFrameHost = nullptr;
    ui::CMultiDocTemplate::ViewFactory m_viewFactory;
    // Owners of the template and the main frame; the frame goes first.
    std::unique_ptr<ui::CMultiDocTemplate> m_docTemplate;
    std::unique_ptr<CMainFrame> m_mainFrame;
};

// The running application object, when it is a CEcgApp.
CEcgApp* GetEcgApp();
