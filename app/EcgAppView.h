// The ECG view as the application builds it: the view model with the application's own dialogs,
// frames and views.
#pragma once

#include "view/EcgView.h"

class CEcgAppView : public CEcgView
{
public:
    // Runs the start chores of the telemedicine side (update check, properties file, log clean-up).
    CEcgAppView();

    void ShowSystemInfo(const SystemInfoAnswers& answers) override;
    void OnExportEcg() override;
    void OnImportEcg() override;
    void OpenCommandLineDicom() override;
    void OnSelectPatient() override;
    void OnFileOpen() override;
    void OnSendDicom() override;
    void OnDicomSettings() override;
    void OnWorklistQuery() override;

    void FrameSetEcgViewMode(bool on) override;
    void FrameSetHeartRateViewMode(bool on) override;
    void AppOpenSecondView() override;
    void AppActivateSecondView() override;
    void AppOpenThirdView() override;
    void AppActivateThirdView() override;
    void AppActivateEcgView() override;

    void OnUploadNow() override;
    void OnUploadLater() override;
    void OnCheckForUpdates() override;
    void OnSaveAsPdf() override;
    void OnEcgOptions() override;
    void OnAddressData() override;
    // Submits the shown recording (operation 1) or sends a test request (0).
    void SubmitCase(int operation, bool completeNow);

private:
    void Upload(bool completeNow);
};
