// The real program on a display of its own against Orthanc: Open & Manage ECG loads the worklist and picks
// its patient, opens the patient's recording, Send via DICOM stores it, Query PACS lists it and the
// retrieve files it as a new recording; the last screenshot is kept.
#include "ProgramRun.h"
#include "RexWorklist.h"

#include "platform/Dao.h"
#include "recording/Fclass.h"
#include "res/Resource.h"
#include "support/DicomPeers.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace
{

// Drives the installed repository, a DICOM peer and a scripted program through one round trip,
// then checks what was left behind. The test first fills the settings, the database and a
// recording file, then writes the probe script, opens a display and starts the program. Nothing is
// checked while the program runs: after it exits, its effects are read from the database, from
// Orthanc and from the data folder.
class PacsRoadsShowTest : public mvtest::HomeTest
{
};

} // namespace

TEST_F(PacsRoadsShowTest, WorklistPickSendQueryAndRetrieveAgainstOrthanc)
{
    // The port is chosen before the peer exists because Orthanc and the settings below must name
    // the same one: a retrieve is delivered to the AE title and port that Orthanc knows, here
    // MIROVANTA and ownPort.
    const int ownPort = mvtest::FreePort();
    mvtest::OrthancPeer orthanc(home->Root() / "orthanc", "MIROVANTA", ownPort);
    ASSERT_TRUE(orthanc.Started()) << orthanc.Log();
    ASSERT_TRUE(mvtest::DumpToDicom(apptest::kWorklistEntry, orthanc.WorklistFolder() / "rex.wl"));
    const std::string port = std::to_string(orthanc.DicomPort());
    mvtest::WriteFile(
        home->ConfigFile(),
        "[Options]\nPACS Server=127.0.0.1\nPACS Server Port=" + port +
            "\nAESCP=ORTHANC\nAESCU=MIROVANTA\nWorklist Server=127.0.0.1\nWorklist Server Port=" + port +
            "\nWLAESCP=ORTHANC\nLocal MoveSCU Port=" + std::to_string(ownPort) +
            "\nInstitution Name=Clinic\nDICOM Connection Timeout=5\nDICOM ACSE Timeout=5\n"
            "DICOM DIMSE Timeout=5\n");

    // The repository: Rex, whom the worklist names, with one recording of 40 s.
    const fs::path data = apptest::DataFolder();
    const fs::path db = apptest::MakeRepository(data);
    ASSERT_FALSE(db.empty());
    // The name carries patient 2, recording 5 and the recording time, so it has to agree with the
    // two rows inserted below.
    const fs::path ecg = data / "Rex_0002_00005_20240302_100530.ecg";
    {
        Fclass f;
        ASSERT_EQ(f.Create(ecg), 1);
        std::vector<EcgRecord> records(20000);
        // 20000 records in 40 s are 500 a second, so this gives one pulse of 20 records each
        // second, 40 in all.
        for (size_t i = 0; i < records.size(); ++i)
            records[i].SetChannel(0, (i % 500) < 20 ? 190.87f : 0.0f);
        ASSERT_TRUE(f.AppendRecords(records.data(), records.size()));
        ASSERT_TRUE(f.FinishCreate());
        mv::dao::Database d = mv::dao::Database::Open(db);
        // The row has no ascno, so the value found after the run can only have come from the
        // worklist pick.
        d.Execute("INSERT INTO Patient (patient_ID, pname, olastname, ofirstname, dcmpid) VALUES (2, 'Rex', "
                  "'Miller', 'Anna', 'P-77')");
        // Inserted after FinishCreate, since ecg_size is taken from the finished file.
        d.Execute("INSERT INTO Ecg (ecg_ID, patient_ID, ecg_date, ecg_size, ascno) VALUES (5, 2, "
                  "'2024-03-02 10:05:30', ?, 'ACC-77')",
                  {int64_t(fs::file_size(ecg))});
    }

    const fs::path shot = fs::path(MIROVANTA_ARTEFACTS) / "mirovanta-pacs-retrieved.png";
    // A picture left by an earlier run would satisfy the last check.
    fs::remove(shot);
    const fs::path script = home->Root() / "probe";
    const std::string open = "command " + std::to_string(ui::ID_FILE_OPEN) + "\n";
    const std::string pickFirst =
        "select " + std::to_string(res::IDC_ECG_LIST) + " 0\nclick " + std::to_string(ui::IDOK) + "\n";
    // The first row is picked three times: in the worklist, among the patient's recordings and in
    // the PACS list. The return key answers the box shown after the send.
    mvtest::WriteFile(script, "wait\n" + open + "wait\nclick " + std::to_string(res::IDC_SHOW_WORKLIST) +
                                  "\nclick " + std::to_string(res::IDC_LOAD_WORKLIST) + "\n" + pickFirst +
                                  "wait\n" + open + "wait\n" + pickFirst + "wait\ncommand " +
                                  std::to_string(res::ID_SEND_DICOM) + "\nwait\nkey return\nwait\n" + open +
                                  "wait\nclick " + std::to_string(res::IDC_SHOW_PACS_LIST) + "\nclick " +
                                  std::to_string(res::IDC_QUERY_PACS) + "\n" + pickFirst +
                                  "wait\nscreenshot " + shot.string() + "\ncommand " +
                                  std::to_string(ui::ID_APP_EXIT) + "\n");
    // Must exist before StartProgram, because the child takes DISPLAY from the environment at its
    // start.
    apptest::OwnDisplay display;
    ASSERT_TRUE(display.Ok()) << "no X server of its own";
    const pid_t pid = apptest::StartProgram(script);
    ASSERT_GT(pid, 0);
    int status = 0;
    const bool ended = apptest::EndWithin(pid, status, std::chrono::seconds(40));
    ASSERT_TRUE(ended) << "program did not end on Exit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The pick gave Rex the worklist's accession number; Orthanc holds the sent ECG; the retrieve filed
    // a second recording of Rex with its file.
    mv::dao::Database d = mv::dao::Database::Open(db);
    auto patient = d.Query("SELECT ascno FROM Patient WHERE patient_ID = 2");
    ASSERT_FALSE(patient.IsEOF());
    EXPECT_EQ(patient.GetString("ascno"), "ACC-77");
    const std::string instances = orthanc.Get("/instances");
    // The answer is a JSON array of quoted ids, so two quotation marks mean exactly one stored
    // instance.
    EXPECT_EQ(std::count(instances.begin(), instances.end(), '"'), 2) << instances;
    auto retrieved = d.Query("SELECT ecg_ID, patient_ID, ecg_size FROM Ecg WHERE ecg_ID <> 5");
    ASSERT_FALSE(retrieved.IsEOF()) << orthanc.Log();
    EXPECT_EQ(retrieved.GetInt("patient_ID"), 2);
    char name[64];
    // The retrieved recording keeps patient and time, and only its number differs: ecg_ID 6 gives
    // Rex_0002_00006_20240302_100530.ecg.
    std::snprintf(name, sizeof name, "Rex_0002_%05d_20240302_100530.ecg", int(retrieved.GetInt("ecg_ID")));
    ASSERT_TRUE(fs::exists(data / name)) << name;
    EXPECT_EQ(int64_t(fs::file_size(data / name)), retrieved.GetInt("ecg_size"));
    EXPECT_TRUE(fs::exists(shot));
}
