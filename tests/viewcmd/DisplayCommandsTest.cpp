// Display commands: their effect on the display model, the settings they write, and what the next
// view built reads back.
#include "ViewFixture.h"

#include "res/Resource.h"

#include <fstream>
#include <gtest/gtest.h>

namespace viewtest
{
namespace
{

class DisplayCommandsTest : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // A view of device 2 keeps its own settings in section "Options2".
        state->m_nDeviceIndex = 2;
    }
};

struct LeadCase
{
    unsigned id;
    int mode;
    int traces;
    std::vector<std::string> labels;
    bool cabrera; // after Goldberger I set it
    bool written;
};

TEST_F(DisplayCommandsTest, LeadModesLayOutTracesAndStoreTheMode)
{
    const LeadCase cases[] = {
        {res::ID_LEAD_SINGLE, 0, 1, {"II"}, true, true},
        {res::ID_LEAD_EINTHOVEN, 1, 3, {"I", "II", "III"}, true, true},
        {res::ID_LEAD_GOLDBERGER_I, 2, 6, {"aVL", "I", "aVR", "II", "aVF", "III"}, true, true},
        {res::ID_LEAD_GOLDBERGER, 3, 6, {"I", "II", "III", "aVR", "aVL", "aVF"}, false, true},
        {res::ID_FOETUS_ECG, 4, 3, {"M + F", "M", "F"}, true, false},
    };
    for (const LeadCase& c : cases)
    {
        SCOPED_TRACE(c.mode);
        {
            auto view = MakeView();
            // Each case starts from Goldberger I, which sets the Cabrera order and stores mode 2.
            // This gives a known state whatever the case before left in the settings. Only the
            // plain Goldberger mode clears the order again; the others leave it as it was.
            ASSERT_TRUE(view->OnCmdMsg(res::ID_LEAD_GOLDBERGER_I));
            ASSERT_TRUE(view->OnCmdMsg(c.id));
            EXPECT_EQ(view->m_nEcgMode, c.mode);
            EXPECT_EQ(view->m_bFoetusMode, c.mode == 4);
            EXPECT_EQ(view->GetTraceCount(), c.traces);
            EXPECT_EQ(view->m_traceLabels, c.labels);
            EXPECT_EQ(view->m_bCabreraOrder, c.cabrera);
            EXPECT_EQ(SettingInt("Options2", "ECG Mode"), c.written ? c.mode : 2);
            // SettingInt gives -999 for a setting that was never written, so this shows that the
            // mode stayed out of the shared section.
            EXPECT_EQ(SettingInt("Options", "ECG Mode"), -999);
        }
        // The next view starts in the stored mode; a foetal one is never stored.
        auto next = MakeView();
        EXPECT_EQ(next->m_nEcgMode, c.written ? c.mode : 2);
    }
}

TEST_F(DisplayCommandsTest, LeadModeLeavesTheHeartRateView)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(20000));
    view->m_ecgFile.GetRecordingInfo().recalculated = 1;
    view->OnHeartRateView();
    ASSERT_TRUE(view->m_bHeartRateView);
    // An ordinary lead mode goes back to the traces and to their 4000 samples a screen, the width
    // of feed step 5.
    view->OnLeadMode(1);
    EXPECT_FALSE(view->m_bHeartRateView);
    EXPECT_EQ(view->m_nSamplesPerScreen, 4000);

    view->OnHeartRateView();
    // The foetal mode is the exception: the heart rate view stays.
    view->OnLeadMode(4);
    EXPECT_TRUE(view->m_bHeartRateView);
}

