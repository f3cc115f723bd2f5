// The real program started with a .dce file on its command line, on a display of its own: it shows the
// recording, and a normal Exit leaves none of the temporary recordings it converts the file into.
#include "ProgramRun.h"
#include "dicom/DicomFile.h"
#include "dicom/WvfImportPluginPandrel.h"
#include "recording/Fclass.h"
#include "res/Resource.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace
{

// Ten seconds of a 75 bpm pulse, exported as Export ECG writes a .dce file.
void WriteDce(const fs::path& ecg, const fs::path& dce)
{
    ASSERT_TRUE(apptest::WritePulseRecording(ecg, 5000, true, true));
    Fclass source;
    ASSERT_TRUE(source.OpenForUpdate(ecg, 1));
    EcgWaveForm waveform;
    WvfImportPluginPandrel plugin;
    DcmDataset dataset;
    ASSERT_TRUE(waveform.importWaveform(&plugin, &source).good());
    ASSERT_TRUE(waveform.write(&dataset, true, true).good());
    std::string error;
    ASSERT_TRUE(dicom::SaveDicomFileAtomically(dataset, dce, error)) << error;
}

std::vector<std::string> TempRecordings(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().rfind("PDIMP", 0) == 0)
            names.push_back(e.path().filename().string());
    return names;
}

} // namespace

class DceCommandLineTest : public mvtest::HomeTest
{
};

TEST_F(DceCommandLineTest, ProgramStartedWithADceFileShowsItAndExitLeavesNoTemporaryRecording)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    apptest::OwnDisplay display;
    ASSERT_TRUE(display.Ok());
    const fs::path folder = home->Root() / "ECGs from the clinic";
    fs::create_directories(folder);
    const fs::path dce = folder / "Bello 2024.dce";
    WriteDce(home->Root() / "Bello.ecg", dce);
    const fs::path bare = home->Root() / "Bello.dce";
    fs::copy_file(dce, bare);
    // The program's temporary folder is the test's own (TMPDIR of the private home).
    const fs::path temp = home->Root() / "tmp";

    const struct
    {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"bare", {bare.string()}},
        // As a desktop passes a file name: quoted, blanks inside.
        {"quoted", {"\"" + dce.string() + "\""}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path shot =
            fs::path(MIROVANTA_ARTEFACTS) / ("mirovanta-dce-" + std::string(c.name) + ".png");
        const fs::path view = home->Root() / (std::string(c.name) + "-view.png");
        fs::remove(shot);
        const fs::path script = home->Root() / "probe";
        mvtest::WriteFile(script, "wait\nwait\nwait\nscreenshot " + shot.string() + "\nviewshot " +
                                      view.string() + "\ncommand " + std::to_string(ui::ID_APP_EXIT) + "\n");
        int status = 0;
        ASSERT_TRUE(apptest::RunProgram(script, status, std::chrono::seconds(40), c.args))
            << "program did not end on Exit";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

        apptest::Picture screen, shown;
        ASSERT_TRUE(screen.Load(shot));
        ASSERT_TRUE(shown.Load(view));
        // The screen is no blank picture, and the view holds traces (the light scheme's trace colour)
        // on the 5 mm grid.
        EXPECT_GT(screen.Distinct(), 20);
        EXPECT_GT(screen.Count(70, 70, 255), 500);
        EXPECT_GT(shown.Count(70, 70, 255), 500);
        EXPECT_GT(shown.Count(210, 210, 210), 5000);
        EXPECT_EQ(TempRecordings(temp), std::vector<std::string>{});
    }
}
