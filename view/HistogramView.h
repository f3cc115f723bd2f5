// The histogram view: an extra window beside the ECG view that draws nothing of its own; its two
// commands close it and bring the ECG view back.
#pragma once

#include "view/EcgView.h"

class CHistogramView : public CEcgView
{
public:
    CHistogramView();

    // Neither the ECG view's first update nor the framework's runs.
    void OnInitialUpdate() override {}
    // Nothing of the ECG view's picture: the window shows only its erased background.
    void OnDraw(ui::CDC* dc) override;

    void OnHeartRateView();
    void OnHistogram();
};
