// The ECG view as the application builds it: the view model with the application's own dialogs,
// frames and views.
#pragma once

#include "view/EcgView.h"

class CEcgAppView : public CEcgView
{
public:
    void ShowSystemInfo(const SystemInfoAnswers& answers) override;
    void OnSelectPatient() override;
    void OnFileOpen() override;

    void FrameSetEcgViewMode(bool on) override;
    void FrameSetHeartRateViewMode(bool on) override;
    void AppOpenSecondView() override;
    void AppActivateSecondView() override;
    void AppOpenThirdView() override;
    void AppActivateThirdView() override;
    void AppActivateEcgView() override;
};
