// Select & Manage Patient under the scripted backend: the list, enable rules, New, Save and Delete.
#include "RepoFixture.h"

#include "repository/DlgPatient.h"
#include "res/Resource.h"

#include <filesystem>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using namespace res;

namespace repotest
{

// Drives the patient dialog step by step and compares three things after each step: the controls,
// m_nPatientId and the rows in the Patient table. Open starts the dialog without a modal loop, so
// a test can look between two clicks. The dialog moves between showing a patient, editing one and
// entering a new one, and Enabled turns each of these states into one row of flags. Patient 1 is a
// placeholder that can be chosen but neither edited nor deleted.
class DlgPatientTest : public RepoTest
{
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        // The names sort differently from the ids, so an index mistaken for an id is noticed.
        // Patient 3 gets a recording, which blocks deleting; patient 4 has none.
        AddPatient(2, "Rex", "R-2", "Miller", "Anna");
        AddPatient(3, "Doe^Bello", "B-3", "Doe", "Jo");
        AddPatient(4, "Anton", "A-4", "Zed", "");
        AddEcg(1, 3, "2024-03-05 10:00:00", 100);
    }
    std::unique_ptr<CDlgPatient> Open(int patientId)
    {
        auto dlg = std::make_unique<CDlgPatient>(*FindDialog(IDD_PATIENT));
        // The id has to be set before InitDialog, which selects the list entry from it.
        dlg->m_nPatientId = patientId;
        dlg->InitDialog();
        return dlg;
    }
    // The flags stand in this order in the expected rows below: OK, New, Save, Delete, then
    // patient id, last name and first name.
    static std::vector<bool> Enabled(const CDlgPatient& d)
    {
        return {d.IsDlgItemEnabled(ui::IDOK),           d.IsDlgItemEnabled(IDC_PATIENT_NEW),
                d.IsDlgItemEnabled(IDC_PATIENT_SAVE),   d.IsDlgItemEnabled(IDC_DELETE),
                d.IsDlgItemEnabled(IDC_PATIENT_DCMPID), d.IsDlgItemEnabled(IDC_OWNER_LASTNAME),
                d.IsDlgItemEnabled(IDC_OWNER_FIRSTNAME)};
    }
};

TEST_F(DlgPatientTest, PlaceholderPatientIsSelectedAndCannotBeEdited)
{
    auto dlg = Open(1);
    EXPECT_THAT(dlg->Control(IDC_PATIENT_LIST)->items,
                ElementsAre("Anton (#0004)", "Doe^Bello (#0003)", "Patient (#0001)", "Rex (#0002)"));
    // The ids run parallel to the list entries: entry 2 is "Patient (#0001)", so index 2 holds 1.
    // Selecting and OK depend on both having the same order.
    EXPECT_THAT(dlg->m_patientIds, ElementsAre(4, 3, 1, 2));
    EXPECT_EQ(dlg->GetCurSel(IDC_PATIENT_LIST), 2);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_OWNER_LASTNAME), "Lastname");
    EXPECT_EQ(dlg->GetDlgItemText(IDC_OWNER_FIRSTNAME), "Firstname");
    EXPECT_THAT(Enabled(*dlg), ElementsAre(true, true, false, false, false, false, false));
    EXPECT_TRUE(dlg->IsDlgItemVisible(IDC_PATIENT_LIST));
    EXPECT_FALSE(dlg->IsDlgItemVisible(IDC_NEW_PATIENT_NAME));
    // Type reports false on a disabled field.
    EXPECT_FALSE(dlg->Type(IDC_OWNER_LASTNAME, "x"));
    boxes.Expect("This patient can not be deleted!");
    // The handler is called directly because the button is disabled for this patient; it has to
    // refuse by itself as well.
    dlg->OnDelete();
    EXPECT_EQ(boxes.Shown().back().caption, "Error");
}

