// Dialogs 218 (About), 131 (System Info), 195 (Comment), 178 (Heart Rate Range) and 217 (Heart Rate
// Zones), in dialog units.
#include "res/Resource.h"
#include "res/SettingsDialogs.h"

namespace res
{

namespace
{

using ui::ControlKind;

// Holds five constant dialog layouts and the lookup through which a dialog id becomes a layout.
// FindDialog tries these tables first, then asks the settings, analysis, import and repository
// lookups in that order, so the first match wins and an id must belong to one dialog alone. A
// layout lists id, caption, width and height, then its controls with kind, id, text, x, y, width,
// height and style. The control lists are vectors filled during static initialisation, so a lookup
// must not run from another file's static initialiser. Callers get pointers to these constants and
// must not free them.
const ui::DialogResource kAbout{
    IDD_ABOUTBOX,
    "About Mirovanta",
    270,
    150,
    {
        {ControlKind::Icon, IDI_ABOUT, "", 10, 10, 21, 20, 0},
        {ControlKind::Static, IDC_VERSION, "Mirovanta\u00ae ECG App Version 6.3.0 Build: 022", 40, 10, 220,
         10, 0},
        {ControlKind::Static, IDC_ABOUT_PRODUCT, "", 40, 26, 220, 18, 0},
        {ControlKind::Static, IDC_ABOUT_FIRM, "", 40, 48, 220, 18, 0},
        {ControlKind::Static, IDC_ABOUT_SERVICE, "", 40, 70, 220, 18, 0},
        {ControlKind::Static, -1, "This program uses the DCMTK toolkit (OFFIS e.V.) for DICOM.", 40, 92, 220,
         10, 0},
        {ControlKind::Static, IDC_LINK, "", 40, 108, 220, 10, 0},
        {ControlKind::Button, ui::IDOK, "OK", 210, 128, 50, 14, ui::CS_DEFAULT},
    }};

// The three values are read-only, so there is nothing to discard and OK is the sole button. The
// battery edit is narrower than the other two to make room for its unit: it ends at 85 + 75 = 160,
// and the Volt label runs from 165 to 190, where the wider edits end too (85 + 105).
const ui::DialogResource kSystemInfo{
    IDD_SYSTEM_INFO,
    "System Info",
    200,
    92,
    {
        {ControlKind::Static, -1, "Serial Number", 10, 12, 70, 10, 0},
        {ControlKind::Edit, IDC_SERIAL_NUMBER, "", 85, 10, 105, 13, ui::CS_READONLY},
        {ControlKind::Static, -2, "Firmware Version", 10, 30, 70, 10, 0},
        {ControlKind::Edit, IDC_FIRMWARE, "", 85, 28, 105, 13, ui::CS_READONLY},
        {ControlKind::Static, -3, "Battery Power", 10, 48, 70, 10, 0},
        {ControlKind::Edit, IDC_BATTERY, "", 85, 46, 75, 13, ui::CS_READONLY},
        {ControlKind::Static, -4, "Volt", 165, 48, 25, 10, 0},
        {ControlKind::Button, ui::IDOK, "OK", 140, 70, 50, 14, ui::CS_DEFAULT},
    }};

// The edit ends at 20 + 72 = 92, six units above the buttons, so making it taller means moving the
// buttons and raising the dialog height of 120 as well.
const ui::DialogResource kComment{
    IDD_COMMENT,
    "Comment",
    220,
    120,
    {
        {ControlKind::Static, -1, "Insert Comment", 10, 8, 200, 10, 0},
        {ControlKind::Edit, IDC_COMMENT, "", 10, 20, 200, 72, ui::CS_MULTILINE | ui::CS_VSCROLL},
        {ControlKind::Button, ui::IDOK, "OK", 104, 98, 50, 14, ui::CS_DEFAULT},
        {ControlKind::Button, ui::IDCANCEL, "Cancel", 160, 98, 50, 14, 0},
    }};

// The limits change only through the spins, so their edits are read-only.
const ui::DialogResource kHeartRange{
    IDD_HEART_RANGE,
    "Heart Rate Range",
    180,
    96,
    {
        {ControlKind::Check, IDC_HR_CHECK_LOWER, " Range Check Lower", 10, 10, 100, 10, 0},
        {ControlKind::Static, -1, "Lower HR Limit", 20, 26, 70, 10, 0},
        {ControlKind::Edit, IDC_HR_LOWER, "", 95, 24, 30, 13, ui::CS_READONLY},
        {ControlKind::Spin, IDC_HR_SPIN_LOWER, "", 125, 24, 10, 13, 0},
        {ControlKind::Check, IDC_HR_CHECK_UPPER, " Range Check Upper", 10, 44, 100, 10, 0},
        {ControlKind::Static, -2, "Upper HR Limit", 20, 60, 70, 10, 0},
        {ControlKind::Edit, IDC_HR_UPPER, "", 95, 58, 30, 13, ui::CS_READONLY},
        {ControlKind::Spin, IDC_HR_SPIN_UPPER, "", 125, 58, 10, 13, 0},
        {ControlKind::Button, ui::IDOK, "OK", 70, 78, 50, 14, ui::CS_DEFAULT},
        {ControlKind::Button, ui::IDCANCEL, "Cancel", 124, 78, 50, 14, 0},
    }};

// The zone edits take digits; the averaging counts change only through their spins.
const ui::DialogResource kHrZones{
    IDD_HR_ZONES,
    "Heart Rate Zones",
    210,
    186,
    {
        {ControlKind::Static, -1, "HR Zone 1", 10, 12, 50, 10, 0},
        {ControlKind::Static, -2, "0 - ", 70, 12, 40, 10, 0},
        {ControlKind::Edit, IDC_HR_ZONE1, "", 115, 10, 30, 13, 0},
        {ControlKind::Static, -3, "HR Zone 2", 10, 30, 50, 10, 0},
        {ControlKind::Static, -4, "Zone 1 -", 70, 30, 40, 10, 0},
        {ControlKind::Edit, IDC_HR_ZONE2, "", 115, 28, 30, 13, 0},
        {ControlKind::Static, -5, "HR Zone 3", 10, 48, 50, 10, 0},
        {ControlKind::Static, -6, "Zone 2 -", 70, 48, 40, 10, 0},
        {ControlKind::Edit, IDC_HR_ZONE3, "", 115, 46, 30, 13, 0},
        {ControlKind::Static, -7, "HR Zone 4", 10, 66, 50, 10, 0},
        {ControlKind::Static, -8, "Zone 3 -", 70, 66, 40, 10, 0},
        {ControlKind::Edit, IDC_HR_ZONE4, "", 115, 64, 30, 13, 0},
        {ControlKind::Static, -9, "HR Zone 5", 10, 84, 50, 10, 0},
        {ControlKind::Static, -10, "> Zone 4", 70, 84, 40, 10, 0},
        {ControlKind::Group, -11, "Charting", 6, 102, 198, 58, 0},
        {ControlKind::Static, -12, "Heart Rate Averaging", 12, 116, 90, 10, 0},
        {ControlKind::Edit, IDC_HR_AVERAGING, "", 105, 114, 30, 13, ui::CS_READONLY},
        {ControlKind::Spin, IDC_SPIN_HR_AVERAGING, "", 135, 114, 10, 13, 0},
        {ControlKind::Static, -13, "(Beats)", 150, 116, 50, 10, 0},
        {ControlKind::Static, -14, "Speed Averaging", 12, 138, 90, 10, 0},
        {ControlKind::Edit, IDC_SPEED_AVERAGING, "", 105, 136, 30, 13, ui::CS_READONLY},
        {ControlKind::Spin, IDC_SPIN_SPEED_AVERAGING, "", 135, 136, 10, 13, 0},
        {ControlKind::Static, -15, "(Samples)", 150, 138, 50, 10, 0},
        {ControlKind::Button, ui::IDOK, "OK", 100, 166, 50, 14, ui::CS_DEFAULT},
        {ControlKind::Button, ui::IDCANCEL, "Abbrechen", 154, 166, 50, 14, 0},
    }};

} // namespace

// Id 176, for example, matches none of the five tables here and is answered by FindImportDialog.
// The caller must test the result for nullptr before using it.
const ui::DialogResource* FindDialog(int id)
{
    // The list holds addresses, so no layout is copied and the result outlives the loop. A new
    // table in this file is found only once its address is added here.
    for (const ui::DialogResource* d : {&kAbout, &kSystemInfo, &kComment, &kHeartRange, &kHrZones})
        if (d->id == id)
            return d;
    // A lookup answers nullptr for an id it does not know, and that is what lets the search fall
    // through to the next one.
    if (const ui::DialogResource* d = FindSettingsDialog(id))
        return d;
    if (const ui::DialogResource* d = FindAnalysisDialog(id))
        return d;
    if (const ui::DialogResource* d = FindImportDialog(id))
        return d;
    // The last lookup needs no test, because its nullptr is also the final answer for an unknown
    // id.
    return FindRepositoryDialog(id);
}

} // namespace res
