// Dialogs 221 (Select & Manage Patient) and 160 (Open & Manage ECG), in dialog units.
#include "res/Resource.h"

namespace res
{

namespace
{

using ui::ControlKind;

// The new patient's name edit lies in the list's place and shows only while a patient is made.
const ui::DialogResource kPatient{
    IDD_PATIENT,
    "Select & Manage Patient",
    262,
    132,
    {
        {ControlKind::Static, -1, "Patient", 10, 12, 45, 8, 0},
        {ControlKind::Combo, IDC_PATIENT_LIST, "", 60, 10, 192, 100, 0},
        {ControlKind::Edit, IDC_NEW_PATIENT_NAME, "", 60, 10, 192, 13, ui::CS_HIDDEN},
        {ControlKind::Static, -2, "Patient Id", 10, 32, 45, 8, 0},
        {ControlKind::Edit, IDC_PATIENT_DCMPID, "", 60, 30, 192, 13, 0},
        {ControlKind::Group, -3, "Owner", 6, 50, 250, 52, 0},
        {ControlKind::Static, -4, "First Name", 14, 64, 50, 8, 0},
        {ControlKind::Edit, IDC_OWNER_FIRSTNAME, "", 68, 62, 180, 13, 0},
        {ControlKind::Static, -5, "Last Name", 14, 84, 50, 8, 0},
        {ControlKind::Edit, IDC_OWNER_LASTNAME, "", 68, 82, 180, 13, 0},
        {ControlKind::Button, ui::IDOK, "OK", 8, 110, 46, 14, ui::CS_DEFAULT},
        {ControlKind::Button, ui::IDCANCEL, "Cancel", 58, 110, 46, 14, 0},
        {ControlKind::Button, IDC_PATIENT_NEW, "New", 108, 110, 46, 14, 0},
        {ControlKind::Button, IDC_PATIENT_SAVE, "Save", 158, 110, 46, 14, 0},
        {ControlKind::Button, IDC_DELETE, "Delete", 208, 110, 46, 14, 0},
    }};

// The four view radios form one group, opened by CS_GROUP on the first and closed by CS_GROUP on
// Load Worklist; a radio added to the choice must stand between those two lines. They are 16 units
// apart, from 186 to 234, and the box ends at 171 + 79 = 250, so a fifth needs a taller box.
// IDC_DELETE is also the id of the Delete button in the patient dialog, so a handler has to know
// which dialog it serves.
const ui::DialogResource kOpen{
    IDD_OPEN,
    "Open & Manage ECG",
    589,
    257,
    {
        {ControlKind::Button, ui::IDOK, "OK", 531, 7, 50, 14, ui::CS_DEFAULT},
        {ControlKind::Button, ui::IDCANCEL, "Cancel", 531, 24, 50, 14, 0},
        {ControlKind::List, IDC_ECG_LIST, "", 7, 41, 463, 208, 0},
        {ControlKind::Button, IDC_DELETE, "Delete", 531, 47, 50, 14, 0},
        {ControlKind::Group, -1, "View Selection", 476, 171, 101, 79, 0},
        {ControlKind::Radio, IDC_SHOW_ACTIVE_PATIENT, "Show Active Patient", 485, 186, 80, 10, ui::CS_GROUP},
        {ControlKind::Radio, IDC_SHOW_ALL_PATIENTS, "Show All Patients", 485, 202, 71, 10, 0},
        {ControlKind::Radio, IDC_SHOW_WORKLIST, "Show Worklist", 485, 218, 61, 10, 0},
        {ControlKind::Radio, IDC_SHOW_PACS_LIST, "Show PACS List", 485, 234, 65, 10, 0},
        {ControlKind::Button, IDC_LOAD_WORKLIST, "Load Worklist", 531, 73, 50, 14, ui::CS_GROUP},
        {ControlKind::Button, IDC_QUERY_PACS, "Query PACS", 531, 91, 50, 14, 0},
        {ControlKind::Edit, IDC_PATIENT_ID_FILTER, "", 54, 18, 128, 14, 0},
        {ControlKind::Static, -2, "Patient Id", 12, 20, 40, 8, 0},
    }};

} // namespace

// Works like the import lookup: it compares the id with the two tables and returns the address of
// a constant, which the caller must not free.
const ui::DialogResource* FindRepositoryDialog(int id)
{
    // A further repository dialog has to be listed here, or FindDialog cannot reach it.
    for (const ui::DialogResource* d : {&kPatient, &kOpen})
        if (d->id == id)
            return d;
    // This lookup is the last one FindDialog asks, so nullptr from here becomes its answer for an
    // unknown id.
    return nullptr;
}

} // namespace res
