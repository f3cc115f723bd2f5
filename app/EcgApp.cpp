// Start-up and shutdown of the application object.
#include "app/EcgApp.h"

#include "platform/ui/Print.h"

#include "app/DlgCommunication.h"
#include "app/EcgAppView.h"
#include "res/SettingsDialogs.h"

#include "app/AboutDlg.h"
#include "app/ChildFrm.h"
#include "app/DicomNetwork.h"
#include "app/EcgDoc.h"
#include "app/MainFrm.h"
#include "platform/LogFile.h"
#include "platform/Paths.h"
#include "platform/ui/MessageBox.h"
#include "repodata/RepositoryDatabase.h"
#include "res/Resource.h"
#include "view/RecordingRepair.h"

#include <algorithm>
#include <cctype>
#include <csignal>

namespace fs = std::filesystem;

namespace
{
const char kOptions[] = "Options";
}

CEcgApp::CEcgApp() : ui::CWinApp("Mirovanta-Ecg")
{
    OnCommand(ui::ID_APP_ABOUT, [this] { OnAppAbout(); });
    OnCommand(ui::ID_FILE_PRINT_SETUP, [] { ui::RunPrintSetup(); });
    OnCommand(ui::ID_FILE_NEW,
              [this]
              {
                  if (m_pDocTemplate)
                      m_pDocTemplate->OpenDocumentFile(nullptr);
              });
    OnCommand(res::ID_MULTI_VIEW, [this] { OnMultiView(); });
    OnUpdateCommand(res::ID_MULTI_VIEW, [this](ui::CCmdUI* p) { OnUpdateMultiView(p); });
    OnCommand(res::ID_SYSTEM_SETTINGS, [this] { OnSystemSettings(); });
    OnUpdateCommand(res::ID_SYSTEM_SETTINGS, [this](ui::CCmdUI* p) { OnUpdateSystemSettings(p); });
}

CEcgApp::~CEcgApp()
{
    // Views may still write to the log while they close.
    DestroyWindows();
    RemoveDicomNetwork();
    if (m_pLog)
    {
        mv::SetAppLog(nullptr, m_nLogLevel);
        delete m_pLog;
        m_pLog = nullptr;
    }
}

CEcgApp* GetEcgApp()
{
    return dynamic_cast<CEcgApp*>(ui::AfxGetApp());
}

std::string CEcgApp::GetApplicationPath() const
{
    return mv::paths::ProgramFolder().string();
}

std::string CEcgApp::DatabasePath()
{
    // Read afresh: the value may have changed since start-up.
    return repository::DatabaseFile(GetProfileString(kOptions, "Repository Path", "")).string();
}

bool CEcgApp::CreateRepositoryDatabase()
{
    return repository::CreateRepositoryDatabase(DatabasePath());
}

bool CEcgApp::UpgradeRepositoryDatabase()
{
    return repository::UpgradeRepositoryDatabase(DatabasePath());
}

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

    InstallDicomNetwork();

    m_pLog = new CLogFile(m_strLogFolder);
    mv::SetAppLog(m_pLog, m_nLogLevel);
    // What reading the settings found wrong before the log was open.
    for (const std::string& report : Profile().TakeReports())
        mv::AppLog(1, report);
    if (!Profile().SetAside().empty())
        ui::AfxMessageBox("The settings file could not be read and was moved to " +
                              Profile().SetAside().string() +
                              ". The program starts with the default settings.",
                          ui::MB_OK);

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
        std::transform(tail.begin(), tail.end(), tail.begin(),
                       [](unsigned char c) { return std::tolower(c); });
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
    // A recording that a crash, a power cut or a killed session ended keeps what reached its file.
    RecordingRepair::FinishUnfinishedRecordings();

    if (!m_pFrameHost)
        return true;
    return CreateWindows();
}

bool CEcgApp::CreateWindows()
{
    // The template's resource 1 holds no menu, so the children keep the main frame's menu.
    ui::CMultiDocTemplate::ViewFactory view = m_viewFactory;
    if (!view)
        view = [] { return std::make_unique<CEcgAppView>(); };
    m_docTemplate = std::make_unique<ui::CMultiDocTemplate>(
        res::IDR_ECGTYPE, [] { return std::make_unique<CEcgDoc>(); },
        [] { return std::make_unique<CChildFrame>(); }, view);
    m_pDocTemplate = m_docTemplate.get();

    m_mainFrame = std::make_unique<CMainFrame>();
    m_mainFrame->SetTitle(m_pszAppName);
    m_pMainFrame = m_mainFrame.get();
    m_pMainWnd = m_pMainFrame;
    if (!m_mainFrame->LoadFrame(res::MainMenu(), ui::WS_OVERLAPPEDWINDOW | ui::FWS_ADDTOTITLE, m_pFrameHost))
    {
        m_pMainWnd = nullptr;
        m_pMainFrame = nullptr;
        m_mainFrame.reset();
        return false;
    }
    // No file named on the command line is opened or printed by the framework: the view deals with it.
    m_pMainFrame->ShowWindow(true);
    m_bMultiView = false;
    m_nDeviceIndex = 0;
    OpenEcgView();
    return true;
}

void CEcgApp::DestroyWindows()
{
    m_mainFrame.reset();
    m_pMainFrame = nullptr;
    m_pMainWnd = nullptr;
    m_docTemplate.reset();
    m_pDocTemplate = nullptr;
    m_pEcgDocument = m_pSecondDocument = m_pThirdDocument = nullptr;
    m_pEcgChildFrame = m_pSecondChildFrame = m_pThirdChildFrame = nullptr;
}

