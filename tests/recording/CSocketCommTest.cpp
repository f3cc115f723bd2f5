// TCP socket: polled connects, bounded reads, closes, and the address class.
#include "recording/CSocketComm.h"
#include "support/FakeIcuServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>

using namespace std::chrono;

namespace
{

// The steady clock is used because a change of the system time would distort a measured wait.
int64_t MsSince(steady_clock::time_point t)
{
    return duration_cast<milliseconds>(steady_clock::now() - t).count();
}

} // namespace

TEST(SocketAddressTest, NumericHostAndServiceNeedNoLookup)
{
    SocketAddress a;
    EXPECT_TRUE(a.IsNull());
    a.Set("192.168.0.1", "2000", AF_INET);
    EXPECT_EQ(a.Port(), 2000);
    EXPECT_EQ(a.Get().sin_addr.s_addr, inet_addr("192.168.0.1"));
    EXPECT_EQ(a.Get().sin_family, AF_INET);
    EXPECT_FALSE(a.IsNull());
    EXPECT_EQ(SocketAddress::Size(), 16u);

    // This address has all bits set and so equals INADDR_NONE, the value inet_addr returns for a
    // failure. It must still be stored as the valid address it is.
    a.Set("255.255.255.255", "http", AF_INET);
    EXPECT_EQ(a.Get().sin_addr.s_addr, INADDR_NONE);
    EXPECT_EQ(a.Port(), 80);

    // A port above 65535 gives 0. Cutting it to 16 bits would have given 34463, a different and
    // valid port.
    a.Set("127.0.0.1", "99999", AF_INET);
    EXPECT_EQ(a.Port(), 0);
}

TEST(CSocketCommTest, RefusedConnectEndsClosedAndTheNextCallStartsAfresh)
{
    const std::string port = std::to_string(mvtest::UnusedPort());
    CSocketComm s;
    // Connect returns false both for a failure and for an attempt still under way; pending tells
    // them apart. It is passed back in on the next call, where true continues the attempt and
    // false starts a new one.
    bool pending = false;
    EXPECT_FALSE(s.Connect("127.0.0.1", port.c_str(), AF_INET, SOCK_STREAM, pending));
    // The refusal may be known at once or on the next poll; either way the object ends closed.
    for (int i = 0; i < 3 && pending; ++i)
        EXPECT_FALSE(s.Connect("127.0.0.1", port.c_str(), AF_INET, SOCK_STREAM, pending));
    EXPECT_FALSE(pending);
    EXPECT_FALSE(s.IsOpen());

    // The same object is used again on purpose: the refused attempt must not leave anything behind
    // that stops a later one.
    mvtest::FakeIcuServer server;
    server.Start();
    EXPECT_TRUE(mvtest::WaitUntil(
        [&]
        { return s.Connect("127.0.0.1", server.RequestPortText().c_str(), AF_INET, SOCK_STREAM, pending); }));
    EXPECT_TRUE(s.IsOpen());
}

TEST(CSocketCommTest, ConnectInProgressIsPendingUntilItCompletes)
{
    // The full backlog keeps the handshake from completing, which gives a connect on the loopback
    // that stays in progress for as long as the test needs it.
    mvtest::FullBacklogListener listener;
    CSocketComm s;
    bool pending = false;
    const auto start = steady_clock::now();
    ASSERT_FALSE(s.Connect("127.0.0.1", listener.PortText().c_str(), AF_INET, SOCK_STREAM, pending));
    EXPECT_TRUE(pending);
    // The attempt goes on between polls: the call itself does not wait for it.
    EXPECT_LT(MsSince(start), 100);
    // Open means here that a socket exists, not that it is connected.
    EXPECT_TRUE(s.IsOpen());

    EXPECT_FALSE(s.Connect("127.0.0.1", listener.PortText().c_str(), AF_INET, SOCK_STREAM, pending));
    EXPECT_TRUE(pending);

    listener.Release();
    // The kernel repeats the handshake about a second later.
    bool connected = false;
    EXPECT_TRUE(mvtest::WaitUntil(
        [&]
        {
            connected = s.Connect("127.0.0.1", listener.PortText().c_str(), AF_INET, SOCK_STREAM, pending);
            // A failed attempt also ends the wait, so the check below reports it at once and not
            // after the full eight seconds.
            return connected || !pending;
        },
        8000));
    EXPECT_TRUE(connected);
    EXPECT_FALSE(pending);
    // Once established, continuing again still reports the connection.
    pending = true;
    EXPECT_TRUE(s.Connect("127.0.0.1", listener.PortText().c_str(), AF_INET, SOCK_STREAM, pending));
}

