// The command table: which commands are enabled and checked in each state of the view.
#include "ViewFixture.h"

#include "res/Resource.h"

#include <gtest/gtest.h>

namespace viewtest
{
namespace
{

// The values index both kStateNames and the letters of each table row, so the order of all three
// must agree. A new state goes in before kStates and needs a name, a case in Enter and one more
// letter in each row.
enum State
{
    kIdle,
    kMonitoring,
    kRecording,
    kStored,
    kOverview,
    kHeartRateView,
    kFoetalRecording,
    kStates
};

const char* const kStateNames[kStates] = {"idle",     "monitoring",      "recording",       "stored",
                                          "overview", "heart-rate view", "foetal recording"};

// One letter per state, in the order above: E enabled, D disabled (no check mark given); c / C enabled
// and unchecked / checked; x / X disabled and unchecked / checked.
struct Row
{
    // The letters are picked by State value, so the string must hold one for each state.
    unsigned id;
    const char* states;
};

// Read a row from left to right as the states. ID_FOETUS_ECG has "ccxcxcX": free to choose when
// idle or monitoring, locked during a recording and in the overview, and locked but checked while
// a foetal recording runs.
const Row kTable[] = {
    // File menu.
    {res::ID_SELECT_PATIENT, "EDDEEED"},
    {ui::ID_FILE_OPEN, "EDDEEED"},
    {res::ID_UPLOAD_NOW, "DDDEDED"},
    {res::ID_UPLOAD_LATER, "DDDEDED"},
    {res::ID_SEND_DICOM, "DDDEEED"},
    {res::ID_SAVE_PDF, "DDDDDDD"},
    {res::ID_IMPORT_ECG, "EDDEEED"},
    {res::ID_EXPORT_ECG, "DDDEEED"},
    // ECG, Settings, View and Help menus.
    {res::ID_MONITOR_ECG, "cCCcccC"},
    {res::ID_RECORD_ECG, "ccCcccC"},
    {res::ID_ACOUSTIC_BEAT, "ccccccc"},
    {res::ID_LEAD_SINGLE, "ccccxcx"},
    {res::ID_LEAD_EINTHOVEN, "ccccxcx"},
    {res::ID_LEAD_GOLDBERGER, "CCCCxCx"},
    {res::ID_ARTIFACT_FILTER, "ccccccc"},
    {res::ID_GAIN_DECREASE, "EEEEDDE"},
    {res::ID_GAIN_INCREASE, "EEEEEDE"},
    {res::ID_FEED_DECREASE, "EEEEEEE"},
    {res::ID_FEED_INCREASE, "EEEEEEE"},
    {res::ID_ECG_OPTIONS, "EDDEEED"},
    {res::ID_DICOM_SETTINGS, "EDDEEED"},
    {res::ID_GRID, "CCCCCCC"},
    {res::ID_SYSTEM_INFO, "DEDDDDD"},
    {res::ID_CHECK_UPDATES, "EEEEEEE"},
    // Menu 128 only.
    {res::ID_CUT_SAVE, "DDDDDDD"},
    {res::ID_PRINT_SCREEN, "EEEEEEE"},
    {ui::ID_FILE_PRINT, "DDDEEED"},
    {ui::ID_FILE_PRINT_PREVIEW, "DDDEEED"},
    {res::ID_HEART_RATE_RANGE, "EDDEEED"},
    {res::ID_LEAD_GOLDBERGER_I, "ccccxcx"},
    {res::ID_FOETUS_ECG, "ccxcxcX"},
    {res::ID_HEART_RATE_VIEW, "xxxxxCx"},
    {res::ID_FILTER_50HZ, "ccccccc"},
    {res::ID_FILTER_60HZ, "ccccccc"},
    {res::ID_SHOW_COMMENTS, "ccccccc"},
    {res::ID_SHOW_GPS, "ccccccc"},
    {res::ID_START_ANALYSIS, "DDDEEED"},
    {res::ID_SHOW_R_MARKS, "xxxxxcx"},
    {res::ID_RECALCULATE_RR, "DDDDDED"},
    {res::ID_ADDRESS_DATA, "EEEEEEE"},
    {res::ID_OVERVIEW, "xxxcCcx"},
    {res::ID_COLOR_SCHEME, "ccccccc"},
    {res::ID_PLAY_BACKWARD, "xxxcxcx"},
    {res::ID_PLAY_FORWARD, "xxxcxcx"},
    {res::ID_LARGE_HEART_RATE, "ccccccc"},
    // On no menu.
    {res::ID_HR_OVER_SPEED, "xxxxxxx"},
    {res::ID_HISTOGRAM, "xxxxxxx"},
    {res::ID_HR_ZONES, "EEEEEEE"},
    {res::ID_NO_ACTION, "EEEEEEE"},
    {res::ID_DICOM_TEST_LOAD, "EDDEEED"},
    {res::ID_WORKLIST_QUERY, "EDDEEED"},
    {ui::ID_FILE_PRINT_DIRECT, "EEEEEEE"},
    {res::IDC_OVERVIEW_LEAD, "DDDDEDD"},
    {res::IDC_VIEW_CONTROL_104, "DDDDDDD"},
};

class CommandTableTest : public ViewTest, public ::testing::WithParamInterface<int>
{
protected:
    // Brings a fresh view into the state. The monitoring and recording states are made by setting
    // the flags alone, so no device peer is needed; the stored ones go through a real recording
    // file.
    void Enter(TestView& view, State s)
    {
        switch (s)
        {
        case kIdle:
            break;
        case kMonitoring:
            view.m_bMonitoring = true;
            break;
        case kRecording:
            // Recording is a state within monitoring, so both flags are set together.
            view.m_bMonitoring = view.m_bRecording = true;
            break;
        case kStored:
            ShowRecording(view, MakeRecording(20000));
            break;
        case kOverview:
            ShowRecording(view, MakeRecording(20000));
            // The overview is entered with a recording already shown; without one its command is
            // disabled, as the first three letters of its row say.
            view.OnOverview();
            break;
        case kHeartRateView:
            ShowRecording(view, MakeRecording(20000));
            // This flag is set before the view is switched. The stored state leaves it alone, and
            // there the table expects the heart rate command to be disabled.
            view.m_ecgFile.GetRecordingInfo().recalculated = 1;
            view.OnHeartRateView();
            break;
        case kFoetalRecording:
            // The foetal mode is chosen before the flags are set, in the order a user would have
            // to follow: during a normal recording the table has the command disabled.
            view.OnLeadMode(4);
            view.m_bMonitoring = view.m_bRecording = true;
            break;
        // Only the count, never a parameter of the test; the case completes the switch.
        case kStates:
            break;
        }
    }
};

// Runs once for each state with a view of its own. The checks are EXPECTs, so one run reports
// every wrong command of a state, not just the first.
TEST_P(CommandTableTest, EnabledAndCheckedByState)
{
    const State s = State(GetParam());
    auto view = MakeView();
    Enter(*view, s);
    for (const Row& row : kTable)
    {
        const char want = row.states[s];
        ui::CCmdUI c = Update(*view, row.id);
        const bool enabled = want == 'E' || want == 'c' || want == 'C';
        EXPECT_EQ(c.m_bEnabled, enabled) << "command " << row.id << " in state " << kStateNames[s];
        // A command without a check mark must leave m_nCheck unset, which is not the same as
        // setting it to 0.
        if (want == 'E' || want == 'D')
            EXPECT_FALSE(c.m_nCheck.has_value()) << "command " << row.id << " in state " << kStateNames[s];
        else
        {
            const int check = (want == 'C' || want == 'X') ? 1 : 0;
            // A missing check mark becomes -1, which equals neither 0 nor 1, so it fails here
            // instead of reading an empty optional.
            EXPECT_EQ(c.m_nCheck.value_or(-1), check)
                << "command " << row.id << " in state " << kStateNames[s];
        }
    }
}

// Range leaves out its end, so the parameters are 0 to 6.
INSTANTIATE_TEST_SUITE_P(States, CommandTableTest, ::testing::Range(0, int(kStates)),
                         [](const ::testing::TestParamInfo<int>& info)
                         {
                             std::string name = kStateNames[info.param];
                             // Test names may hold only letters, digits and underscores, so
                             // "heart-rate view" becomes "heart_rate_view".
                             for (char& ch : name)
                                 if (ch == ' ' || ch == '-')
                                     ch = '_';
                             return name;
                         });

using CommandRulesTest = ViewTest;

// The state table looks at enabling and check marks alone; this test asks for the command handler
// behind each row.
TEST_F(CommandRulesTest, EveryCommandOfTheTableIsHandled)
{
    auto view = MakeView();
    for (const Row& row : kTable)
        EXPECT_TRUE(view->HasCommandHandler(row.id)) << row.id;
    // Print Screen, the direct print and ID_NO_ACTION keep the item enabled through their command alone.
    for (unsigned id :
         {unsigned(res::ID_PRINT_SCREEN), unsigned(ui::ID_FILE_PRINT_DIRECT), unsigned(res::ID_NO_ACTION)})
        EXPECT_FALSE(view->HasUpdateHandler(id)) << id;
}

TEST_F(CommandRulesTest, SaveAsPdfFollowsTheBookmarks)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(20000));
    // A shown recording is not enough. No state of the table sets a bookmark, which is why the row
    // of this command is "D" throughout.
    EXPECT_FALSE(Update(*view, res::ID_SAVE_PDF).m_bEnabled);
    view->OnLButtonDown(300, 100);
    EXPECT_TRUE(Update(*view, res::ID_SAVE_PDF).m_bEnabled);
    ASSERT_TRUE(view->OnCmdMsg(res::ID_SAVE_PDF));
    EXPECT_EQ(view->calls, std::vector<std::string>{"SaveAsPdf"});
    // The right click takes the bookmark of the left click away again, and the command goes with
    // it.
    view->OnRButtonDown(300, 100);
    EXPECT_FALSE(Update(*view, res::ID_SAVE_PDF).m_bEnabled);
}

