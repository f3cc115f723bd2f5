// Non-blocking IPv4 TCP sockets on POSIX: creation, keep-alive, polled connects, bounded waits.
#pragma once

#include "platform/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/types.h>

namespace mv::net
{

using mv::UniqueFd;

// A non-blocking, close-on-exec IPv4 stream socket; invalid on failure.
UniqueFd CreateTcpSocket();

// TCP keep-alive: first probe after idleMs without traffic, then every intervalMs.
bool SetKeepAlive(int fd, int idleMs, int intervalMs);

enum class ConnectState
{
    Connected,
    InProgress,
    Failed,
};

// Starts a connect on a non-blocking socket.
ConnectState StartConnect(int fd, const sockaddr_in& address);
// Looks, without waiting, whether a connect in progress has completed.
ConnectState ContinueConnect(int fd);

enum class WaitResult
{
    Ready,
    TimedOut,
    Failed,
};

// Waits until the socket is readable (or writable), at most timeoutMs; -1 waits without a limit.
WaitResult WaitReadable(int fd, int timeoutMs);
WaitResult WaitWritable(int fd, int timeoutMs);

// One receive: bytes received, 0 when the peer closed, -1 on error (errno kept).
ssize_t Receive(int fd, void* buffer, size_t size);
// One send that never raises SIGPIPE: bytes sent or -1 (errno kept).
ssize_t Send(int fd, const void* data, size_t length);

// Shuts both directions down and closes the descriptor.
void ShutdownAndClose(UniqueFd& fd);

// Dotted form directly, else the first IPv4 address of a name lookup; false when none.
bool ResolveIpv4(const std::string& host, in_addr& address);
// A service name looked up as a TCP or UDP service; false when unknown.
bool ResolveService(const std::string& service, uint16_t& port);
std::string LocalHostName();

bool LocalAddress(int fd, sockaddr_in& address);
bool PeerAddress(int fd, sockaddr_in& address);

} // namespace mv::net
