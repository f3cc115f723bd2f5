// Live monitoring end to end, through the fake ICU server and through a pty: device commands, traces,
// heart rate, marker records, and reconnecting.
#include "ViewFixture.h"

#include <cmath>
#include <gtest/gtest.h>

using mvtest::DataFrameSpec;
using mvtest::FrameBuilder;
using mvtest::WaitUntil;

namespace viewtest
{
namespace
{

class LinkTest : public ViewTest, public ::testing::WithParamInterface<Link>
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        if (GetParam() == Link::Tcp)
            peer = std::make_unique<TcpPeer>();
        else
            peer = std::make_unique<SerialPeer>(home->Root() / "ttyECG");
    }
    void TearDown() override
    {
        view.reset();
        peer.reset();
        ViewTest::TearDown();
    }

    // Settings and state are final: point them at the peer and build the view.
    void Prepare()
    {
        peer->Configure(*app, *state);
        view = MakeView();
    }

    bool CommandsAre(const std::string& expected)
    {
        WaitUntil([&] { return peer->Commands() == expected; }, 2000);
        return peer->Commands() == expected;
    }

    // The marks given to lead II samples, oldest first, without the unmarked ones.
    std::vector<int> LeadIIMarks() const
    {
        const Tserie& t = *view->m_traces[CEcgView::kLeadII];
        std::vector<int> marks;
        for (int i = 0; i < t.m_nCount; ++i)
            if (t.FlagByte(i) != 0)
                marks.push_back(t.FlagByte(i));
        return marks;
    }

    std::unique_ptr<DevicePeer> peer;
    std::unique_ptr<TestView> view;
    FrameBuilder frames;
};

TEST_P(LinkTest, SendsRangeAndTraceCommandsAfterConnectingAndOnRangeChanges)
{
    Prepare();
    ASSERT_TRUE(StartMonitoring(*view, *peer));
    EXPECT_TRUE(CommandsAre("\\2\\A"));
    EXPECT_TRUE(view->HasTimer(CEcgView::kMonitorTimer));
    EXPECT_EQ(view->TimerElapse(CEcgView::kMonitorTimer), 50u);
    EXPECT_EQ(view->m_nRange, 2);
    if (GetParam() == Link::Tcp)
    {
        EXPECT_EQ(static_cast<TcpPeer&>(*peer).server.Requests(), std::vector<std::string>{TcpPeer::kLabel});
    }

    // A lead-mode change re-sends the trace command.
    view->SetEcgMode(0);
    EXPECT_TRUE(CommandsAre("\\2\\A\\A"));

    // Five frames of another range are tolerated, the sixth re-sends range 2 and, with one trace, "A".
    ASSERT_TRUE(Feed(*view, *peer, frames.DataFrames(5, DataFrameSpec::With(3, false, false))));
    EXPECT_TRUE(CommandsAre("\\2\\A\\A"));
    ASSERT_TRUE(Feed(*view, *peer, frames.DataFrames(1, DataFrameSpec::With(3, false, false))));
    EXPECT_TRUE(CommandsAre("\\2\\A\\A\\2\\A"));

    // With six traces the re-send ends in "E".
    view->SetEcgMode(3);
    ASSERT_TRUE(Feed(*view, *peer, frames.DataFrames(6, DataFrameSpec::With(4, false, false))));
    EXPECT_TRUE(CommandsAre("\\2\\A\\A\\2\\A\\A\\2\\E"));

    // A faulty frame starts the count again.
    std::string bytes = frames.DataFrames(5, DataFrameSpec::With(1, false, false));
    bytes += FrameBuilder::Encode(
        FrameBuilder::Shorten(frames.DataWords(DataFrameSpec::With(1, false, false)), 2));
    bytes += frames.DataFrames(5, DataFrameSpec::With(1, false, false));
    ASSERT_TRUE(Feed(*view, *peer, bytes));
    EXPECT_TRUE(CommandsAre("\\2\\A\\A\\2\\A\\A\\2\\E"));
    EXPECT_EQ(view->FrameDecoder().RangeMismatch(), 5);

    // A range outside the device's four sends the bare prefix and is remembered; decoding goes on.
    view->SetDeviceRange(5);
    EXPECT_TRUE(CommandsAre("\\2\\A\\A\\2\\A\\A\\2\\E\\"));
    EXPECT_EQ(view->m_nRange, 5);
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 100)));
    EXPECT_TRUE(std::isfinite(view->m_dLeadII));

    // Nothing is sent or remembered while disconnected.
    view->OnMonitorEcg();
    EXPECT_FALSE(view->m_bMonitoring);
    EXPECT_FALSE(view->HasTimer(CEcgView::kMonitorTimer));
    view->SetDeviceRange(3);
    EXPECT_EQ(view->m_nRange, 5);
}

