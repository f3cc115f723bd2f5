// ICU-server stream client against the fake ICU server: port requests, stream words, commands, reconnects.
#include "recording/DeviceStreamClient.h"
#include "support/FakeIcuServer.h"
#include "support/FrameBuilder.h"
#include "support/TempHome.h"

#include "platform/ui/WinApp.h"

#include <gtest/gtest.h>

using mvtest::FakeIcuServer;
using mvtest::FrameBuilder;
using mvtest::WaitUntil;

namespace
{

constexpr const char* kAccess = "k3Y9zQ";

class StreamClientTest : public mvtest::HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        app = std::make_unique<ui::CWinApp>("Mirovanta-Ecg");
        app->SetRegistryKey("Talvo-Telemedicine");
        app->WriteProfileString("Options", DeviceStreamClient::kAccessValueEntry, kAccess);
        server.Start();
    }
    void TearDown() override
    {
        server.Stop();
        app.reset();
        HomeTest::TearDown();
    }

    // Drives a request as the view's timer does, until it gives a port or fails.
    int RunRequest(FakeIcuServer::Variant variant, const std::string& label, int timeoutMs = 8000)
    {
        client.m_nStreamPort = -1;
        bool pending = true;
        int result = 0;
        WaitUntil(
            [&]
            {
                result =
                    variant == FakeIcuServer::Variant::Line
                        ? client.RequestStreamPort("127.0.0.1", server.RequestPortText(), label, pending)
                        : client.RequestStreamPortHttp("127.0.0.1", server.RequestPortText(), label, pending);
                return result != 0;
            },
            timeoutMs);
        return result;
    }

    bool ConnectToStream()
    {
        bool pending = false;
        const std::string port = std::to_string(server.StreamPort());
        return WaitUntil([&] { return client.ConnectStream("127.0.0.1", port, pending); });
    }

    // Reads words until n arrived or the time is up.
    std::vector<uint16_t> ReadWords(size_t n, int timeoutMs = 3000)
    {
        std::vector<uint16_t> words;
        WaitUntil(
            [&]
            {
                bool got = true;
                while (got && words.size() < n)
                {
                    const uint16_t w = client.ReadDeviceWord(got);
                    if (got)
                        words.push_back(w);
                }
                return words.size() >= n || client.HasError();
            },
            timeoutMs);
        return words;
    }

    std::unique_ptr<ui::CWinApp> app;
    FakeIcuServer server;
    DeviceStreamClient client;
};

struct ReplyCase
{
    const char* name;
    FakeIcuServer::Variant variant;
    FakeIcuServer::PortReply reply;
    int port;
};

FakeIcuServer::PortReply Reply(std::string text, std::vector<size_t> split = {}, bool closeAfter = true)
{
    FakeIcuServer::PortReply r;
    r.text = std::move(text);
    r.splitAt = std::move(split);
    r.pieceDelayMs = 150;
    r.closeAfterReply = closeAfter;
    return r;
}

FakeIcuServer::PortReply Closing(bool stall)
{
    FakeIcuServer::PortReply r;
    r.stall = stall;
    r.closeWithoutReply = !stall;
    return r;
}

void PrintTo(const ReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string Http(const std::string& body, bool withLength = true)
{
    return "HTTP/1.1 200 OK\r\n" +
           (withLength ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : "") + "\r\n" + body;
}

} // namespace

TEST_F(StreamClientTest, LineRequestSendsTheLabelWithUnderscoresAndGetsThePort)
{
    EXPECT_EQ(RunRequest(FakeIcuServer::Variant::Line, "ICU Bed 3"), server.StreamPort());
    EXPECT_FALSE(client.HasError());
    EXPECT_EQ(client.m_nStreamPort, server.StreamPort());
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], "ICU_Bed_3");
}

TEST_F(StreamClientTest, HttpRequestCarriesTheAccessValueAndTheLabel)
{
    server.SetVariant(FakeIcuServer::Variant::Http);
    EXPECT_EQ(RunRequest(FakeIcuServer::Variant::Http, "ICU Bed 3"), server.StreamPort());
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0],
              "GET /?magic=" + std::string(kAccess) + "&cmd=get_stream&did=ICU_Bed_3 HTTP/1.1");
}

class StreamReplyTable : public StreamClientTest, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(StreamReplyTable, ReplyGivesPortOrFailure)
{
    const ReplyCase& c = GetParam();
    server.SetVariant(c.variant);
    server.SetReply(c.reply);
    EXPECT_EQ(RunRequest(c.variant, "Bed1"), c.port) << c.name;
    EXPECT_EQ(client.HasError(), c.port < 0) << c.name;
    // The request connection is closed whatever the outcome.
    EXPECT_EQ(client.SendCommandByte('x'), 0);
}

