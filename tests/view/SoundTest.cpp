// The acoustic heart beat and the heart-rate alarm of a monitored device, heard through the recording
// sound sink (tones last a hundredth of their length).
#include "ViewFixture.h"

#include "view/AcousticBeat.h"

#include <gtest/gtest.h>

using mvtest::FrameBuilder;
using mvtest::WaitUntil;
using Tone = mv::sound::RecordingSink::Tone;

namespace viewtest
{
namespace
{

class SoundTest : public TcpViewTest
{
protected:
    void Prepare()
    {
        peer->Configure(*app, *state);
        view = MakeView();
        view->OnMonitorEcg();
        ASSERT_TRUE(TickUntil(*view, [&] { return view->m_bConnected; }));
    }
    // Plays beats of the period; the first beat after the silent start comes after 2000 samples.
    void PlayBeats(int period, long samples)
    {
        frames.sample = PacedSignal(period);
        ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, samples)));
    }
    static bool Is(const Tone& t, int frequency, int milliseconds)
    {
        return t.frequency == frequency && t.milliseconds == milliseconds;
    }
};

TEST_F(SoundTest, EveryBeatSoundsOneShortTone)
{
    Prepare();
    const AcousticBeat::Row& row = *AcousticBeat::RowOf(0);
    EXPECT_EQ(row.state, -1);
    EXPECT_EQ(row.count, 0);
    view->OnAcousticHeartBeat();
    ASSERT_TRUE(view->m_bAcousticBeat);
    PlayBeats(250, 2800);
    ASSERT_DOUBLE_EQ(view->m_dHeartRate, 120.0);
    ASSERT_TRUE(WaitSilent());
    sink.Clear();

    // One beat per feed, the tone over before the next.
    for (int beat = 0; beat < 8; ++beat)
    {
        PlayBeats(250, 250);
        ASSERT_TRUE(WaitSilent());
    }
    const std::vector<Tone> tones = sink.Tones();
    ASSERT_EQ(tones.size(), 8u);
    for (const Tone& t : tones)
        EXPECT_TRUE(Is(t, 1000, 90)) << t.frequency << " Hz " << t.milliseconds << " ms";
}

TEST_F(SoundTest, WithoutTheBeatToneAndTheChecksNothingSounds)
{
    Prepare();
    PlayBeats(200, 4000);
    EXPECT_DOUBLE_EQ(view->m_dHeartRate, 150.0);
    for (int i = 0; i < 50; ++i)
        view->OnTimer(CEcgView::kMonitorTimer);
    ASSERT_TRUE(WaitSilent());
    EXPECT_TRUE(sink.Tones().empty());
}

struct AlarmCase
{
    const char* name;
    const char* check; // the setting that switches the check on
    int period;        // samples between beats: 200 is 150 bpm, 750 is 40 bpm
    int frequency;     // 0: no alarm may sound
    bool beatTone;
};

class AlarmTest : public SoundTest, public ::testing::WithParamInterface<AlarmCase>
{
};

TEST_P(AlarmTest, ARateOutsideTheLimitsSoundsUntilANormalBeat)
{
    app->WriteProfileInt("Options", GetParam().check, 1);
    app->WriteProfileInt("Options", "Upper Frequency", 130);
    app->WriteProfileInt("Options", "Lower Frequency", 50);
    Prepare();
    if (GetParam().beatTone)
        view->OnAcousticHeartBeat();
    PlayBeats(GetParam().period, 2000 + 3 * GetParam().period);
    ASSERT_DOUBLE_EQ(view->m_dHeartRate, 60.0 / (GetParam().period * 0.002));
    if (GetParam().frequency == 0)
    {
        // A rate at the limit is inside it: nothing sounds.
        for (int i = 0; i < 50; ++i)
            view->OnTimer(CEcgView::kMonitorTimer);
        ASSERT_TRUE(WaitSilent());
        EXPECT_TRUE(sink.Tones().empty());
        return;
    }

    // Endless 2-second alarm tones while no further beat arrives.
    ASSERT_TRUE(WaitUntil([&] { return sink.Tones().size() >= 4; }));
    for (const Tone& t : sink.Tones())
        EXPECT_TRUE(Is(t, GetParam().frequency, 2000)) << t.frequency << " Hz " << t.milliseconds << " ms";

    // Beats at 100 bpm end it after the current tone, with one beat tone when those are on.
    PlayBeats(300, 900);
    EXPECT_DOUBLE_EQ(view->m_dHeartRate, 100.0);
    ASSERT_TRUE(WaitSilent());
    const std::vector<Tone> tones = sink.Tones();
    ASSERT_FALSE(tones.empty());
    if (GetParam().beatTone)
        EXPECT_TRUE(Is(tones.back(), 1000, 90));
    else
        EXPECT_TRUE(Is(tones.back(), GetParam().frequency, 2000));
    const size_t count = tones.size();
    for (int i = 0; i < 50; ++i)
        view->OnTimer(CEcgView::kMonitorTimer);
    EXPECT_EQ(sink.Tones().size(), count);
}

