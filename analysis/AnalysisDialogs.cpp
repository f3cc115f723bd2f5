// The analysis dialogs: spins that wrap round at their ends, the channel choice enabled with the
// classification, the couplet limit read as a decimal number.
#include "analysis/AnalysisDialogs.h"

#include "res/Resource.h"

#include <cstdlib>
#include <string>

namespace
{

// Past either end the value starts again at the other.
int Wrap(int value, int low, int high)
{
    // The overshoot is dropped, not carried over: with the range 0 to 500, a value of 507 gives 0
    // and -3 gives 500.
    if (value < low)
        return high;
    if (value > high)
        return low;
    return value;
}

} // namespace

// The result of FindDialog is dereferenced at once, so the resource has to exist whenever this
// constructor runs.
CDlgAnalysis::CDlgAnalysis() : CDlgAnalysis(*res::FindDialog(res::IDD_ANALYSIS)) {}

CDlgAnalysis::CDlgAnalysis(const ui::DialogResource& resource) : ui::CDialog(resource)
{
    // The handlers capture this, so they hold only while the dialog stays at the address where it
    // was constructed.
    OnSpinDelta(res::IDC_SPIN_MAX_DEVIATION, [this](int d) { OnDeltaposMaxDeviation(d); });
    OnSpinDelta(res::IDC_SPIN_BLANKING_TIME, [this](int d) { OnDeltaposBlankingTime(d); });
    OnSpinDelta(res::IDC_SPIN_DETECTION_LIMIT, [this](int d) { OnDeltaposDetectionLimit(d); });
    OnSpinDelta(res::IDC_SPIN_HR_AVERAGING, [this](int d) { OnDeltaposHrAveraging(d); });
    OnSpinDelta(res::IDC_SPIN_SPEED_AVERAGING, [this](int d) { OnDeltaposSpeedAveraging(d); });
    OnCommand(res::IDC_CLASSIFICATION, [this] { OnClassification(); });
}

void CDlgAnalysis::DoDataExchange(ui::CDataExchange* pDX)
{
    // The group is named by its first radio, and m_nChannel is the index counted from that button.
    ui::DDX_Radio(pDX, res::IDC_EINTHOVEN_I, m_nChannel);
}

void CDlgAnalysis::Show(int id, int value)
{
    SetDlgItemText(id, std::to_string(value));
}

void CDlgAnalysis::EnableChannelControls(bool enable)
{
    for (int id :
         {res::IDC_EINTHOVEN_I, res::IDC_EINTHOVEN_II, res::IDC_EINTHOVEN_III, res::IDC_BLANKING_TIME})
        EnableDlgItem(id, enable);
}

bool CDlgAnalysis::OnInitDialog()
{
    ui::CDialog::OnInitDialog();
    CheckDlgButton(res::IDC_RR_ANALYSIS_EQUINE, m_bRrAnalysisEquine ? 1 : 0);
    CheckDlgButton(res::IDC_DETECT_NEGATIVE, m_bDetectNegative ? 1 : 0);
    CheckDlgButton(res::IDC_CLASSIFICATION, m_bClassification ? 1 : 0);
    // This box opens cleared whatever m_bCalculateFecg holds, and OnOK then stores the state of
    // the box over the member.
    CheckDlgButton(res::IDC_CALCULATE_FECG, 0);
    EnableDlgItem(res::IDC_CLASSIFICATION, true);
    EnableDlgItem(res::IDC_CALCULATE_FECG, true);
    Show(res::IDC_MAX_DEVIATION, m_nMaxDeviation);
    Show(res::IDC_BLANKING_TIME, m_nBlankingTime);
    Show(res::IDC_HR_AVERAGING, m_nHrAveraging);
    Show(res::IDC_SPEED_AVERAGING, m_nSpeedAveraging);
    Show(res::IDC_DETECTION_LIMIT, m_nDetectionLimit);
    Show(res::IDC_COUPLET_LIMIT, m_nCoupletLimit);
    // The same length of 20 is used when OnOK reads the text back.
    SetLimitText(res::IDC_COUPLET_LIMIT, 20);
    // The state is taken from the box itself, so this has to come after the CheckDlgButton calls
    // above.
    const bool classification = IsDlgButtonChecked(res::IDC_CLASSIFICATION) != 0;
    EnableChannelControls(classification);
    EnableDlgItem(res::IDC_DETECTION_LIMIT, classification);
    return true;
}

void CDlgAnalysis::OnClassification()
{
    // The box is asked and not m_bClassification, which keeps its old value until OnOK.
    EnableChannelControls(IsDlgButtonChecked(res::IDC_CLASSIFICATION) != 0);
}

// The spin's step is -1 for the up arrow, so each value moves against it.
void CDlgAnalysis::OnDeltaposMaxDeviation(int delta)
{
    // Up from 30 is 30 - (-1) = 31, and up from 100 wraps to 0.
    m_nMaxDeviation = Wrap(m_nMaxDeviation - delta, 0, 100);
    Show(res::IDC_MAX_DEVIATION, m_nMaxDeviation);
}