TEST_F(DlgPatientTest, SelectingEditingAndSavingAnExistingPatient)
{
    auto dlg = Open(1);
    // Entry 3 is "Rex (#0002)" in the sorted list.
    ASSERT_TRUE(dlg->Select(IDC_PATIENT_LIST, 3));
    EXPECT_EQ(dlg->m_nPatientId, 2);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_PATIENT_DCMPID), "R-2");
    EXPECT_EQ(dlg->GetDlgItemText(IDC_OWNER_LASTNAME), "Miller");
    EXPECT_THAT(Enabled(*dlg), ElementsAre(true, true, false, true, true, true, true));
    // Typing moves the buttons to edit state until Save.
    ASSERT_TRUE(dlg->Type(IDC_OWNER_LASTNAME, ""));
    // While an edit is open, OK, New and Delete are off, so it cannot be left behind by choosing,
    // adding or deleting a patient.
    EXPECT_THAT(Enabled(*dlg), ElementsAre(false, false, true, false, true, true, true));
    ASSERT_TRUE(dlg->Type(IDC_OWNER_FIRSTNAME, "Berta"));
    // An existing patient may be saved with an empty id and last name, both of which a new patient
    // must have.
    ASSERT_TRUE(dlg->Type(IDC_PATIENT_DCMPID, ""));
    ASSERT_TRUE(dlg->Click(IDC_PATIENT_SAVE));
    EXPECT_THAT(Enabled(*dlg), ElementsAre(true, true, false, true, true, true, true));
    // The name has no field for an existing patient and stays "Rex"; the two emptied columns come
    // back as empty text.
    EXPECT_EQ(Sqlite("SELECT pname, olastname, ofirstname, dcmpid FROM Patient WHERE patient_ID = 2"),
              "Rex||Berta|");
    EXPECT_EQ(dlg->GetCurSel(IDC_PATIENT_LIST), 3);
    ASSERT_TRUE(dlg->Click(ui::IDOK));
    EXPECT_EQ(dlg->Result(), ui::IDOK);
    EXPECT_EQ(dlg->m_nPatientId, 2);
}

TEST_F(DlgPatientTest, NewPatientChecksItsTextsThenIsStoredCleanedAndSelected)
{
    auto dlg = Open(2);
    ASSERT_TRUE(dlg->Click(IDC_PATIENT_NEW));
    EXPECT_TRUE(dlg->m_bNewPatient);
    EXPECT_FALSE(dlg->IsDlgItemVisible(IDC_PATIENT_LIST));
    EXPECT_TRUE(dlg->IsDlgItemVisible(IDC_NEW_PATIENT_NAME));
    EXPECT_EQ(dlg->Focus(), IDC_NEW_PATIENT_NAME);
    // Enter now triggers Save instead of OK, until the patient is stored.
    EXPECT_EQ(dlg->GetDefID(), IDC_PATIENT_SAVE);
    EXPECT_THAT(Enabled(*dlg), ElementsAre(false, false, true, false, true, true, true));
    EXPECT_EQ(dlg->GetDlgItemText(IDC_OWNER_LASTNAME), "");

    // Kept as text and compared after the refused saves, to show that none of them left a row
    // behind.
    const std::string count = Sqlite("SELECT count(*) FROM Patient");
    // The checks run in a fixed order and stop at the first gap: name, patient id, last name.
    // Filling one field per try brings up each message in turn.
    boxes.Expect("Please enter the patient name!");
    dlg->Click(IDC_PATIENT_SAVE);
    ASSERT_TRUE(dlg->Type(IDC_NEW_PATIENT_NAME, "Rex?*"));
    boxes.Expect("Please enter the Patient Id!");
    dlg->Click(IDC_PATIENT_SAVE);
    ASSERT_TRUE(dlg->Type(IDC_PATIENT_DCMPID, "N-9"));
    boxes.Expect("Please enter the owners lastname!");
    dlg->Click(IDC_PATIENT_SAVE);
    for (const auto& b : boxes.Shown())
        EXPECT_EQ(b.caption, "Error");
    EXPECT_EQ(Sqlite("SELECT count(*) FROM Patient"), count);
    EXPECT_TRUE(dlg->m_bNewPatient);
    // The refused saves leave the typed text alone; the cleaning shows in the stored row and the
    // list.
    EXPECT_EQ(dlg->GetDlgItemText(IDC_NEW_PATIENT_NAME), "Rex?*");

    // A text longer than its column is refused by name, and nothing is written.
    ASSERT_TRUE(dlg->Type(IDC_OWNER_LASTNAME, std::string(101, 'L')));
    boxes.Expect("The owner's last name is too long (at most 100 characters). Nothing was saved.");
    dlg->Click(IDC_PATIENT_SAVE);
    EXPECT_EQ(Sqlite("SELECT count(*) FROM Patient"), count);

    ASSERT_TRUE(dlg->Type(IDC_OWNER_LASTNAME, "Smith"));
    ASSERT_TRUE(dlg->Click(IDC_PATIENT_SAVE));
    EXPECT_FALSE(dlg->m_bNewPatient);
    EXPECT_EQ(dlg->GetDefID(), ui::IDOK);
    const std::string id = Sqlite("SELECT max(patient_ID) FROM Patient");
    EXPECT_EQ(std::to_string(dlg->m_nPatientId), id);
    // The brackets make trailing blanks visible: "?" and "*" each became one blank, so "Rex?*" is
    // stored as "Rex" and two blanks.
    EXPECT_EQ(Sqlite("SELECT '[' || pname || ']', olastname, ofirstname, dcmpid, ascno FROM Patient WHERE "
                     "patient_ID = " +
                     id),
              "[Rex  ]|Smith||N-9|");
    // Two blanks from the name and one before the bracket make three; the zeros fill a one-digit
    // id up to four places.
    EXPECT_EQ(dlg->GetDlgItemText(IDC_PATIENT_LIST), "Rex   (#000" + id + ")");
    EXPECT_TRUE(dlg->IsDlgItemVisible(IDC_PATIENT_LIST));
    EXPECT_FALSE(dlg->IsDlgItemVisible(IDC_NEW_PATIENT_NAME));
}