TEST(CSocketCommTest, ReadsWaitAtMostTheirTimeoutAndReportAClosedPeer)
{
    mvtest::FakeIcuServer server;
    server.Start();
    CSocketComm s;
    bool pending = false;
    ASSERT_TRUE(mvtest::WaitUntil(
        [&]
        {
            return s.Connect("127.0.0.1", std::to_string(server.StreamPort()).c_str(), AF_INET, SOCK_STREAM,
                             pending);
        }));
    // The client's connect can complete before the server has accepted it, so the test waits until
    // the server has counted the connection.
    ASSERT_TRUE(mvtest::WaitUntil([&] { return server.StreamConnections() == 1; }));

    char buf[16];
    // A null buffer or a length of zero gives 0, the same answer as when no data came in time.
    EXPECT_EQ(s.Read(nullptr, 16, 5), 0);
    EXPECT_EQ(s.Read(buf, 0, 5), 0);
    const auto start = steady_clock::now();
    EXPECT_EQ(s.Read(buf, sizeof buf, 5), 0);
    // The bound is far above the 5 ms asked for, so a busy machine does not fail the test, but a
    // read that blocks does.
    EXPECT_LT(MsSince(start), 1000);

    EXPECT_EQ(s.Write("\\A", 2, -1), 2);
    EXPECT_TRUE(mvtest::WaitUntil([&] { return server.ReceivedCommands() == "\\A"; }));

    server.Play("abc");
    int n = 0;
    // Zero means nothing yet, so polling goes on until data or an error arrives.
    ASSERT_TRUE(mvtest::WaitUntil([&] { return (n = s.Read(buf, sizeof buf, 5)) != 0; }));
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "abc");

    server.CloseStreamClient();
    ASSERT_TRUE(mvtest::WaitUntil([&] { return (n = s.Read(buf, sizeof buf, 5)) != 0; }));
    // A closed peer gives -1, which keeps it apart from the 0 of a timeout.
    EXPECT_EQ(n, -1);
    // A failed read does not close; the owner does.
    EXPECT_TRUE(s.IsOpen());
    s.Close();
    EXPECT_FALSE(s.IsOpen());
    // Once closed, writing and reading give 0 and not -1, and a second Close does no harm.
    EXPECT_EQ(s.Write("x", 1, 5), 0);
    EXPECT_EQ(s.Read(buf, sizeof buf, 5), 0);
    s.Close();
    EXPECT_EQ(s.GetSocket(), -1);
}

TEST(CSocketCommTest, WriteToAPeerThatWentAwayFailsWithoutSignal)
{
    mvtest::FakeIcuServer server;
    server.Start();
    CSocketComm s;
    bool pending = false;
    ASSERT_TRUE(mvtest::WaitUntil(
        [&]
        {
            return s.Connect("127.0.0.1", std::to_string(server.StreamPort()).c_str(), AF_INET, SOCK_STREAM,
                             pending);
        }));
    ASSERT_TRUE(mvtest::WaitUntil([&] { return server.StreamConnections() == 1; }));
    server.Stop();
    // The first send may still be taken; the peer's reset makes a later one fail, and no SIGPIPE ends us.
    int result = 0;
    // Ignores sends that are still taken and stops at the first negative result. Without
    // protection the signal's default action would end the whole test program here.
    EXPECT_TRUE(mvtest::WaitUntil([&] { return (result = s.Write("xx", 2, 5)) < 0; }));
    EXPECT_EQ(result, -1);
}

