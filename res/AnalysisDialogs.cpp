// Dialogs 174 (ECG Analysis), 181 (Edit Template) and 196 (Interval Analysis Options), in dialog units.
#include "res/Resource.h"

namespace res
{

namespace
{

using ui::ControlKind;

// The numbers behind spins change only through them, so their edits are read-only.
const ui::DialogResource kAnalysis{
    IDD_ANALYSIS,
    "ECG Analysis",
    262,
    214,
    {
        {ControlKind::Group, -1, "Analysis Mode", 6, 6, 250, 76, 0},
        {ControlKind::Check, IDC_RR_ANALYSIS_EQUINE, "RR Analysis (Equine)", 14, 20, 110, 10, 0},
        {ControlKind::Check, IDC_CLASSIFICATION, "Classification && RR Analysis", 14, 34, 120, 10, 0},
        {ControlKind::Check, IDC_CALCULATE_FECG, "Calculate FECG", 14, 48, 110, 10, ui::CS_DISABLED},
        {ControlKind::Check, IDC_DETECT_NEGATIVE, "Detect on Negative", 14, 62, 110, 10, 0},
        {ControlKind::Static, -2, "Maximum Deviation %", 140, 20, 80, 10, 0},
        {ControlKind::Edit, IDC_MAX_DEVIATION, "", 140, 32, 34, 13, ui::CS_READONLY},
        {ControlKind::Spin, IDC_SPIN_MAX_DEVIATION, "", 174, 32, 10, 13, 0},
        {ControlKind::Group, -3, "Channel", 6, 88, 90, 58, 0},
        {ControlKind::Radio, IDC_EINTHOVEN_I, "Einthoven I", 14, 100, 76, 10, ui::CS_GROUP},
        {ControlKind::Radio, IDC_EINTHOVEN_II, "Einthoven II", 14, 114, 76, 10, 0},
        {ControlKind::Radio, IDC_EINTHOVEN_III, "Einthoven III", 14, 128, 76, 10, 0},
        {ControlKind::Static, -4, "Blanking Time (ms)", 104, 92, 100, 10, ui::CS_GROUP},
        {ControlKind::Edit, IDC_BLANKING_TIME, "", 210, 90, 30, 13, ui::CS_READONLY},
        {ControlKind::Spin, IDC_SPIN_BLANKING_TIME, "", 240, 90, 10, 13, 0},
        {ControlKind::Static, -5, "Detection Limit (uV)", 104, 110, 100, 10, 0},
        {ControlKind::Edit, IDC_DETECTION_LIMIT, "", 210, 108, 30, 13, ui::CS_READONLY},
        {ControlKind::Spin, IDC_SPIN_DETECTION_LIMIT, "", 240, 108, 10, 13, 0},
        {ControlKind::Static, -6, "Couplet, Triplet, Run det. Limit (ms)", 104, 128, 104, 18, 0},
        {ControlKind::Edit, IDC_COUPLET_LIMIT, "", 210, 126, 40, 13, 0},
        {ControlKind::Group, -7, "Charting", 6, 150, 250, 40, ui::CS_HIDDEN},
        {ControlKind::Static, -8, "Heart Rate Averaging", 12, 162, 80, 10, ui::CS_HIDDEN},
        {ControlKind::Edit, IDC_HR_AVERAGING, "", 94, 160, 26, 13, ui::CS_READONLY | ui::CS_HIDDEN},
        {ControlKind::Spin, IDC_SPIN_HR_AVERAGING, "", 120, 160, 10, 13, ui::CS_HIDDEN},
        {ControlKind::Static, -9, "(Beats)", 132, 162, 30, 10, ui::CS_HIDDEN},
        {ControlKind::Static, -10, "Speed Averaging", 12, 176, 80, 10, ui::CS_HIDDEN},
        {ControlKind::Edit, IDC_SPEED_AVERAGING, "", 94, 174, 26, 13, ui::CS_READONLY | ui::CS_HIDDEN},
        {ControlKind::Spin, IDC_SPIN_SPEED_AVERAGING, "", 120, 174, 10, 13, ui::CS_HIDDEN},
        {ControlKind::Static, -11, "(Samples)", 132, 176, 40, 10, ui::CS_HIDDEN},
        {ControlKind::Button, ui::IDOK, "OK", 150, 194, 50, 14, ui::CS_DEFAULT},
        {ControlKind::Button, ui::IDCANCEL, "Cancel", 206, 194, 50, 14, 0},
    }};

// Each entry gives kind, id, text, left, top, width, height and style. The order of entries
// matters: CS_GROUP on "Normal" opens the set of radio buttons and CS_GROUP on OK closes it, so
// the six classes exclude one another. They stand 13 units apart, and the last ends at 83 + 10 =
// 93, inside the frame's lower edge at 6 + 92 = 98. A seventh at 96 would end at 106, past the
// frame and into the buttons at 102, so the frame, the buttons and the dialog height would have to
// grow with it.
const ui::DialogResource kEditTemplate{
    IDD_EDIT_TEMPLATE,
    "Edit Template",
    190,
    122,
    {
        {ControlKind::Group, -1, "Classification", 6, 6, 178, 92, 0},
        {ControlKind::Radio, IDC_TEMPLATE_NORMAL, "Normal", 14, 18, 160, 10, ui::CS_GROUP},
        {ControlKind::Radio, IDC_TEMPLATE_VENTRICULAR, "Ventricular Ectopic Beat", 14, 31, 160, 10, 0},
        {ControlKind::Radio, IDC_TEMPLATE_ATRIAL, "Atrial Premature Complex", 14, 44, 160, 10, 0},
        {ControlKind::Radio, IDC_TEMPLATE_ESCAPE, "Ventricular Escape Beat", 14, 57, 160, 10, 0},
        {ControlKind::Radio, IDC_TEMPLATE_FUSION, "Fusion", 14, 70, 160, 10, 0},
        {ControlKind::Radio, IDC_TEMPLATE_UNCLASSIFIED, "Unclassified", 14, 83, 160, 10, 0},
        {ControlKind::Button, ui::IDOK, "OK", 78, 102, 50, 14, ui::CS_DEFAULT | ui::CS_GROUP},
        {ControlKind::Button, ui::IDCANCEL, "Cancel", 134, 102, 50, 14, 0},
    }};

// The two radio buttons come first, and CS_GROUP on "max. Pause" ends their set. Each spin touches
// the right edge of its edit, 152 + 34 = 186, so moving or widening an edit means moving its spin
// as well. The edits start two units above their labels because they are 13 high against 10. The
// labels' negative ids are unique only within one dialog: -1 is used in the other dialogs too.
const ui::DialogResource kRhythm{
    IDD_RHYTHM,
    "Interval Analysis Options",
    212,
    96,
    {
        {ControlKind::Radio, IDC_RHYTHM_PAUSES, "Pauses", 10, 12, 70, 10, ui::CS_GROUP},
        {ControlKind::Radio, IDC_RHYTHM_TACHYCARDIA, "Tachycardia", 10, 38, 70, 10, 0},
        {ControlKind::Static, -1, "max. Pause", 86, 12, 50, 10, ui::CS_GROUP},
        {ControlKind::Edit, IDC_MAX_PAUSE, "", 152, 10, 34, 13, ui::CS_READONLY},
        {ControlKind::Spin, IDC_SPIN_MAX_PAUSE, "", 186, 10, 10, 13, 0},
        {ControlKind::Static, -2, "max. Heart Rate", 86, 38, 62, 10, 0},
        {ControlKind::Edit, IDC_MAX_HEART_RATE, "", 152, 36, 34, 13, ui::CS_READONLY},
        {ControlKind::Spin, IDC_SPIN_MAX_HEART_RATE, "", 186, 36, 10, 13, 0},
        {ControlKind::Button, ui::IDOK, "OK", 100, 76, 50, 14, ui::CS_DEFAULT},
        {ControlKind::Button, ui::IDCANCEL, "Cancel", 156, 76, 50, 14, 0},
    }};

} // namespace

// Gives the dialog with this id, or null for an id that is not defined here, so the result must be
// checked before use. The pointer refers to a constant of this file: the caller does not own it,
// and repeated calls with one id give the same pointer.
const ui::DialogResource* FindAnalysisDialog(int id)
{
    // A further dialog in this file is found only when it is added to this list. The list holds
    // addresses, not copies, so the returned pointer outlives the loop. The first match wins,
    // hence the ids must differ.
    for (const ui::DialogResource* d : {&kAnalysis, &kEditTemplate, &kRhythm})
        if (d->id == id)
            return d;
    return nullptr;
}

} // namespace res
