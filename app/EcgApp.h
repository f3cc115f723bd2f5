// The application object: start-up, the settings everyone reads, folders, log and repository.
#pragma once

#include "platform/LogFile.h"
#include "platform/ui/Frame.h"
#include "platform/ui/FrameHost.h"
#include "platform/ui/WinApp.h"
#include "view/EcgAppState.h"

#include <functional>
#include <memory>
#include <string>

class CMainFrame;

// The one application object: the settings base of the framework and the state the views read.
class CEcgApp : public ui::CWinApp, public CEcgAppState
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
    // System Settings: the communication dialog; on OK its values are stored.
    void OnSystemSettings();
    void OnUpdateSystemSettings(ui::CCmdUI* pCmdUI);
    // What System Settings does once its dialog was confirmed: the communication settings are written
    // and the views rebuilt in the same mode.
    void StoreSystemSettings();
    // Closes every document without asking.
    void CloseAllDocuments();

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
    // The update question was answered Yes in this run: the Exit command was posted for the setup
    // (then no update check runs any more), or the setup was refused (then no view's start asks again).
    bool m_bUpdateExitAsked = false;
    bool m_bUpdateSetupRefused = false;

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