TEST_F(DisplayCommandsTest, GainAndFeedStepsAndWhatPersists)
{
    {
        auto view = MakeView();
        // From the starting gain step 2 to 3, which halves the amplitude range from 2000 to 1000
        // units. The feed below goes from step 5 to 6 and halves the screen from 4000 to 2000
        // samples.
        view->OnIncreaseGain();
        EXPECT_EQ(view->m_nGainStep, 3);
        EXPECT_EQ(view->m_nAmplitudeUnits, 1000);
        view->OnIncreasePaperFeed();
        EXPECT_EQ(view->m_nFeedStep, 6);
        EXPECT_EQ(view->m_nSamplesPerScreen, 2000);

        ShowRecording(*view, MakeRecording(20000));
        view->OnOverview();
        // In the overview the same commands move a separate pair of steps: the overview gain goes
        // from 0 to 2 while the trace gain stays at 3.
        view->OnIncreaseGain();
        view->OnIncreaseGain();
        EXPECT_EQ(view->m_nOverviewGainStep, 2);
        EXPECT_EQ(view->m_nOverviewAmplitude, 2000);
        EXPECT_EQ(view->m_nGainStep, 3);
        view->OnIncreasePaperFeed();
        EXPECT_EQ(view->m_nOverviewFeedStep, 4);
        EXPECT_EQ(view->m_nOverviewSamples, 8000);
        EXPECT_EQ(SettingInt("Options2", "Overview Amplification"), 2);
        EXPECT_EQ(SettingInt("Options2", "Overview Paper Feed"), 4);

        // The second call leaves the overview, so that the feed commands after it act on the heart
        // rate view.
        view->OnOverview();
        view->m_ecgFile.GetRecordingInfo().recalculated = 1;
        view->OnHeartRateView();
        // The heart rate view has a third feed step of its own: from 2 to 3, or from 1200000 to
        // 800000 samples a screen.
        view->OnIncreasePaperFeed();
        EXPECT_EQ(view->m_nHrFeedStep, 3);
        EXPECT_EQ(view->m_nSamplesPerScreen, 800000);
        EXPECT_EQ(SettingInt("Options2", "Paper Feed HR"), 3);
        // More calls than there are steps; the lowest is 1.
        for (int i = 0; i < 9; ++i)
            view->OnDecreasePaperFeed();
        EXPECT_EQ(view->m_nHrFeedStep, 1);
    }
    auto next = MakeView();
    // The trace gain and feed are not remembered: the new view is back at 2 and 5, although the
    // last one stood at 3 and 6. The overview steps and the heart rate feed come back as they were
    // left.
    EXPECT_EQ(next->m_nGainStep, 2);
    EXPECT_EQ(next->m_nFeedStep, 5);
    EXPECT_EQ(next->m_nOverviewGainStep, 2);
    EXPECT_EQ(next->m_nOverviewFeedStep, 4);
    EXPECT_EQ(next->m_nOverviewSamples, 8000);
    EXPECT_EQ(next->m_nHrFeedStep, 1);
}

TEST_F(DisplayCommandsTest, FiltersAreStoredInOptionsAndReachTheFilterObjects)
{
    {
        auto view = MakeView();
        ASSERT_TRUE(view->OnCmdMsg(res::ID_ARTIFACT_FILTER));
        EXPECT_TRUE(view->m_bFilterAF);
        EXPECT_TRUE(view->m_bankCh1.m_bArtifact);
        EXPECT_TRUE(view->m_filterIII.m_bArtifact);
        // The heart rate bank does not take part in the artifact filter, though it does follow the
        // mains filter, as its 0 further down shows.
        EXPECT_FALSE(view->m_bankHr.m_bArtifact);
        EXPECT_EQ(SettingInt("Options", "Filter AF"), 1);

        ASSERT_TRUE(view->OnCmdMsg(res::ID_FILTER_60HZ));
        EXPECT_EQ(view->m_bankCh2.m_nMains, 60);
        // 50 Hz switched on turns 60 Hz off; switched off again it leaves 60 Hz alone.
        ASSERT_TRUE(view->OnCmdMsg(res::ID_FILTER_50HZ));
        EXPECT_TRUE(view->m_bFilter50Hz);
        EXPECT_FALSE(view->m_bFilter60Hz);
        EXPECT_EQ(view->m_filterI.m_nMains, 50);
        ASSERT_TRUE(view->OnCmdMsg(res::ID_FILTER_50HZ));
        EXPECT_FALSE(view->m_bFilter50Hz);
        EXPECT_FALSE(view->m_bFilter60Hz);
        // 0 means that neither mains frequency is filtered.
        EXPECT_EQ(view->m_bankHr.m_nMains, 0);
        // Both are off at this point. 60 Hz goes on, 50 Hz replaces it, and 60 Hz replaces that in
        // turn, so the rule is checked in both directions.
        ASSERT_TRUE(view->OnCmdMsg(res::ID_FILTER_60HZ));
        ASSERT_TRUE(view->OnCmdMsg(res::ID_FILTER_50HZ));
        ASSERT_TRUE(view->OnCmdMsg(res::ID_FILTER_60HZ));
        EXPECT_FALSE(view->m_bFilter50Hz);
        EXPECT_TRUE(view->m_bFilter60Hz);
        EXPECT_EQ(SettingInt("Options", "Filter 50 Hz"), 0);
        EXPECT_EQ(SettingInt("Options", "Filter 60 Hz"), 1);
        // The filters are shared by all devices, so the device's own section stays without them.
        EXPECT_EQ(SettingInt("Options2", "Filter AF"), -999);
    }
    auto next = MakeView();
    EXPECT_TRUE(next->m_bFilterAF);
    EXPECT_TRUE(next->m_bankCh3.m_bArtifact);
    EXPECT_EQ(next->m_bankCh1.m_nMains, 60);
}

