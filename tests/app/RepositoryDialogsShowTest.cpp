// The real program under a display: Select & Manage Patient lists the patients, Open & Manage ECG lists
// a recording of the chosen patient and opens it in the view; the screenshots are kept.
#include "platform/Dao.h"
#include "recording/Fclass.h"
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

class RepositoryDialogsShowTest : public mvtest::HomeTest
{
};

TEST_F(RepositoryDialogsShowTest, PatientsListedAndARecordingOpenedFromTheList)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    // The repository the program finds in its data folder: two patients, one recording of Rex.
    const fs::path data = fs::path(std::getenv("XDG_DATA_HOME")) / "Mirovanta" / "Data";
    fs::create_directories(data);
    const fs::path db = repository::DatabaseFile(data.string());
    ASSERT_TRUE(repository::CreateRepositoryDatabase(db));
    ASSERT_TRUE(repository::UpgradeRepositoryDatabase(db));
    const fs::path ecg = data / "Doe_Rex_0002_00005_20240305_101112.ecg";
    {
        mv::dao::Database d = mv::dao::Database::Open(db);
        d.Execute(
            "INSERT INTO Patient (patient_ID, pname, olastname, ofirstname, dcmpid) VALUES (2, 'Doe^Rex', "
            "'Doe', 'Jo', 'R-2'), (3, 'Bello', 'Smith', 'Al', 'B-3')");
        Fclass f;
        ASSERT_EQ(f.Create(ecg), 1);
        std::vector<EcgRecord> records(5000);
        for (size_t i = 0; i < records.size(); ++i)
        {
            float v = (i % 400) < 20 ? 300.0f : 0.0f;
            records[i].SetChannel(0, v);
            records[i].SetChannel(1, v / 2);
            records[i].SetChannel(2, v / 2);
        }
        ASSERT_TRUE(f.AppendRecords(records.data(), records.size()));
        ASSERT_TRUE(f.FinishCreate());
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
        script,
        "wait\nwait\ncommand 32843\nwait\nwait\ndialog " + patientDump.string() +
            "\nclick 1023\ntype 1007 Luna\ntype 1134 L-9\ntype 1013 Berg\nclick 1020\nwait\nselect 1006 "
            "1\nwait\nscreenshot " +
            patientShot.string() +
            "\nclick 1\nwait\ncommand 57601\nwait\nwait\nheader 1027 1\nselect 1027 0\nwait\ndialog " +
            openDump.string() + "\nscreenshot " + openShot.string() + "\nclick 1\nwait\nwait\nviewshot " +
            picture.string() + "\nscreenshot " + shownShot.string() + "\ncommand 57665\n");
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
        EXPECT_GT(Colours(p, 0, 0, 0).second, 20) << p;
    }
    ASSERT_TRUE(fs::exists(picture));
    EXPECT_GT(Colours(picture, 70, 70, 255).first, 500);
    EXPECT_GT(Colours(picture, 210, 210, 210).first, 5000);
}
