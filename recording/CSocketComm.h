// The program's small TCP client socket and its IPv4 address class.
#pragma once

#include "platform/net/Socket.h"

#include <cstddef>
#include <cstdint>
#include <netinet/in.h>

// One IPv4 socket address built from a host text and a service text.
class SocketAddress
{
public:
    SocketAddress() { Clear(); }

    void Clear();
    // host null: the local host's name. A service text beginning with a digit is a decimal port number,
    // anything else a service name (port 0 when unknown). An unresolvable host leaves INADDR_NONE.
    void Set(const char* host, const char* service, int family);
    bool IsNull() const { return m_addr.sin_addr.s_addr == 0 && m_addr.sin_port == 0; }
    static constexpr size_t Size() { return sizeof(sockaddr_in); }

    const sockaddr_in& Get() const { return m_addr; }
    sockaddr_in& Get() { return m_addr; }
    // Host byte order.
    uint16_t Port() const { return ntohs(m_addr.sin_port); }

    void CopyFrom(const SocketAddress& other) { m_addr = other.m_addr; }
    // Byte order of the first eight bytes: family, port and address as they are stored.
    bool operator==(const SocketAddress& other) const { return Compare(other) == 0; }
    bool operator>(const SocketAddress& other) const { return Compare(other) > 0; }
    bool operator<(const SocketAddress& other) const { return Compare(other) < 0; }

private:
    int Compare(const SocketAddress& other) const;

    sockaddr_in m_addr{};
};

// Non-blocking TCP client: connects are polled until they complete, reads and writes wait at most
// their timeout, and an orderly close. Runs on the GUI thread, which it never holds beyond a timeout.
class CSocketComm
{
public:
    CSocketComm() = default;
    virtual ~CSocketComm();
    CSocketComm(const CSocketComm&) = delete;
    CSocketComm& operator=(const CSocketComm&) = delete;

    // pending true continues the attempt in progress; otherwise a new socket is created. Returns true
    // once connected; false with pending true while the attempt runs, false with pending false on failure.
    bool Connect(const char* host, const char* service, int family, int type, bool& pending);
    // Bytes read, 0 when nothing arrived within timeoutMs (-1 = no limit), -1 when the peer closed or on
    // error.
    int Read(void* buffer, size_t size, int timeoutMs);
    // One send after waiting at most timeoutMs for room: bytes sent, 0 when not open or no room, -1 on error.
    int Write(const void* data, size_t length, int timeoutMs);
    void Close();

    bool IsOpen() const { return m_socket.IsOpen(); }
    int GetSocket() const { return m_socket.Get(); }
    bool GetSockName(SocketAddress& address) const;
    bool GetPeerName(SocketAddress& address) const;

    // A connection waiting on a listening socket: its new descriptor (non-blocking, close-on-exec),
    // which the caller owns, or -1.
    static int Accept(int listeningSocket);
    // The local host's canonical name, and the dotted text of its first IPv4 address. Copied only when
    // the buffer holds the text with its terminating NUL; otherwise false with errno ENOBUFS. False
    // when the name cannot be looked up or the host has no IPv4 address.
    static bool GetLocalName(char* name, size_t size);
    static bool GetLocalAddress(char* text, size_t size);

    // Notifications for classes built on the socket: data that arrived and a change of the link
    // (an errno value, 0 for connected). The socket itself never calls them.
    virtual void OnDataReceived(const uint8_t* /*data*/, size_t /*size*/) {}
    virtual void OnEvent(int /*error*/) {}

private:
    void Drop();

    mv::net::UniqueFd m_socket;
    // The socket of the latest connect attempt, -1 once it failed or closed.
    int m_connecting = -1;
};
