// The application's ECG view.
#include "app/EcgAppView.h"

#include "app/DlgDicomSettings.h"
#include "app/DlgSystemInfo.h"
#include "app/EcgApp.h"
#include "app/MainFrm.h"
#include "dicom/EcgDicomCommands.h"
#include "dicom/NetCommands.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "repository/RecordingImport.h"
#include "repository/RepositoryCommands.h"
#include "res/Resource.h"
#include "res/SettingsDialogs.h"

void CEcgAppView::ShowSystemInfo(const SystemInfoAnswers& answers)
{
    CDlgSystemInfo dlg;
    dlg.m_strSerialNumber = answers.serialNumber;
    dlg.m_strFirmwareVersion = answers.firmware;
    dlg.m_strBatteryVoltage = answers.battery;
    dlg.DoModal();
}

void CEcgAppView::OnSelectPatient()
{
    repository::SelectAndManagePatient(*this);
}

void CEcgAppView::OnFileOpen()
{
    repository::OpenAndManageEcg(*this);
}

void CEcgAppView::FrameSetEcgViewMode(bool on)
{
    if (CEcgApp* app = GetEcgApp(); app && app->m_pMainFrame)
        app->m_pMainFrame->SetEcgViewMode(on);
}

void CEcgAppView::FrameSetHeartRateViewMode(bool on)
{
    if (CEcgApp* app = GetEcgApp(); app && app->m_pMainFrame)
        app->m_pMainFrame->SetHeartRateViewMode(on);
}

void CEcgAppView::AppOpenSecondView()
{
    if (CEcgApp* app = GetEcgApp())
        app->OpenSecondView();
}

void CEcgAppView::AppActivateSecondView()
{
    if (CEcgApp* app = GetEcgApp())
        app->ActivateSecondView();
}

void CEcgAppView::AppOpenThirdView()
{
    if (CEcgApp* app = GetEcgApp())
        app->OpenThirdView();
}

void CEcgAppView::AppActivateThirdView()
{
    if (CEcgApp* app = GetEcgApp())
        app->ActivateThirdView();
}

void CEcgAppView::AppActivateEcgView()
{
    if (CEcgApp* app = GetEcgApp())
        app->ActivateEcgView();
}

// The DICOM commands show the wait cursor while they run; their dialogs and boxes keep the arrow.
void CEcgAppView::OnExportEcg()
{
    ui::CWaitCursor wait;
    dicom::ExportEcg(*this);
}

void CEcgAppView::OnImportEcg()
{
    repository::ImportEcg(*this, dicom::ImportDicomEcg);
}

void CEcgAppView::OpenCommandLineDicom()
{
    dicom::OpenCommandLineDicom(*this);
}

void CEcgAppView::OnSendDicom()
{
    ui::CWaitCursor wait;
    dicom::SendViaDicom(*this);
}

void CEcgAppView::OnWorklistQuery()
{
    ui::CWaitCursor wait;
    dicom::TestWorklist(*this);
}

void CEcgAppView::OnDicomSettings()
{
    CEcgApp* app = GetEcgApp();
    if (!app)
        return;
    CDicomSettings dlg(*res::FindDialog(res::IDD_DICOM_SETTINGS));
    dlg.m_strAESCU = app->m_strAESCU;
    dlg.m_strAESCP = app->m_strAESCP;
    dlg.m_strPacsServer = app->m_strPacsServer;
    dlg.m_strPacsServerPort = app->m_strPacsServerPort;
    dlg.m_strWLAESCP = app->m_strWLAESCP;
    dlg.m_strWorklistServer = app->m_strWorklistServer;
    dlg.m_strWorklistServerPort = app->m_strWorklistServerPort;
    dlg.m_strLocalMoveScuPort = app->m_strLocalMoveScuPort;
    dlg.m_strInstitutionName = app->m_strInstitutionName;
    if (dlg.DoModal() != ui::IDOK)
        return;
    app->m_strAESCP = dlg.m_strAESCP;
    app->m_strAESCU = dlg.m_strAESCU;
    app->m_strPacsServer = dlg.m_strPacsServer;
    app->m_strPacsServerPort = dlg.m_strPacsServerPort;
    app->m_strWLAESCP = dlg.m_strWLAESCP;
    app->m_strWorklistServer = dlg.m_strWorklistServer;
    app->m_strWorklistServerPort = dlg.m_strWorklistServerPort;
    app->m_strLocalMoveScuPort = dlg.m_strLocalMoveScuPort;
    app->m_strInstitutionName = dlg.m_strInstitutionName;
    const std::pair<const char*, const std::string*> values[] = {
        {"AESCP", &app->m_strAESCP},
        {"AESCU", &app->m_strAESCU},
        {"PACS Server", &app->m_strPacsServer},
        {"PACS Server Port", &app->m_strPacsServerPort},
        {"WLAESCP", &app->m_strWLAESCP},
        {"Worklist Server", &app->m_strWorklistServer},
        {"Worklist Server Port", &app->m_strWorklistServerPort},
        {"Local MoveSCU Port", &app->m_strLocalMoveScuPort},
        {"Institution Name", &app->m_strInstitutionName}};
    bool stored = true;
    for (const auto& [entry, value] : values)
        stored = app->WriteProfileString("Options", entry, *value) && stored;
    if (!stored)
        ui::ReportSettingsNotSaved();
    Invalidate(true);
}
