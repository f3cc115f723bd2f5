// Another process that asks for, or holds, the lock of a recording, for the tests that link the recording
// library.
#pragma once

#include "recording/FileLock.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mvtest
{

// A child process that holds the flock of a file until the holder is destroyed.
class OtherProcessLock
{
public:
    explicit OtherProcessLock(const std::filesystem::path& file)
    {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::close(ready[0]);
            ::close(release[1]);
            // Ends by itself should the test fail before releasing it.
            ::alarm(30);
            int fd = ::open(file.c_str(), O_RDWR);
            char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            char c;
            (void)!::read(release[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char ok = 'n';
        held = m_pid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 'y';
        ::close(ready[0]);
    }
    ~OtherProcessLock()
    {
        if (m_release >= 0)
            ::close(m_release);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    bool held = false;

private:
    pid_t m_pid = -1;
    int m_release = -1;
};

// What another process gets when it asks for the lock of the file.
inline mv::CFileLock::Result LockInOtherProcess(const std::filesystem::path& file)
{
    pid_t pid = ::fork();
    if (pid == 0)
    {
        mv::CFileLock lock;
        ::_exit(int(lock.TryLock(file)));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return mv::CFileLock::Result(WEXITSTATUS(status));
}

} // namespace mvtest
