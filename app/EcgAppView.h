// The ECG view as the application builds it: the view model with the application's own dialogs.
#pragma once

#include "view/EcgView.h"

class CEcgAppView : public CEcgView
{
public:
    void ShowSystemInfo(const SystemInfoAnswers& answers) override;
};
