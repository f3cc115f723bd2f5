// Serial ports on libserialport, with termios for terminals it does not handle (ptys).
#include "platform/serial/SerialPorts.h"

#include "platform/ui/WinApp.h"

#include <array>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <libserialport.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace mv
{

namespace
{

// One open port. Its own lock keeps a read on the GUI thread apart from a close on a worker thread.
class Port
{
public:
    ~Port()
    {
        if (m_sp)
        {
            sp_close(m_sp);
            sp_free_port(m_sp);
        }
        else if (m_fd >= 0)
        {
            ::close(m_fd);
        }
    }

    // libserialport first; a terminal it refuses (a pty has no serial driver behind it) through termios.
    bool Open(const std::string& path)
    {
        sp_port* sp = nullptr;
        if (sp_get_port_by_name(path.c_str(), &sp) == SP_OK)
        {
            if (sp_open(sp, SP_MODE_READ_WRITE) == SP_OK && sp_get_port_handle(sp, &m_fd) == SP_OK)
            {
                m_sp = sp;
                return true;
            }
            sp_free_port(sp);
            m_fd = -1;
            return false;
        }
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        termios t{};
        if (!::isatty(fd) || ::tcgetattr(fd, &t) != 0)
        {
            ::close(fd);
            return false;
        }
        ::cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (::tcsetattr(fd, TCSANOW, &t) != 0)
        {
            ::close(fd);
            return false;
        }
        m_fd = fd;
        return true;
    }

    int SetBaud(int baud)
    {
        if (m_sp)
            return sp_set_baudrate(m_sp, baud) == SP_OK ? 0 : -1;
        speed_t speed = 0;
        switch (baud)
        {
        case 9600:
            speed = B9600;
            break;
        case 19200:
            speed = B19200;
            break;
        case 38400:
            speed = B38400;
            break;
        case 57600:
            speed = B57600;
            break;
        case 115200:
            speed = B115200;
            break;
        default:
            return -1;
        }
        termios t{};
        if (::tcgetattr(m_fd, &t) != 0 || ::cfsetspeed(&t, speed) != 0 || ::tcsetattr(m_fd, TCSANOW, &t) != 0)
            return -1;
        return 0;
    }

    int SetHardwareFlowControl()
    {
        if (m_sp)
            return sp_set_flowcontrol(m_sp, SP_FLOWCONTROL_RTSCTS) == SP_OK ? 0 : -1;
        termios t{};
        if (::tcgetattr(m_fd, &t) != 0)
            return -1;
        t.c_cflag |= CRTSCTS;
        t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        return ::tcsetattr(m_fd, TCSANOW, &t) == 0 ? 0 : -1;
    }

    int Set8N1()
    {
        if (m_sp)
        {
            const bool ok = sp_set_parity(m_sp, SP_PARITY_NONE) == SP_OK &&
                            sp_set_stopbits(m_sp, 1) == SP_OK && sp_set_bits(m_sp, 8) == SP_OK;
            return ok ? 0 : -1;
        }
        termios t{};
        if (::tcgetattr(m_fd, &t) != 0)
            return -1;
        t.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB | CSIZE);
        t.c_cflag |= CS8;
        return ::tcsetattr(m_fd, TCSANOW, &t) == 0 ? 0 : -1;
    }

    int CarrierDetect()
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 0) < 0)
            return -1;
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
            return 0;
        int bits = 0;
        if (::ioctl(m_fd, TIOCMGET, &bits) != 0)
        {
            // No modem lines to ask (a pty, many USB adapters): an open line that has not hung up.
            return (errno == EINVAL || errno == ENOTTY) ? 1 : -1;
        }
        return (bits & TIOCM_CAR) ? 1 : 0;
    }

    int BytesWaiting()
    {
        Flush();
        if (m_sp)
        {
            const int n = sp_input_waiting(m_sp);
            return n < 0 ? -1 : n;
        }
        int n = 0;
        if (::ioctl(m_fd, FIONREAD, &n) != 0)
            return -1;
        return n;
    }

    int Read(uint8_t* buffer, int size)
    {
        if (size <= 0)
            return 0;
        if (m_sp)
        {
            const int n = sp_nonblocking_read(m_sp, buffer, static_cast<size_t>(size));
            return n < 0 ? -1 : n;
        }
        const ssize_t n = ::read(m_fd, buffer, static_cast<size_t>(size));
        if (n < 0)
            return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
        return static_cast<int>(n);
    }

    int PutByte(uint8_t byte)
    {
        if (static_cast<int>(m_tx.size()) >= m_txLimit)
        {
            Flush();
            if (static_cast<int>(m_tx.size()) >= m_txLimit)
                return -1;
        }
        m_tx.push_back(byte);
        return Flush() < 0 ? -1 : 0;
    }

    void SetTransmitLimit(int limit) { m_txLimit = limit > 0 ? limit : 1; }
    std::mutex& Lock() { return m_lock; }

