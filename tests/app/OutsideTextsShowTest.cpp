// The real program under a display with texts in CP1252 where UTF-8 belongs: an owner's name in the
// database and a server label in the settings. The window keeps drawing its texts and traces.
#include "ProgramRun.h"
#include "platform/Dao.h"
#include "platform/Profile.h"
#include "res/Resource.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

class OutsideTextsShowTest : public mvtest::HomeTest
{
};

namespace
{

// Pixels of the colour in the rows from top to bottom of a picture.
long CountIn(const apptest::Picture& p, int top, int bottom, long rgb)
{
    long n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < int(p.width); ++x)
            n += p.At(x, y) == rgb;
    return n;
}

} // namespace

TEST_F(OutsideTextsShowTest, Cp1252TextsAreDrawnAndTheViewKeepsPainting)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    const fs::path data = apptest::DataFolder();
    const fs::path db = apptest::MakeRepository(data);
    ASSERT_FALSE(db.empty());
    const fs::path ecg = data / "Rex_0002_00005_20240305_101112.ecg";
    {
        mv::dao::Database d = mv::dao::Database::Open(db);
        d.Execute(
            "INSERT INTO Patient (patient_ID, pname, olastname, ofirstname, dcmpid) VALUES (2, 'Rex', ?, "
            "'Jo', 'R-2')",
            {std::string("M\xFCller")});
        ASSERT_TRUE(apptest::WritePulseRecording(ecg, 5000, true, false));
        d.Execute("INSERT INTO Ecg (ecg_ID, patient_ID, ecg_date, ecg_size) VALUES (5, 2, '2024-03-05 "
                  "10:11:12', ?)",
                  {int64_t(fs::file_size(ecg))});
    }
    {
        // The label is drawn in the bottom line while the view is idle on the ICU server; the server is
        // one of this machine, and nothing here connects to it.
        mv::Profile settings(home->ConfigFile());
        ASSERT_TRUE(settings.WriteInt("Options", "ComMode", 1));
        ASSERT_TRUE(settings.WriteString("Options", "ServerIP", "127.0.0.1"));
        ASSERT_TRUE(settings.WriteString("Options", "ServerLabel1", "Box\xE9"));
    }

    const fs::path artefacts = MIROVANTA_ARTEFACTS;
    const fs::path idleShot = artefacts / "mirovanta-cp1252-idle.png";
    const fs::path openShot = artefacts / "mirovanta-cp1252-opened.png";
    for (const fs::path& p : {idleShot, openShot})
        fs::remove(p);
    const fs::path idle = home->Root() / "idle.png";
    const fs::path opened = home->Root() / "opened.png";
    const fs::path script = home->Root() / "probe";
    // The idle view, then Rex's recording opened through Select & Manage Patient and Open & Manage ECG.
    mvtest::WriteFile(
        script, "wait\nwait\nviewshot " + idle.string() + "\nscreenshot " + idleShot.string() + "\ncommand " +
                    std::to_string(res::ID_SELECT_PATIENT) + "\nwait\nwait\nselect " +
                    std::to_string(res::IDC_PATIENT_LIST) + " 1\nwait\nclick " + std::to_string(ui::IDOK) +
                    "\nwait\ncommand " + std::to_string(ui::ID_FILE_OPEN) + "\nwait\nwait\nselect " +
                    std::to_string(res::IDC_ECG_LIST) + " 0\nwait\nclick " + std::to_string(ui::IDOK) +
                    "\nwait\nwait\nwait\nviewshot " + opened.string() + "\nscreenshot " + openShot.string() +
                    "\ncommand " + std::to_string(ui::ID_APP_EXIT) + "\n");
    apptest::OwnDisplay display("1600x1200x24", false);
    ASSERT_TRUE(display.Ok()) << "no X server of its own";
    const pid_t pid = apptest::StartProgram(script);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(apptest::EndWithin(pid, status, std::chrono::seconds(60))) << "program did not end on Exit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The view's own picture and the window on the screen both show the grid, the bottom line's text
    // and, once the recording is open, its traces.
    apptest::Picture view, screen;
    ASSERT_TRUE(view.Load(idle));
    ASSERT_GT(view.height, 100u);
    EXPECT_GT(view.Count(210, 210, 210), 5000);
    EXPECT_GT(CountIn(view, int(view.height) - 28, int(view.height), 0x000000), 20) << "bottom line text";
    ASSERT_TRUE(view.Load(opened));
    EXPECT_GT(view.Count(70, 70, 255), 500);
    EXPECT_GT(CountIn(view, int(view.height) - 28, int(view.height), 0x000000), 20) << "bottom line text";
    ASSERT_TRUE(screen.Load(idleShot));
    EXPECT_GT(screen.Count(210, 210, 210), 5000) << "grid on the screen";
    ASSERT_TRUE(screen.Load(openShot));
    EXPECT_GT(screen.Count(70, 70, 255), 500) << "traces on the screen";
    EXPECT_GT(screen.Count(210, 210, 210), 5000) << "grid on the screen";
}