using V = FakeIcuServer::Variant;
using R = FakeIcuServer::PortReply;

INSTANTIATE_TEST_SUITE_P(
    Replies, StreamReplyTable,
    ::testing::Values(
        ReplyCase{"line", V::Line, Reply("port=5012\n"), 5012},
        ReplyCase{"line with carriage return", V::Line, Reply("port=5012\r\n"), 5012},
        ReplyCase{"line port 0", V::Line, Reply("port=0\n"), -1},
        ReplyCase{"line without key", V::Line, Reply("5012\n"), -1},
        ReplyCase{"line port too large", V::Line, Reply("port=70000\n"), -1},
        ReplyCase{"line not a number", V::Line, Reply("port=50x2\n"), -1},
        ReplyCase{"line in pieces", V::Line, Reply("port=5012\n", {3, 7}), 5012},
        ReplyCase{"line closed before its end", V::Line, Reply("port=5012"), -1},
        ReplyCase{"line too long", V::Line, Reply("port=" + std::string(300, '1'), {}, false), -1},
        ReplyCase{"line closed without reply", V::Line, Closing(false), -1},
        ReplyCase{"http", V::Http, Reply(Http("5012")), 5012},
        ReplyCase{"http body with key", V::Http, Reply(Http("port=5012")), 5012},
        ReplyCase{"http line break after digits", V::Http, Reply(Http("5012\r\n")), -1},
        ReplyCase{"http port 0", V::Http, Reply(Http("0")), -1},
        ReplyCase{"http port too large", V::Http, Reply(Http("123456")), -1},
        ReplyCase{"http body ended by close", V::Http, Reply(Http("5012", false)), 5012},
        ReplyCase{"http in pieces", V::Http, Reply(Http("5012"), {10, 38, 40}), 5012},
        ReplyCase{"http too long", V::Http, Reply(Http(std::string(250, ' ') + "5012")), -1},
        ReplyCase{"http closed in headers", V::Http, Reply("HTTP/1.1 200 OK\r\nContent-Le"), -1}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(StreamClientTest, NoReplyWithinTheDeadlineFailsAndTheRepeatedRequestSucceeds)
{
    server.SetReply(Closing(true));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunRequest(V::Line, "Bed1", 9000), -1);
    EXPECT_TRUE(client.HasError());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::seconds(DeviceStreamClient::kRequestSeconds - 1));

    server.SetReply(R{});
    EXPECT_EQ(RunRequest(V::Line, "Bed1"), server.StreamPort());
    EXPECT_FALSE(client.HasError());
}

TEST_F(StreamClientTest, LabelsTheRequestCannotCarryAreNotSent)
{
    struct Case
    {
        V variant;
        std::string label;
    } cases[] = {{V::Line, "Bed\n1"},
                 {V::Line, "Bed\r1"},
                 {V::Http, "Bed&cmd=x"},
                 {V::Http, "Bed\n1"},
                 {V::Http, "B\xC3\xA9"}};
    for (const Case& c : cases)
    {
        server.SetVariant(c.variant);
        client.m_nStreamPort = -1;
        bool pending = true;
        const int r =
            c.variant == V::Line
                ? client.RequestStreamPort("127.0.0.1", server.RequestPortText(), c.label, pending)
                : client.RequestStreamPortHttp("127.0.0.1", server.RequestPortText(), c.label, pending);
        EXPECT_EQ(r, -1) << c.label;
        EXPECT_TRUE(client.HasError());
    }
    EXPECT_EQ(server.RequestConnections(), 0);
}

TEST_F(StreamClientTest, HttpRequestNeedsAUsableAccessValue)
{
    server.SetVariant(V::Http);
    for (const std::string value : {"", "ab cd", "a&b=c"})
    {
        app->WriteProfileString("Options", DeviceStreamClient::kAccessValueEntry, value);
        EXPECT_EQ(RunRequest(V::Http, "Bed1"), -1) << value;
    }
    EXPECT_EQ(server.RequestConnections(), 0);
}

TEST_F(StreamClientTest, RequestWhoseConnectIsStillInProgressIsPending)
{
    mvtest::FullBacklogListener listener;
    client.m_nStreamPort = -1;
    bool pending = false;
    EXPECT_EQ(client.RequestStreamPort("127.0.0.1", listener.PortText(), "Bed 2", pending), 0);
    EXPECT_TRUE(pending);
    EXPECT_FALSE(client.HasError());
    listener.Release();
    // Once the connection stands, the request line goes out.
    std::string received;
    WaitUntil(
        [&]
        {
            client.RequestStreamPort("127.0.0.1", listener.PortText(), "Bed 2", pending);
            received += listener.ReadAccepted(5);
            return !received.empty() || client.HasError();
        },
        8000);
    EXPECT_EQ(received, "Bed_2\n");
}