TEST_F(DlgPatientTest, DeleteOnlyAPatientWithoutRecordingsAfterConfirming)
{
    auto dlg = Open(3);
    boxes.Expect("Please delete all ECG files of this patient first!");
    ASSERT_TRUE(dlg->Click(IDC_DELETE));
    EXPECT_EQ(Sqlite("SELECT count(*) FROM Patient WHERE patient_ID = 3"), "1");

    ASSERT_TRUE(dlg->Select(IDC_PATIENT_LIST, 0)); // Anton
    // Answering Cancel must leave the row, so the same click is tried again below with OK.
    boxes.Expect("Delete patient?", ui::IDCANCEL);
    ASSERT_TRUE(dlg->Click(IDC_DELETE));
    EXPECT_EQ(Sqlite("SELECT count(*) FROM Patient WHERE patient_ID = 4"), "1");
    boxes.Expect("Delete patient?", ui::IDOK);
    ASSERT_TRUE(dlg->Click(IDC_DELETE));
    EXPECT_EQ(boxes.Shown().back().caption, "Delete");
    EXPECT_EQ(Sqlite("SELECT count(*) FROM Patient WHERE patient_ID = 4"), "0");
    // With its patient gone, the dialog falls back to the placeholder, which also switches Delete
    // off.
    EXPECT_EQ(dlg->m_nPatientId, 1);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_PATIENT_LIST), "Patient (#0001)");
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_DELETE));
}

TEST_F(DlgPatientTest, OkWithoutASelectedEntryKeepsThePatient)
{
    // No patient 77 exists, so no entry is selected and OK has no id to take from the list.
    auto dlg = Open(77);
    EXPECT_EQ(dlg->GetCurSel(IDC_PATIENT_LIST), -1);
    ASSERT_TRUE(dlg->Click(ui::IDOK));
    EXPECT_EQ(dlg->Result(), ui::IDOK);
    EXPECT_EQ(dlg->m_nPatientId, 77);

    // A database that cannot be opened leaves the list empty and the patient as it was.
    std::filesystem::rename(db, repo / "moved.db");
    // The list stays empty here too, and OK must not turn patient 2 into something else.
    auto broken = Open(2);
    EXPECT_TRUE(broken->Control(IDC_PATIENT_LIST)->items.empty());
    ASSERT_TRUE(broken->Click(ui::IDOK));
    EXPECT_EQ(broken->m_nPatientId, 2);
}

} // namespace repotest