int CEcgApp::ExitInstance()
{
    DestroyWindows();
    RemoveDicomNetwork();
    return ui::CWinApp::ExitInstance();
}

ui::CDocument* CEcgApp::OpenView(ui::CMultiDocTemplate* tmpl, ui::CMDIChildWnd*& child)
{
    ui::CDocument* doc = tmpl->OpenDocumentFile(nullptr, true);
    if (m_pMainFrame)
        child = m_pMainFrame->MDIGetActive();
    return doc;
}

void CEcgApp::OpenEcgView()
{
    if (m_pDocTemplate)
        m_pEcgDocument = OpenView(m_pDocTemplate, m_pEcgChildFrame);
}

void CEcgApp::OpenSecondView()
{
    if (m_pSecondTemplate)
        m_pSecondDocument = OpenView(m_pSecondTemplate, m_pSecondChildFrame);
}

void CEcgApp::OpenThirdView()
{
    if (m_pThirdTemplate)
        m_pThirdDocument = OpenView(m_pThirdTemplate, m_pThirdChildFrame);
}

void CEcgApp::ActivateEcgView()
{
    if (m_pMainFrame && m_pEcgChildFrame)
        m_pMainFrame->MDIActivate(m_pEcgChildFrame);
    if (m_pSecondDocument && m_pSecondTemplate)
        m_pSecondTemplate->CloseDocument(m_pSecondDocument);
    if (m_pThirdDocument && m_pThirdTemplate)
        m_pThirdTemplate->CloseDocument(m_pThirdDocument);
    m_pSecondDocument = m_pThirdDocument = nullptr;
    m_pSecondChildFrame = m_pThirdChildFrame = nullptr;
}

void CEcgApp::ActivateSecondView()
{
    if (m_pMainFrame && m_pSecondChildFrame)
        m_pMainFrame->MDIActivate(m_pSecondChildFrame);
}

void CEcgApp::ActivateThirdView()
{
    if (m_pMainFrame && m_pThirdChildFrame)
        m_pMainFrame->MDIActivate(m_pThirdChildFrame);
}

void CEcgApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}

void CEcgApp::CloseAllDocuments()
{
    for (ui::CMultiDocTemplate* t : {m_pDocTemplate, m_pSecondTemplate, m_pThirdTemplate})
        if (t)
            t->CloseAllDocuments(false);
    m_pEcgDocument = m_pSecondDocument = m_pThirdDocument = nullptr;
    m_pEcgChildFrame = m_pSecondChildFrame = m_pThirdChildFrame = nullptr;
}

void CEcgApp::OnMultiView()
{
    CloseAllDocuments();
    m_bMultiView = !m_bMultiView;
    WriteProfileInt(kOptions, "MultiView", m_bMultiView ? 1 : 0);
    if (m_bMultiView)
    {
        for (int device = 3; device >= 0; --device)
        {
            m_nDeviceIndex = device;
            OpenEcgView();
        }
    }
    else
    {
        m_nDeviceIndex = 0;
        OpenEcgView();
    }
}

void CEcgApp::OnUpdateMultiView(ui::CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_bMultiView ? 1 : 0);
}

void CEcgApp::OnSystemSettings()
{
    CDlgGeneralOptions dlg(*res::FindDialog(res::IDD_GENERAL_OPTIONS));
    dlg.m_nComMode = m_nComMode;
    dlg.m_nRetrieveConfig = m_nComByName;
    dlg.m_nMobileService = m_nMobileService;
    dlg.m_nLanguage = m_nLanguage;
    dlg.m_nPowerFrequency = m_nPowerFrequency;
    dlg.m_strServerIP = m_strServerIP;
    dlg.m_strServerPort = m_strServerPort;
    for (int i = 0; i < 7; ++i)
        dlg.m_strLabel[i] = m_strServerLabel[i];
    if (dlg.DoModal() != ui::IDOK)
        return;
    m_nComMode = dlg.m_nComMode;
    m_nComByName = dlg.m_nRetrieveConfig;
    m_nMobileService = dlg.m_nMobileService;
    m_nLanguage = dlg.m_nLanguage;
    m_nPowerFrequency = dlg.m_nPowerFrequency;
    m_strServerIP = dlg.m_strServerIP;
    m_strServerPort = dlg.m_strServerPort;
    for (int i = 0; i < 7; ++i)
        m_strServerLabel[i] = dlg.m_strLabel[i];
    StoreSystemSettings();
}

void CEcgApp::OnUpdateSystemSettings(ui::CCmdUI*) {}

void CEcgApp::StoreSystemSettings()
{
    bool saved = WriteProfileInt(kOptions, "ComMode", m_nComMode);
    saved = WriteProfileInt(kOptions, "ComByName", m_nComByName) && saved;
    saved = WriteProfileInt(kOptions, "MobileService", m_nMobileService) && saved;
    saved = WriteProfileInt(kOptions, "Language", m_nLanguage) && saved;
    saved = WriteProfileInt(kOptions, "Power Frequency", m_nPowerFrequency) && saved;
    saved = WriteProfileString(kOptions, "ServerIP", m_strServerIP) && saved;
    saved = WriteProfileString(kOptions, "ServerPort", m_strServerPort) && saved;
    for (int i = 0; i < 7; ++i)
        saved =
            WriteProfileString(kOptions, "ServerLabel" + std::to_string(i + 1), m_strServerLabel[i]) && saved;
    if (!saved)
    {
        ui::ReportSettingsNotSaved();
    }
    // Toggled here and back in OnMultiView: every view is closed and reopened in the same mode.
    m_bMultiView = !m_bMultiView;
    OnMultiView();
}