TEST_F(StreamClientTest, StreamDeliversEveryFrameKindAndTakesCommands)
{
    ASSERT_TRUE(ConnectToStream());
    ASSERT_TRUE(WaitUntil([&] { return server.StreamConnections() == 1; }));
    client.SendDeviceCommand(DeviceCommand::RangeCharacter(2));
    client.SendDeviceCommand(DeviceCommand::kAllTraces);
    EXPECT_TRUE(WaitUntil([&] { return server.ReceivedCommands() == "\\2\\A"; }));

    FrameBuilder fb;
    fb.SetCounter(4093);
    std::vector<uint16_t> expected;
    std::string bytes;
    auto add = [&](std::vector<uint16_t> w)
    {
        expected.insert(expected.end(), w.begin(), w.end());
        bytes += FrameBuilder::Encode(w);
    };
    for (int i = 0; i < 4; ++i)
        add(fb.DataWords());
    add(fb.StatusWords(1, 2, 3));
    add(fb.EventWords(2));
    add(fb.DataWords(mvtest::DataFrameSpec::With(2, true, true, "OK")));
    server.Play(bytes);
    const std::vector<uint16_t> words = ReadWords(expected.size());
    EXPECT_EQ(words, expected);
    EXPECT_FALSE(client.HasError());
    // The counter wrapped on the way.
    EXPECT_EQ(DeviceWord(words[64 * 2 + 63]).Value(), 0);
}

TEST_F(StreamClientTest, StreamAtTheDevicePaceArrivesWhole)
{
    ASSERT_TRUE(ConnectToStream());
    FrameBuilder fb;
    const std::string bytes = fb.DataFrames(8);
    server.Play(bytes, FakeIcuServer::DevicePace());
    EXPECT_EQ(ReadWords(8 * 64, 5000).size(), 8u * 64);
}

TEST_F(StreamClientTest, PeerClosingRaisesTheErrorAndAReconnectResumes)
{
    ASSERT_TRUE(ConnectToStream());
    ASSERT_TRUE(WaitUntil([&] { return server.StreamConnections() == 1; }));
    server.CloseStreamClient();
    bool got = true;
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            client.ReadDeviceWord(got);
            return client.HasError();
        }));
    EXPECT_FALSE(got);
    client.CloseStream();

    ASSERT_TRUE(ConnectToStream());
    EXPECT_FALSE(client.HasError());
    ASSERT_TRUE(WaitUntil([&] { return server.StreamConnections() == 2; }));
    FrameBuilder fb;
    server.Play(fb.Data());
    EXPECT_EQ(ReadWords(64).size(), 64u);
}

TEST_F(StreamClientTest, StalledStreamGivesNoWordsAndNoErrorUntilItResumes)
{
    ASSERT_TRUE(ConnectToStream());
    ASSERT_TRUE(WaitUntil([&] { return server.StreamConnections() == 1; }));
    FrameBuilder fb;
    const std::string frame = fb.Data();
    // A frame cut in the middle of a word: the half word waits for the rest.
    server.StallStream(true);
    server.Play(frame.substr(0, 51));
    server.StallStream(false);
    EXPECT_EQ(ReadWords(25, 300).size(), 25u);
    server.StallStream(true);
    server.Play(frame.substr(51));
    EXPECT_EQ(ReadWords(1, 300).size(), 0u);
    EXPECT_FALSE(client.HasError());
    server.StallStream(false);
    EXPECT_EQ(ReadWords(39).size(), 39u);
}

TEST_F(StreamClientTest, ConnectToAStreamPortWithoutListenerEndsNotPending)
{
    // Still pending, the caller would try the dead port forever; ended, its next tick asks for a new port.
    const std::string port = std::to_string(mvtest::UnusedPort());
    bool pending = false;
    EXPECT_FALSE(client.ConnectStream("127.0.0.1", port, pending));
    EXPECT_TRUE(client.HasError());
    EXPECT_EQ(client.StreamPort(), port);
    EXPECT_TRUE(
        WaitUntil([&] { return !pending || client.ConnectStream("127.0.0.1", port, pending); }, 2000));
    EXPECT_FALSE(pending);
    EXPECT_TRUE(client.HasError());
}

TEST_F(StreamClientTest, StreamConnectThatNeverCompletesEndsAtTheDeadline)
{
    mvtest::FullBacklogListener listener;
    bool pending = false;
    EXPECT_FALSE(client.ConnectStream("127.0.0.1", listener.PortText(), pending));
    ASSERT_TRUE(pending);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            client.ConnectStream("127.0.0.1", listener.PortText(), pending);
            return !pending;
        },
        (DeviceStreamClient::kRequestSeconds + 2) * 1000));
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(DeviceStreamClient::kRequestSeconds - 1));
    EXPECT_TRUE(client.HasError());
}
