// Open & Manage ECG's worklist and PACS roads through the real program against peers on 127.0.0.1
// (Orthanc, wlmscpfs, dcmqrscp), and the busy display of every long command: the wait cursor comes and
// goes, also when the command fails.
#include "AppViewFixture.h"
#include "RexWorklist.h"

#include "platform/AtomicFile.h"
#include "platform/Dao.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Progress.h"
#include "recording/Fclass.h"
#include "repodata/RepositoryFiles.h"
#include "repository/DlgOpen.h"
#include "res/Resource.h"
#include "support/DicomPeers.h"
#include "support/SqliteTool.h"

#include <cstdio>
#include <fstream>
#include <gmock/gmock.h>

namespace fs = std::filesystem;
using namespace res;
using ::testing::Contains;
using ::testing::ElementsAre;

namespace
{

const std::string kOwnAE = "MIROVANTA";

class PacsRoadsTest : public apptest::AppViewTest
{
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        ui::SetCursorBackend(&cursors);
        ui::SetProgressBackend(&progress);
        ownPort = mvtest::FreePort();
        repo = home->Root() / "repo";
        fs::create_directories(repo);
    }
    void TearDown() override
    {
        AppViewTest::TearDown();
        ui::SetProgressBackend(nullptr);
        ui::SetCursorBackend(nullptr);
    }
    // The settings of a program whose PACS and worklist peers listen on these ports.
    void Settings(int pacsPort, const std::string& pacsAE, int worklistPort, const std::string& worklistAE)
    {
        mvtest::WriteFile(
            home->ConfigFile(),
            "[Options]\nRepository Path=" + repo.string() + "\nPACS Server=127.0.0.1\nPACS Server Port=" +
                std::to_string(pacsPort) + "\nAESCP=" + pacsAE + "\nAESCU=" + kOwnAE +
                "\nWorklist Server=127.0.0.1\nWorklist Server Port=" + std::to_string(worklistPort) +
                "\nWLAESCP=" + worklistAE + "\nLocal MoveSCU Port=" + std::to_string(ownPort) +
                "\nInstitution Name=Clinic\nDICOM Connection Timeout=2\nDICOM ACSE Timeout=2"
                "\nDICOM DIMSE Timeout=2\n");
    }
    std::string Sqlite(const std::string& sql) const { return mvtest::Sqlite(repo / "Ecg.db", sql); }
    // A recording of the patient, 40 s long, filed in the repository as the program names it.
    int Record(int patientId, const std::string& pname)
    {
        const mv::DateTime date{2024, 3, 2, 10, 5, 30};
        auto db = mv::dao::Database::Open(repo / "Ecg.db");
        const int ecgId = int(db.Insert("INSERT INTO Ecg (Patient_ID, ecg_date, ascno) VALUES (?, ?, ?)",
                                        {int64_t(patientId), date.Iso(), std::string("ACC-77")}));
        Fclass f;
        EXPECT_EQ(f.Create(RepositoryFiles::RecordingPath(pname, patientId, ecgId, date)), 1);
        std::vector<EcgRecord> r(20000);
        for (size_t i = 0; i < r.size(); ++i)
            r[i].SetChannel(0, i % 500 < 20 ? 190.87f : 0.f);
        EXPECT_TRUE(f.AppendRecords(r.data(), r.size()));
        EXPECT_TRUE(f.FinishCreate());
        return ecgId;
    }
    // Runs Open & Manage ECG with the script acting in it.
    void OpenDialog(std::function<void(CDlgOpen&)> script)
    {
        dialogs.Expect(IDD_OPEN,
                       [script](ui::CDialog& d)
                       {
                           auto* open = dynamic_cast<CDlgOpen*>(&d);
                           ASSERT_NE(open, nullptr);
                           script(*open);
                       });
        ASSERT_TRUE(Command(ui::ID_FILE_OPEN));
    }
    // Every busy state ended again and the arrow shows.
    void ExpectArrowBack()
    {
        EXPECT_FALSE(ui::IsBusy());
        EXPECT_EQ(ui::CurrentCursor(), ui::Cursor::Arrow);
        ASSERT_FALSE(cursors.busy.empty());
        EXPECT_TRUE(cursors.busy.front());
        EXPECT_FALSE(cursors.busy.back());
        cursors.busy.clear();
    }

