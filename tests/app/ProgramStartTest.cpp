// The real program under a display: it starts, makes its files, and stops cleanly on request.
#include "support/TempHome.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;
namespace fs = std::filesystem;

class ProgramStartTest : public mvtest::HomeTest
{
protected:
    // Waits up to the deadline for the child; true with its status when it ended.
    static bool WaitFor(pid_t pid, int& status, std::chrono::seconds limit)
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

    pid_t Spawn(const std::vector<std::string>& args)
    {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        return pid;
    }
};

TEST_F(ProgramStartTest, StartsMakesItsRepositoryAndStopsCleanly)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    fs::path home = this->home->Root() / "home";
    pid_t pid = Spawn({MIROVANTA_EXE});
    ASSERT_GT(pid, 0);
    fs::path db = home / ".local/share/Mirovanta/Data/Ecg.db";
    fs::path logs = home / ".local/state/Mirovanta/logs";
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(db) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Give the main window a moment to come up before asking it to close.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(pid, SIGTERM);
    int status = 0;
    if (!WaitFor(pid, status, std::chrono::seconds(20)))
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "program did not stop";
    }
    ASSERT_TRUE(fs::exists(db));
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(fs::is_directory(logs));
    std::string text;
    for (const auto& e : fs::directory_iterator(logs))
        text += mvtest::ReadFile(e.path());
    EXPECT_NE(text.find("---- starting app ----"), std::string::npos);
    EXPECT_NE(text.find("---- terminating app ----"), std::string::npos);
}
