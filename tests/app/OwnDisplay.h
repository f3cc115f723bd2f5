// A display of the test's own (Xvfb on a free number, with a window manager when there is one), so that
// real pointer input and screenshots meet only the program under test, not others run beside it.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace apptest
{

class OwnDisplay
{
public:
    OwnDisplay()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        std::string xvfb = "/usr/bin/Xvfb";
        std::vector<std::string> args = {xvfb, "-displayfd",   fd,          "-screen",
                                         "0",  "1280x1024x24", "-nolisten", "tcp"};
        m_server = Spawn(args);
        ::close(fds[1]);
        // Xvfb writes its display number once it accepts clients; the wait for it is bounded.
        std::string number;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_server > 0)
        {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fds[0], POLLIN, 0};
            char c = 0;
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0 || ::read(fds[0], &c, 1) != 1 ||
                c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty())
            return;
        const char* old = std::getenv("DISPLAY");
        m_oldDisplay = old ? old : "";
        m_hadDisplay = old != nullptr;
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        m_ok = true;
        m_wm = Spawn({"/usr/bin/openbox"});
        std::this_thread::sleep_for(std::chrono::milliseconds(m_wm > 0 ? 700 : 0));
    }

    ~OwnDisplay()
    {
        Stop(m_wm);
        Stop(m_server);
        if (m_ok)
        {
            if (m_hadDisplay)
                ::setenv("DISPLAY", m_oldDisplay.c_str(), 1);
            else
                ::unsetenv("DISPLAY");
        }
    }

    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    // True once DISPLAY names the new server.
    bool Ok() const { return m_ok; }

private:
    static pid_t Spawn(const std::vector<std::string>& args)
    {
        if (::access(args[0].c_str(), X_OK) != 0)
            return -1;
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        return ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
    }

    static void Stop(pid_t pid)
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100; ++i)
        {
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }

    pid_t m_server = -1, m_wm = -1;
    bool m_ok = false, m_hadDisplay = false;
    std::string m_oldDisplay;
};

} // namespace apptest