TEST_F(DisplayCommandsTest, ArtifactFilterReloadsTheShownPageInPlace)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(20000));
    // Pages advance by half a screen, here 2000 samples, so page 3 with offset 100 starts at
    // sample 6100. The reload must come back to that same sample.
    view->ShowPage(3, 100);
    view->m_nPageOffset = 100;
    view->OnArtifactFilter();
    EXPECT_EQ(view->GetPagePosition(false), 3);
    EXPECT_EQ(view->m_nPageOffset, 100);
    EXPECT_EQ(view->m_nPageStart, 100 + 3 * 2000);
}

TEST_F(DisplayCommandsTest, ShowSwitchesColourAndGrid)
{
    {
        auto view = MakeView();
        ASSERT_TRUE(view->OnCmdMsg(res::ID_LARGE_HEART_RATE));
        ASSERT_TRUE(view->OnCmdMsg(res::ID_SHOW_GPS));
        ASSERT_TRUE(view->OnCmdMsg(res::ID_SHOW_R_MARKS));
        ASSERT_TRUE(view->OnCmdMsg(res::ID_SHOW_COMMENTS));
        EXPECT_TRUE(view->m_bLargeHeartRate && view->m_bShowGps && view->m_bShowRMarks &&
                    view->m_bShowComments);
        EXPECT_EQ(SettingInt("Options2", "LargeHR"), 1);
        EXPECT_EQ(SettingInt("Options2", "ShowGPS"), 1);
        // Disabled in every state of the command table; the switches set above make it available.
        EXPECT_TRUE(Update(*view, res::ID_HR_OVER_SPEED).m_bEnabled);

        // The grid goes with the light scheme, whatever it was before.
        ASSERT_TRUE(view->OnCmdMsg(res::ID_GRID));
        EXPECT_FALSE(view->m_bGrid);
        // Going to scheme 1 leaves the grid off. Going back to scheme 0 turns it on, although it
        // was off before, and the third call ends on scheme 1 so that a value other than the start
        // is stored.
        ASSERT_TRUE(view->OnCmdMsg(res::ID_COLOR_SCHEME));
        EXPECT_EQ(view->m_nColorScheme, 1);
        EXPECT_FALSE(view->m_bGrid);
        EXPECT_EQ(Update(*view, res::ID_COLOR_SCHEME).m_nCheck, 1);
        ASSERT_TRUE(view->OnCmdMsg(res::ID_COLOR_SCHEME));
        EXPECT_TRUE(view->m_bGrid);
        ASSERT_TRUE(view->OnCmdMsg(res::ID_COLOR_SCHEME));
        EXPECT_EQ(SettingInt("Options", "Color Scheme"), 1);
    }
    auto next = MakeView();
    EXPECT_TRUE(next->m_bLargeHeartRate);
    EXPECT_TRUE(next->m_bShowGps);
    // The R marks and the comments start switched off in each new view, while the large heart rate
    // and the GPS display are remembered.
    EXPECT_FALSE(next->m_bShowRMarks);
    EXPECT_FALSE(next->m_bShowComments);
    EXPECT_EQ(next->m_nColorScheme, 1);
}

