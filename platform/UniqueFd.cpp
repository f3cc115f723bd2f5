// Descriptor owner.
#include "platform/UniqueFd.h"

#include <unistd.h>

namespace mv
{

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
