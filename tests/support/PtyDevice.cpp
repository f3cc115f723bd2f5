// Test support: pty device.
#include "support/PtyDevice.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace mvtest
{

PtyDevice::PtyDevice(std::filesystem::path link) : m_link(std::move(link))
{
    Create();
}

PtyDevice::~PtyDevice()
{
    Close();
    std::error_code ec;
    std::filesystem::remove(m_link, ec);
}

void PtyDevice::Create()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        throw std::runtime_error("pty");
    char name[128] = {};
    if (::ptsname_r(m_master, name, sizeof name) != 0)
        throw std::runtime_error("ptsname");
    m_terminal = name;
    m_terminalFd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_terminalFd < 0)
        throw std::runtime_error("pty terminal");
    termios t{};
    ::tcgetattr(m_terminalFd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(m_terminalFd, TCSANOW, &t);
    std::error_code ec;
    std::filesystem::remove(m_link, ec);
    std::filesystem::create_symlink(m_terminal, m_link);
}

bool PtyDevice::Write(const std::string& bytes)
{
    size_t done = 0;
    for (int tries = 0; m_master >= 0 && done < bytes.size() && tries < 2000; ++tries)
    {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        else
            ::usleep(1000);
    }
    return done == bytes.size();
}

std::string PtyDevice::Read(int waitMs, size_t minBytes)
{
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (m_master >= 0 && out.size() < minBytes)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                .count();
        if (left <= 0)
            break;
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        char buf[256];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

bool PtyDevice::TerminalSettings(termios& out) const
{
    return m_terminalFd >= 0 && ::tcgetattr(m_terminalFd, &out) == 0;
}

void PtyDevice::Close()
{
    if (m_terminalFd >= 0)
        ::close(m_terminalFd);
    m_terminalFd = -1;
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

void PtyDevice::Recreate()
{
    Close();
    Create();
}

} // namespace mvtest