TEST_F(CommandRulesTest, DicomCommandsNeedAnInstitutionName)
{
    // Written before the view is built. With a recording shown, the table has both DICOM and
    // export enabled, so the empty name alone makes the difference; the upload does not depend on
    // it.
    app->WriteProfileString("Options", "Institution Name", "");
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(20000));
    EXPECT_FALSE(Update(*view, res::ID_SEND_DICOM).m_bEnabled);
    EXPECT_FALSE(Update(*view, res::ID_EXPORT_ECG).m_bEnabled);
    EXPECT_TRUE(Update(*view, res::ID_UPLOAD_NOW).m_bEnabled);
}

TEST_F(CommandRulesTest, GainAndFeedLimitsDisableTheirCommands)
{
    auto view = MakeView();
    // The gain starts at step 2, so three of the five calls move it and the other two meet the
    // limit.
    for (int i = 0; i < 5; ++i)
        view->OnIncreaseGain();
    EXPECT_EQ(view->m_nGainStep, 5);
    EXPECT_FALSE(Update(*view, res::ID_GAIN_INCREASE).m_bEnabled);
    // Calling the handler directly passes by the disabled menu item, so the handler must keep the
    // limit itself.
    view->OnIncreaseGain();
    EXPECT_EQ(view->m_nGainStep, 5);
    // Nine calls are more than the range needs: from step 5 down to 1 takes four, and from 1 up to
    // 7 takes six. The rest show that the step stays at its end.
    for (int i = 0; i < 9; ++i)
        view->OnDecreasePaperFeed();
    EXPECT_EQ(view->m_nFeedStep, 1);
    EXPECT_FALSE(Update(*view, res::ID_FEED_DECREASE).m_bEnabled);
    for (int i = 0; i < 9; ++i)
        view->OnIncreasePaperFeed();
    EXPECT_EQ(view->m_nFeedStep, 7);
    EXPECT_FALSE(Update(*view, res::ID_FEED_INCREASE).m_bEnabled);

    // In the overview the commands follow the overview's own steps.
    ShowRecording(*view, MakeRecording(20000));
    view->OnOverview();
    for (int i = 0; i < 9; ++i)
        view->OnDecreasePaperFeed();
    // The overview's feed goes down to 0, where the trace's feed ends at 1.
    EXPECT_EQ(view->m_nOverviewFeedStep, 0);
    EXPECT_FALSE(Update(*view, res::ID_FEED_DECREASE).m_bEnabled);
    // The trace gain still stands at its upper limit of 5. That the increase is enabled here and
    // the decrease is not shows that the overview's own gain step, still at its lowest, is the one
    // asked.
    EXPECT_TRUE(Update(*view, res::ID_GAIN_INCREASE).m_bEnabled);
    EXPECT_FALSE(Update(*view, res::ID_GAIN_DECREASE).m_bEnabled);
}

