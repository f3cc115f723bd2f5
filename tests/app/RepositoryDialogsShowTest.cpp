// The real program under a display: Select & Manage Patient lists the patients, Open & Manage ECG lists
// a recording of the chosen patient and opens it in the view; the screenshots are kept.
#include "ProgramRun.h"
#include "platform/Dao.h"
#include "res/Resource.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

class RepositoryDialogsShowTest : public mvtest::HomeTest
{
};

TEST_F(RepositoryDialogsShowTest, PatientsListedAndARecordingOpenedFromTheList)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    // The repository the program finds in its data folder: two patients, one recording of Rex.
    const fs::path data = apptest::DataFolder();
    const fs::path db = apptest::MakeRepository(data);
    ASSERT_FALSE(db.empty());
    const fs::path ecg = data / "Doe_Rex_0002_00005_20240305_101112.ecg";
    {
        mv::dao::Database d = mv::dao::Database::Open(db);
        d.Execute(
            "INSERT INTO Patient (patient_ID, pname, olastname, ofirstname, dcmpid) VALUES (2, 'Doe^Rex', "
            "'Doe', 'Jo', 'R-2'), (3, 'Bello', 'Smith', 'Al', 'B-3')");
        ASSERT_TRUE(apptest::WritePulseRecording(ecg, 5000, true, false));
        d.Execute("INSERT INTO Ecg (ecg_ID, patient_ID, ecg_date, ecg_size) VALUES (5, 2, '2024-03-05 "
                  "10:11:12', ?)",
                  {int64_t(fs::file_size(ecg))});
        // A newer recording without its file: listed first until the list is sorted by ECG#.
        d.Execute("INSERT INTO Ecg (ecg_ID, patient_ID, ecg_date, ecg_size) VALUES (6, 2, '2024-04-01 "
                  "08:00:00', 0)");
    }

    const fs::path artefacts = MIROVANTA_ARTEFACTS;
    const fs::path patientShot = artefacts / "mirovanta-select-patient.png";
    const fs::path openShot = artefacts / "mirovanta-open-ecg.png";
    const fs::path shownShot = artefacts / "mirovanta-opened-ecg.png";
    for (const fs::path& p : {patientShot, openShot, shownShot})
        fs::remove(p);
    const fs::path patientDump = home->Root() / "patient.txt";
    const fs::path openDump = home->Root() / "open.txt";
    const fs::path picture = home->Root() / "view.png";
    const fs::path script = home->Root() / "probe";
    mvtest::WriteFile(
        script, "wait\nwait\ncommand " + std::to_string(res::ID_SELECT_PATIENT) + "\nwait\nwait\ndialog " +
                    patientDump.string() + "\nclick " + std::to_string(res::IDC_PATIENT_NEW) + "\ntype " +
                    std::to_string(res::IDC_NEW_PATIENT_NAME) + " Luna\ntype " +
                    std::to_string(res::IDC_PATIENT_DCMPID) + " L-9\ntype " +
                    std::to_string(res::IDC_OWNER_LASTNAME) + " Berg\nclick " +
                    std::to_string(res::IDC_PATIENT_SAVE) + "\nwait\nselect " +
                    std::to_string(res::IDC_PATIENT_LIST) + " 1\nwait\nscreenshot " + patientShot.string() +
                    "\nclick " + std::to_string(ui::IDOK) + "\nwait\ncommand " +
                    std::to_string(ui::ID_FILE_OPEN) + "\nwait\nwait\nheader " +
                    std::to_string(res::IDC_ECG_LIST) + " 1\nselect " + std::to_string(res::IDC_ECG_LIST) +
                    " 0\nwait\ndialog " + openDump.string() + "\nscreenshot " + openShot.string() +
                    "\nclick " + std::to_string(ui::IDOK) + "\nwait\nwait\nviewshot " + picture.string() +
                    "\nscreenshot " + shownShot.string() + "\ncommand " + std::to_string(ui::ID_APP_EXIT) +
                    "\n");
    // A bare display: no window manager of other tests places or covers the dialogs.
    apptest::OwnDisplay display("1600x1200x24", false);
    ASSERT_TRUE(display.Ok()) << "no X server of its own";
    const pid_t pid = apptest::StartProgram(script);
    ASSERT_GT(pid, 0);
    int status = 0;
    const bool ended = apptest::EndWithin(pid, status, std::chrono::seconds(60));
    ASSERT_TRUE(ended) << "program did not end on Exit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::string patients = mvtest::ReadFile(patientDump);
    EXPECT_NE(patients.find("dialog 221 \"Select & Manage Patient\""), std::string::npos) << patients;
    for (const char* entry :
         {"item \"Bello (#0003)\"", "item \"Doe^Rex (#0002)\"", "item \"Patient (#0001)\""})
        EXPECT_NE(patients.find(entry), std::string::npos) << entry << "\n" << patients;
    // The patient made in the dialog is in the database.
    {
        mv::dao::Database d = mv::dao::Database::Open(db);
        auto rs = d.Query("SELECT pname, olastname, dcmpid FROM Patient WHERE pname = 'Luna'");
        ASSERT_FALSE(rs.IsEOF());
        EXPECT_EQ(rs.GetString("olastname"), "Berg");
        EXPECT_EQ(rs.GetString("dcmpid"), "L-9");
    }
    const std::string open = mvtest::ReadFile(openDump);
    EXPECT_NE(open.find("dialog 160 \"Open & Manage ECG\""), std::string::npos) << open;
    // Sorted by ECG#, ascending: the older recording comes first.
    const size_t first = open.find("row \"R-2\" \"00005\" \"Doe^Rex\" \"0002\" \"Mar 05, 2024 - 10:11:12\"");
    const size_t second =
        open.find("row \"R-2\" \"00006\" \"Doe^Rex\" \"0002\" \"Apr 01, 2024 - 08:00:00\" \"no data\"");
    EXPECT_NE(first, std::string::npos) << open;
    EXPECT_NE(second, std::string::npos) << open;
    EXPECT_LT(first, second) << open;

    // The screenshots are there and show more than a blank screen; the view's own picture shows the
    // recording's trace and grid.
    for (const fs::path& p : {patientShot, openShot, shownShot})
    {
        ASSERT_TRUE(fs::exists(p)) << p;
        EXPECT_GT(apptest::DistinctColours(p), 20) << p;
    }
    ASSERT_TRUE(fs::exists(picture));
    EXPECT_GT(apptest::CountColour(picture, 70, 70, 255), 500);
    EXPECT_GT(apptest::CountColour(picture, 210, 210, 210), 5000);
}
