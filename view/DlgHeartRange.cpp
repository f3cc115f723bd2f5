// The Heart Rate Range dialog: the limits move only by their spins, each within its own band, so the
// lower limit always stays below the upper one.
#include "view/DlgHeartRange.h"

#include "res/Resource.h"

#include <algorithm>
#include <string>

CDlgHeartRange::CDlgHeartRange(const ui::DialogResource& resource) : ui::CDialog(resource)
{
    OnSpinDelta(res::IDC_HR_SPIN_LOWER, [this](int delta) { OnDeltaposLower(delta); });
    OnSpinDelta(res::IDC_HR_SPIN_UPPER, [this](int delta) { OnDeltaposUpper(delta); });
}

bool CDlgHeartRange::OnInitDialog()
{
    SetDlgItemText(res::IDC_HR_LOWER, std::to_string(m_nLowerLimit));
    SetDlgItemText(res::IDC_HR_UPPER, std::to_string(m_nUpperLimit));
    CheckDlgButton(res::IDC_HR_CHECK_UPPER, m_bCheckUpper ? 1 : 0);
    CheckDlgButton(res::IDC_HR_CHECK_LOWER, m_bCheckLower ? 1 : 0);
    return true;
}

// The spin's step is -1 for the up arrow, so the limit moves against it.
void CDlgHeartRange::OnDeltaposLower(int delta)
{
    m_nLowerLimit = std::clamp(m_nLowerLimit - delta, kLowerMin, kLowerMax);
    SetDlgItemText(res::IDC_HR_LOWER, std::to_string(m_nLowerLimit));
}

void CDlgHeartRange::OnDeltaposUpper(int delta)
{
    m_nUpperLimit = std::clamp(m_nUpperLimit - delta, kUpperMin, kUpperMax);
    SetDlgItemText(res::IDC_HR_UPPER, std::to_string(m_nUpperLimit));
}

void CDlgHeartRange::OnOK()
{
    m_bCheckUpper = IsDlgButtonChecked(res::IDC_HR_CHECK_UPPER) != 0;
    m_bCheckLower = IsDlgButtonChecked(res::IDC_HR_CHECK_LOWER) != 0;
    EndDialog(ui::IDOK);
}
