// Owner of one POSIX descriptor: file, socket or terminal.
#pragma once

#include <functional>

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

// fsync(2) through one door, so tests can count the syncs a write relies on or make them fail.
// Returns 0 or -1 with errno set, as fsync does.
int Fsync(int fd);
// Replaces fsync for the whole process; an empty function restores it. Tests only.
void SetFsyncHook(std::function<int(int)> hook);

} // namespace mv
