// The view's Select & Manage Patient and Open & Manage ECG commands with their dialogs scripted.
#include "RepoFixture.h"

#include "app/EcgAppView.h"
#include "platform/sound/Sound.h"
#include "recording/Fclass.h"
#include "repository/DlgOpen.h"
#include "repository/DlgPatient.h"
#include "repository/RepositoryCommands.h"
#include "res/Resource.h"

#include <filesystem>

using namespace res;
namespace fs = std::filesystem;

namespace repotest
{

// Runs the view's patient and open commands from the menu id to the finished state. A callback
// queued in dialogs plays the user and boxes holds the message texts awaited; both have to be
// queued before OnCmdMsg, because the dialog opens and ends inside that call. Afterwards the tests
// compare the view's members, the stored "Patient ID" option and the files on disk. Record
// supplies recordings that exist both as a database row and as a real file, so that the two can be
// made to disagree.
class CommandsTest : public RepoTest
{
protected:
    // The base comes first because AddPatient needs its database. The view is built last, when
    // repository and sound sink are ready, and starts with patient 1.
    void SetUp() override
    {
        RepoTest::SetUp();
        mv::sound::SetSink(&sink);
        AddPatient(2, "Doe^Rex", "R-2", "Doe", "Jo");
        view = std::make_unique<CEcgAppView>();
    }
    // Runs in the reverse order of SetUp: the view goes while the repository still stands, and the
    // global sink pointer is cleared before the sink member it points to is destroyed.
    void TearDown() override
    {
        view.reset();
        mv::sound::SetSink(nullptr);
        RepoTest::TearDown();
    }
    // A recording of ten seconds in the repository, named by the rule.
    fs::path Record(int ecgId, int patientId, const std::string& date, int ecgMode = 3)
    {
        // The row is entered first because AddEcg returns the path the file must have. Its size is
        // not known yet, so 0 is stored and replaced at the end.
        fs::path path = AddEcg(ecgId, patientId, date, 0);
        Fclass f;
        f.GetRecordingInfo().ecgMode = ecgMode;
        EXPECT_EQ(f.Create(path), 1);
        // 5000 zeroed records of 2 ms each make the ten seconds.
        std::vector<EcgRecord> records(5000);
        EXPECT_TRUE(f.AppendRecords(records.data(), records.size()));
        EXPECT_TRUE(f.FinishCreate());
        // The size is read after FinishCreate, when the file is complete, so row and file agree.
        Sqlite("UPDATE Ecg SET ecg_size = " + std::to_string(fs::file_size(path)) +
               " WHERE ecg_ID = " + std::to_string(ecgId));
        return path;
    }
    mv::sound::RecordingSink sink{0.01};
    std::unique_ptr<CEcgAppView> view;
};

TEST_F(CommandsTest, SelectPatientMakesTheChosenPatientActive)
{
    ASSERT_EQ(view->m_patientId, 1);
    dialogs.Expect(IDD_PATIENT,
                   [](ui::CDialog& d)
                   {
                       auto& dlg = static_cast<CDlgPatient&>(d);
                       EXPECT_EQ(dlg.GetDlgItemText(IDC_PATIENT_LIST), "Patient (#0001)");
                       // The list is sorted by name, so "Doe^Rex" stands at 0, ahead of "Patient".
                       ASSERT_TRUE(dlg.Select(IDC_PATIENT_LIST, 0));
                       ASSERT_TRUE(dlg.Click(ui::IDOK));
                   });
    // Set by hand so that the check below proves that choosing a patient clears it.
    state->m_bStartedWithDicomFile = true;
    view->OnCmdMsg(ID_SELECT_PATIENT);
    EXPECT_EQ(view->m_patientId, 2);
    EXPECT_EQ(app->GetProfileInt("Options", "Patient ID", 0), 2);
    EXPECT_EQ(view->m_strPatientTexts[0], "Doe^Rex");
    EXPECT_EQ(view->m_ecgId, -1);
    EXPECT_FALSE(state->m_bStartedWithDicomFile);

    // Cancel keeps the patient; edits made before it are loaded all the same.
    dialogs.Expect(IDD_PATIENT,
                   [](ui::CDialog& d)
                   {
                       // Save writes the new last name to the database at once; Close then ends
                       // the dialog without OK.
                       ASSERT_TRUE(d.Type(IDC_OWNER_LASTNAME, "Smith"));
                       ASSERT_TRUE(d.Click(IDC_PATIENT_SAVE));
                       d.Close();
                   });
    view->OnCmdMsg(ID_SELECT_PATIENT);
    EXPECT_EQ(view->m_patientId, 2);
    EXPECT_EQ(view->m_strPatientTexts[4], "Smith");
}

TEST_F(CommandsTest, APatientThatCannotBeLoadedStaysActiveAndTheUserIsTold)
{
    view->m_patientId = 2;
    dialogs.Expect(IDD_PATIENT,
                   [this](ui::CDialog& d)
                   {
                       // The database is moved away while the dialog is already open: its list
                       // could still be read, and the load that follows OK is the one that fails.
                       fs::rename(db, repo / "away.db");
                       d.Click(ui::IDOK);
                   });
    boxes.Expect(
        "The repository database cannot be opened, so the patient's data cannot be shown. The active "
        "patient stays patient 2.");
    view->OnCmdMsg(ID_SELECT_PATIENT);
    EXPECT_EQ(view->m_patientId, 2);
}

TEST_F(CommandsTest, OpenShowsTheRecordingPicked)
{
    const fs::path file = Record(30, 2, "2024-03-05 10:11:12");
    // "Doe^Rex" with its caret replaced, the patient in four digits, the recording in five, then
    // date and time.
    EXPECT_EQ(file.filename(), "Doe_Rex_0002_00030_20240305_101112.ecg");
    view->m_patientId = 2;
    dialogs.Expect(IDD_OPEN,
                   [](ui::CDialog& d)
                   {
                       ASSERT_EQ(d.ListRowCount(IDC_ECG_LIST), 1);
                       EXPECT_EQ(d.ListItemText(IDC_ECG_LIST, 0, 1), "00030");
                       ASSERT_TRUE(d.SelectRow(IDC_ECG_LIST, 0));
                       ASSERT_TRUE(d.Click(ui::IDOK));
                   });
    view->OnCmdMsg(ui::ID_FILE_OPEN);
    EXPECT_TRUE(view->m_bEcgOpen);
    EXPECT_EQ(view->m_ecgId, 30);
    EXPECT_EQ(view->m_patientId, 2);
    EXPECT_EQ(view->m_ecgPath, file.string());
    // The results path is the recording's with the extension .pda. It is set although no such file
    // was written, hence the closed state checked next.
    EXPECT_EQ(view->m_resultPath, (repo / "Doe_Rex_0002_00030_20240305_101112.pda").string());
    EXPECT_FALSE(view->m_bResultFileOpen);
    EXPECT_TRUE(view->m_hScrollBar.enabled);
    EXPECT_EQ(app->GetProfileInt("Options", "Patient ID", 0), 2);

    // Deleting the shown recording and cancelling leaves the view without a recording.
    dialogs.Expect(IDD_OPEN,
                   [this](ui::CDialog& d)
                   {
                       ASSERT_TRUE(d.SelectRow(IDC_ECG_LIST, 0));
                       // Queued inside the callback, just ahead of the click that raises the
                       // question.
                       boxes.Expect("Delete ECG file?", ui::IDOK);
                       ASSERT_TRUE(d.Click(IDC_DELETE));
                       d.Close();
                   });
    // The dialog ends without a pick, yet the view has to notice that the recording it shows was
    // deleted and let go of it.
    view->OnCmdMsg(ui::ID_FILE_OPEN);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(view->m_bEcgOpen);
    EXPECT_EQ(view->m_ecgId, -1);
    EXPECT_TRUE(view->m_ecgPath.empty());
    EXPECT_FALSE(view->m_hScrollBar.enabled);
}

TEST_F(CommandsTest, ARecordingWhoseFileIsGoneShowsTheFileError)
{
    const fs::path file = Record(31, 2, "2024-03-05 10:11:12");
    // The file goes but its row stays, so the list still offers the recording and the failure
    // comes when the view opens it.
    fs::remove(file);
    view->m_patientId = 2;
    dialogs.Expect(IDD_OPEN,
                   [](ui::CDialog& d)
                   {
                       ASSERT_TRUE(d.SelectRow(IDC_ECG_LIST, 0));
                       ASSERT_TRUE(d.Click(ui::IDOK));
                   });
    boxes.Expect("Failed to open file!");
    view->OnCmdMsg(ui::ID_FILE_OPEN);
    EXPECT_FALSE(view->m_bEcgOpen);
    EXPECT_EQ(view->m_patientId, 2);
}

} // namespace repotest

