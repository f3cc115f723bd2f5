// Select & Manage Patient: the list of patients, browse and new-patient modes, Save and Delete.
#include "repository/DlgPatient.h"

#include "platform/DbException.h"
#include "platform/ui/MessageBox.h"
#include "repodata/RepositoryDatabase.h"
#include "repodata/RepositoryFiles.h"
#include "repodata/RepositoryStore.h"
#include "res/Resource.h"

#include <cstdio>

using mv::dao::DbException;

namespace
{

// Lets the user pick, create, change or delete a patient, with m_nPatientId as the state the
// handlers share. Fill() reads the patients from the database and redraws the dialog around that
// id; it runs at the start, after a new selection, after a successful save and at the end of a
// delete. m_patientIds runs parallel to the list, so a selected index leads back to a database id.
// New reuses the edit fields for an empty record, and OnSave() tells the two cases apart by
// m_bNewPatient. Id 1 is the placeholder, neither edited nor deleted here.
void Error(const std::string& text)
{
    ui::MessageBox(text, "Error", ui::MB_OK | ui::MB_ICONERROR);
}

// The id tells patients of the same name apart: "Rex" with id 7 gives "Rex (#0007)". Four digits
// are a minimum, so id 12345 is shown in full.
std::string EntryText(const repository::PatientRow& p)
{
    char number[32];
    std::snprintf(number, sizeof number, " (#%04d)", p.id);
    return p.pname + number;
}

} // namespace

CDlgPatient::CDlgPatient(const ui::DialogResource& resource) : ui::CDialog(resource)
{
    OnChange(res::IDC_PATIENT_LIST, [this] { OnSelChangePatient(); });
    for (int id : {res::IDC_OWNER_LASTNAME, res::IDC_OWNER_FIRSTNAME, res::IDC_PATIENT_DCMPID})
        OnChange(id, [this] { OnChangeOwnerOrId(); });
    OnCommand(res::IDC_PATIENT_NEW, [this] { OnNew(); });
    OnCommand(res::IDC_PATIENT_SAVE, [this] { OnSave(); });
    OnCommand(res::IDC_DELETE, [this] { OnDelete(); });
}

bool CDlgPatient::OnInitDialog()
{
    Fill();
    return true;
}

void CDlgPatient::Fill()
{
    // Change notices that arrive while the fields are being filled are dropped by
    // OnChangeOwnerOrId(), so filling never counts as an edit.
    m_bInitialized = false;
    if (ui::ControlState* list = Control(res::IDC_PATIENT_LIST))
        list->items.clear();
    // Stays -1 if m_nPatientId is not among the patients read; OnOK() then keeps the id as it is.
    SetCurSel(res::IDC_PATIENT_LIST, -1);
    ShowDlgItem(res::IDC_PATIENT_LIST, true);
    ShowDlgItem(res::IDC_NEW_PATIENT_NAME, false);
    // Texts of a patient the list no longer holds must not stay behind to be saved under another one.
    for (int id : {res::IDC_PATIENT_DCMPID, res::IDC_OWNER_LASTNAME, res::IDC_OWNER_FIRSTNAME})
        SetDlgItemText(id, "");
    std::vector<repository::PatientRow> patients;
    try
    {
        patients = repository::ListPatients(RepositoryFiles::DatabaseFile());
    }
    catch (const DbException&)
    {
        return;
    }
    m_patientIds.clear();
    for (const repository::PatientRow& p : patients)
    {
        // Pushed in the order of the list entries, so that m_patientIds[index] is the id of entry
        // index. A list that sorted its entries itself would break this match.
        m_patientIds.push_back(p.id);
        int index = AddComboString(res::IDC_PATIENT_LIST, EntryText(p));
        if (p.id == m_nPatientId)
        {
            SetCurSel(res::IDC_PATIENT_LIST, index);
            SetDlgItemText(res::IDC_PATIENT_DCMPID, p.dcmpid);
            SetDlgItemText(res::IDC_OWNER_LASTNAME, p.olastname);
            SetDlgItemText(res::IDC_OWNER_FIRSTNAME, p.ofirstname);
        }
    }
    // The placeholder patient cannot be edited.
    for (int id : {res::IDC_OWNER_LASTNAME, res::IDC_OWNER_FIRSTNAME, res::IDC_PATIENT_DCMPID})
        EnableDlgItem(id, m_nPatientId != 1);
    m_bInitialized = true;
    EnableDlgItem(ui::IDOK, true);
    EnableDlgItem(res::IDC_PATIENT_SAVE, false);
    EnableDlgItem(res::IDC_PATIENT_NEW, true);
    EnableDlgItem(res::IDC_DELETE, m_nPatientId != 1);
}

void CDlgPatient::OnSelChangePatient()
{
    int sel = GetCurSel(res::IDC_PATIENT_LIST);
    if (sel < 0 || size_t(sel) >= m_patientIds.size())
        return;
    // Set before Fill(), which picks the entry and the texts by this id. With ids {1, 4, 9},
    // selection 2 makes patient 9 current.
    m_nPatientId = m_patientIds[size_t(sel)];
    Fill();
}