TEST_P(LinkTest, TracesFillAndAPacedSignalGivesItsHeartRate)
{
    Prepare();
    ASSERT_TRUE(StartMonitoring(*view, *peer));
    const int before = view->InvalidateCount();
    frames.sample = PacedSignal(250);
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 5000)));

    EXPECT_DOUBLE_EQ(view->m_dHeartRate, 120.0);
    EXPECT_FALSE(view->m_bNoUsableSignal);
    EXPECT_GT(view->InvalidateCount(), before);
    const int screen = view->m_nSamplesPerScreen;
    for (int t : {0, 1, 2, 3, 4, 5, 7, 8})
        EXPECT_EQ(view->m_traces[size_t(t)]->m_nCount, std::min(5000, screen)) << "trace " << t;
    EXPECT_EQ(view->m_traces[CEcgView::kHeartRate]->m_nCount, 0);
    const Tserie& leadII = *view->m_traces[CEcgView::kLeadII];
    EXPECT_FLOAT_EQ(leadII.Value(leadII.LastIndex()), float(view->m_dLeadII * CEcgView::kDisplayScale));
    const Tserie& avf = *view->m_traces[CEcgView::kAvf];
    EXPECT_FLOAT_EQ(avf.Value(avf.LastIndex()),
                    float((view->m_dLeadII - view->m_dLeadI / 2) * CEcgView::kDisplayScale));
    // No speed or GPS value without status frames.
    const Tserie& speed = *view->m_traces[CEcgView::kSpeed];
    EXPECT_EQ(speed.Value(speed.LastIndex()), -1.0f);

    // 2000 samples without a beat: no heart rate.
    frames.sample = [](int, long) { return 2048; };
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 2100)));
    EXPECT_EQ(view->m_dHeartRate, 0.0);
}

// Frames whose channel order has one error: two channel-1 words in a row; the counts stay 32 and 31.
std::vector<uint16_t> OneOrderError(FrameBuilder& frames)
{
    // The frame must start with channel 1.
    std::vector<uint16_t> words = frames.DataWords();
    EXPECT_EQ(DeviceWord(words[0]).Type(), 0);
    for (size_t i = 1; i < 63; ++i)
    {
        const int type = i == 1 ? 0 : (i % 2 == 0 ? 1 : 0);
        words[i] = FrameBuilder::Word(type, 0, DeviceWord(words[i]).Value());
    }
    frames.SetLastChannel(1);
    return words;
}

TEST_P(LinkTest, RecordsMarkersForFaultyLowBatteryStatusAndEventFrames)
{
    state->m_nMobileService = 1;
    Prepare();
    ASSERT_TRUE(StartMonitoring(*view, *peer));
    view->OnRecordEcg();
    ASSERT_TRUE(view->m_bRecording);
    const std::string path = view->m_ecgPath;

    std::string bytes = frames.DataFrames(2);
    // One lost frame also breaks the channel order (frames alternate their first channel): -2.
    const int beforeGap1 = frames.Counter();
    frames.DropFrames(1);
    bytes += frames.Data();
    const int afterGap1 = frames.Counter();
    // Two lost frames: a counter gap only, -3.
    const int beforeGap2 = frames.Counter();
    frames.DropFrames(2);
    bytes += frames.Data();
    const int afterGap2 = frames.Counter();
    bytes += frames.Data(DataFrameSpec::With(2, true, false)); // -1: low battery
    const int lowBattery1 = frames.Counter();
    bytes += frames.Data(DataFrameSpec::With(2, true, false)); // -1 again
    const int lowBattery2 = frames.Counter();
    bytes += frames.Status(100, 0x1234, 77); // -101: status
    bytes += frames.Data();
    bytes += frames.Event(2); // -103: event 2
    bytes += frames.Data();
    // -3: a short frame (62 words); the frame now ends on the other channel.
    bytes += FrameBuilder::Encode(FrameBuilder::Shorten(frames.DataWords(), 1));
    const int shortFrame = frames.Counter();
    frames.SetLastChannel(1 - frames.LastChannel());
    if (frames.LastChannel() != 1)
        bytes += frames.Data();
    bytes += FrameBuilder::Encode(OneOrderError(frames)); // -2: one order error
    const int orderError = frames.Counter();
    bytes += frames.DataFrames(2);
    ASSERT_TRUE(Feed(*view, *peer, bytes));
    EXPECT_EQ(view->m_bBatteryOk, 0);

    const long long samples = view->m_nSampleCounter;
    boxes.Expect(ShortRecordingWarning(int((samples + 7) * 0.002)));
    view->OnRecordEcg();
    ASSERT_FALSE(view->m_bRecording);

    struct Marker
    {
        int code;
        int32_t a, b, c;
        int value;
        bool operator==(const Marker&) const = default;
    };
    std::vector<Marker> markers;
    long long plain = 0;
    for (const EcgRecord& r : ReadRecords(path))
    {
        if (r.code < 0)
            markers.push_back({r.code, r.ChannelInt(0), r.ChannelInt(1), r.ChannelInt(2), r.value});
        else
        {
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(r.value, 0);
            ++plain;
        }
    }
    const std::vector<Marker> expected = {
        {-2, 0, beforeGap1, afterGap1, 1}, {-3, 0, beforeGap2, afterGap2, 0}, {-1, 0, 0, lowBattery1, 0},
        {-1, 0, 0, lowBattery2, 0},        {-101, 77, 0, 200, 0x234},         {-103, 0, 0, 0, 0},
        {-3, 62, 0, shortFrame, 0},        {-2, 0, 0, orderError, 1},
    };
    EXPECT_EQ(markers, expected);
    EXPECT_EQ(plain, samples);

    // Lead II marks the sample after each faulty frame (1), a status frame (155) and event 2 (153).
    EXPECT_EQ(LeadIIMarks(), (std::vector<int>{1, 1, 155, 153, 1, 1}));
}

