// The real program under a display: File > Import ECG with the desktop's file dialog brings a DICOM ECG
// file into the repository and shows it; the screenshot is kept.
#include "ProgramRun.h"
#include "platform/Dao.h"
#include "res/Resource.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

class ImportShowTest : public mvtest::HomeTest
{
};

TEST_F(ImportShowTest, DicomFileImportedThroughTheFileDialogAndShown)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    const fs::path data = apptest::DataFolder();
    const fs::path db = apptest::MakeRepository(data);
    ASSERT_FALSE(db.empty());
    const fs::path incoming = home->Root() / "incoming";
    fs::create_directories(incoming);
    const std::string make = "/usr/bin/python3 '" + std::string(MV_IMPORT_TEST_SCRIPTS) +
                             "/make_import_dce.py' '" + incoming.string() +
                             "' 'clinic.dce|Miller^Bello|CL-1|20240305|101112||M'";
    ASSERT_EQ(std::system(make.c_str()), 0);

    const fs::path artefacts = MIROVANTA_ARTEFACTS;
    const fs::path shot = artefacts / "mirovanta-imported-dce.png";
    fs::remove(shot);
    const fs::path picture = home->Root() / "view.png";
    const fs::path script = home->Root() / "probe";
    mvtest::WriteFile(script, "wait\nwait\ncommand " + std::to_string(res::ID_IMPORT_ECG) +
                                  "\nwait\nchoosefile " + (incoming / "clinic.dce").string() +
                                  "\nwait\nwait\nwait\nviewshot " + picture.string() + "\nscreenshot " +
                                  shot.string() + "\ncommand " + std::to_string(ui::ID_APP_EXIT) + "\n");
    // A bare display: no window manager of other tests places or covers the dialogs.
    apptest::OwnDisplay display("1600x1200x24", false);
    ASSERT_TRUE(display.Ok()) << "no X server of its own";
    const pid_t pid = apptest::StartProgram(script);
    ASSERT_GT(pid, 0);
    int status = 0;
    const bool ended = apptest::EndWithin(pid, status, std::chrono::seconds(60));
    ASSERT_TRUE(ended) << "program did not end on Exit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The new patient and its recording, the file under the repository's name with its size stored.
    const fs::path file = data / "Bello_0002_00001_20240305_101112.ecg";
    ASSERT_TRUE(fs::exists(file));
    {
        mv::dao::Database d = mv::dao::Database::Open(db);
        auto p = d.Query("SELECT pname, olastname, dcmpid FROM Patient WHERE patient_ID = 2");
        ASSERT_FALSE(p.IsEOF());
        EXPECT_EQ(p.GetString("pname"), "Bello");
        EXPECT_EQ(p.GetString("olastname"), "Miller");
        EXPECT_EQ(p.GetString("dcmpid"), "CL-1");
        auto e = d.Query("SELECT patient_ID, ecg_date, ecg_size FROM Ecg WHERE ecg_ID = 1");
        ASSERT_FALSE(e.IsEOF());
        EXPECT_EQ(e.GetInt("patient_ID"), 2);
        EXPECT_EQ(e.GetString("ecg_date"), "2024-03-05 10:11:12");
        EXPECT_EQ(e.GetInt("ecg_size"), int64_t(fs::file_size(file)));
    }
    // The view shows the imported trace on its grid.
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_GT(apptest::DistinctColours(shot), 20);
    ASSERT_TRUE(fs::exists(picture));
    EXPECT_GT(apptest::CountColour(picture, 70, 70, 255), 500);
    EXPECT_GT(apptest::CountColour(picture, 210, 210, 210), 5000);
}
