// TCP client socket: polled non-blocking connects with keep-alive, bounded reads and writes.
#include "recording/CSocketComm.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <string>
#include <sys/socket.h>

void SocketAddress::Clear()
{
    std::memset(&m_addr, 0, sizeof m_addr);
}

void SocketAddress::Set(const char* host, const char* service, int family)
{
    Clear();
    const std::string name = host ? std::string(host) : mv::net::LocalHostName();
    in_addr address{};
    address.s_addr = INADDR_NONE;
    if (name != "255.255.255.255")
        mv::net::ResolveIpv4(name, address);
    m_addr.sin_addr = address;

    uint16_t port = 0;
    if (service && std::isdigit(static_cast<unsigned char>(service[0])))
    {
        // Leading decimal digits, as a C conversion reads them; a number that is no port gives 0.
        const unsigned long n = std::strtoul(service, nullptr, 10);
        port = n <= 65535 ? static_cast<uint16_t>(n) : 0;
    }
    else if (service && *service)
    {
        mv::net::ResolveService(service, port);
    }
    m_addr.sin_port = htons(port);
    m_addr.sin_family = static_cast<sa_family_t>(family);
}

int SocketAddress::Compare(const SocketAddress& other) const
{
    static_assert(sizeof(sockaddr_in) == 16);
    return std::memcmp(&m_addr, &other.m_addr, 8);
}

CSocketComm::~CSocketComm()
{
    Drop();
}

void CSocketComm::Drop()
{
    mv::net::ShutdownAndClose(m_socket);
    m_connecting = -1;
}

bool CSocketComm::Connect(const char* host, const char* service, int family, int type, bool& pending)
{
    using mv::net::ConnectState;
    if (IsOpen() && pending)
    {
        if (m_connecting < 0)
        {
            pending = false;
            return false;
        }
        switch (mv::net::ContinueConnect(m_connecting))
        {
        case ConnectState::Connected:
            pending = false;
            return true;
        case ConnectState::InProgress:
            pending = true;
            return false;
        case ConnectState::Failed:
            break;
        }
        Drop();
        pending = false;
        return false;
    }

    // A socket still open from an earlier attempt is closed rather than left behind.
    Drop();
    if (family != AF_INET || type != SOCK_STREAM)
    {
        pending = false;
        return false;
    }
    mv::net::UniqueFd fd = mv::net::CreateTcpSocket();
    if (!fd.IsOpen())
    {
        pending = false;
        return false;
    }
    if (!mv::net::SetKeepAlive(fd.Get(), 15000, 1000))
    {
        pending = false;
        return false;
    }
    m_socket = std::move(fd);
    m_connecting = m_socket.Get();

    SocketAddress address;
    address.Set(host, service, family);
    switch (mv::net::StartConnect(m_socket.Get(), address.Get()))
    {
    case ConnectState::Connected:
        return true;
    case ConnectState::InProgress:
        // No pause here: the caller's timer polls again on its next tick, so the window stays responsive.
        pending = true;
        return false;
    case ConnectState::Failed:
        break;
    }
    Drop();
    pending = false;
    return false;
}

int CSocketComm::Read(void* buffer, size_t size, int timeoutMs)
{
    if (!buffer || size == 0 || !IsOpen())
        return 0;
    if (mv::net::WaitReadable(m_socket.Get(), timeoutMs) != mv::net::WaitResult::Ready)
        return 0;
    const ssize_t n = mv::net::Receive(m_socket.Get(), buffer, size);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return 0;
    if (n <= 0)
        return -1;
    return static_cast<int>(n);
}

int CSocketComm::Write(const void* data, size_t length, int timeoutMs)
{
    if (!IsOpen() || !data)
        return 0;
    if (mv::net::WaitWritable(m_socket.Get(), timeoutMs) != mv::net::WaitResult::Ready)
        return 0;
    const ssize_t n = mv::net::Send(m_socket.Get(), data, length);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return 0;
    return static_cast<int>(n);
}

void CSocketComm::Close()
{
    // No pause after the close: the GUI thread never waits for the peer.
    Drop();
}

bool CSocketComm::GetSockName(SocketAddress& address) const
{
    return mv::net::LocalAddress(m_socket.Get(), address.Get());
}

bool CSocketComm::GetPeerName(SocketAddress& address) const
{
    return mv::net::PeerAddress(m_socket.Get(), address.Get());
}

int CSocketComm::Accept(int listeningSocket)
{
    if (listeningSocket < 0)
        return -1;
    return ::accept4(listeningSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

namespace
{

bool CopyOut(const std::string& text, char* buffer, size_t size)
{
    if (!buffer || text.size() + 1 > size)
    {
        errno = ENOBUFS;
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// The resolver's answer for the local host: its canonical name and first IPv4 address.
bool LookUpLocalHost(std::string* canonical, in_addr* address)
{
    const std::string host = mv::net::LocalHostName();
    if (host.empty())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    bool ok = true;
    if (canonical)
        *canonical = found->ai_canonname ? found->ai_canonname : host;
    if (address)
    {
        ok = found->ai_addr && found->ai_addrlen >= sizeof(sockaddr_in);
        if (ok)
            *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    }
    ::freeaddrinfo(found);
    return ok;
}

} // namespace

bool CSocketComm::GetLocalName(char* name, size_t size)
{
    std::string canonical;
    if (!LookUpLocalHost(&canonical, nullptr))
        return false;
    return CopyOut(canonical, name, size);
}

bool CSocketComm::GetLocalAddress(char* text, size_t size)
{
    in_addr address{};
    if (!LookUpLocalHost(nullptr, &address))
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(&address.s_addr);
    char dotted[16];
    std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return CopyOut(dotted, text, size);
}
