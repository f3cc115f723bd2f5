// Owner of one POSIX descriptor: file, socket or terminal.
#pragma once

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

} // namespace mv
