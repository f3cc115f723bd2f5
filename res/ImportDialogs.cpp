// Dialogs 162 (Import ECG), 161 (Import ECG: Select patient) and 176 (Import Filter), in dialog units.
#include "res/Resource.h"

namespace res
{

namespace
{

using ui::ControlKind;

// Holds the three layouts used when an ECG is imported and the lookup that finds them by id. One
// takes the recording date and time, one chooses between a listed and a new patient, and one sets
// the filters. FindDialog reaches them through FindImportDialog, which compares the id with each
// table and hands out the address of the constant. Control ids need to be distinct only within one
// dialog: IDC_IMPORT_PNAME, for instance, is 1007, the same number as IDC_NEW_PATIENT_NAME.
const ui::DialogResource kImport{IDD_IMPORT,
                                 "Import ECG",
                                 186,
                                 66,
                                 {
                                     {ControlKind::Static, -1, "Recording Date", 10, 12, 60, 8, 0},
                                     {ControlKind::DatePicker, IDC_IMPORT_DATE, "", 76, 9, 100, 14, 0},
                                     {ControlKind::Static, -2, "Recording Time", 10, 30, 60, 8, 0},
                                     {ControlKind::TimePicker, IDC_IMPORT_TIME, "", 76, 27, 100, 14, 0},
                                     {ControlKind::Button, ui::IDOK, "OK", 76, 46, 48, 14, ui::CS_DEFAULT},
                                     {ControlKind::Button, ui::IDCANCEL, "Cancel", 128, 46, 48, 14, 0},
                                 }};

// CS_GROUP on the first radio opens the group and CS_GROUP on the Patient box ends it, so the two
// radios exclude each other although the combo stands between them in the list. The combo's height
// of 100 reaches over the boxes below, as it counts the opened list. The patient and owner edits
// are read-only and just show data. ZIP and city share one label: 68 + 40 = 108, a gap of 4, then
// 112 + 204 = 316, the right edge of the other rows.
const ui::DialogResource kImportEcg{
    IDD_IMPORT_ECG,
    "Import ECG: Select patient",
    330,
    218,
    {
        {ControlKind::Radio, IDC_IMPORT_PATIENT, "Patient", 10, 10, 60, 10, ui::CS_GROUP},
        {ControlKind::Combo, IDC_IMPORT_PATIENT_LIST, "", 76, 8, 244, 100, 0},
        {ControlKind::Radio, IDC_IMPORT_NEW_PATIENT, "New Patient", 10, 28, 60, 10, 0},
        {ControlKind::Group, -1, "Patient", 6, 44, 318, 60, ui::CS_GROUP},
        {ControlKind::Static, -2, "Patient", 14, 58, 50, 8, 0},
        {ControlKind::Edit, IDC_IMPORT_PNAME, "", 68, 56, 90, 13, ui::CS_READONLY},
        {ControlKind::Static, -3, "Species", 166, 58, 50, 8, 0},
        {ControlKind::Edit, IDC_IMPORT_SPECIES, "", 220, 56, 96, 13, ui::CS_READONLY},
        {ControlKind::Static, -4, "Sex", 14, 80, 50, 8, 0},
        {ControlKind::Edit, IDC_IMPORT_SEX, "", 68, 78, 90, 13, ui::CS_READONLY},
        {ControlKind::Static, -5, "Birthdate", 166, 80, 50, 8, 0},
        {ControlKind::Edit, IDC_IMPORT_BIRTHDATE, "", 220, 78, 96, 13, ui::CS_READONLY},
        {ControlKind::Group, -6, "Owner", 6, 108, 318, 84, 0},
        {ControlKind::Static, -7, "Last Name", 14, 122, 50, 8, 0},
        {ControlKind::Edit, IDC_IMPORT_LASTNAME, "", 68, 120, 90, 13, ui::CS_READONLY},
        {ControlKind::Static, -8, "First Name", 166, 122, 50, 8, 0},
        {ControlKind::Edit, IDC_IMPORT_FIRSTNAME, "", 220, 120, 96, 13, ui::CS_READONLY},
        {ControlKind::Static, -9, "Street Address", 14, 140, 52, 8, 0},
        {ControlKind::Edit, IDC_IMPORT_STREET, "", 68, 138, 248, 13, ui::CS_READONLY},
        {ControlKind::Static, -10, "ZIP / City", 14, 158, 50, 8, 0},
        {ControlKind::Edit, IDC_IMPORT_ZIP, "", 68, 156, 40, 13, ui::CS_READONLY},
        {ControlKind::Edit, IDC_IMPORT_CITY, "", 112, 156, 204, 13, ui::CS_READONLY},
        {ControlKind::Static, -11, "Country", 14, 176, 50, 8, 0},
        {ControlKind::Edit, IDC_IMPORT_COUNTRY, "", 68, 174, 90, 13, ui::CS_READONLY},
        {ControlKind::Static, -12, "Remark", 166, 176, 50, 8, 0},
        {ControlKind::Edit, IDC_IMPORT_REMARK, "", 220, 174, 96, 13, ui::CS_READONLY},
        {ControlKind::Button, ui::IDOK, "OK", 220, 198, 48, 14, ui::CS_DEFAULT},
        {ControlKind::Button, ui::IDCANCEL, "Cancel", 272, 198, 48, 14, 0},
    }};

// The three radios form one group, and CS_GROUP on the artefact check box closes it, so that
// filter can be combined with any of the three choices. Inserting a control between the radios
// with CS_GROUP set would split the group.
const ui::DialogResource kImportFilter{
    IDD_IMPORT_FILTER,
    "Import Filter",
    160,
    96,
    {
        {ControlKind::Group, IDC_POWER_GROUP, "Power Supply Filter", 6, 6, 90, 56, 0},
        {ControlKind::Radio, IDC_NO_FILTER, " no Filter", 14, 18, 76, 10, ui::CS_GROUP},
        {ControlKind::Radio, IDC_50HZ_FILTER, " 50 Hz Filter", 14, 32, 76, 10, 0},
        {ControlKind::Radio, IDC_60HZ_FILTER, " 60 Hz Filter", 14, 46, 76, 10, 0},
        {ControlKind::Check, IDC_IMPORT_ARTEFACT, " Artefact Filter", 14, 70, 80, 10, ui::CS_GROUP},
        {ControlKind::Button, ui::IDOK, "OK", 104, 10, 48, 14, ui::CS_DEFAULT},
        {ControlKind::Button, ui::IDCANCEL, "Cancel", 104, 28, 48, 14, 0},
    }};

} // namespace

// Ids 161, 162 and 176 give a layout; the result points to a constant of this file and stays owned
// by it.
const ui::DialogResource* FindImportDialog(int id)
{
    // The loop variable is a copy of a table's address, not of the table, so returning it is valid
    // after the temporary list is gone.
    for (const ui::DialogResource* d : {&kImport, &kImportEcg, &kImportFilter})
        if (d->id == id)
            return d;
    // FindDialog takes nullptr as the sign to go on to the repository dialogs.
    return nullptr;
}

} // namespace res