void CDlgAnalysis::OnDeltaposBlankingTime(int delta)
{
    // The time moves in steps of 2 between 0 and 500. Up from 4 gives 6, up from 500 gives 502 and
    // so 0, down from 0 gives -2 and so 500. An odd positive result is raised to the next even
    // number: up from 5 gives 7 and then 8.
    int v = m_nBlankingTime - 2 * delta;
    if (v > 0 && v % 2 != 0)
        ++v;
    else if (v < 0)
        v = 500;
    // This test comes after the rounding because rounding can itself pass the end: 501 becomes 502
    // and then 0.
    if (v > 500)
        v = 0;
    m_nBlankingTime = v;
    Show(res::IDC_BLANKING_TIME, m_nBlankingTime);
}

void CDlgAnalysis::OnDeltaposDetectionLimit(int delta)
{
    // Steps of 10 from a multiple of 10 stay on multiples of 10, since both ends are multiples
    // too.
    m_nDetectionLimit = Wrap(m_nDetectionLimit - 10 * delta, 0, 500);
    Show(res::IDC_DETECTION_LIMIT, m_nDetectionLimit);
}

void CDlgAnalysis::OnDeltaposHrAveraging(int delta)
{
    m_nHrAveraging = Wrap(m_nHrAveraging - delta, 0, 200);
    Show(res::IDC_HR_AVERAGING, m_nHrAveraging);
}

void CDlgAnalysis::OnDeltaposSpeedAveraging(int delta)
{
    m_nSpeedAveraging = Wrap(m_nSpeedAveraging - delta, 0, 200);
    Show(res::IDC_SPEED_AVERAGING, m_nSpeedAveraging);
}

void CDlgAnalysis::OnOK()
{
    // The spin handlers have already stored their values in the members; only the boxes and the
    // couplet text are collected here, before the base class handles OK.
    m_bRrAnalysisEquine = IsDlgButtonChecked(res::IDC_RR_ANALYSIS_EQUINE) != 0;
    m_bCalculateFecg = IsDlgButtonChecked(res::IDC_CALCULATE_FECG) != 0;
    m_bClassification = IsDlgButtonChecked(res::IDC_CLASSIFICATION) != 0;
    m_bDetectNegative = IsDlgButtonChecked(res::IDC_DETECT_NEGATIVE) != 0;
    // A text that is not a number is 0, as the C library's conversion gives it.
    m_nCoupletLimit = std::atoi(GetDlgItemText(res::IDC_COUPLET_LIMIT, 20).c_str());
    ui::CDialog::OnOK();
}

DlgEditTemplate::DlgEditTemplate() : DlgEditTemplate(*res::FindDialog(res::IDD_EDIT_TEMPLATE)) {}

DlgEditTemplate::DlgEditTemplate(const ui::DialogResource& resource) : ui::CDialog(resource) {}

void DlgEditTemplate::DoDataExchange(ui::CDataExchange* pDX)
{
    // m_nClass is a button index, not a beat code; CodeOf translates it.
    ui::DDX_Radio(pDX, res::IDC_TEMPLATE_NORMAL, m_nClass);
}

void DlgEditTemplate::OnOK()
{
    ui::CDialog::OnOK();
}

int DlgEditTemplate::CodeOf(int classIndex)
{
    // Index 2 gives code 8 and index 4 gives code 6. An index outside the table, such as -1, gives
    // 13, the code counted as unclassified.
    static constexpr int kCodes[6] = {1, 5, 8, 10, 6, 13};
    return classIndex >= 0 && classIndex < 6 ? kCodes[classIndex] : 13;
}

CDlgRhythm::CDlgRhythm() : CDlgRhythm(*res::FindDialog(res::IDD_RHYTHM)) {}

CDlgRhythm::CDlgRhythm(const ui::DialogResource& resource) : ui::CDialog(resource)
{
    OnSpinDelta(res::IDC_SPIN_MAX_PAUSE, [this](int d) { OnDeltaposMaxPause(d); });
    OnSpinDelta(res::IDC_SPIN_MAX_HEART_RATE, [this](int d) { OnDeltaposMaxHeartRate(d); });
}

void CDlgRhythm::DoDataExchange(ui::CDataExchange* pDX)
{
    ui::DDX_Radio(pDX, res::IDC_RHYTHM_PAUSES, m_nMode);
}

bool CDlgRhythm::OnInitDialog()
{
    ui::CDialog::OnInitDialog();
    SetDlgItemText(res::IDC_MAX_PAUSE, std::to_string(m_nMaxPause));
    SetDlgItemText(res::IDC_MAX_HEART_RATE, std::to_string(m_nMaxHeartRate));
    return true;
}

void CDlgRhythm::OnDeltaposMaxPause(int delta)
{
    m_nMaxPause = Wrap(m_nMaxPause - delta, 0, 240);
    SetDlgItemText(res::IDC_MAX_PAUSE, std::to_string(m_nMaxPause));
}

void CDlgRhythm::OnDeltaposMaxHeartRate(int delta)
{
    // The lowest value is 1, so the rate is never stepped to zero: down from 1 goes to 340.
    m_nMaxHeartRate = Wrap(m_nMaxHeartRate - delta, 1, 340);
    SetDlgItemText(res::IDC_MAX_HEART_RATE, std::to_string(m_nMaxHeartRate));
}
