// The Heart Rate Zones dialog: averaging counts wrap round 0..200 on their spins, zone limits are read
// from their edits on OK.
#include "view/DlgHRZones.h"

#include "res/Resource.h"

namespace
{

const int kZoneEdits[4] = {res::IDC_HR_ZONE1, res::IDC_HR_ZONE2, res::IDC_HR_ZONE3, res::IDC_HR_ZONE4};

// The spin's step is -1 for the up arrow; past either end the count starts again at the other.
int Wrap(int value)
{
    if (value < 0)
        return DlgHRZones::kAveragingMax;
    if (value > DlgHRZones::kAveragingMax)
        return 0;
    return value;
}

} // namespace

DlgHRZones::DlgHRZones(const ui::DialogResource& resource) : ui::CDialog(resource)
{
    OnSpinDelta(res::IDC_SPIN_HR_AVERAGING, [this](int delta) { OnDeltaposHrAveraging(delta); });
    OnSpinDelta(res::IDC_SPIN_SPEED_AVERAGING, [this](int delta) { OnDeltaposSpeedAveraging(delta); });
}

bool DlgHRZones::OnInitDialog()
{
    for (int i = 0; i < 4; ++i)
        SetDlgItemText(kZoneEdits[i], std::to_string(m_nZone[i]));
    SetDlgItemText(res::IDC_HR_AVERAGING, std::to_string(m_nHrAveraging));
    SetDlgItemText(res::IDC_SPEED_AVERAGING, std::to_string(m_nSpeedAveraging));
    return true;
}

void DlgHRZones::OnDeltaposHrAveraging(int delta)
{
    m_nHrAveraging = Wrap(m_nHrAveraging - delta);
    SetDlgItemText(res::IDC_HR_AVERAGING, std::to_string(m_nHrAveraging));
}

void DlgHRZones::OnDeltaposSpeedAveraging(int delta)
{
    m_nSpeedAveraging = Wrap(m_nSpeedAveraging - delta);
    SetDlgItemText(res::IDC_SPEED_AVERAGING, std::to_string(m_nSpeedAveraging));
}

int DlgHRZones::ZoneValue(const std::string& text)
{
    // The edits take digits only; leading blanks are skipped, a sign or any other character ends the number.
    int value = 0;
    size_t i = 0;
    while (i < text.size() && i < 3 && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    for (; i < text.size() && i < 3; ++i)
    {
        const char c = text[i];
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

void DlgHRZones::OnOK()
{
    for (int i = 0; i < 4; ++i)
        m_nZone[i] = ZoneValue(GetDlgItemText(kZoneEdits[i], 3));
    EndDialog(ui::IDOK);
}
