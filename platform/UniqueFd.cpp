// Descriptor owner.
#include "platform/UniqueFd.h"

#include <cerrno>
#include <unistd.h>

namespace mv
{

namespace
{
std::function<int(int)> g_fsyncHook;
} // namespace

int Fsync(int fd)
{
    if (g_fsyncHook)
        return g_fsyncHook(fd);
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    return rc;
}

void SetFsyncHook(std::function<int(int)> hook)
{
    g_fsyncHook = std::move(hook);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other)
        Reset(other.Release());
    return *this;
}

int UniqueFd::Release()
{
    int fd = m_fd;
    m_fd = -1;
    return fd;
}

void UniqueFd::Reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

bool UniqueFd::Close()
{
    if (m_fd < 0)
        return true;
    int fd = Release();
    // On Linux the descriptor is gone even when close fails with EINTR: never retry.
    return ::close(fd) == 0;
}

} // namespace mv