TEST_P(LinkTest, AnOrderErrorMarksAGapOnlyWhileRecording)
{
    Prepare();
    ASSERT_TRUE(StartMonitoring(*view, *peer));
    std::string bytes = frames.DataFrames(2);
    if (frames.LastChannel() != 1)
        bytes += frames.Data();
    bytes += FrameBuilder::Encode(OneOrderError(frames));
    bytes += frames.DataFrames(2);
    ASSERT_TRUE(Feed(*view, *peer, bytes));
    EXPECT_TRUE(LeadIIMarks().empty());
}

TEST_P(LinkTest, StatusFrameWithoutTheMobileServiceIsAFaultyFrame)
{
    Prepare();
    ASSERT_TRUE(StartMonitoring(*view, *peer));
    view->OnRecordEcg();
    ASSERT_TRUE(view->m_bRecording);
    const std::string path = view->m_ecgPath;
    std::string bytes = frames.DataFrames(1);
    bytes += frames.Status(100, 0x1234, 77);
    const int counter = frames.Counter();
    bytes += frames.DataFrames(1);
    ASSERT_TRUE(Feed(*view, *peer, bytes));
    boxes.Expect(ShortRecordingWarning(0));
    view->OnRecordEcg();
    std::vector<EcgRecord> markers;
    for (const EcgRecord& r : ReadRecords(path))
        if (r.code < 0)
            markers.push_back(r);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].code, -3);
    // Thirteen ignored words: the count check sees an empty data frame that repeats the counter.
    EXPECT_EQ(markers[0].ChannelInt(0), 0);
    EXPECT_EQ(markers[0].ChannelInt(1), counter);
    EXPECT_EQ(markers[0].ChannelInt(2), counter);
}

TEST_P(LinkTest, ReconnectsAfterThePeerCloses)
{
    Prepare();
    ASSERT_TRUE(StartMonitoring(*view, *peer));
    ASSERT_TRUE(CommandsAre("\\2\\A"));
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 200)));

    peer->Unplug();
    if (GetParam() == Link::Tcp)
    {
        auto& server = static_cast<TcpPeer&>(*peer).server;
        // The tick that finds the error closes the link and sends a new port request at once.
        ASSERT_TRUE(TickUntil(*view, [&] { return view->m_streamClient.HasError(); }));
        view->OnTimer(CEcgView::kMonitorTimer);
        EXPECT_TRUE(WaitUntil([&] { return server.RequestConnections() == 2; }));
    }
    else
    {
        ASSERT_TRUE(TickUntil(*view, [&] { return !view->m_bConnected; }));
        // Reopen attempts go on while the cable is out.
        for (int i = 0; i < 20; ++i)
            view->OnTimer(CEcgView::kMonitorTimer);
        EXPECT_FALSE(view->m_bConnected);
        peer->Replug();
    }
    ASSERT_TRUE(TickUntil(*view, [&] { return view->m_bConnected; }));
    EXPECT_TRUE(CommandsAre("\\2\\A\\2\\A"));
    const long long before = view->m_nSampleCounter;
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 300)));
    EXPECT_EQ(view->m_nSampleCounter, before + 300);
    if (GetParam() == Link::Tcp)
    {
        EXPECT_EQ(static_cast<TcpPeer&>(*peer).server.StreamConnections(), 2);
    }
}

using BatteryTest = TcpViewTest;

TEST_F(BatteryTest, StaysLowUntilTheScoreFallsBelow131)
{
    peer->Configure(*app, *state);
    view = MakeView();
    ASSERT_TRUE(StartMonitoring(*view, *peer));
    // Two low-battery frames give the highest score, 250; each good frame takes one off.
    std::string bytes = frames.DataFrames(2, DataFrameSpec::With(2, true, false));
    bytes += frames.DataFrames(119);
    ASSERT_TRUE(Feed(*view, *peer, bytes));
    EXPECT_EQ(view->FrameDecoder().LowBatteryScore(), 131);
    EXPECT_EQ(view->m_bBatteryOk, 0);
    ASSERT_TRUE(Feed(*view, *peer, frames.Data()));
    EXPECT_EQ(view->FrameDecoder().LowBatteryScore(), 130);
    EXPECT_EQ(view->m_bBatteryOk, 1);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkTest, ::testing::Values(Link::Tcp, Link::Serial),
                         [](const ::testing::TestParamInfo<Link>& info)
                         { return info.param == Link::Tcp ? std::string("IcuServer") : std::string("Pty"); });

} // namespace
} // namespace viewtest
