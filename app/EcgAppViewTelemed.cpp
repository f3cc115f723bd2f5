// The application view's telemedicine side: the upload and update commands and the chores of
// every view's start.
#include "app/EcgAppView.h"

#include "app/EcgApp.h"
#include "app/MainFrm.h"
#include "platform/LogFile.h"
#include "platform/Paths.h"
#include "platform/ui/MessageBox.h"
#include "telemed/CaseSubmission.h"
#include "telemed/ServiceChores.h"

#include <cstdio>
#include <curl/curl.h>
#include <mutex>

namespace
{

// Starting a view prepares the shared data folder, runs the update check when it is due and tidies
// the log folder. The two upload commands share one path and differ only in the completeNow flag:
// recording length and service address are checked first, then the account is read and the case is
// put together and handed over. The update actions built here let the updater close the main
// window, and they serve both the check at start and the one the user asks for.
telemed::UpdateActions Actions()
{
    telemed::UpdateActions a;
    a.exitProgram = []
    {
        if (CEcgApp* app = GetEcgApp(); app && app->m_pMainFrame)
            app->m_pMainFrame->Close();
    };
    return a;
}

} // namespace

CEcgAppView::CEcgAppView()
{
    // libcurl's global set-up is process-wide, while a view can be created more than once, so the
    // flag lets only the first one run it.
    static std::once_flag curlInit;
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_ALL); });

    std::filesystem::path data = mv::paths::AllUsersProfile() / "Mirovanta";
    mv::paths::EnsureFolder(data);
    m_strDataFolder = data.string();
    std::filesystem::path updates = telemed::UpdateFolder();

    // The result is dropped here, so a start without an update stays silent; OnCheckForUpdates
    // shows a box instead.
    if (telemed::UpdateCheckDue(std::time(nullptr)))
        telemed::CheckForUpdate(updates, Actions());
    telemed::WriteServiceProperties(data);
    if (CEcgApp* app = GetEcgApp(); app && !app->m_strLogFolder.empty())
        telemed::CleanupLogFiles(app->m_strLogFolder, std::time(nullptr));
}

void CEcgAppView::Upload(bool completeNow)
{
    int records = m_ecgFile.GetRecordCount();
    // A record stands for 2 ms. 9,999 records are 19.998 s, shown as 19 because the cast cuts the
    // fraction, and are refused; 10,000 records, 20 s, pass.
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
    telemed::ServiceAccount account{m_strServiceUser, m_strServicePassword};
    // The view's own user and password go in first. What the account holds after the call is
    // written back, so the view and the case use the same pair.
    telemed::ReadServiceCredentials(m_pszSection, account);
    m_strServiceUser = account.user;
    m_strServicePassword = account.password;

    telemed::CaseData data;
    // The case points at the view's recording instead of copying it, so the recording must stay
    // alive while the case data is in use.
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
    if (!telemed::CheckForUpdate(telemed::UpdateFolder(), Actions()))
        ui::AfxMessageBox("Mirovanta is up to date !");
}