    ui::ScriptedCursors cursors;
    ui::ScriptedProgress progress;
    fs::path repo;
    int ownPort = 0;
};

} // namespace

TEST_F(PacsRoadsTest, OrthancWorklistPickSendQueryAndRetrieveThroughTheDialog)
{
    mvtest::OrthancPeer orthanc(home->Root() / "orthanc", kOwnAE, ownPort);
    ASSERT_TRUE(orthanc.Started()) << orthanc.Log();
    ASSERT_TRUE(mvtest::DumpToDicom(apptest::kWorklistEntry, orthanc.WorklistFolder() / "rex.wl"));
    Settings(orthanc.DicomPort(), "ORTHANC", orthanc.DicomPort(), "ORTHANC");
    CEcgAppView* view = Start();
    ASSERT_NE(view, nullptr);

    // Load Worklist keeps the mode; the worklist shows the answer and the pick makes its patient active.
    OpenDialog(
        [&](CDlgOpen& d)
        {
            ASSERT_TRUE(d.Click(IDC_LOAD_WORKLIST));
            EXPECT_EQ(d.m_nViewMode, CDlgOpen::kActivePatient);
            ASSERT_TRUE(d.Click(IDC_SHOW_WORKLIST));
            ASSERT_EQ(d.ListRowCount(IDC_ECG_LIST), 1) << orthanc.Log();
            EXPECT_EQ(d.ListItemText(IDC_ECG_LIST, 0, 0), "P-77");
            EXPECT_EQ(d.ListItemText(IDC_ECG_LIST, 0, 2), "Rex");
            ASSERT_TRUE(d.DoubleClick(IDC_ECG_LIST, 0));
        });
    EXPECT_THAT(progress.shown, Contains("begin! Load Worklist"));
    ExpectArrowBack();
    const std::string pid = Sqlite("SELECT Patient_ID FROM Patient WHERE dcmpid = 'P-77'");
    ASSERT_FALSE(pid.empty());
    EXPECT_EQ(view->m_patientId, std::stoi(pid));
    EXPECT_FALSE(view->m_bEcgOpen);
    EXPECT_EQ(Sqlite("SELECT pname, olastname, ofirstname, ascno FROM Patient WHERE Patient_ID = " + pid),
              "Rex|Miller|Anna|ACC-77");

    // A recording of that patient, shown and sent to the PACS.
    const int recorded = Record(std::stoi(pid), "Rex");
    OpenDialog([](CDlgOpen& d) { ASSERT_TRUE(d.DoubleClick(IDC_ECG_LIST, 0)); });
    ASSERT_TRUE(view->m_bEcgOpen);
    ASSERT_EQ(view->m_ecgId, recorded);
    boxes.Expect("ECG successfully stored !");
    progress.shown.clear();
    ASSERT_TRUE(Command(ID_SEND_DICOM));
    EXPECT_EQ(progress.shown.front(), "begin! Send via DICOM");
    EXPECT_EQ(progress.shown.back(), "end");
    ExpectArrowBack();

    // Query PACS for the patient id, then the retrieve: a new recording, shown in the view.
    progress.shown.clear();
    OpenDialog(
        [&](CDlgOpen& d)
        {
            ASSERT_TRUE(d.Click(IDC_SHOW_PACS_LIST));
            ASSERT_TRUE(d.Type(IDC_PATIENT_ID_FILTER, "P-7"));
            ASSERT_TRUE(d.Click(IDC_QUERY_PACS));
            ASSERT_EQ(d.ListRowCount(IDC_ECG_LIST), 1) << orthanc.Log();
            EXPECT_EQ(d.ListItemText(IDC_ECG_LIST, 0, 2), "Rex");
            ASSERT_TRUE(d.DoubleClick(IDC_ECG_LIST, 0));
            EXPECT_TRUE(d.IsEnded());
        });
    EXPECT_THAT(progress.shown, Contains("begin! Query PACS"));
    EXPECT_THAT(progress.shown, Contains("begin! Retrieve from PACS"));
    ExpectArrowBack();
    const std::string newEcg = Sqlite("SELECT max(ecg_ID) FROM Ecg");
    ASSERT_NE(newEcg, std::to_string(recorded));
    EXPECT_EQ(view->m_ecgId, std::stoi(newEcg));
    EXPECT_TRUE(view->m_bEcgOpen);
    EXPECT_EQ(Sqlite("SELECT Patient_ID, ecg_date, ascno FROM Ecg WHERE ecg_ID = " + newEcg),
              pid + "|2024-03-02 10:05:30|ACC-77");
    ASSERT_TRUE(fs::exists(view->m_ecgPath));
    EXPECT_EQ(Sqlite("SELECT ecg_size FROM Ecg WHERE ecg_ID = " + newEcg),
              std::to_string(fs::file_size(view->m_ecgPath)));
    EXPECT_EQ(view->m_ecgFile.GetRecordCount(), 20000);
    // A retrieved recording is readable as every other recording of the repository is.
    EXPECT_EQ(fs::status(view->m_ecgPath).permissions() & fs::perms::all, fs::perms(mv::UsualFileMode()));
}

