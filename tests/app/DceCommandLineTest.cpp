// The real program started with a .dce file on its command line, on a display of its own: it shows the
// recording, and a normal Exit leaves none of the temporary recordings it converts the file into.
#include "OwnDisplay.h"
#include "dicom/DicomFile.h"
#include "dicom/WvfImportPluginPandrel.h"
#include "recording/Fclass.h"
#include "support/TempHome.h"

#include <chrono>
#include <csignal>
#include <png.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;
namespace fs = std::filesystem;

namespace
{

struct Picture
{
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool Load(const fs::path& file, Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    picture.width = image.width;
    picture.height = image.height;
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

long CountColour(const Picture& p, int r, int g, int b)
{
    long n = 0;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3)
        n += p.rgb[i] == r && p.rgb[i + 1] == g && p.rgb[i + 2] == b;
    return n;
}

size_t DistinctColours(const Picture& p)
{
    std::set<long> colours;
    for (size_t i = 0; i + 2 < p.rgb.size() && colours.size() < 1000; i += 3)
        colours.insert(long(p.rgb[i]) << 16 | long(p.rgb[i + 1]) << 8 | p.rgb[i + 2]);
    return colours.size();
}

// Ten seconds of a 75 bpm pulse, exported as Export ECG writes a .dce file.
void WriteDce(const fs::path& ecg, const fs::path& dce)
{
    {
        Fclass f;
        ASSERT_EQ(f.Create(ecg), 1);
        std::vector<EcgRecord> records(5000);
        for (size_t i = 0; i < records.size(); ++i)
        {
            const float v = (i % 400) < 20 ? 300.0f : 0.0f;
            records[i].SetChannel(0, v);
            records[i].SetChannel(1, v / 2);
            records[i].SetChannel(2, v / 2);
            if (i % 400 == 0)
            {
                records[i].code = 1;
                records[i].value = 800;
            }
        }
        ASSERT_TRUE(f.AppendRecords(records.data(), records.size()));
        ASSERT_TRUE(f.FinishCreate());
    }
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

// Runs the program with the arguments and the probe script until it exits; false when it had to be
// killed.
bool RunProgram(const std::vector<std::string>& args, const fs::path& script, int& status)
{
    ::setenv("MIROVANTA_UI_PROBE", script.c_str(), 1);
    std::string exe = MIROVANTA_EXE;
    std::vector<char*> argv{exe.data()};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
    ::unsetenv("MIROVANTA_UI_PROBE");
    if (spawned != 0)
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < end)
    {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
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
                                      view.string() + "\ncommand 57665\n");
        int status = 0;
        ASSERT_TRUE(RunProgram(c.args, script, status)) << "program did not end on Exit";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

        Picture screen, shown;
        ASSERT_TRUE(Load(shot, screen));
        ASSERT_TRUE(Load(view, shown));
        // The screen is no blank picture, and the view holds traces (the light scheme's trace colour)
        // on the 5 mm grid.
        EXPECT_GT(DistinctColours(screen), 20u);
        EXPECT_GT(CountColour(screen, 70, 70, 255), 500);
        EXPECT_GT(CountColour(shown, 70, 70, 255), 500);
        EXPECT_GT(CountColour(shown, 210, 210, 210), 5000);
        EXPECT_EQ(TempRecordings(temp), std::vector<std::string>{});
    }
}