TEST(SocketAddressTest, CopyAndComparisonsFollowTheStoredBytes)
{
    SocketAddress a, b, c;
    a.Set("10.0.0.1", "2000", AF_INET);
    b.CopyFrom(a);
    EXPECT_TRUE(b == a);
    EXPECT_FALSE(b < a || b > a);
    // The port is stored in network order, so it decides before the address: 2001 > 2000.
    c.Set("9.0.0.1", "2001", AF_INET);
    EXPECT_TRUE(c > a);
    EXPECT_TRUE(a < c);
    // With equal ports the address decides, here by its last byte, 2 against 1.
    c.Set("10.0.0.2", "2000", AF_INET);
    EXPECT_TRUE(c > a);
    // Only the first eight bytes count: the zero padding is not compared.
    c.CopyFrom(a);
    c.Get().sin_zero[0] = 1;
    EXPECT_TRUE(c == a);
}

TEST(CSocketCommTest, AcceptGivesTheServerSideOfAConnection)
{
    mv::UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_TRUE(listener.IsOpen());
    // The zeroed structure leaves the port at 0, so bind picks a free one; getsockname below reads
    // back which it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener.Get(), 1), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&addr), &len), 0);

    EXPECT_EQ(CSocketComm::Accept(-1), -1);
    CSocketComm client;
    bool pending = false;
    // The kernel completes the handshake from the listen queue, so the client can be connected
    // before Accept is called.
    ASSERT_TRUE(mvtest::WaitUntil(
        [&]
        {
            return client.Connect("127.0.0.1", std::to_string(ntohs(addr.sin_port)).c_str(), AF_INET,
                                  SOCK_STREAM, pending);
        }));
    int accepted = -1;
    // Accept returns a negative value while no connection is ready, so it is polled until it gives
    // a descriptor.
    ASSERT_TRUE(mvtest::WaitUntil([&] { return (accepted = CSocketComm::Accept(listener.Get())) >= 0; }));
    // Takes ownership of the accepted descriptor, so it is closed even if a later ASSERT leaves
    // the test early.
    mv::UniqueFd server(accepted);

    // The client's peer is the accepted socket's own end, and the other way round.
    SocketAddress peer, local;
    ASSERT_TRUE(client.GetPeerName(peer));
    ASSERT_TRUE(mv::net::LocalAddress(server.Get(), local.Get()));
    EXPECT_TRUE(peer == local);
    ASSERT_EQ(::send(server.Get(), "hi", 2, MSG_NOSIGNAL), 2);
    char buf[4] = {};
    EXPECT_EQ(client.Read(buf, sizeof buf, 1000), 2);
    EXPECT_EQ(std::string(buf, 2), "hi");
}

TEST(CSocketCommTest, LocalHostNameAndAddressKeepTheBufferRule)
{
    char name[256] = {};
    if (!CSocketComm::GetLocalName(name, sizeof name))
        GTEST_SKIP() << "the local host name does not resolve here";
    const size_t n = std::strlen(name);
    ASSERT_GT(n, 0u);
    // Exactly the name and its terminator. The second buffer is one byte shorter and has to be
    // refused.
    std::string exact(n + 1, 'x');
    EXPECT_TRUE(CSocketComm::GetLocalName(exact.data(), n + 1));
    EXPECT_EQ(std::string(exact.c_str()), std::string(name));
    std::string small(n, 'x');
    // Cleared first, so that ENOBUFS below must come from this call.
    errno = 0;
    EXPECT_FALSE(CSocketComm::GetLocalName(small.data(), n));
    EXPECT_EQ(errno, ENOBUFS);
    EXPECT_EQ(small, std::string(n, 'x')) << "nothing is copied into a buffer that is too small";

    // The longest dotted address has 15 characters, which fills these 16 bytes together with the
    // terminator.
    char text[16] = {};
    ASSERT_TRUE(CSocketComm::GetLocalAddress(text, sizeof text));
    in_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET, text, &parsed), 1) << text;
    char tiny[7] = {};
    EXPECT_FALSE(CSocketComm::GetLocalAddress(tiny, sizeof tiny));
}
