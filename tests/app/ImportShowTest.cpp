// The real program under a display: File > Import ECG with the desktop's file dialog brings a DICOM ECG
// file into the repository and shows it; the screenshot is kept.
#include "platform/Dao.h"
#include "repository/RepositoryDatabase.h"
#include "support/TempHome.h"

#include <chrono>
#include <csignal>
#include <png.h>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;
namespace fs = std::filesystem;

namespace
{

bool WaitForExit(pid_t pid, int& status, std::chrono::seconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Pixels of exactly one colour, and the number of distinct colours; -1 when the file cannot be read.
std::pair<long, long> Colours(const fs::path& file, int r, int g, int b)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return {-1, -1};
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {-1, -1};
    long n = 0;
    std::set<uint32_t> distinct;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3)
    {
        n += pixels[i] == r && pixels[i + 1] == g && pixels[i + 2] == b;
        distinct.insert(uint32_t(pixels[i]) << 16 | uint32_t(pixels[i + 1]) << 8 | pixels[i + 2]);
    }
    return {n, long(distinct.size())};
}

// An X server of the test's own, so that window managers other tests start elsewhere leave it alone.
class OwnDisplay
{
public:
    OwnDisplay()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd",   fd,          "-screen",
                                         "0",    "1600x1200x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (::posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (m_pid > 0 && ::poll(&p, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            m_name = ":" + number;
    }
    ~OwnDisplay()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            if (!WaitForExit(m_pid, status, std::chrono::seconds(5)))
            {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
            }
        }
    }
    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

} // namespace

class ImportShowTest : public mvtest::HomeTest
{
};

TEST_F(ImportShowTest, DicomFileImportedThroughTheFileDialogAndShown)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    const fs::path data = fs::path(std::getenv("XDG_DATA_HOME")) / "Mirovanta" / "Data";
    fs::create_directories(data);
    const fs::path db = repository::DatabaseFile(data.string());
    ASSERT_TRUE(repository::CreateRepositoryDatabase(db));
    ASSERT_TRUE(repository::UpgradeRepositoryDatabase(db));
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
    mvtest::WriteFile(script, "wait\nwait\ncommand 32857\nwait\nchoosefile " +
                                  (incoming / "clinic.dce").string() + "\nwait\nwait\nwait\nviewshot " +
                                  picture.string() + "\nscreenshot " + shot.string() + "\ncommand 57665\n");
    OwnDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "no X server of its own";
    const std::string savedDisplay = std::getenv("DISPLAY");
    ::setenv("DISPLAY", display.Name().c_str(), 1);
    ::setenv("MIROVANTA_UI_PROBE", script.c_str(), 1);
    std::string exe = MIROVANTA_EXE;
    char* argv[] = {exe.data(), nullptr};
    pid_t pid = -1;
    int spawned = ::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ);
    ::unsetenv("MIROVANTA_UI_PROBE");
    ::setenv("DISPLAY", savedDisplay.c_str(), 1);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    bool ended = WaitForExit(pid, status, std::chrono::seconds(60));
    if (!ended)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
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
    EXPECT_GT(Colours(shot, 0, 0, 0).second, 20);
    ASSERT_TRUE(fs::exists(picture));
    EXPECT_GT(Colours(picture, 70, 70, 255).first, 500);
    EXPECT_GT(Colours(picture, 210, 210, 210).first, 5000);
}
