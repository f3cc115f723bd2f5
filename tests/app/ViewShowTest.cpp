// The real program under a display shows a stored recording in its ECG view; the screenshot is kept.
#include "ProgramRun.h"
#include "res/Resource.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

class ViewShowTest : public mvtest::HomeTest
{
};

TEST_F(ViewShowTest, RunningProgramShowsAStoredRecording)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    apptest::OwnDisplay display;
    ASSERT_TRUE(display.Ok());
    // Ten seconds of a 75 bpm pulse on both channels.
    const fs::path ecg = home->Root() / "Bello_0001_00001_20240305_101112.ecg";
    ASSERT_TRUE(apptest::WritePulseRecording(ecg, 5000, true, true));
    const fs::path shot = fs::path(MIROVANTA_ARTEFACTS) / "mirovanta-recording.png";
    fs::remove(shot);
    const fs::path script = home->Root() / "probe";
    // The screen is kept as the artefact; the view's own picture is checked, since other programs on
    // the same display may lie above the window.
    const fs::path picture = home->Root() / "view.png";
    mvtest::WriteFile(script, "wait\nwait\nshow " + ecg.string() + "\nwait\nwait\nscreenshot " +
                                  shot.string() + "\nviewshot " + picture.string() + "\ncommand " +
                                  std::to_string(ui::ID_APP_EXIT) + "\n");
    const pid_t pid = apptest::StartProgram(script);
    ASSERT_GT(pid, 0);
    int status = 0;
    const bool ended = apptest::EndWithin(pid, status, std::chrono::seconds(40));
    ASSERT_TRUE(ended) << "program did not end on Exit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_TRUE(fs::exists(shot));
    ASSERT_TRUE(fs::exists(picture));
    // Trace colour and the 5 mm grid colour of the light scheme are in the view.
    EXPECT_GT(apptest::CountColour(picture, 70, 70, 255), 500);
    EXPECT_GT(apptest::CountColour(picture, 210, 210, 210), 5000);
}

TEST_F(ViewShowTest, ScrollBarThumbDragAndRightClicksInTheRunningProgram)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    // The pointer is real: no other program's window may lie under it.
    apptest::OwnDisplay display;
    // Forty seconds: ten screens at 50 mm/s.
    const fs::path ecg = home->Root() / "Bello_0001_00001_20240305_101112.ecg";
    ASSERT_TRUE(apptest::WritePulseRecording(ecg, 20000, false, false));
    const fs::path before = home->Root() / "before.png",
                   after = fs::path(MIROVANTA_ARTEFACTS) / "mirovanta-dragged.png";
    const fs::path marked = home->Root() / "marked.png", kept = home->Root() / "kept.png",
                   gone = home->Root() / "gone.png";
    const fs::path script = home->Root() / "probe";
    // The horizontal bar lies 45..28 pixels above the view's bottom; its thumb starts after the
    // 17-pixel left arrow. The thumb is dragged by the mouse to the bar's right end.
    mvtest::WriteFile(script, "wait\nwait\nshow " + ecg.string() + "\nwait\nviewshot " + before.string() +
                                  "\ndrag 30 -37 -5 -37\nviewshot " + after.string() +
                                  // A click on the traces sets a bookmark; a right click on the bar opens
                                  // the bar's menu (dismissed), a right click on the traces deletes it.
                                  "\ndrag 300 300 300 300\nviewshot " + marked.string() +
                                  "\nrightclick 400 -37\nkey escape\nviewshot " + kept.string() +
                                  "\nrightclick 300 300\nviewshot " + gone.string() + "\ncommand " +
                                  std::to_string(ui::ID_APP_EXIT) + "\n");
    int status = 0;
    ASSERT_TRUE(apptest::RunProgram(script, status, std::chrono::seconds(40)))
        << "program did not end on Exit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const long thumb = 0xA0A0A0, track = 0xE1E1E1;
    int width = 0;
    ASSERT_EQ(apptest::PixelAt(before, 30, -37, &width), thumb);
    ASSERT_GT(width, 200);
    EXPECT_EQ(apptest::PixelAt(before, width - 30, -37), track);
    // Afterwards the thumb stands at the last position the bar takes, one before its maximum (of ten);
    // the picture is kept.
    EXPECT_EQ(apptest::PixelAt(after, 30, -37), track);
    EXPECT_EQ(apptest::PixelAt(after, width - 200, -37), thumb);
    EXPECT_EQ(apptest::PixelAt(after, width - 60, -37), track);

    // The bookmark's green line: there after the click, still there after the bar's menu, then gone.
    EXPECT_GT(apptest::CountColour(marked, 60, 180, 30), 200);
    EXPECT_GT(apptest::CountColour(kept, 60, 180, 30), 200);
    EXPECT_EQ(apptest::PixelAt(kept, width - 200, -37), thumb);
    EXPECT_EQ(apptest::CountColour(gone, 60, 180, 30), 0);
}