INSTANTIATE_TEST_SUITE_P(
    Alarms, AlarmTest,
    ::testing::Values(AlarmCase{"TooHigh", "Heart Rate Check", 200, 2000, false},
                      AlarmCase{"TooHighWithBeatTone", "Heart Rate Check", 200, 2000, true},
                      AlarmCase{"TooLow", "Heart Rate Check Low", 750, 500, false},
                      // 120 samples, the shortest interval counted: 250 bpm.
                      AlarmCase{"AtTheShortestInterval", "Heart Rate Check", 120, 2000, false},
                      // 230 samples give 130 bpm, exactly the upper limit.
                      AlarmCase{"AtTheUpperLimit", "Heart Rate Check", 230, 0, false}),
    [](const ::testing::TestParamInfo<AlarmCase>& info) { return std::string(info.param.name); });

TEST_F(SoundTest, ARateAtTheLowerLimitStaysSilent)
{
    app->WriteProfileInt("Options", "Lower Frequency", 50);
    Prepare();
    // Settled at 100 bpm before the check goes on, then beats 600 samples apart: 50 bpm, the limit.
    PlayBeats(300, 3000);
    ASSERT_DOUBLE_EQ(view->m_dHeartRate, 100.0);
    view->m_bHeartRateCheckLow = true;
    const auto paced = frames.sample;
    frames.sample = [paced](int channel, long n)
    { return n < 3000 ? paced(channel, n) : PacedSignal(600)(channel, n); };
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 2000)));
    EXPECT_DOUBLE_EQ(view->m_dHeartRate, 50.0);
    for (int i = 0; i < 50; ++i)
        view->OnTimer(CEcgView::kMonitorTimer);
    ASSERT_TRUE(WaitSilent());
    EXPECT_TRUE(sink.Tones().empty());
}

TEST_F(SoundTest, TogglingTheBeatToneEndsARunningAlarm)
{
    app->WriteProfileInt("Options", "Heart Rate Check", 1);
    Prepare();
    PlayBeats(200, 2600);
    ASSERT_TRUE(WaitUntil([&] { return sink.Tones().size() >= 2; }));
    view->OnAcousticHeartBeat();
    ASSERT_TRUE(WaitSilent());
    const size_t count = sink.Tones().size();
    ASSERT_TRUE(WaitSilent());
    EXPECT_EQ(sink.Tones().size(), count);
}

struct LostCase
{
    const char* name;
    const char* check; // nullptr: both checks off
};

class LostSignalTest : public SoundTest, public ::testing::WithParamInterface<LostCase>
{
};

