// Advisory locks on recording files.
#include "recording/FileLock.h"

#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv
{

namespace
{

// Obtains exclusive flock locks, either on a file it creates or on one that exists. Both paths
// drop the lock held before, work on a local descriptor and move it into m_fd only after the last
// step succeeds. An early return therefore closes the descriptor, and the lock goes with it.
int OpenRetrying(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int LockNow(int fd)
{
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc;
}

} // namespace

bool CFileLock::CreateLocked(const std::filesystem::path& path)
{
    Release();
    // Process id and counter keep concurrent creators apart, as in .mv-new-812-0.tmp and
    // .mv-new-812-1.tmp; O_EXCL refuses a leftover of the same name.
    static std::atomic<unsigned> counter{0};
    char name[64];
    std::snprintf(name, sizeof name, ".mv-new-%ld-%u.tmp", long(::getpid()), counter++);
    const std::filesystem::path temp = path.parent_path() / name;
    UniqueFd fd(OpenRetrying(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd.IsOpen())
        return false;
    // A file already at the name stays as it is: a new recording never takes another's place.
    if (LockNow(fd.Get()) != 0 || PlaceWithoutReplacing(temp, path) != 0)
    {
        // Saved because unlink may overwrite errno, which the caller reads for the reason.
        const int code = errno;
        ::unlink(temp.c_str());
        errno = code;
        return false;
    }
    m_fd = std::move(fd);
    return true;
}

CFileLock::Result CFileLock::TryLock(const std::filesystem::path& path)
{
    Release();
    // O_NONBLOCK keeps a FIFO planted under the name from hanging the open.
    UniqueFd fd(OpenRetrying(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd.IsOpen())
        return errno == ENOENT ? Result::Missing : Result::Failed;
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Result::Failed;
    int fl = ::fcntl(fd.Get(), F_GETFL);
    // Blocking mode is restored for later users of Fd(); LOCK_NB alone keeps the lock request from
    // waiting.
    if (fl < 0 || ::fcntl(fd.Get(), F_SETFL, fl & ~O_NONBLOCK) != 0)
        return Result::Failed;
    // EWOULDBLOCK means another open file description has the lock, possibly one in this same
    // process.
    if (LockNow(fd.Get()) != 0)
        return errno == EWOULDBLOCK ? Result::Busy : Result::Failed;
    m_fd = std::move(fd);
    return Result::Locked;
}

} // namespace mv
