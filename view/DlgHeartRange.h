// The Heart Rate Range dialog: the alarm's lower and upper limits and whether each is checked.
#pragma once

#include "platform/ui/Dialog.h"

class CDlgHeartRange : public ui::CDialog
{
public:
    static constexpr int kLowerMin = 15;
    static constexpr int kLowerMax = 60;
    static constexpr int kUpperMin = 61;
    static constexpr int kUpperMax = 220;

    explicit CDlgHeartRange(const ui::DialogResource& resource);

    bool OnInitDialog() override;
    void OnOK() override;

    void OnDeltaposLower(int delta);
    void OnDeltaposUpper(int delta);

    int m_nLowerLimit = 60;
    int m_nUpperLimit = 120;
    bool m_bCheckUpper = false;
    bool m_bCheckLower = false;
};