TEST_F(PacsRoadsTest, DcmtkPeersAndTheirFaultsLeaveTheDialogOpenAndTheArrowBack)
{
    // wlmscpfs serves the worklist; dcmqrscp is a PACS that does not know the program as destination.
    const int wlPort = mvtest::FreePort(), qrPort = mvtest::FreePort();
    const fs::path wl = home->Root() / "wl";
    fs::create_directories(wl / "WLSCP");
    ASSERT_TRUE(mvtest::DumpToDicom(apptest::kWorklistEntry, wl / "WLSCP" / "rex.wl"));
    std::ofstream(wl / "WLSCP" / "lockfile");
    mvtest::PeerProcess wlm({"wlmscpfs", "-dfr", "-dfp", wl.string(), std::to_string(wlPort)},
                            home->Root() / "wlm.log", wlPort);
    ASSERT_TRUE(wlm.Started());
    const fs::path qrStore = home->Root() / "qr";
    fs::create_directories(qrStore);
    const fs::path cfg = home->Root() / "dcmqrscp.cfg";
    std::ofstream(cfg) << "NetworkTCPPort = " << qrPort << "\nMaxPDUSize = 16384\nMaxAssociations = 16\n"
                       << "HostTable BEGIN\nHostTable END\nVendorTable BEGIN\nVendorTable END\n"
                       << "AETable BEGIN\nPACS " << qrStore.string()
                       << " RW (200, 1024mb) ANY\nAETable END\n";
    auto qr = std::make_unique<mvtest::PeerProcess>(
        std::vector<std::string>{"dcmqrscp", "-c", cfg.string(), std::to_string(qrPort)},
        home->Root() / "qr.log", qrPort);
    ASSERT_TRUE(qr->Started());
    Settings(qrPort, "PACS", wlPort, "WLSCP");
    CEcgAppView* view = Start();
    ASSERT_NE(view, nullptr);

    OpenDialog(
        [&](CDlgOpen& d)
        {
            ASSERT_TRUE(d.Click(IDC_SHOW_WORKLIST));
            ASSERT_TRUE(d.Click(IDC_LOAD_WORKLIST));
            ASSERT_EQ(d.ListRowCount(IDC_ECG_LIST), 1) << wlm.Log();
            ASSERT_TRUE(d.DoubleClick(IDC_ECG_LIST, 0));
        });
    ExpectArrowBack();
    const std::string pid = Sqlite("SELECT Patient_ID FROM Patient WHERE dcmpid = 'P-77'");
    ASSERT_FALSE(pid.empty());
    EXPECT_EQ(view->m_patientId, std::stoi(pid));

    const int recorded = Record(std::stoi(pid), "Rex");
    OpenDialog([](CDlgOpen& d) { ASSERT_TRUE(d.DoubleClick(IDC_ECG_LIST, 0)); });
    ASSERT_EQ(view->m_ecgId, recorded);
    boxes.Expect("ECG successfully stored !");
    ASSERT_TRUE(Command(ID_SEND_DICOM));
    ExpectArrowBack();
    boxes.Clear();

    // The study is listed, but its retrieve fails: the message, the dialog stays, nothing is added.
    const std::string ecgRows = Sqlite("SELECT count(*) FROM Ecg");
    OpenDialog(
        [&](CDlgOpen& d)
        {
            ASSERT_TRUE(d.Click(IDC_SHOW_PACS_LIST));
            ASSERT_TRUE(d.Click(IDC_QUERY_PACS));
            ASSERT_EQ(d.ListRowCount(IDC_ECG_LIST), 1) << qr->Log();
            ASSERT_TRUE(d.DoubleClick(IDC_ECG_LIST, 0));
            EXPECT_FALSE(d.IsEnded());
            ASSERT_EQ(boxes.Texts().size(), 1u);
            EXPECT_EQ(boxes.Texts()[0].rfind("Failed to retrieve file from PACS", 0), 0u) << boxes.Texts()[0];
            boxes.Clear();
            d.EndDialog(ui::IDCANCEL);
        });
    ExpectArrowBack();
    EXPECT_EQ(Sqlite("SELECT count(*) FROM Ecg"), ecgRows);
    EXPECT_EQ(view->m_ecgId, recorded);

    // A PACS that is gone: Query PACS says so and the list keeps what it held.
    qr.reset();
    OpenDialog(
        [&](CDlgOpen& d)
        {
            ASSERT_TRUE(d.Click(IDC_SHOW_PACS_LIST));
            ASSERT_TRUE(d.Click(IDC_QUERY_PACS));
            EXPECT_EQ(boxes.Texts().size(), 1u);
            boxes.Clear();
            EXPECT_EQ(d.ListRowCount(IDC_ECG_LIST), 1);
            d.EndDialog(ui::IDCANCEL);
        });
    ExpectArrowBack();
}

