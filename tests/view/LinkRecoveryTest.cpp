// Link recovery as monitoring meets it: ticks that never hold the window, a dead stream port given up
// for a new request, the first frame after a reset, and the missing access value told once.
#include "ViewFixture.h"

#include "recording/DeviceStreamClient.h"
#include "view/AcousticBeat.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using mvtest::FrameBuilder;
using mvtest::WaitUntil;
using Clock = std::chrono::steady_clock;

namespace viewtest
{
namespace
{

// A plain listener on 127.0.0.1 that never accepts: connects complete in the kernel, and whatever the
// program sends is taken and never answered.
class SilentListener
{
public:
    SilentListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_fd, 64) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            ADD_FAILURE() << "no listener";
        m_port = ntohs(a.sin_port);
    }
    ~SilentListener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    std::string PortText() const { return std::to_string(m_port); }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

class LinkRecoveryTest : public ViewTest
{
protected:
    void TearDown() override
    {
        view.reset();
        peer.reset();
        ViewTest::TearDown();
    }

    // Monitoring through the ICU server at the given port of 127.0.0.1.
    void PrepareTcp(const std::string& port)
    {
        state->m_nComMode = 1;
        state->m_nComByName = 1;
        state->m_strServerIP = "127.0.0.1";
        state->m_strServerPort = port;
        state->m_strServerLabel[0] = TcpPeer::kLabel;
        view = MakeView();
    }

    // The longest of n ticks (monitoring start counted as one).
    Clock::duration LongestTick(int n)
    {
        auto start = Clock::now();
        view->OnMonitorEcg();
        Clock::duration longest = Clock::now() - start;
        for (int i = 0; i < n; ++i)
        {
            start = Clock::now();
            view->OnTimer(CEcgView::kMonitorTimer);
            longest = std::max(longest, Clock::now() - start);
        }
        return longest;
    }

    std::vector<EcgRecord> Markers(const std::string& path)
    {
        std::vector<EcgRecord> out;
        for (const EcgRecord& r : ReadRecords(path))
            if (r.code < 0)
                out.push_back(r);
        return out;
    }

    std::unique_ptr<TcpPeer> peer;
    std::unique_ptr<TestView> view;
    FrameBuilder frames;
};

TEST_F(LinkRecoveryTest, TicksNeverHoldTheWindowWhateverTheServerDoes)
{
    // The ICU server down (connects never complete), refusing, or accepting and never answering; and
    // the fake server's stream port refused after a good port reply.
    mvtest::FullBacklogListener down;
    SilentListener silent;
    peer = std::make_unique<TcpPeer>();
    mvtest::FakeIcuServer::PortReply deadStream;
    deadStream.text = "port=" + std::to_string(mvtest::UnusedPort()) + "\n";
    peer->server.SetReply(deadStream);
    const struct
    {
        const char* name;
        std::string port;
    } cases[] = {{"down", down.PortText()},
                 {"refusing", std::to_string(mvtest::UnusedPort())},
                 {"silent", silent.PortText()},
                 {"dead stream port", peer->server.RequestPortText()}};
    for (const auto& c : cases)
    {
        PrepareTcp(c.port);
        const Clock::duration longest = LongestTick(40);
        EXPECT_LT(longest, std::chrono::milliseconds(40))
            << c.name << ": " << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()
            << " ms";
        EXPECT_FALSE(view->m_bConnected) << c.name;
        view->OnMonitorEcg();
        view.reset();
    }
}

TEST_F(LinkRecoveryTest, AStreamThatNeverPausesStillLetsEachTickEnd)
{
    // Bytes every few milliseconds, never the socket's 5 ms wait without one: a tick must still end.
    peer = std::make_unique<TcpPeer>();
    peer->Configure(*app, *state);
    view = MakeView();
    view->OnMonitorEcg();
    ASSERT_TRUE(TickUntil(*view, [&] { return view->m_bConnected; }));
    const std::string bytes = SampleFrames(frames, 1500);
    const long long target = view->m_nSampleCounter + 1500;
    peer->server.Play(bytes, mvtest::FakeIcuServer::DevicePace() * 2);
    Clock::duration longest{};
    for (int i = 0; i < 400 && view->m_nSampleCounter < target; ++i)
    {
        auto start = Clock::now();
        view->OnTimer(CEcgView::kMonitorTimer);
        longest = std::max(longest, Clock::now() - start);
    }
    EXPECT_EQ(view->m_nSampleCounter, target) << "every sample arrives, tick by tick";
    EXPECT_LT(longest, std::chrono::milliseconds(100))
        << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count() << " ms";
}

TEST_F(LinkRecoveryTest, AStreamPortThatFailsIsGivenUpForANewPortRequest)
{
    peer = std::make_unique<TcpPeer>();
    mvtest::FakeIcuServer::PortReply deadStream;
    deadStream.text = "port=" + std::to_string(mvtest::UnusedPort()) + "\n";
    peer->server.SetReply(deadStream);
    peer->Configure(*app, *state);
    view = MakeView();
    view->OnMonitorEcg();
    ASSERT_TRUE(TickUntil(
        *view, [&] { return peer->server.RequestConnections() >= 3; }, 3000))
        << "port requests: " << peer->server.RequestConnections();

    // The server hands out its real stream port again: the link recovers by itself.
    peer->server.SetReply({});
    ASSERT_TRUE(TickUntil(*view, [&] { return view->m_bConnected; }));
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 200)));
}