namespace repotest
{

namespace
{

// A worklist pick that makes patient 3 active, as the network services will.
class PickingNetwork : public COpenDialogNetwork
{
public:
    void LoadWorklist() override {}
    void QueryPacs(const std::string&) override {}
    // Any row gives patient 3, so a test using this class has to add that patient first, or the
    // view has nobody to load.
    bool PickWorklist(int, int& patientId) override
    {
        patientId = 3;
        return true;
    }
    bool RetrieveStudy(int, int&, int64_t&) override { return false; }
};

} // namespace

// A repository folder may hold a "^" of its own: only the file's name has it replaced.
class CaretFolderCommandsTest : public CommandsTest
{
protected:
    // Set in the constructor because GoogleTest runs it before SetUp, where the base prepares the
    // repository.
    CaretFolderCommandsTest() { repoFolder = "Vets^Repo"; }
};

TEST_F(CaretFolderCommandsTest, ARecordingInAFolderWithACaretOpens)
{
    const fs::path file = Record(31, 2, "2024-03-05 10:11:12");
    EXPECT_EQ(file.filename(), "Doe_Rex_0002_00031_20240305_101112.ecg");
    view->m_patientId = 2;
    dialogs.Expect(IDD_OPEN,
                   [](ui::CDialog& d)
                   {
                       ASSERT_TRUE(d.SelectRow(IDC_ECG_LIST, 0));
                       ASSERT_TRUE(d.Click(ui::IDOK));
                   });
    view->OnCmdMsg(ui::ID_FILE_OPEN);
    EXPECT_TRUE(view->m_bEcgOpen);
    // The folder keeps its caret: replacing it across the whole path would look for a "Vets_Repo"
    // that does not exist.
    EXPECT_EQ(view->m_ecgPath, file.string());
}

TEST_F(CommandsTest, AFoetusRecordingOpensInFoetusModeWithoutResultsCompanion)
{
    Record(32, 2, "2024-03-05 10:11:12", 4);
    view->m_patientId = 2;
    // A double click both picks the row and ends the dialog, with no OK needed.
    dialogs.Expect(IDD_OPEN, [](ui::CDialog& d) { ASSERT_TRUE(d.DoubleClick(IDC_ECG_LIST, 0)); });
    view->OnCmdMsg(ui::ID_FILE_OPEN);
    EXPECT_TRUE(view->m_bEcgOpen);
    EXPECT_TRUE(view->m_bFoetusMode);
    EXPECT_EQ(view->m_nEcgMode, 4);
    // Mode 3 recordings get a .pda path here; a mode 4 recording gets an empty one.
    EXPECT_TRUE(view->m_resultPath.empty());
}

TEST_F(CommandsTest, AWorklistPickMakesThePatientActiveAndShowsNoRecording)
{
    AddPatient(3, "Luna", "L-3");
    // The worklist says "Berg^Luna" while the patient table says "Luna", so the text checked at
    // the end shows which of the two was loaded.
    Sqlite("INSERT INTO Worklist (dcmpid, ascno, pname) VALUES ('L-3', 'd', 'Berg^Luna')");
    const fs::path file = Record(33, 2, "2024-03-05 10:11:12");
    view->m_patientId = 2;
    // A recording is opened first, so that the later pick has something to close.
    dialogs.Expect(IDD_OPEN, [](ui::CDialog& d) { ASSERT_TRUE(d.DoubleClick(IDC_ECG_LIST, 0)); });
    view->OnCmdMsg(ui::ID_FILE_OPEN);
    ASSERT_TRUE(view->m_bEcgOpen);

    PickingNetwork net;
    // The pointer is global and net is a local, so it is set back to null before the test returns.
    SetOpenDialogNetwork(&net);
    dialogs.Expect(IDD_OPEN,
                   [](ui::CDialog& d)
                   {
                       ASSERT_TRUE(d.Click(IDC_SHOW_WORKLIST));
                       ASSERT_TRUE(d.DoubleClick(IDC_ECG_LIST, 0));
                   });
    view->OnCmdMsg(ui::ID_FILE_OPEN);
    SetOpenDialogNetwork(nullptr);
    EXPECT_EQ(view->m_patientId, 3);
    EXPECT_EQ(app->GetProfileInt("Options", "Patient ID", 0), 3);
    EXPECT_EQ(view->m_strPatientTexts[0], "Luna");
    EXPECT_FALSE(view->m_bEcgOpen);
    // Closing the recording in the view must not touch its file.
    EXPECT_TRUE(fs::exists(file));
}

} // namespace repotest