TEST_F(DisplayCommandsTest, OverviewSwitchesTheScrollBarsAndStopsPlayback)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(60000));
    // Playback runs first, so that entering the overview has something to stop.
    view->OnPlayForward();
    ASSERT_TRUE(view->m_bPlayForward);
    // Position 1 lies within the range worked out below and must survive the switch.
    view->m_vScrollBar.position = 1;
    view->OnOverview();
    EXPECT_TRUE(view->m_bOverview);
    EXPECT_FALSE(view->m_bPlayForward);
    EXPECT_FALSE(timers.IsRunning(view.get(), CEcgView::kPlaybackTimer));
    EXPECT_TRUE(view->m_vScrollBar.enabled);
    EXPECT_FALSE(view->m_hScrollBar.enabled);
    EXPECT_EQ(view->m_vScrollBar.position, 1);
    // Three overview screens of 20000 samples make up the recording, so the positions run from 0
    // to 2.
    EXPECT_EQ(view->m_vScrollBar.maximum, 60000 / 20000 - 1);
    EXPECT_EQ(view->m_traces[0]->m_nSize, 20000);

    // Leaving hands scrolling back to the horizontal bar and brings the traces back to one screen
    // of 4000 samples.
    view->OnOverview();
    EXPECT_FALSE(view->m_bOverview);
    EXPECT_FALSE(view->m_vScrollBar.enabled);
    EXPECT_TRUE(view->m_hScrollBar.enabled);
    EXPECT_EQ(view->m_traces[0]->m_nSize, 4000);
}

TEST_F(DisplayCommandsTest, OverviewLeadIsReadFromTheDeviceSection)
{
    app->WriteProfileInt("Options2", "Overview", 3);
    auto view = MakeView();
    // The view is not in the overview, where alone the table enables this control; the command
    // still reaches its handler.
    ASSERT_TRUE(view->OnCmdMsg(res::IDC_OVERVIEW_LEAD));
    EXPECT_EQ(view->m_nOverviewLead, 3);
}

TEST_F(DisplayCommandsTest, HeartRateViewKeepsBothPagesAndTellsTheFrame)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(20000));
    view->m_ecgFile.GetRecordingInfo().recalculated = 1;
    // Page 4 with offset 100 starts at sample 100 + 4 * 2000 = 8100. The heart rate view has a
    // page position of its own, so these two values are put aside on entry and restored on return.
    view->ShowPage(4, 100);
    view->m_nPageOffset = 100;

    ASSERT_TRUE(view->OnCmdMsg(res::ID_HEART_RATE_VIEW));
    EXPECT_TRUE(view->m_bHeartRateView);
    EXPECT_EQ(view->m_nSavedTracePage, 4);
    EXPECT_EQ(view->m_nSavedPageOffset, 100);
    EXPECT_EQ(view->m_nPageOffset, 0);
    EXPECT_EQ(view->m_nSamplesPerScreen, 1200000);
    EXPECT_EQ(view->m_nAmplitudeUnits, 250);
    EXPECT_EQ(view->GetPagePosition(false), 0);

    ASSERT_TRUE(view->OnCmdMsg(res::ID_HEART_RATE_VIEW));
    EXPECT_FALSE(view->m_bHeartRateView);
    EXPECT_EQ(view->m_nSamplesPerScreen, 4000);
    EXPECT_EQ(view->m_nAmplitudeUnits, 2000);
    EXPECT_EQ(view->GetPagePosition(false), 4);
    EXPECT_EQ(view->m_nPageOffset, 100);
    EXPECT_EQ(view->m_nPageStart, 100 + 4 * 2000);
    // The view being left is told first and the view being entered second, in both directions.
    EXPECT_EQ(view->calls, (std::vector<std::string>{"EcgViewMode 0", "HeartRateViewMode 1",
                                                     "HeartRateViewMode 0", "EcgViewMode 1"}));
}

TEST_F(DisplayCommandsTest, MarkerSearchJumpsToEctopicBeatsAndComments)
{
    auto view = MakeView();
    // The entries give record number, code and value. Both records lie more than half a screen
    // from either end, so a jump can put them in the middle.
    ShowRecording(*view, MakeRecording(20000, {{5000, -100, 0}, {9000, 13, 400}}));
    view->OnShowComments();

    // With markers to look for, a play command is a single jump: neither the flag nor the timer
    // stays on. The record found is placed at the centre of the 4000-sample screen, so 5000 gives
    // a page start of 3000.
    view->OnPlayForward();
    EXPECT_FALSE(view->m_bPlayForward);
    EXPECT_FALSE(timers.IsRunning(view.get(), CEcgView::kPlaybackTimer));
    EXPECT_EQ(view->m_nPageStart, 5000 - 2000);
    // The search goes on from the centre, now at 5000, and so finds 9000 and not the same record
    // again.
    view->OnPlayForward();
    EXPECT_EQ(view->m_nPageStart, 9000 - 2000);
    view->OnPlayBackward();
    EXPECT_EQ(view->m_nPageStart, 5000 - 2000);
    // Nothing before the centre: the search ends at the first record.
    view->OnPlayBackward();
    EXPECT_EQ(view->m_nPageStart, 0);

    // Nothing after the centre: the search ends at the last record, one screen back.
    view->ShowSample(12000);
    view->OnPlayForward();
    // Centring the last record would start the page at 18000; one screen back from there is 14000.
    EXPECT_EQ(view->m_nPageStart, 20000 - 4000 - 2000);
}