TEST_F(LinkRecoveryTest, TheFirstFrameAfterAResetIsAcceptedWhateverItIs)
{
    struct Case
    {
        const char* name;
        std::function<std::string(FrameBuilder&)> first;
        int code; // the marker the first frame leaves in the recording, 0 none
    };
    const Case cases[] = {
        {"status frame", [](FrameBuilder& f) { return f.Status(100, 0x1234, 77); }, -101},
        {"event frame", [](FrameBuilder& f) { return f.Event(2); }, -103},
        // The link joined the stream in the middle of a frame.
        {"the end of a data frame",
         [](FrameBuilder& f)
         {
             std::vector<uint16_t> words = f.DataWords();
             words.erase(words.begin(), words.begin() + 40);
             return FrameBuilder::Encode(words);
         },
         0},
    };
    state->m_nMobileService = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        peer = std::make_unique<TcpPeer>();
        peer->Configure(*app, *state);
        view = MakeView();
        ASSERT_TRUE(StartMonitoring(*view, *peer));
        view->OnRecordEcg();
        ASSERT_TRUE(view->m_bRecording);
        const std::string path = view->m_ecgPath;
        // The alarm checks on from the first frame on: a frame taken for lost signal would sound.
        view->m_nIdlePolls = 0;
        view->m_bHeartRateCheck = true;
        view->m_bHeartRateCheckLow = true;

        FrameBuilder f;
        f.SetCounter(700);
        peer->Send(c.first(f));
        ASSERT_TRUE(TickUntil(
            *view, [&] { return view->FrameDecoder().LastCounter() != -1; }, 3000));
        for (int i = 0; i < 3; ++i)
            view->OnTimer(CEcgView::kMonitorTimer);
        // No lost-signal alarm.
        EXPECT_EQ(AcousticBeat::RowOf(0)->state, -1);
        EXPECT_LT(view->m_nIdlePolls, 150);

        ASSERT_TRUE(Feed(*view, *peer, SampleFrames(f, 100)));
        boxes.Expect(ShortRecordingWarning(0));
        view->OnRecordEcg();
        const std::vector<EcgRecord> markers = Markers(path);
        if (c.code == 0)
            EXPECT_TRUE(markers.empty()) << markers.size() << " markers, the first " << markers[0].code;
        else
        {
            ASSERT_EQ(markers.size(), 1u);
            EXPECT_EQ(markers[0].code, c.code);
        }
        // No gap mark on lead II.
        const Tserie& leadII = *view->m_traces[CEcgView::kLeadII];
        for (int i = 0; i < leadII.m_nCount; ++i)
            EXPECT_NE(leadII.FlagByte(i), 1) << "sample " << i;
        view->OnMonitorEcg();
        view.reset();
        peer.reset();
        AcousticBeat::Stop(0);
        ASSERT_TRUE(WaitSilent());
    }
}

