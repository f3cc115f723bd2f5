// The application's ECG view.
#include "app/EcgAppView.h"

#include "app/DlgSystemInfo.h"
#include "app/EcgApp.h"
#include "app/MainFrm.h"
#include "dicom/EcgDicomCommands.h"
#include "repository/RecordingImport.h"
#include "repository/RepositoryCommands.h"

void CEcgAppView::ShowSystemInfo(const SystemInfoAnswers& answers)
{
    CDlgSystemInfo dlg;
    dlg.m_strSerialNumber = answers.serialNumber;
    dlg.m_strFirmwareVersion = answers.firmware;
    dlg.m_strBatteryVoltage = answers.battery;
    dlg.DoModal();
}

void CEcgAppView::OnSelectPatient() { repository::SelectAndManagePatient(*this); }

void CEcgAppView::OnFileOpen() { repository::OpenAndManageEcg(*this); }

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

void CEcgAppView::OnExportEcg() { dicom::ExportEcg(*this); }

void CEcgAppView::OnImportEcg() { repository::ImportEcg(*this, dicom::ImportDicomEcg); }

void CEcgAppView::OpenCommandLineDicom() { dicom::OpenCommandLineDicom(*this); }