void CDlgPatient::OnChangeOwnerOrId()
{
    if (!m_bInitialized)
        return;
    // An unsaved edit leaves Save as the only enabled button of these four. Fill() ends this
    // state.
    EnableDlgItem(ui::IDOK, false);
    EnableDlgItem(res::IDC_PATIENT_SAVE, true);
    EnableDlgItem(res::IDC_PATIENT_NEW, false);
    EnableDlgItem(res::IDC_DELETE, false);
}

// Only the controls change here: the row is made in OnSave(), and until then m_nPatientId still
// names the former patient.
void CDlgPatient::OnNew()
{
    m_bNewPatient = true;
    EnableDlgItem(ui::IDOK, false);
    EnableDlgItem(res::IDC_PATIENT_NEW, false);
    EnableDlgItem(res::IDC_DELETE, false);
    EnableDlgItem(res::IDC_PATIENT_SAVE, true);
    SetDefID(res::IDC_PATIENT_SAVE);
    ShowDlgItem(res::IDC_PATIENT_LIST, false);
    ShowDlgItem(res::IDC_NEW_PATIENT_NAME, true);
    ShowDlgItem(res::IDC_PATIENT_DCMPID, true);
    for (int id : {res::IDC_NEW_PATIENT_NAME, res::IDC_PATIENT_DCMPID, res::IDC_OWNER_LASTNAME,
                   res::IDC_OWNER_FIRSTNAME})
        SetDlgItemText(id, "");
    // Fill() disables these fields for the placeholder patient, so they must be enabled again for
    // typing.
    for (int id : {res::IDC_OWNER_LASTNAME, res::IDC_OWNER_FIRSTNAME, res::IDC_PATIENT_DCMPID})
        EnableDlgItem(id, true);
    GotoDlgCtrl(res::IDC_NEW_PATIENT_NAME);
}

void CDlgPatient::OnSave()
{
    const std::string name = GetDlgItemText(res::IDC_NEW_PATIENT_NAME);
    const std::string dcmpid = GetDlgItemText(res::IDC_PATIENT_DCMPID);
    const std::string last = GetDlgItemText(res::IDC_OWNER_LASTNAME);
    const std::string first = GetDlgItemText(res::IDC_OWNER_FIRSTNAME);
    // Checks stop at the first missing field, and the owner's first name may stay empty.
    if (m_bNewPatient)
    {
        if (name.empty())
            return Error("Please enter the patient name!");
        if (dcmpid.empty())
            return Error("Please enter the Patient Id!");
        if (last.empty())
            return Error("Please enter the owners lastname!");
    }
    const auto db = RepositoryFiles::DatabaseFile();
    if (!repository::CanOpenDatabase(db))
        return;
    try
    {
        if (m_bNewPatient)
        {
            // The name becomes part of file names.
            m_nPatientId = repository::AddPatient(db, RepositoryFiles::CleanName(name), dcmpid, last, first);
            // Reached only when AddPatient() did not throw. After a failure the dialog stays in
            // new-patient mode with its texts, and the next Save tries to add again.
            m_bNewPatient = false;
            SetDefID(ui::IDOK);
        }
        else
            repository::UpdatePatient(db, m_nPatientId, last, first, dcmpid);
    }
    catch (const repository::FieldTooLong& e)
    {
        return Error(e.what());
    }
    catch (const DbException& e)
    {
        ui::AfxMessageBox(e.what(), ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    Fill();
}

void CDlgPatient::OnDelete()
{
    if (m_nPatientId == 1)
        return Error("This patient can not be deleted!");
    const auto db = RepositoryFiles::DatabaseFile();
    if (!repository::CanOpenDatabase(db))
        return;
    try
    {
        if (repository::PatientHasRecordings(db, m_nPatientId))
            Error("Please delete all ECG files of this patient first!");
        else if (ui::MessageBox("Delete patient?", "Delete", ui::MB_OKCANCEL) == ui::IDOK)
        {
            repository::DeletePatient(db, m_nPatientId);
            // The deleted id must not stay current: the caller reads m_nPatientId after Cancel
            // too.
            m_nPatientId = 1;
        }
    }
    catch (const DbException& e)
    {
        ui::AfxMessageBox(e.what(), ui::MB_OK | ui::MB_ICONERROR);
    }
    // Also runs after a refusal, a declined question or a database error.
    Fill();
}

void CDlgPatient::OnOK()
{
    // Without a selected entry the patient stays the one the dialog works on.
    int sel = GetCurSel(res::IDC_PATIENT_LIST);
    if (sel >= 0 && size_t(sel) < m_patientIds.size())
        m_nPatientId = m_patientIds[size_t(sel)];
    EndDialog(ui::IDOK);
}