TEST_F(LinkRecoveryTest, AServerThatGoesAwayShowsTheLinkLostUntilSamplesComeAgain)
{
    peer = std::make_unique<TcpPeer>();
    peer->Configure(*app, *state);
    view = MakeView();
    ASSERT_TRUE(StartMonitoring(*view, *peer));
    view->m_bHeartRateCheck = true;
    frames.sample = PacedSignal(250);
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 2800)));
    ASSERT_DOUBLE_EQ(view->m_dHeartRate, 120.0);
    EXPECT_EQ(view->m_statusCaptions[1], "Recording Time");

    // The server goes away mid-stream; the view keeps asking it for the port.
    peer->server.Stop();
    ASSERT_TRUE(TickUntil(
        *view, [&] { return !view->m_bConnected; }, 3000));
    view->Advance(std::chrono::milliseconds(3900));
    view->OnTimer(CEcgView::kMonitorTimer);
    EXPECT_FALSE(view->m_bLinkLost);
    EXPECT_DOUBLE_EQ(view->m_dHeartRate, 120.0);
    const int paints = view->InvalidateCount();
    view->Advance(std::chrono::milliseconds(100));
    view->OnTimer(CEcgView::kMonitorTimer);
    EXPECT_TRUE(view->m_bLinkLost);
    EXPECT_EQ(view->m_dHeartRate, 0.0) << "the header shows \"-\"";
    EXPECT_EQ(view->m_statusCaptions[1], "Device link lost");
    EXPECT_GT(view->InvalidateCount(), paints);
    EXPECT_NE(LogText().find("no sample from the device for 4 s, the link is lost"), std::string::npos);

    // Ticks without a link count as empty reads: the lost-signal alarm sounds.
    const auto& row = *AcousticBeat::RowOf(0);
    ASSERT_TRUE(TickUntil(
        *view, [&] { return view->m_nIdlePolls > 150; }, 8000));
    EXPECT_EQ(row.frequency, 500);
    EXPECT_EQ(row.count, -1);

    // Back again: the link recovers by itself, and the first samples end the lost state.
    peer->server.Start();
    ASSERT_TRUE(TickUntil(
        *view, [&] { return view->m_bConnected; }, 8000));
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 2800)));
    EXPECT_FALSE(view->m_bLinkLost);
    EXPECT_EQ(view->m_statusCaptions[1], "Recording Time");
    EXPECT_DOUBLE_EQ(view->m_dHeartRate, 120.0);
    view->OnMonitorEcg();
    EXPECT_EQ(view->m_statusCaptions[1], "Weekday | Date | Time");
}

TEST_F(LinkRecoveryTest, MobileServiceWithoutAnAccessValueIsToldOnce)
{
    peer = std::make_unique<TcpPeer>();
    state->m_nMobileService = 1;
    peer->Configure(*app, *state);
    app->WriteProfileString("Options", DeviceStreamClient::kAccessValueEntry, "");
    view = MakeView();
    view->OnMonitorEcg();
    for (int i = 0; i < 20; ++i)
        view->OnTimer(CEcgView::kMonitorTimer);
    EXPECT_EQ(view->m_statusCaptions[1], "No ICU server access value (IcuServerAccess)");
    const std::string log = LogText();
    const std::string line = "no usable ICU server access value";
    const size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
    EXPECT_EQ(peer->server.RequestConnections(), 0);

    // Monitoring stopped, the caption is the date again; the next monitoring tells it again.
    view->OnMonitorEcg();
    EXPECT_EQ(view->m_statusCaptions[1], "Weekday | Date | Time");
}

} // namespace
} // namespace viewtest
