// The application view's service side: the upload, update and settings commands and the chores
// of every view's start.
#include "app/EcgAppView.h"

#include "app/DlgDoctorsData.h"
#include "app/DlgMirovantaOptions.h"
#include "app/EcgApp.h"
#include "app/MainFrm.h"
#include "platform/LogFile.h"
#include "platform/Paths.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "reports/SaveAsPdf.h"
#include "res/Resource.h"
#include "res/SettingsDialogs.h"
#include "telemed/CaseSubmission.h"
#include "telemed/ServiceChores.h"

#include <cstdio>
#include <curl/curl.h>
#include <mutex>

namespace
{

telemed::UpdateActions Actions()
{
    telemed::UpdateActions a;
    // Posted, not run here: the question may come from a view still being built, and the other
    // views of Multi View are built after it.
    a.exitProgram = []
    {
        if (CEcgApp* app = GetEcgApp())
        {
            app->m_bUpdateExitAsked = true;
            if (app->m_pMainFrame)
                app->m_pMainFrame->PostCommand(ui::ID_APP_EXIT);
        }
    };
    a.refused = []
    {
        if (CEcgApp* app = GetEcgApp())
            app->m_bUpdateSetupRefused = true;
    };
    return a;
}

bool UpdateExitAsked()
{
    CEcgApp* app = GetEcgApp();
    return app && app->m_bUpdateExitAsked;
}

} // namespace

CEcgAppView::CEcgAppView()
{
    static std::once_flag curlInit;
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_ALL); });

    std::filesystem::path data = mv::paths::AllUsersProfile() / "Mirovanta";
    mv::paths::EnsureFolder(data);
    m_strDataFolder = data.string();
    std::filesystem::path updates = telemed::UpdateFolder();

    // One Yes to the update question per run: after it no later view asks again.
    CEcgApp* app = GetEcgApp();
    bool answeredYes = app && (app->m_bUpdateExitAsked || app->m_bUpdateSetupRefused);
    if (!answeredYes && telemed::UpdateCheckDue(std::time(nullptr)))
        telemed::CheckForUpdate(updates, Actions());
    telemed::WriteServiceProperties(data);
    if (app && !app->m_strLogFolder.empty())
        telemed::CleanupLogFiles(app->m_strLogFolder, std::time(nullptr));
}

void CEcgAppView::Upload(bool completeNow)
{
    ui::CWaitCursor wait;
    int records = m_ecgFile.GetRecordCount();
    if (records <= 9999)
    {
        char text[200];
        std::snprintf(
            text, sizeof text,
            "Error: the length of this ECG (%d sec.) is insufficient for a diagnostic read. Please upload "
            "an alternate ECG for this patient.",
            static_cast<int>(records * 0.002));
        ui::AfxMessageBox(text);
        return;
    }
    if (m_strServiceUrl.empty())
    {
        ui::AfxMessageBox("No telemedicine service is configured (setting QuellorantURL).");
        return;
    }
    SubmitCase(1, completeNow);
}

void CEcgAppView::SubmitCase(int operation, bool completeNow)
{
    ui::CWaitCursor wait;
    telemed::ServiceAccount account{m_strServiceUser, m_strServicePassword};
    telemed::ReadServiceCredentials(m_pszSection, account);
    m_strServiceUser = account.user;
    m_strServicePassword = account.password;

    telemed::CaseData data;
    data.file = &m_ecgFile;
    data.ecgOpen = m_bEcgOpen;
    data.path = m_ecgPath;
    data.ecgDate = m_ecgDate.ToTm();
    data.patientName = m_strPatientTexts[0];
    data.ownerLastName = m_strPatientTexts[4];
    data.ownerFirstName = m_strPatientTexts[5];
    data.patientId = m_strDcmPatientId;
    data.url = m_strServiceUrl;
    data.account = account;
    telemed::SubmitCase(data, operation, completeNow, telemed::ReadSubmissionSettings());
}

void CEcgAppView::OnUploadNow()
{
    Upload(true);
}

void CEcgAppView::OnUploadLater()
{
    Upload(false);
}

void CEcgAppView::OnCheckForUpdates()
{
    if (UpdateExitAsked())
        return;
    if (!telemed::CheckForUpdate(telemed::UpdateFolder(), Actions()))
        ui::AfxMessageBox("Mirovanta is up to date !");
}

void CEcgAppView::OnSaveAsPdf()
{
    ui::CWaitCursor wait;
    m_reportInfo.date = reports::ReportDateText(m_ecgDate);
    m_reportInfo.times[0] = m_ecgDate.ToTime();
    reports::PdfCommandInput input;
    input.report = &m_reportInfo;
    input.patient = m_patientInfo;
    input.ecg = &m_ecgFile;
    // A DICOM file named on the command line is shown from a temporary recording; the report takes its name.
    input.ecgPath = m_strDicomTempPath.empty() ? m_ecgPath : m_strDicomSourcePath;
    input.ecgDate = m_ecgDate;
    input.feedStep = m_nFeedStep;
    input.gainStep = m_nGainStep;
    input.traceCount = m_nTraceCount;
    if (const CEcgAppState* app = GetAppState())
        input.institution = app->m_strInstitutionName;
    reports::SaveAsPdf(input);
}

void CEcgAppView::OnEcgOptions()
{
    CEcgApp* app = GetEcgApp();
    CDlgMirovantaOptions dlg(*res::FindDialog(res::IDD_MIROVANTA_OPTIONS));
    dlg.m_nComPort = m_nSerialInterface;
    dlg.m_strSerialNumber = m_strSerialNumber;
    dlg.m_nRecordingTime = m_nRecTimeLimit;
    dlg.m_bSerialCommunication = app && app->m_bSerialMode;
    telemed::ServiceAccount account{m_strServiceUser, m_strServicePassword};
    telemed::ReadServiceCredentials(m_pszSection, account);
    m_strServiceUser = account.user;
    m_strServicePassword = account.password;
    dlg.m_strUser = account.user;
    dlg.m_strPassword = account.password;
    if (dlg.DoModal() != ui::IDOK || !app)
        return;

    m_nSerialInterface = dlg.m_nComPort;
    m_strSerialNumber = dlg.m_strSerialNumber;
    m_strServiceUser = dlg.m_strUser;
    m_nRecTimeLimit = dlg.m_nRecordingTime;
    m_strServicePassword = dlg.m_strPassword;
    app->m_bSerialMode = dlg.m_bSerialCommunication;
    // A refused password has its own box; any value that cannot be written gets the one box.
    bool stored = app->WriteProfileInt(m_pszSection, "Serial Interface", m_nSerialInterface) &&
                  app->WriteProfileString(m_pszSection, "SerialNumber", m_strSerialNumber) &&
                  app->WriteProfileString(m_pszSection, "QLRUser", m_strServiceUser) &&
                  app->WriteProfileInt(m_pszSection, "RecTimeLimit", m_nRecTimeLimit) &&
                  app->WriteProfileInt("Options", "SerialMode", app->m_bSerialMode ? 1 : 0) &&
                  telemed::StoreServicePassword(m_pszSection, m_strServicePassword) !=
                      telemed::PasswordStore::NotWritten;
    if (!stored)
        ui::ReportSettingsNotSaved();
    telemed::WriteServiceProperties(m_strDataFolder);
    Invalidate();
}

void CEcgAppView::OnAddressData()
{
    CDlgDoctorsData dlg(*res::FindDialog(res::IDD_DOCTORS_DATA));
    dlg.DoModal();
}
