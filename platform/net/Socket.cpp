// Non-blocking IPv4 TCP sockets on POSIX.
#include "platform/net/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mv::net
{

UniqueFd CreateTcpSocket()
{
    return UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
}

bool SetKeepAlive(int fd, int idleMs, int intervalMs)
{
    const int on = 1;
    // Linux counts keep-alive times in whole seconds; round up so a short time never becomes "off".
    const int idle = idleMs <= 0 ? 1 : (idleMs + 999) / 1000;
    const int interval = intervalMs <= 0 ? 1 : (intervalMs + 999) / 1000;
    // Ten probes, as the stack the program was first written for sends.
    const int count = 10;
    return ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count) == 0;
}

ConnectState StartConnect(int fd, const sockaddr_in& address)
{
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return ConnectState::Connected;
    if (errno == EINPROGRESS || errno == EINTR || errno == EALREADY)
        return ConnectState::InProgress;
    if (errno == EISCONN)
        return ConnectState::Connected;
    return ConnectState::Failed;
}

ConnectState ContinueConnect(int fd)
{
    pollfd p{fd, POLLOUT, 0};
    const int n = ::poll(&p, 1, 0);
    if (n < 0)
        return errno == EINTR ? ConnectState::InProgress : ConnectState::Failed;
    if (n == 0)
        return ConnectState::InProgress;
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0)
        return ConnectState::Failed;
    // Writable with no error: established, unless the peer is already gone again.
    sockaddr_in peer{};
    return PeerAddress(fd, peer) ? ConnectState::Connected : ConnectState::Failed;
}

namespace
{

WaitResult Wait(int fd, short events, int timeoutMs)
{
    if (fd < 0)
        return WaitResult::Failed;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (n < 0)
        return WaitResult::Failed;
    if (n == 0)
        return WaitResult::TimedOut;
    if (p.revents & POLLNVAL)
        return WaitResult::Failed;
    // A hang-up or error counts as ready: the following receive or send reports it.
    return WaitResult::Ready;
}

} // namespace

WaitResult WaitReadable(int fd, int timeoutMs)
{
    return Wait(fd, POLLIN, timeoutMs);
}
WaitResult WaitWritable(int fd, int timeoutMs)
{
    return Wait(fd, POLLOUT, timeoutMs);
}

ssize_t Receive(int fd, void* buffer, size_t size)
{
    for (;;)
    {
        const ssize_t n = ::recv(fd, buffer, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

ssize_t Send(int fd, const void* data, size_t length)
{
    for (;;)
    {
        const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

void ShutdownAndClose(UniqueFd& fd)
{
    if (!fd.IsOpen())
        return;
    ::shutdown(fd.Get(), SHUT_RDWR);
    fd.Reset();
}

bool ResolveIpv4(const std::string& host, in_addr& address)
{
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list)
        return false;
    address = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr;
    ::freeaddrinfo(list);
    return true;
}

bool ResolveService(const std::string& service, uint16_t& port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* list = nullptr;
    if (::getaddrinfo(nullptr, service.c_str(), &hints, &list) != 0 || !list)
        return false;
    port = ntohs(reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_port);
    ::freeaddrinfo(list);
    return true;
}

std::string LocalHostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

bool LocalAddress(int fd, sockaddr_in& address)
{
    socklen_t len = sizeof address;
    return fd >= 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len) == 0;
}

bool PeerAddress(int fd, sockaddr_in& address)
{
    socklen_t len = sizeof address;
    return fd >= 0 && ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &len) == 0;
}

} // namespace mv::net
