// The import dialogs.
#include "repository/DlgImport.h"

#include "platform/DbException.h"
#include "platform/LogFile.h"
#include "platform/ui/MessageBox.h"
#include "repodata/RepositoryFiles.h"
#include "repodata/RepositoryStore.h"
#include "res/Resource.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

using mv::dao::DbException;

namespace
{

// Half a second, the pickers' resolution of "unchanged".
bool SameMoment(const mv::DateTime& a, const mv::DateTime& b)
{
    // An invalid date matches nothing here, not even another invalid one, so CDlgImport::OnOK then
    // stores the picked value.
    return a.IsValid() && b.IsValid() && a == b;
}

// "dd.mm.yyyy" (any separators): the date at midnight; 1900-01-01 for any other text.
mv::DateTime BirthDate(const std::string& text)
{
    mv::DateTime d;
    // The fixed length keeps every index used below inside the text. A short form such as 1.3.2019
    // has 8 characters and gives the default date.
    if (text.size() != 10)
        return d;
    // Reads count digits starting at from. One character that is no digit makes the whole number
    // -1, which is meant to fail the IsValid check below.
    auto number = [&](size_t from, size_t count)
    {
        int v = 0;
        for (size_t i = from; i < from + count; ++i)
        {
            if (!std::isdigit(static_cast<unsigned char>(text[i])))
                return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    // 12.03.2019 is read at offsets 0, 3 and 6 as day 12, month 3, year 2019; the characters at 2
    // and 5 are skipped unseen.
    mv::DateTime t;
    t.day = number(0, 2);
    t.month = number(3, 2);
    t.year = number(6, 4);
    return t.IsValid() ? t : d;
}

} // namespace

CDlgImport::CDlgImport() : ui::CDialog(*res::FindDialog(res::IDD_IMPORT)) {}

bool CDlgImport::OnInitDialog()
{
    // The time is shown without seconds, which is why OnOK has to decide what second the result
    // gets.
    SetDateTimeFormat(res::IDC_IMPORT_TIME, "HH:mm");
    if (m_bPreset)
    {
        SetDateTimeValue(res::IDC_IMPORT_DATE, m_dtRecording);
        SetDateTimeValue(res::IDC_IMPORT_TIME, m_dtRecording);
    }
    return true;
}

// Joins the day of one picker with the clock time of the other. With a preset of 14:05:09, a pick
// of 14:06 is stored as 14:06:00, while pickers that still return the preset leave m_dtRecording
// untouched with its 9 seconds.
void CDlgImport::OnOK()
{
    const mv::DateTime date = GetDateTimeValue(res::IDC_IMPORT_DATE);
    const mv::DateTime time = GetDateTimeValue(res::IDC_IMPORT_TIME);
    mv::DateTime picked{date.year, date.month, date.day, time.hour, time.minute, time.second};
    // Without a preset the pickers' own start is no chosen second.
    if (!m_bPreset || !SameMoment(picked, m_dtRecording))
    {
        picked.second = 0;
        m_dtRecording = picked;
    }
    EndDialog(ui::IDOK);
}

CDlgImportECG::CDlgImportECG() : ui::CDialog(*res::FindDialog(res::IDD_IMPORT_ECG)) {}

// Fills the patient list and the new patient's fields, then connects the controls that switch
// between the two. The whole choice is kept in m_nPatientId: 0 stands for a new patient, another
// value for an existing one.
bool CDlgImportECG::OnInitDialog()
{
    CheckRadioButton(res::IDC_IMPORT_PATIENT, res::IDC_IMPORT_NEW_PATIENT, res::IDC_IMPORT_PATIENT);
    // Emptied together with a fresh fill, since its positions must match those of the combo
    // entries.
    m_patientIds.clear();
    try
    {
        for (const repository::PatientRow& row : repository::ListImportPatients(
                 RepositoryFiles::DatabaseFile(), HeaderText(m_patientInfo.pname), m_nPatientId))
        {
            const int id = row.id;
            const std::string& last = row.olastname;
            const std::string& first = row.ofirstname;
            char number[32];
            std::snprintf(number, sizeof number, " (%04d)", id);
            std::string entry = row.pname + number;
            // Patient 1 is listed without an owner. Another patient gets whichever owner names
            // exist, for example "Rex (0012) (Last, First)", or "Rex (0012) (Last)" when the first
            // name is empty.
            if (id != 1)
            {
                if (!last.empty() && !first.empty())
                    entry += " (" + last + ", " + first + ")";
                else if (!last.empty())
                    entry += " (" + last + ")";
                else if (!first.empty())
                    entry += " (" + first + ")";
            }
            // Pushed in the order the entries are added, because TakeSelectedPatient uses the
            // combo's selection index to look up the number here. An entry added without its
            // number would shift the patients after it.
            m_patientIds.push_back(id);
            const int index = AddComboString(res::IDC_IMPORT_PATIENT_LIST, entry);
            if (id == m_nPatientId)
                SetCurSel(res::IDC_IMPORT_PATIENT_LIST, index);
        }
    }
    catch (const DbException& e)
    {
        // A failed listing does not close the dialog: the list stays empty, and a new patient can
        // still be entered.
        mv::AppLog(0, std::string("Import ECG: the patients cannot be listed: ") + e.what());
    }
    const PatientInfo& p = m_patientInfo;
    // These fields start with the header's texts, but OnOK reads them back from the controls, so
    // what the user corrects here is what gets stored.
    SetDlgItemText(res::IDC_IMPORT_PNAME, HeaderText(p.pname));
    SetDlgItemText(res::IDC_IMPORT_BIRTHDATE, HeaderText(p.pbirthdate));
    SetDlgItemText(res::IDC_IMPORT_SPECIES, HeaderText(p.pspecies));
    SetDlgItemText(res::IDC_IMPORT_SEX, HeaderText(p.pgender));
    SetDlgItemText(res::IDC_IMPORT_LASTNAME, HeaderText(p.olastname));
    SetDlgItemText(res::IDC_IMPORT_FIRSTNAME, HeaderText(p.ofirstname));
    SetDlgItemText(res::IDC_IMPORT_STREET, HeaderText(p.ostreet));
    SetDlgItemText(res::IDC_IMPORT_ZIP, HeaderText(p.ozipcode));
    SetDlgItemText(res::IDC_IMPORT_CITY, HeaderText(p.ocity));
    SetDlgItemText(res::IDC_IMPORT_COUNTRY, HeaderText(p.ocountry));
    SetDlgItemText(res::IDC_IMPORT_REMARK, HeaderText(p.oremark));

    // Going back to the existing patient has to fetch the number from the list again, as the new
    // patient button has set it to 0.
    OnCommand(res::IDC_IMPORT_PATIENT, [this] { TakeSelectedPatient(); });
    OnChange(res::IDC_IMPORT_PATIENT_LIST,
             [this]
             {
                 CheckRadioButton(res::IDC_IMPORT_PATIENT, res::IDC_IMPORT_NEW_PATIENT,
                                  res::IDC_IMPORT_PATIENT);
                 TakeSelectedPatient();
             });
    // OnOK takes this 0 as the order to create a patient row.
    OnCommand(res::IDC_IMPORT_NEW_PATIENT, [this] { m_nPatientId = 0; });
    return true;
}

void CDlgImportECG::TakeSelectedPatient()
{
    const int sel = GetCurSel(res::IDC_IMPORT_PATIENT_LIST);
    // With no entry chosen the patient stays as it was.
    if (sel >= 0 && size_t(sel) < m_patientIds.size())
        m_nPatientId = m_patientIds[size_t(sel)];
}

// Ends at once for an existing patient. For a new one it stores a row first and closes after the
// database has accepted it, so a caller that gets IDOK finds the number of a stored patient in
// m_nPatientId.
void CDlgImportECG::OnOK()
{
    if (m_nPatientId != 0)
    {
        EndDialog(ui::IDOK);
        return;
    }
    const std::string name = RepositoryFiles::CleanName(GetDlgItemText(res::IDC_IMPORT_PNAME), false);
    // Text that is no date in the expected form does not stop the import; the default date is
    // stored instead.
    const mv::DateTime birth = BirthDate(GetDlgItemText(res::IDC_IMPORT_BIRTHDATE));
    try
    {
        repository::PatientRecord p;
        p.pname = name;
        p.pgender = GetDlgItemText(res::IDC_IMPORT_SEX);
        p.pspecies = GetDlgItemText(res::IDC_IMPORT_SPECIES);
        p.pbirthdate = birth.Iso();
        p.olastname = GetDlgItemText(res::IDC_IMPORT_LASTNAME);
        p.ofirstname = GetDlgItemText(res::IDC_IMPORT_FIRSTNAME);
        p.ostreet = GetDlgItemText(res::IDC_IMPORT_STREET);
        p.ozipcode = GetDlgItemText(res::IDC_IMPORT_ZIP);
        p.ocity = GetDlgItemText(res::IDC_IMPORT_CITY);
        p.ocountry = GetDlgItemText(res::IDC_IMPORT_COUNTRY);
        p.oremark = GetDlgItemText(res::IDC_IMPORT_REMARK);
        // The one value taken straight from the header, as the dialog fills no control with it.
        p.dcmpid = HeaderText(m_patientInfo.dcmpid);
        const int id = repository::AddImportedPatient(RepositoryFiles::DatabaseFile(), p);
        // Set after the insert has succeeded. If it throws, the number stays 0 and the next OK
        // tries the insert again.
        m_nPatientId = int(id);
    }
    catch (const DbException& e)
    {
        // No row was made: the dialog stays open so the user can pick an existing patient or cancel.
        mv::AppLog(0, std::string("Import ECG: the new patient cannot be stored: ") + e.what());
        ui::AfxMessageBox(std::string("The new patient cannot be stored in the repository:\n") + e.what(),
                          ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    EndDialog(ui::IDOK);
}

CDlgImportFilter::CDlgImportFilter() : ui::CDialog(*res::FindDialog(res::IDD_IMPORT_FILTER)) {}

bool CDlgImportFilter::OnInitDialog()
{
    // The position in this array is the value of m_nPowerFilter, and OnOK maps the buttons back in
    // the same order. A value outside 0 to 2 checks no button here.
    const int ids[3] = {res::IDC_NO_FILTER, res::IDC_50HZ_FILTER, res::IDC_60HZ_FILTER};
    if (m_nPowerFilter >= 0 && m_nPowerFilter <= 2)
        CheckRadioButton(res::IDC_NO_FILTER, res::IDC_60HZ_FILTER, ids[m_nPowerFilter]);
    // The box starts clear whatever m_bArtefactFilter holds, so the filter has to be chosen anew
    // each time the dialog opens.
    CheckDlgButton(res::IDC_IMPORT_ARTEFACT, 0);
    return true;
}

void CDlgImportFilter::OnOK()
{
    m_bArtefactFilter = IsDlgButtonChecked(res::IDC_IMPORT_ARTEFACT) != 0;
    // With no button checked none of the branches runs and m_nPowerFilter keeps its earlier value.
    if (IsDlgButtonChecked(res::IDC_NO_FILTER))
        m_nPowerFilter = 0;
    else if (IsDlgButtonChecked(res::IDC_50HZ_FILTER))
        m_nPowerFilter = 1;
    else if (IsDlgButtonChecked(res::IDC_60HZ_FILTER))
        m_nPowerFilter = 2;
    EndDialog(ui::IDOK);
}