TEST_F(CommandRulesTest, PlaybackIsCheckedWhileItRuns)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(20000));
    ASSERT_TRUE(view->OnCmdMsg(res::ID_PLAY_FORWARD));
    EXPECT_EQ(Update(*view, res::ID_PLAY_FORWARD).m_nCheck, 1);
    EXPECT_EQ(Update(*view, res::ID_PLAY_BACKWARD).m_nCheck, 0);
    EXPECT_TRUE(timers.IsRunning(view.get(), CEcgView::kPlaybackTimer));
    // The other direction takes over from a running playback without a stop in between; the same
    // direction given again, as below, stops it.
    ASSERT_TRUE(view->OnCmdMsg(res::ID_PLAY_BACKWARD));
    EXPECT_EQ(Update(*view, res::ID_PLAY_FORWARD).m_nCheck, 0);
    EXPECT_EQ(Update(*view, res::ID_PLAY_BACKWARD).m_nCheck, 1);
    ASSERT_TRUE(view->OnCmdMsg(res::ID_PLAY_BACKWARD));
    EXPECT_FALSE(timers.IsRunning(view.get(), CEcgView::kPlaybackTimer));
    // -1 stands for no playback timer.
    EXPECT_EQ(view->m_nPlaybackTimer, -1);
}

TEST_F(CommandRulesTest, OuterCommandsReachTheirHandlers)
{
    auto view = MakeView();
    ASSERT_TRUE(view->OnCmdMsg(res::ID_SELECT_PATIENT));
    ASSERT_TRUE(view->OnCmdMsg(res::ID_PRINT_SCREEN));
    // The table has this command and the histogram disabled in all its states, yet OnCmdMsg
    // reaches their handlers: the enabled state is a matter for the menu, not a check on the
    // command. Each opens its view first and activates it after, and the calls are compared in
    // that order.
    ASSERT_TRUE(view->OnCmdMsg(res::ID_HR_OVER_SPEED));
    ASSERT_TRUE(view->OnCmdMsg(res::ID_HISTOGRAM));
    EXPECT_EQ(view->calls,
              (std::vector<std::string>{"SelectPatient", "PrintScreen", "OpenSecondView",
                                        "ActivateSecondView", "OpenThirdView", "ActivateThirdView"}));
}

} // namespace
} // namespace viewtest
