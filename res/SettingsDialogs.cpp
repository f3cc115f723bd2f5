// Descriptions of the settings dialogs, in dialog units. Controls the dialogs hide at their start
// are hidden in the description too, where they share their place with the ones shown.
#include "res/SettingsDialogs.h"

#include "platform/ui/MessageBox.h"

#include <string>

namespace res
{
namespace
{

using ui::ControlKind;
using ui::ControlResource;

// Describes six settings dialogs and finds them by id. Four are plain tables; the general and
// system options are built by functions, because both contain the seven device rows that
// AddDeviceRows computes. The built layouts are kept as constants like the others, so
// FindSettingsDialog can hand out lasting pointers to any of the six. Some controls lie on top of
// each other with one of them hidden: here the Serial Communication label and the check box both
// stand at 14, 22, so code that shows one must hide the other.
const ui::DialogResource kMirovantaOptions{
    IDD_MIROVANTA_OPTIONS,
    "ECG Options",
    240,
    176,
    {
        {ControlKind::Group, -1, "Device Communication", 7, 6, 226, 62, 0},
        {ControlKind::Static, IDC_LABEL_SERIAL_COMMUNICATION, "Serial Communication", 14, 22, 90, 10, 0},
        {ControlKind::Edit, IDC_COM_PORT, "", 108, 20, 60, 13, ui::CS_READONLY},
        {ControlKind::Spin, IDC_COM_SPIN, "", 168, 20, 10, 13, 0},
        {ControlKind::Check, IDC_SERIAL_COMMUNICATION, "Serial Communication     ", 14, 22, 100, 10,
         ui::CS_HIDDEN},
        {ControlKind::Static, IDC_LABEL_SERIAL_NUMBER, "Serial Number", 14, 40, 90, 10, ui::CS_HIDDEN},
        {ControlKind::Edit, IDC_OPTIONS_SERIAL_NUMBER, "", 108, 38, 110, 13, ui::CS_HIDDEN | ui::CS_DISABLED},
        {ControlKind::Static, -2, "Recording Time", 14, 54, 90, 10, 0},
        {ControlKind::Combo, IDC_RECORDING_TIME, "", 108, 52, 70, 40, 0},
        {ControlKind::Group, -3, "Quellorant Account", 7, 74, 226, 56, 0},
        {ControlKind::Static, -4, "Username:", 14, 90, 70, 10, 0},
        {ControlKind::Edit, IDC_SERVICE_USER, "", 90, 88, 136, 13, 0},
        {ControlKind::Static, -5, "Password:", 14, 110, 70, 10, 0},
        {ControlKind::Edit, IDC_SERVICE_PASSWORD, "", 90, 108, 136, 13, ui::CS_PASSWORD},
        {ControlKind::Button, IDC_PAIRING, "Pairing", 7, 154, 50, 14, ui::CS_HIDDEN},
        {ControlKind::Button, ui::IDOK, "OK", 129, 154, 50, 14, ui::CS_DEFAULT},
        {ControlKind::Button, ui::IDCANCEL, "Cancel", 183, 154, 50, 14, 0},
    }};

// OK starts disabled, so the dialog's code has to enable it before the data can be accepted. The
// five edits are 16 units apart, the first for the name and the other four sharing the Address
// label.
const ui::DialogResource kDoctorsData{
    IDD_DOCTORS_DATA,
    "Practice/Clinic",
    250,
    130,
    {
        {ControlKind::Group, -1, "Address Data", 7, 6, 236, 96, 0},
        {ControlKind::Static, -2, "Name", 14, 22, 40, 10, 0},
        {ControlKind::Edit, IDC_DOCTOR_LINE1, "", 60, 20, 176, 13, 0},
        {ControlKind::Static, -3, "Address", 14, 38, 40, 10, 0},
        {ControlKind::Edit, IDC_DOCTOR_LINE2, "", 60, 36, 176, 13, 0},
        {ControlKind::Edit, IDC_DOCTOR_LINE3, "", 60, 52, 176, 13, 0},
        {ControlKind::Edit, IDC_DOCTOR_LINE4, "", 60, 68, 176, 13, 0},
        {ControlKind::Edit, IDC_DOCTOR_LINE5, "", 60, 84, 176, 13, 0},
        {ControlKind::Button, ui::IDOK, "OK", 139, 110, 50, 14, ui::CS_DEFAULT | ui::CS_DISABLED},
        {ControlKind::Button, ui::IDCANCEL, "Abbrechen", 193, 110, 50, 14, 0},
    }};

// The blocks hold the program's own end, the worklist server and the destination; the controls
// named PACS are those of the destination. The ports are ordinary text edits, so whoever reads
// them has to turn the text into a number and handle empty input.
const ui::DialogResource kDicomSettings{
    IDD_DICOM_SETTINGS,
    "Dicom Settings",
    260,
    266,
    {
        {ControlKind::Group, -1, "Mirovanta Settings", 7, 6, 246, 50, 0},
        {ControlKind::Static, -2, "Mirovanta AE Title:", 14, 22, 110, 10, 0},
        {ControlKind::Edit, IDC_DICOM_OWN_AE, "", 128, 20, 118, 13, 0},
        {ControlKind::Static, -3, "Mirovanta Port:", 14, 38, 110, 10, 0},
        {ControlKind::Edit, IDC_DICOM_OWN_PORT, "", 128, 36, 118, 13, 0},
        {ControlKind::Group, -4, "Worklist Settings", 7, 62, 246, 66, 0},
        {ControlKind::Static, -5, "Worklist Server IP address:", 14, 78, 110, 10, 0},
        {ControlKind::Edit, IDC_DICOM_WL_HOST, "", 128, 76, 118, 13, 0},
        {ControlKind::Static, -6, "Worklist Server AE Title:", 14, 94, 110, 10, 0},
        {ControlKind::Edit, IDC_DICOM_WL_AE, "", 128, 92, 118, 13, 0},
        {ControlKind::Static, -7, "Worklist Server Port:", 14, 110, 110, 10, 0},
        {ControlKind::Edit, IDC_DICOM_WL_PORT, "", 128, 108, 118, 13, 0},
        {ControlKind::Group, -8, "Destination Settings", 7, 134, 246, 100, 0},
        {ControlKind::Static, -9, "Destination Server IP address:", 14, 150, 110, 10, 0},
        {ControlKind::Edit, IDC_DICOM_PACS_HOST, "", 128, 148, 118, 13, 0},
        {ControlKind::Static, -10, "Destination AE Title:", 14, 166, 110, 10, 0},
        {ControlKind::Edit, IDC_DICOM_PACS_AE, "", 128, 164, 118, 13, 0},
        {ControlKind::Static, -11, "Destination Port:", 14, 182, 110, 10, 0},
        {ControlKind::Edit, IDC_DICOM_PACS_PORT, "", 128, 180, 118, 13, 0},
        {ControlKind::Static, -12, "Institution Name:", 14, 198, 110, 10, 0},
        {ControlKind::Edit, IDC_DICOM_INSTITUTION, "", 128, 196, 118, 13, 0},
        {ControlKind::Button, ui::IDOK, "OK", 149, 244, 50, 14, ui::CS_DEFAULT},
        {ControlKind::Button, ui::IDCANCEL, "Cancel", 203, 244, 50, 14, 0},
    }};

// The seven device rows of the communication dialogs: a radio button and a label edit each.
void AddDeviceRows(std::vector<ControlResource>& controls, int x, int y, bool radioIsGroup,
                   unsigned editStyle)
{
    // Rows are 16 units apart, so the seventh starts at y + 96; a caller must leave that room
    // below y.
    for (int i = 0; i < 7; ++i)
    {
        // CS_GROUP goes to the first radio alone, since setting it on each row would make seven
        // groups of one and several devices could be selected at once.
        unsigned radioStyle = (i == 0 && radioIsGroup) ? unsigned(ui::CS_GROUP) : 0u;
        // Without a group the radios serve as mere row captions and are disabled, so the user can
        // edit the labels but not choose a device.
        if (!radioIsGroup)
            radioStyle |= ui::CS_DISABLED;
        // Radio ids advance by two per row, from IDC_DEVICE_RADIO1 to IDC_DEVICE_RADIO1 + 12,
        // while the visible number counts from 1: i = 2 gives the id + 4 and the text Device #3.
        controls.push_back({ControlKind::Radio, IDC_DEVICE_RADIO1 + 2 * i, "Device #" + std::to_string(i + 1),
                            x, y + 16 * i, 50, 10, radioStyle});
        // The edit sits 2 units above its radio because it is 13 high against 10, which keeps
        // their middles level. At x + 56 it leaves a gap of 6 after the radio's 50.
        controls.push_back(
            {ControlKind::Edit, DeviceLabelId(i), "", x + 56, y - 2 + 16 * i, 110, 13, editStyle});
    }
}

// Starts from a layout with an empty control list and appends to it, so the order of the calls is
// the order of the controls, and the grouping of the radios depends on it.
ui::DialogResource MakeGeneralOptions()
{
    ui::DialogResource d{IDD_GENERAL_OPTIONS, "ECG General Settings", 260, 306, {}};
    // This has to be a reference; a copy would take the controls and leave the returned layout
    // empty.
    auto& c = d.controls;
    c.push_back({ControlKind::Group, -1, "Communication Mode", 7, 6, 246, 56, 0});
    c.push_back({ControlKind::Radio, IDC_MODE_SERIAL, "Serial Communication", 14, 20, 110, 10, ui::CS_GROUP});
    c.push_back({ControlKind::Radio, IDC_MODE_NETWORK, "IP Network", 130, 20, 80, 10, 0});
    // CS_GROUP here ends the pair of mode radios above, so the check boxes stay outside their
    // group.
    c.push_back({ControlKind::Check, IDC_RETRIEVE_CONFIG, "Retrieve Network Configuration from Server", 14,
                 34, 230, 10, ui::CS_GROUP});
    c.push_back({ControlKind::Check, IDC_MOBILE_SERVICE, "Mobile Service", 14, 48, 110, 10, 0});
    c.push_back({ControlKind::Static, -2, "Language", 14, 72, 70, 10, 0});
    c.push_back({ControlKind::Combo, IDC_LANGUAGE, "", 90, 70, 80, 40, 0});
    c.push_back({ControlKind::Static, -3, "Power Frequency", 14, 90, 70, 10, 0});
    c.push_back({ControlKind::Combo, IDC_POWER_FREQUENCY, "", 90, 88, 80, 40, 0});
    // The box runs from 110 to 280 and encloses the server address, the port and the device rows,
    // whose last edit ends at 162 - 2 + 96 + 13 = 269.
    c.push_back({ControlKind::Group, -4, "ICU Device", 7, 110, 246, 170, 0});
    c.push_back({ControlKind::Static, -5, "ICU Server IP", 14, 126, 70, 10, 0});
    c.push_back({ControlKind::Edit, IDC_SERVER_IP, "", 90, 124, 110, 13, 0});
    c.push_back({ControlKind::Static, -6, "ICU Base Port", 14, 142, 70, 10, 0});
    c.push_back({ControlKind::Edit, IDC_BASE_PORT, "", 90, 140, 60, 13, 0});
    // With false the radios are disabled; the label edits get style 0 and can be changed.
    AddDeviceRows(c, 14, 162, false, 0);
    c.push_back({ControlKind::Button, ui::IDOK, "OK", 149, 286, 50, 14, ui::CS_DEFAULT});
    c.push_back({ControlKind::Button, ui::IDCANCEL, "Cancel", 203, 286, 50, 14, 0});
    return d;
}

// Differs from the general settings mainly in its device rows, which form a real radio group here,
// so one device can be selected.
ui::DialogResource MakeSystemOptions()
{
    ui::DialogResource d{IDD_SYSTEM_OPTIONS, "ECG Options", 260, 250, {}};
    auto& c = d.controls;
    c.push_back({ControlKind::Static, -1, "Gain", 14, 12, 70, 10, 0});
    c.push_back({ControlKind::Combo, IDC_GAIN, "", 90, 10, 50, 60, 0});
    c.push_back({ControlKind::Group, -2, "Foetus Mode", 7, 28, 246, 28, 0});
    c.push_back({ControlKind::Combo, IDC_CONVERGENCE, "", 14, 38, 70, 40, 0});
    // The server and port edits carry the same ids as in the general settings, which is allowed
    // because ids need to be distinct only within one dialog.
    c.push_back({ControlKind::Static, -3, "ICU Server IP", 14, 66, 70, 10, 0});
    c.push_back({ControlKind::Edit, IDC_SERVER_IP, "", 90, 64, 110, 13, 0});
    c.push_back({ControlKind::Static, -4, "ICU Base Port", 14, 82, 70, 10, 0});
    c.push_back({ControlKind::Edit, IDC_BASE_PORT, "", 90, 80, 60, 13, 0});
    // True makes the seven radios one group. The last edit ends at 102 - 2 + 96 + 13 = 209, above
    // the buttons at 230.
    AddDeviceRows(c, 14, 102, true, 0);
    c.push_back({ControlKind::Button, ui::IDOK, "OK", 149, 230, 50, 14, ui::CS_DEFAULT});
    c.push_back({ControlKind::Button, ui::IDCANCEL, "Cancel", 203, 230, 50, 14, 0});
    return d;
}

// Two sets of controls share the row at 66: the Serial Communication label with the port edit and
// its spin, shown at first, and the hidden Bluetooth label with the serial number edit. Each set
// must be switched as a whole, or the texts and edits overlap.
const ui::DialogResource kSerialSystemOptions{
    IDD_SERIAL_SYSTEM_OPTIONS,
    "ECG Options",
    240,
    140,
    {
        {ControlKind::Static, -1, "Gain", 14, 12, 80, 10, 0},
        {ControlKind::Combo, IDC_GAIN, "", 100, 10, 50, 60, 0},
        {ControlKind::Group, -2, "Foetus Mode", 7, 28, 226, 28, 0},
        {ControlKind::Combo, IDC_CONVERGENCE, "", 14, 38, 70, 40, 0},
        {ControlKind::Static, IDC_LABEL_SERIAL_COMMUNICATION2, "Serial Communication", 14, 66, 80, 10, 0},
        {ControlKind::Static, IDC_LABEL_BLUETOOTH, "Bluetooth", 14, 66, 80, 10, ui::CS_HIDDEN},
        {ControlKind::Edit, IDC_COM_PORT, "", 100, 64, 60, 13, ui::CS_READONLY},
        {ControlKind::Spin, IDC_COM_SPIN, "", 160, 64, 10, 13, 0},
        {ControlKind::Edit, IDC_OPTIONS_SERIAL_NUMBER, "", 100, 64, 110, 13, ui::CS_HIDDEN | ui::CS_DISABLED},
        {ControlKind::Static, -3, "Serial Device Label", 14, 86, 80, 10, 0},
        {ControlKind::Edit, IDC_SERIAL_DEVICE_LABEL, "", 100, 84, 120, 13, 0},
        {ControlKind::Button, ui::IDOK, "OK", 129, 118, 50, 14, ui::CS_DEFAULT},
        {ControlKind::Button, ui::IDCANCEL, "Cancel", 183, 118, 50, 14, 0},
    }};

// The built layouts are stored once at start-up, because a lookup returning the address of a
// function's temporary result would leave a dangling pointer.
const ui::DialogResource kGeneralOptions = MakeGeneralOptions();
const ui::DialogResource kSystemOptions = MakeSystemOptions();

} // namespace

// Three of the six dialogs have the caption ECG Options, so the id is the reliable way to tell
// them apart.
const ui::DialogResource* FindSettingsDialog(int id)
{
    // The order of the addresses does not matter while the ids differ; a new settings dialog must
    // be added to this list to be found.
    for (const ui::DialogResource* d : {&kMirovantaOptions, &kDoctorsData, &kGeneralOptions, &kSystemOptions,
                                        &kSerialSystemOptions, &kDicomSettings})
        if (d->id == id)
            return d;
    // For FindDialog this means that the id is not a settings dialog and the analysis dialogs come
    // next.
    return nullptr;
}

} // namespace res
