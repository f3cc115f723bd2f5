// Owner of a POSIX file descriptor and whole-buffer positional reads and writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace mv
{

// Closes its descriptor when destroyed; movable, not copyable.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    int Release();
    // Closes the present descriptor (errors ignored) and takes fd.
    void Reset(int fd = -1);
    // Closes and reports whether the kernel accepted the close (a late write error shows here).
    bool Close();

private:
    int m_fd = -1;
};

// Reads up to n bytes at off, retrying interrupted and short reads; returns the bytes read
// (fewer than n only at the end of the file) or -1 on an error.
ssize_t ReadFullAt(int fd, void* buf, size_t n, int64_t off);
// Writes all n bytes at off; false on any error.
bool WriteFullAt(int fd, const void* buf, size_t n, int64_t off);

} // namespace mv
