// The import dialogs under the scripted backend: date and time, patient choice, filters.
#include "RepoFixture.h"

#include "repository/DlgImport.h"
#include "res/Resource.h"

#include <cstring>
#include <filesystem>
#include <functional>

using namespace res;
namespace fs = std::filesystem;

namespace repotest
{

// Runs the date, patient and filter dialogs of the import through DoModal. Members set before the
// call are what the import already knows, a queued callback acts as the user, and the members read
// after OK are the answer the import goes on with. Most tests walk a table, building a new dialog
// per row so that no choice carries over. The patient dialog also reads and writes the repository,
// so its results are checked there and with the database gone.
class ImportDialogsTest : public RepoTest
{
};

TEST_F(ImportDialogsTest, DateDialogKeepsThePresetOrTakesThePickedMinute)
{
    // The 56 seconds tell the cases apart: an untouched preset keeps them, while a changed date or
    // time is put together anew to the minute, with seconds 0.
    const mv::DateTime preset{2019, 7, 8, 12, 34, 56};
    struct Case
    {
        const char* name;
        bool hasPreset;
        std::function<void(ui::CDialog&)> user;
        mv::DateTime expected; // year 0: the current date and time, seconds 0
    } cases[] = {
        {"preset untouched", true, [](ui::CDialog&) {}, preset},
        {"date changed",
         true,
         [](ui::CDialog& d) {
             // The zero time in this pick is ignored: the result keeps 12:34 from the time
             // control.
             d.PickDateTime(IDC_IMPORT_DATE, {2019, 7, 9, 0, 0, 0});
         },
         {2019, 7, 9, 12, 34, 0}},
        {"time changed",
         true,
         [](ui::CDialog& d) {
             // The date 1.1.1 is a filler: the time control gives hour and minute alone, and the
             // day stays 8 July 2019.
             d.PickDateTime(IDC_IMPORT_TIME, {1, 1, 1, 8, 5, 0});
         },
         {2019, 7, 8, 8, 5, 0}},
        {"no preset", false, [](ui::CDialog&) {}, {0, 1, 1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDlgImport dlg;
        if (c.hasPreset)
        {
            dlg.m_dtRecording = preset;
            // Marks m_dtRecording as filled; without it the dialog starts from the current time.
            dlg.m_bPreset = true;
        }
        dialogs.Expect(IDD_IMPORT,
                       [&](ui::CDialog& d)
                       {
                           EXPECT_EQ(d.Control(IDC_IMPORT_TIME)->format, "HH:mm");
                           c.user(d);
                           ASSERT_TRUE(d.Click(ui::IDOK));
                       });
        // Taken before the dialog runs, because the minute may change while it is open; the minute
        // may then match either this reading or the one taken afterwards.
        const mv::DateTime before = mv::DateTime::Now();
        ASSERT_EQ(dlg.DoModal(), ui::IDOK);
        if (c.expected.year != 0)
            EXPECT_EQ(dlg.m_dtRecording, c.expected);
        else
        {
            const mv::DateTime now = mv::DateTime::Now();
            EXPECT_EQ(dlg.m_dtRecording.second, 0);
            EXPECT_TRUE(dlg.m_dtRecording.minute == before.minute || dlg.m_dtRecording.minute == now.minute);
            EXPECT_EQ(dlg.m_dtRecording.day, now.day);
        }
    }
    // An invalid pick is refused.
    CDlgImport dlg;
    dialogs.Expect(IDD_IMPORT,
                   [](ui::CDialog& d)
                   {
                       // 2019 has no 30 February, so the pick returns false.
                       EXPECT_FALSE(d.PickDateTime(IDC_IMPORT_DATE, {2019, 2, 30, 0, 0, 0}));
                       d.Close();
                   });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
}

TEST_F(ImportDialogsTest, PatientDialogListsNameActiveAndPlaceholder)
{
    // Patient 7 will be the active one, the three O'Briens share the name in the file, and Rex
    // matches neither. The apostrophe would end a quoted SQL text early if it were put into a
    // query unescaped.
    AddPatient(7, "Other", "", "Sevens", "");
    AddPatient(20, "O'Brien", "", "Last", "First");
    AddPatient(21, "O'Brien", "", "Able", "");
    AddPatient(22, "O'Brien", "", "", "First");
    AddPatient(23, "Rex", "", "", "");
    CDlgImportECG dlg;
    dlg.m_nPatientId = 7;
    std::strcpy(dlg.m_patientInfo.pname, "O'Brien");
    std::strcpy(dlg.m_patientInfo.ocity, "Town");
    dialogs.Expect(IDD_IMPORT_ECG,
                   [&](ui::CDialog& d)
                   {
                       const ui::ControlState* combo = d.Control(IDC_IMPORT_PATIENT_LIST);
                       // Offered are the patients named as in the file, the active one and the
                       // placeholder; Rex is left out. Equal names are ordered by the owner's last
                       // name, an empty one first: 22, 21, 20.
                       EXPECT_EQ(combo->items,
                                 (std::vector<std::string>{"O'Brien (0022) (First)", "O'Brien (0021) (Able)",
                                                           "O'Brien (0020) (Last, First)",
                                                           "Other (0007) (Sevens)", "Patient (0001)"}));
                       EXPECT_EQ(dlg.m_patientIds, (std::vector<int>{22, 21, 20, 7, 1}));
                       // Entry 3 is patient 7, the one set before the dialog opened.
                       EXPECT_EQ(combo->selection, 3);
                       EXPECT_EQ(d.IsDlgButtonChecked(IDC_IMPORT_PATIENT), 1);
                       EXPECT_EQ(d.GetDlgItemText(IDC_IMPORT_CITY), "Town");
                       ASSERT_TRUE(d.Click(ui::IDOK));
                   });
    ASSERT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_nPatientId, 7);

    // Another entry, then back and forth between new and existing.
    CDlgImportECG other;
    other.m_nPatientId = 7;
    std::strcpy(other.m_patientInfo.pname, "O'Brien");
    dialogs.Expect(IDD_IMPORT_ECG,
                   [&](ui::CDialog& d)
                   {
                       // Entry 2 is patient 20.
                       ASSERT_TRUE(d.Select(IDC_IMPORT_PATIENT_LIST, 2));
                       ASSERT_TRUE(d.Click(IDC_IMPORT_NEW_PATIENT));
                       // 0 stands for a patient not stored yet. Going back to the existing ones
                       // takes the id from the entry still selected, so 20 returns.
                       EXPECT_EQ(other.m_nPatientId, 0);
                       ASSERT_TRUE(d.Click(IDC_IMPORT_PATIENT));
                       ASSERT_TRUE(d.Click(ui::IDOK));
                   });
    ASSERT_EQ(other.DoModal(), ui::IDOK);
    EXPECT_EQ(other.m_nPatientId, 20);
}

TEST_F(ImportDialogsTest, NewPatientFromTheFile)
{
    struct Case
    {
        const char* name;
        const char* birth;
        const char* stored;
    } cases[] = {
        {"A/B?C", "05.03.2015", "A B?C|2015-03-05 00:00:00|D-1"},
        {"x<y>:z\"|\\", "", "x y  z   |1900-01-01 00:00:00|D-1"},
        {"Rex", "31/02/2015", "Rex|1900-01-01 00:00:00|D-1"},
        {"Rex", "2015-03-05", "Rex|1900-01-01 00:00:00|D-1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDlgImportECG dlg;
        std::strcpy(dlg.m_patientInfo.pname, c.name);
        std::strcpy(dlg.m_patientInfo.pbirthdate, c.birth);
        std::strcpy(dlg.m_patientInfo.dcmpid, "D-1");
        dialogs.Expect(IDD_IMPORT_ECG,
                       [](ui::CDialog& d)
                       {
                           ASSERT_TRUE(d.Click(IDC_IMPORT_NEW_PATIENT));
                           ASSERT_TRUE(d.Click(ui::IDOK));
                       });
        ASSERT_EQ(dlg.DoModal(), ui::IDOK);
        // After OK the member holds the id of the row just stored, which is how that row is found
        // here.
        EXPECT_EQ(Sqlite("SELECT pname, pbirthdate, dcmpid FROM Patient WHERE patient_ID = " +
                         std::to_string(dlg.m_nPatientId)),
                  c.stored);
    }
}

TEST_F(ImportDialogsTest, PatientDialogWithoutDatabase)
{
    // Removed before the dialog opens, so both reading the list and storing the new patient fail.
    fs::remove(db);
    CDlgImportECG dlg;
    dlg.m_nPatientId = 1;
    std::strcpy(dlg.m_patientInfo.pname, "Rex");
    boxes.Expect("The new patient cannot be stored in the repository:\ncannot open " + db.string() +
                 ": unable to open database file");
    dialogs.Expect(IDD_IMPORT_ECG,
                   [](ui::CDialog& d)
                   {
                       EXPECT_TRUE(d.Control(IDC_IMPORT_PATIENT_LIST)->items.empty());
                       EXPECT_EQ(d.GetDlgItemText(IDC_IMPORT_PNAME), "Rex");
                       // No entry to take: the patient stays.
                       ASSERT_TRUE(d.Click(IDC_IMPORT_PATIENT));
                       ASSERT_TRUE(d.Click(IDC_IMPORT_NEW_PATIENT));
                       ASSERT_TRUE(d.Click(ui::IDOK));
                       // OK could not store the patient, so the dialog stays open and has to be
                       // closed by hand, which makes DoModal return IDCANCEL.
                       EXPECT_FALSE(d.IsEnded());
                       d.Close();
                   });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
}

TEST_F(ImportDialogsTest, FilterDialog)
{
    struct Case
    {
        int preset;
        int click; // 0: none
        bool artefact;
        int expected;
    } cases[] = {
        {2, 0, true, 2}, {1, 0, false, 1}, {0, IDC_50HZ_FILTER, false, 1}, {1, IDC_NO_FILTER, true, 0}};
    for (const Case& c : cases)
    {
        CDlgImportFilter dlg;
        dlg.m_nPowerFilter = c.preset;
        dialogs.Expect(IDD_IMPORT_FILTER,
                       [&](ui::CDialog& d)
                       {
                           // The artefact box starts unchecked whatever the power filter preset
                           // is, so one click turns it on.
                           EXPECT_EQ(d.IsDlgButtonChecked(IDC_IMPORT_ARTEFACT), 0);
                           if (c.click)
                           {
                               ASSERT_TRUE(d.Click(c.click));
                           }
                           if (c.artefact)
                           {
                               ASSERT_TRUE(d.Click(IDC_IMPORT_ARTEFACT));
                           }
                           ASSERT_TRUE(d.Click(ui::IDOK));
                       });
        ASSERT_EQ(dlg.DoModal(), ui::IDOK);
        EXPECT_EQ(dlg.m_nPowerFilter, c.expected);
        EXPECT_EQ(dlg.m_bArtefactFilter, c.artefact);
    }
}

} // namespace repotest