// Each long command shows the wait cursor while it runs and the arrow afterwards, whether it ends in
// success or in a failure with its message.
TEST_F(PacsRoadsTest, LongCommandsShowTheWaitCursorAndPutTheArrowBack)
{
    const int deadPort = mvtest::FreePort();
    Settings(deadPort, "PACS", deadPort, "WLSCP");
    CEcgAppView* view = Start();
    ASSERT_NE(view, nullptr);
    const int recorded = Record(1, view->m_strPatientTexts[0]);
    OpenDialog([](CDlgOpen& d) { ASSERT_TRUE(d.DoubleClick(IDC_ECG_LIST, 0)); });
    ASSERT_EQ(view->m_ecgId, recorded);
    ui::ScriptedFileDialogs files;
    ui::SetFileDialogBackend(&files);
    // The peers are down and no service is configured; export and report succeed.
    const struct
    {
        const char* name;
        const char* box; // the beginning of the one box shown, or nullptr for none
        std::function<void()> run;
    } commands[] = {
        {"Send via DICOM", "Association Request Failed", [&] { view->OnSendDicom(); }},
        {"worklist query", "Association Request Failed", [&] { view->OnWorklistQuery(); }},
        {"Export ECG", nullptr,
         [&]
         {
             files.ExpectChoose((repo / "export.dce").string());
             view->OnExportEcg();
             EXPECT_TRUE(fs::exists(repo / "export.dce"));
         }},
        {"Save As PDF", nullptr,
         [&]
         {
             files.ExpectChoose((repo / "report.pdf").string());
             view->OnSaveAsPdf();
             EXPECT_TRUE(fs::exists(repo / "report.pdf"));
         }},
        {"Upload Now", "No telemedicine service", [&] { view->OnUploadNow(); }},
        {"Upload Later", "No telemedicine service", [&] { view->OnUploadLater(); }},
    };
    for (const auto& c : commands)
    {
        SCOPED_TRACE(c.name);
        cursors.busy.clear();
        c.run();
        ExpectArrowBack();
        const std::vector<std::string> texts = boxes.Texts();
        if (c.box)
        {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].rfind(c.box, 0), 0u) << texts[0];
        }
        else
            EXPECT_TRUE(texts.empty());
        boxes.Clear();
    }
    EXPECT_EQ(files.Unexpected(), 0);
    ui::SetFileDialogBackend(nullptr);
}
