// Test support: the fake ICU server and the full-backlog listener.
#include "support/FakeIcuServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace mvtest
{

namespace
{

using Clock = std::chrono::steady_clock;

int Listen(uint16_t& port, int backlog)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    {
        ::close(fd);
        throw std::runtime_error("listen");
    }
    port = ntohs(a.sin_port);
    return fd;
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void SendAll(int fd, const std::string& data)
{
    size_t done = 0;
    for (int tries = 0; done < data.size() && tries < 1000; ++tries)
    {
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        else
            ::usleep(1000);
    }
}

} // namespace

FakeIcuServer::FakeIcuServer()
{
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe");
    m_requestListener = Listen(m_requestPort, 16);
    m_streamListener = Listen(m_streamPort, 16);
}

FakeIcuServer::~FakeIcuServer()
{
    Stop();
    CloseFd(m_requestListener);
    CloseFd(m_streamListener);
    CloseFd(m_wake[0]);
    CloseFd(m_wake[1]);
}

void FakeIcuServer::Start()
{
    if (m_thread.joinable())
        return;
    m_stop = false;
    m_thread = std::thread(&FakeIcuServer::Run, this);
}

void FakeIcuServer::Stop()
{
    if (!m_thread.joinable())
        return;
    m_stop = true;
    const char b = 1;
    (void)!::write(m_wake[1], &b, 1);
    m_thread.join();
    std::lock_guard<std::mutex> guard(m_lock);
    for (RequestClient& c : m_requestClients)
        CloseFd(c.fd);
    m_requestClients.clear();
    CloseFd(m_streamClient);
}

void FakeIcuServer::SetVariant(Variant variant)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_variant = variant;
}

void FakeIcuServer::SetReply(PortReply reply)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_reply = std::move(reply);
}

std::string FakeIcuServer::DefaultReply(int port) const
{
    if (m_variant == Variant::Line)
        return "port=" + std::to_string(port) + "\n";
    const std::string body = std::to_string(port);
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::vector<std::string> FakeIcuServer::Requests()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

void FakeIcuServer::Play(const std::string& bytes, double bytesPerSecond)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_queue.empty())
    {
        m_lastSend = Clock::now();
        m_credit = 0;
    }
    m_queue += bytes;
    m_rate = bytesPerSecond;
}

void FakeIcuServer::StallStream(bool stall)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_stalled = stall;
    m_lastSend = Clock::now();
}

void FakeIcuServer::CloseStreamClient()
{
    std::lock_guard<std::mutex> guard(m_lock);
    CloseFd(m_streamClient);
    m_queue.clear();
}

void FakeIcuServer::RefuseStream(bool refuse)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_refuse = refuse;
}

std::string FakeIcuServer::ReceivedCommands()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_commands;
}

size_t FakeIcuServer::QueuedBytes()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_queue.size();
}

void FakeIcuServer::Run()
{
    while (!m_stop)
    {
        std::vector<pollfd> fds;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            fds.push_back({m_wake[0], POLLIN, 0});
            fds.push_back({m_requestListener, POLLIN, 0});
            fds.push_back({m_streamListener, POLLIN, 0});
            fds.push_back({m_streamClient, POLLIN, 0});
            for (const RequestClient& c : m_requestClients)
                fds.push_back({c.fd, POLLIN, 0});
        }
        ::poll(fds.data(), fds.size(), 2);
        if (m_stop)
            break;
        char drain[64];
        while (::read(m_wake[0], drain, sizeof drain) > 0)
        {
        }

        std::lock_guard<std::mutex> guard(m_lock);
        if (fds[1].revents & POLLIN)
        {
            const int fd = ::accept4(m_requestListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0)
            {
                ++m_requestConnections;
                RequestClient c;
                c.fd = fd;
                m_requestClients.push_back(std::move(c));
            }
        }
        if (fds[2].revents & POLLIN)
        {
            const int fd = ::accept4(m_streamListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0)
            {
                ++m_streamConnections;
                if (m_refuse)
                {
                    int fdCopy = fd;
                    CloseFd(fdCopy);
                }
                else
                {
                    // A new connection replaces the old one, as a device has one listener.
                    CloseFd(m_streamClient);
                    m_streamClient = fd;
                    m_lastSend = Clock::now();
                    m_credit = 0;
                }
            }
        }
        for (RequestClient& c : m_requestClients)
            ServeRequest(c);
        m_requestClients.erase(std::remove_if(m_requestClients.begin(), m_requestClients.end(),
                                              [](const RequestClient& c) { return c.fd < 0; }),
                               m_requestClients.end());
        ServeStream();
    }
}

