// The real program on a display of its own against a peer that takes the connection and never answers:
// Load Worklist and Send via DICOM show their progress window while they wait, the window keeps being
// drawn and the probe's timer keeps firing, and Cancel (Escape) ends each long before the time limits.
#include "ProgramRun.h"

#include "platform/Dao.h"
#include "res/Resource.h"
#include "support/DicomPeers.h"
#include "support/TempHome.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

class NetWaitShowTest : public mvtest::HomeTest
{
};

std::string Logs(const fs::path& root)
{
    std::string all;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(root, ec))
        if (e.path().filename().string().find("MirovantaLog") != std::string::npos)
        {
            std::ifstream in(e.path());
            std::stringstream text;
            text << in.rdbuf();
            all += text.str();
        }
    return all;
}

} // namespace

TEST_F(NetWaitShowTest, LoadWorklistAndSendWaitWithAProgressWindowAndCancelEndsThem)
{
    mvtest::SilentPeer silent;
    const std::string port = std::to_string(silent.Port());
    // Limits of a minute: only Cancel ends the waits within the bound of the run.
    mvtest::WriteFile(
        home->ConfigFile(),
        "[Options]\nPACS Server=127.0.0.1\nPACS Server Port=" + port +
            "\nAESCP=PACS\nAESCU=MIROVANTA\nWorklist Server=127.0.0.1\nWorklist Server Port=" + port +
            "\nWLAESCP=WL\nInstitution Name=Clinic\nDICOM Connection Timeout=60\n"
            "DICOM ACSE Timeout=60\nDICOM DIMSE Timeout=60\n");
    const fs::path data = apptest::DataFolder();
    const fs::path db = apptest::MakeRepository(data);
    ASSERT_FALSE(db.empty());
    const fs::path ecg = data / "Rex_0002_00005_20240302_100530.ecg";
    ASSERT_TRUE(apptest::WritePulseRecording(ecg, 12000, true, false));
    {
        mv::dao::Database d = mv::dao::Database::Open(db);
        d.Execute("INSERT INTO Patient (patient_ID, pname, olastname, dcmpid) VALUES (2, 'Rex', 'Miller', "
                  "'P-77')");
        d.Execute("INSERT INTO Ecg (ecg_ID, patient_ID, ecg_date, ecg_size) VALUES (5, 2, '2024-03-02 "
                  "10:05:30', ?)",
                  {int64_t(fs::file_size(ecg))});
    }

    const fs::path waitingList = fs::path(MIROVANTA_ARTEFACTS) / "mirovanta-worklist-waiting.png";
    const fs::path waitingSend = fs::path(MIROVANTA_ARTEFACTS) / "mirovanta-send-waiting.png";
    fs::remove(waitingList);
    fs::remove(waitingSend);
    const fs::path script = home->Root() / "probe";
    // Real clicks on the buttons that wait, so the probe's later steps run while the program waits.
    mvtest::WriteFile(script,
                      "wait\ncommand " + std::to_string(ui::ID_FILE_OPEN) + "\nwait\nclick " +
                          std::to_string(res::IDC_SHOW_WORKLIST) + "\ndialogclick " +
                          std::to_string(res::IDC_LOAD_WORKLIST) + " 5 5\nwait\nwait\nwait\nscreenshot " +
                          waitingList.string() + "\ncancelbusy\nwait\nwait\nclick " +
                          std::to_string(res::IDC_SHOW_ALL_PATIENTS) + "\nwait\nselect " +
                          std::to_string(res::IDC_ECG_LIST) + " 0\nclick " + std::to_string(ui::IDOK) +
                          "\nwait\ncommand " + std::to_string(res::ID_SEND_DICOM) +
                          "\nwait\nwait\nwait\nscreenshot " + waitingSend.string() +
                          "\ncancelbusy\nwait\nwait\ncommand " + std::to_string(ui::ID_APP_EXIT) + "\n");
    apptest::OwnDisplay display;
    ASSERT_TRUE(display.Ok()) << "no X server of its own";
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = apptest::StartProgram(script);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(apptest::EndWithin(pid, status, std::chrono::seconds(45))) << "program did not end on Exit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40));

    // Both waits were seen from outside and ended by Cancel, not by a limit.
    for (const fs::path& shot : {waitingList, waitingSend})
    {
        apptest::Picture picture;
        ASSERT_TRUE(picture.Load(shot)) << shot;
        EXPECT_GT(picture.Distinct(), 20) << shot;
    }
    const std::string log = Logs(home->Root());
    EXPECT_NE(log.find("Load Worklist: cancelled by the user"), std::string::npos) << log;
    EXPECT_NE(log.find("Send via DICOM: cancelled by the user"), std::string::npos) << log;
}