private:
    // Writes what the line takes now; the rest waits in the queue for the next call.
    int Flush()
    {
        while (!m_tx.empty())
        {
            std::array<uint8_t, 256> chunk{};
            size_t n = 0;
            for (; n < chunk.size() && n < m_tx.size(); ++n)
                chunk[n] = m_tx[n];
            ssize_t written = 0;
            if (m_sp)
            {
                written = sp_nonblocking_write(m_sp, chunk.data(), n);
            }
            else
            {
                written = ::write(m_fd, chunk.data(), n);
                if (written < 0 && (errno == EAGAIN || errno == EINTR))
                    written = 0;
            }
            if (written < 0)
                return -1;
            if (written == 0)
                return 0;
            m_tx.erase(m_tx.begin(), m_tx.begin() + written);
        }
        return 0;
    }

    sp_port* m_sp = nullptr;
    int m_fd = -1;
    std::deque<uint8_t> m_tx;
    int m_txLimit = 2048;
    std::mutex m_lock;
};

struct Table
{
    std::mutex lock;
    std::array<std::shared_ptr<Port>, SerialPorts::kMaxPorts> ports;
};

Table& Ports()
{
    static Table table;
    return table;
}

bool ValidPort(int port)
{
    return port >= 0 && port < SerialPorts::kMaxPorts;
}

std::shared_ptr<Port> Find(int port)
{
    if (!ValidPort(port))
        return nullptr;
    Table& t = Ports();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.ports[static_cast<size_t>(port)];
}

template <class F> int WithPort(int port, F&& f)
{
    std::shared_ptr<Port> p = Find(port);
    if (!p)
        return -1;
    std::lock_guard<std::mutex> guard(p->Lock());
    return f(*p);
}

} // namespace

std::string SerialPorts::SettingName(int port)
{
    return "SerialDevice" + std::to_string(port + 1);
}

std::string SerialPorts::DevicePath(int port)
{
    const std::string def = "/dev/ttyS" + std::to_string(port);
    if (ui::CWinApp* app = ui::AfxGetApp())
        return app->GetProfileString("Options", SettingName(port), def);
    return def;
}

int SerialPorts::Open(int port, int rxQueue, int txQueue)
{
    (void)rxQueue; // the kernel keeps the receive queue
    if (!ValidPort(port))
        return -1;
    Close(port);
    auto p = std::make_shared<Port>();
    if (!p->Open(DevicePath(port)))
        return -1;
    p->SetTransmitLimit(txQueue);
    Table& t = Ports();
    std::lock_guard<std::mutex> guard(t.lock);
    t.ports[static_cast<size_t>(port)] = std::move(p);
    return 0;
}

int SerialPorts::SetBaud(int port, int baud)
{
    return WithPort(port, [baud](Port& p) { return p.SetBaud(baud); });
}

int SerialPorts::SetHardwareFlowControl(int port)
{
    return WithPort(port, [](Port& p) { return p.SetHardwareFlowControl(); });
}

int SerialPorts::Set8N1(int port)
{
    return WithPort(port, [](Port& p) { return p.Set8N1(); });
}

int SerialPorts::CarrierDetect(int port)
{
    return WithPort(port, [](Port& p) { return p.CarrierDetect(); });
}

int SerialPorts::BytesWaiting(int port)
{
    return WithPort(port, [](Port& p) { return p.BytesWaiting(); });
}

int SerialPorts::Read(int port, uint8_t* buffer, int size)
{
    if (!buffer)
        return -1;
    return WithPort(port, [buffer, size](Port& p) { return p.Read(buffer, size); });
}

int SerialPorts::PutByte(int port, uint8_t byte)
{
    return WithPort(port, [byte](Port& p) { return p.PutByte(byte); });
}

int SerialPorts::Close(int port)
{
    if (!ValidPort(port))
        return -1;
    std::shared_ptr<Port> p;
    {
        Table& t = Ports();
        std::lock_guard<std::mutex> guard(t.lock);
        p.swap(t.ports[static_cast<size_t>(port)]);
    }
    // The port closes when the last user lets go of it, outside the table's lock.
    return 0;
}

bool SerialPorts::IsOpen(int port)
{
    return Find(port) != nullptr;
}

} // namespace mv
