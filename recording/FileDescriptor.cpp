// Positional I/O loops.
#include "recording/FileDescriptor.h"

#include <cerrno>
#include <unistd.h>

namespace mv
{
namespace
{
// Moves whole buffers at explicit offsets, so the descriptor's own file position is neither used
// nor changed. Both loops resume after partial transfers and signals; reads go through this hook
// when one is set, else through pread.
std::function<ssize_t(int, void*, size_t, off_t)> g_preadHook;
}

void SetPreadHook(std::function<ssize_t(int fd, void* buf, size_t n, off_t off)> hook)
{
    g_preadHook = std::move(hook);
}

ssize_t ReadFullAt(int fd, void* buf, size_t n, int64_t off)
{
    auto* p = static_cast<unsigned char*>(buf);
    size_t done = 0;
    while (done < n)
    {
        off_t at = static_cast<off_t>(off + static_cast<int64_t>(done));
        ssize_t r =
            g_preadHook ? g_preadHook(fd, p + done, n - done, at) : ::pread(fd, p + done, n - done, at);
        if (r < 0)
        {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // Zero bytes means the end of the file: asking for 100 bytes at offset 40 of a 100-byte
        // file returns 60, not -1.
        if (r == 0)
            break;
        done += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(done);
}

bool WriteFullAt(int fd, const void* buf, size_t n, int64_t off)
{
    const auto* p = static_cast<const unsigned char*>(buf);
    size_t done = 0;
    while (done < n)
    {
        ssize_t r = ::pwrite(fd, p + done, n - done, static_cast<off_t>(off + static_cast<int64_t>(done)));
        if (r < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write without progress counts as a failure, since repeating it could loop forever.
        if (r == 0)
            return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

} // namespace mv