TEST_F(DisplayCommandsTest, PlaybackStepsHalfScreensAndStopsBeforeTheEnd)
{
    auto view = MakeView();
    view->OnIncreasePaperFeed(); // 2000 samples a screen
    ShowRecording(*view, MakeRecording(10000));
    view->OnPlayForward();
    int ticks = 0;
    // The limit of 50 ends the test if playback never stops by itself.
    while (timers.Fire(view.get(), CEcgView::kPlaybackTimer) && ticks < 50)
        ++ticks;
    // Half a screen is 1000 samples here, so page 8 starts at 8000 and shows the last full screen,
    // up to the end of the 10000 samples. A ninth step would run past it.
    EXPECT_EQ(view->GetPagePosition(false), 8);
    EXPECT_FALSE(view->m_bPlayForward);
    EXPECT_EQ(view->m_nPlaybackTimer, -1);
}

// The value field of record i, read from the file's bytes.
int RecordValue(const std::filesystem::path& file, int i)
{
    std::ifstream in(file, std::ios::binary);
    // Records are counted from 1 here and the value is the last two of their 16 bytes: record 100
    // is read at 110000 + 99 * 16 + 14 = 111598.
    in.seekg(110000 + int64_t(i - 1) * 16 + 14);
    unsigned char b[2] = {};
    in.read(reinterpret_cast<char*>(b), 2);
    return b[0] | (b[1] << 8);
}

TEST_F(DisplayCommandsTest, RecalculateRrRewritesTheBeatIntervals)
{
    // Intervals run from one beat to the next at 2 ms a sample. From 100 to 350 and from 350 to
    // 600 are 250 samples each, so 500 ms; from 600 to 40600 are 40000 samples, so 80000 ms. Codes
    // 1, 13 and 5 all count as beats.
    auto file = MakeRecording(50000, {{100, 1, 7}, {200, 1, 0}, {350, 13, 9}, {600, 5, 3}, {40600, 1, 11}});
    {
        auto view = MakeView();
        ShowRecording(*view, file);
        // The flag alone enables the command; the heart rate view need not be open.
        view->m_ecgFile.GetRecordingInfo().recalculated = 1;
        ASSERT_TRUE(Update(*view, res::ID_RECALCULATE_RR).m_bEnabled);
        ASSERT_TRUE(view->OnCmdMsg(res::ID_RECALCULATE_RR));
        EXPECT_TRUE(view->m_bEcgOpen);
        // The view lets go of the file before the test reads its bytes.
        view->CloseEcg();
    }
    // The first beat has none before it to measure from, so its old value stays.
    EXPECT_EQ(RecordValue(file, 100), 7);
    EXPECT_EQ(RecordValue(file, 200), 0); // a beat without a value is no beat here
    // Measured from the record at 200 this would be 300; 500 shows that the one without a value
    // was passed over.
    EXPECT_EQ(RecordValue(file, 350), 500);
    EXPECT_EQ(RecordValue(file, 600), 500);
    // 80000 ms do not fit the 16-bit field: the largest value is stored.
    EXPECT_EQ(RecordValue(file, 40600), 65535);
}

TEST_F(DisplayCommandsTest, ActivationReopensTheCommandLineFile)
{
    auto view = MakeView();
    // Without the command line flag, activation makes no outer call.
    view->OnActivateView(true);
    EXPECT_TRUE(view->m_bActive);
    EXPECT_TRUE(view->calls.empty());
    ShowRecording(*view, MakeRecording(20000));
    state->m_bStartedWithDicomFile = true;
    // The flag counts even when the view is being deactivated: the recording shown is closed and
    // the command line file asked for, once. The test view only notes that call, so no recording
    // is open afterwards.
    view->OnActivateView(false);
    EXPECT_FALSE(view->m_bActive);
    EXPECT_FALSE(view->m_bEcgOpen);
    EXPECT_EQ(view->calls, std::vector<std::string>{"OpenCommandLineDicom"});
}

} // namespace
} // namespace viewtest