TEST_P(LostSignalTest, MoreThan150EmptyReadsSoundTheLowAlarmWhenAnyCheckIsOn)
{
    if (GetParam().check)
        app->WriteProfileInt("Options", GetParam().check, 1);
    Prepare();
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 100)));
    // Each tick's read finds nothing: 150 empty reads are still silent, the 151st alarms.
    ASSERT_LT(view->m_nIdlePolls, 150);
    for (int i = 0; i < 200 && view->m_nIdlePolls < 150; ++i)
        view->OnTimer(CEcgView::kMonitorTimer);
    ASSERT_EQ(view->m_nIdlePolls, 150);
    EXPECT_EQ(AcousticBeat::RowOf(0)->state, -1);
    ASSERT_TRUE(WaitSilent());
    EXPECT_TRUE(sink.Tones().empty());
    view->OnTimer(CEcgView::kMonitorTimer);
    EXPECT_EQ(view->m_nIdlePolls, 151);
    if (!GetParam().check)
    {
        ASSERT_TRUE(WaitSilent());
        EXPECT_TRUE(sink.Tones().empty());
        return;
    }
    ASSERT_TRUE(WaitUntil([&] { return sink.Tones().size() >= 3; }));
    for (const Tone& t : sink.Tones())
        EXPECT_TRUE(Is(t, 500, 2000));
    // Starting monitoring again silences it.
    view->OnMonitorEcg();
    view->OnMonitorEcg();
    EXPECT_TRUE(WaitSilent());
}

INSTANTIATE_TEST_SUITE_P(Checks, LostSignalTest,
                         ::testing::Values(LostCase{"High", "Heart Rate Check"},
                                           LostCase{"Low", "Heart Rate Check Low"}, LostCase{"Off", nullptr}),
                         [](const ::testing::TestParamInfo<LostCase>& info)
                         { return std::string(info.param.name); });

TEST_F(SoundTest, ABeatWithoutUsableSignalSoundsTheLowAlarm)
{
    // Only the upper limit is checked: the lost signal still takes the low pattern, even beside a
    // rate above the limit.
    app->WriteProfileInt("Options", "Heart Rate Check", 1);
    Prepare();
    for (int rate : {0, 150})
    {
        view->CheckHeartRateAlarm(rate, true);
        const AcousticBeat::Row& row = *AcousticBeat::RowOf(0);
        EXPECT_EQ(row.frequency, 500) << rate;
        EXPECT_EQ(row.duration, 2000) << rate;
        EXPECT_EQ(row.count, -1) << rate;
    }
}

TEST_F(SoundTest, AStoredRecordingStaysSilent)
{
    Prepare();
    view->OnRecordEcg();
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 600)));
    boxes.Expect(ShortRecordingWarning(1));
    view->OnMonitorEcg();
    ASSERT_TRUE(view->m_bEcgOpen);

    view->m_bHeartRateCheck = view->m_bHeartRateCheckLow = view->m_bAcousticBeat = true;
    for (int rate : {150, 20, 80, -1})
        view->CheckHeartRateAlarm(rate, rate == -1);
    view->ShowPage(0, 0);
    view->OnTimer(CEcgView::kPlaybackTimer);
    ASSERT_TRUE(WaitSilent());
    EXPECT_TRUE(sink.Tones().empty());
    EXPECT_EQ(AcousticBeat::RowOf(0)->state, -1);
}

TEST_F(SoundTest, AnAlarmWrittenWhileTheToneThreadTakesItsToneIsNotLost)
{
    // The alarm arrives between the thread's look at the count of a beat tone and its taking of it.
    static std::atomic<int> takes{0};
    takes = 0;
    AcousticBeat::SetTakeHook(
        [](int device)
        {
            if (takes++ == 0)
                AcousticBeat::Play(device, 500, 2000, -1);
        });
    AcousticBeat::Play(0, 1000, 90, 1);
    const bool alarmGoesOn = WaitUntil(
        [&]
        {
            int alarms = 0;
            for (const Tone& t : sink.Tones())
                alarms += Is(t, 500, 2000) ? 1 : 0;
            return alarms >= 2;
        },
        3000);
    AcousticBeat::SetTakeHook(nullptr);
    EXPECT_TRUE(alarmGoesOn);
    EXPECT_EQ(AcousticBeat::RowOf(0)->count, -1);
    AcousticBeat::Stop(0);
    EXPECT_TRUE(WaitSilent());
}

} // namespace
} // namespace viewtest