void FakeIcuServer::ServeRequest(RequestClient& c)
{
    char buf[1024];
    for (;;)
    {
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n > 0)
        {
            c.received.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n == 0)
        {
            CloseFd(c.fd);
            return;
        }
        break;
    }
    if (!c.answered)
    {
        const std::string end = m_variant == Variant::Line ? "\n" : "\r\n\r\n";
        const size_t at = c.received.find(end);
        if (at == std::string::npos)
            return;
        m_requests.push_back(c.received.substr(0, at));
        c.answered = true;
        if (m_reply.closeWithoutReply)
        {
            CloseFd(c.fd);
            return;
        }
        if (m_reply.stall)
            return;
        const std::string text = m_reply.text.empty() ? DefaultReply(m_streamPort) : m_reply.text;
        std::vector<size_t> cuts = m_reply.splitAt;
        std::sort(cuts.begin(), cuts.end());
        size_t from = 0;
        auto when = Clock::now();
        for (size_t cut : cuts)
        {
            if (cut <= from || cut >= text.size())
                continue;
            c.pieces.emplace_back(when, text.substr(from, cut - from));
            from = cut;
            when += std::chrono::milliseconds(m_reply.pieceDelayMs);
        }
        c.pieces.emplace_back(when, text.substr(from));
        c.closeWhenSent = m_reply.closeAfterReply;
    }
    const auto now = Clock::now();
    while (!c.pieces.empty() && c.pieces.front().first <= now)
    {
        SendAll(c.fd, c.pieces.front().second);
        c.pieces.erase(c.pieces.begin());
        if (c.pieces.empty() && c.closeWhenSent)
        {
            CloseFd(c.fd);
            return;
        }
    }
}

void FakeIcuServer::ServeStream()
{
    if (m_streamClient < 0)
        return;
    char buf[1024];
    for (;;)
    {
        const ssize_t n = ::recv(m_streamClient, buf, sizeof buf, 0);
        if (n > 0)
        {
            m_commands.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n == 0)
        {
            CloseFd(m_streamClient);
            return;
        }
        break;
    }
    if (m_stalled || m_queue.empty())
        return;
    size_t due = m_queue.size();
    const auto now = Clock::now();
    if (m_rate > 0)
    {
        m_credit += std::chrono::duration<double>(now - m_lastSend).count() * m_rate;
        m_lastSend = now;
        due = std::min(due, static_cast<size_t>(m_credit));
        m_credit -= static_cast<double>(due);
    }
    if (due == 0)
        return;
    const ssize_t n = ::send(m_streamClient, m_queue.data(), due, MSG_NOSIGNAL);
    if (n > 0)
        m_queue.erase(0, static_cast<size_t>(n));
    else if (n < 0 && errno != EAGAIN && errno != EINTR)
        CloseFd(m_streamClient);
}

FullBacklogListener::FullBacklogListener()
{
    m_listener = Listen(m_port, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(m_port);
    // With a backlog of 0 the kernel still queues one connection; two more fill every slot.
    for (int i = 0; i < 3; ++i)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        m_fillers.push_back(fd);
    }
    ::usleep(50000);
}

FullBacklogListener::~FullBacklogListener()
{
    for (int& fd : m_fillers)
        CloseFd(fd);
    for (int& fd : m_accepted)
        CloseFd(fd);
    CloseFd(m_listener);
}

void FullBacklogListener::Release()
{
    for (int i = 0; i < 50; ++i)
    {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            m_accepted.push_back(fd);
        else
            break;
    }
    // Let the listener take new connections from now on without bound.
    ::listen(m_listener, 16);
}

std::string FullBacklogListener::ReadAccepted(int waitMs)
{
    std::string out;
    const auto end = Clock::now() + std::chrono::milliseconds(waitMs);
    while (Clock::now() < end && out.empty())
    {
        for (int fd; (fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
            m_accepted.push_back(fd);
        for (int fd : m_accepted)
        {
            char buf[512];
            const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0)
                out.append(buf, static_cast<size_t>(n));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return out;
}

bool WaitUntil(const std::function<bool()>& cond, int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end)
    {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return cond();
}

uint16_t UnusedPort()
{
    uint16_t port = 0;
    int fd = Listen(port, 1);
    CloseFd(fd);
    return port;
}

} // namespace mvtest
