// Heart rate over speed, the recalculated foetal channel, the popup-menu update walk and menu 183.
#include "ViewFixture.h"

#include "dsp/DSP_FECG.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

namespace viewtest
{
namespace
{

using RecalculationTest = ViewTest;

TEST_F(RecalculationTest, HeartRateSpeedPairsAtEveryCode99)
{
    auto view = MakeView();
    // GPS speed class 12, beats of 500 ms (120/min) and 400 ms (150/min), a code-99 mark after each.
    ShowRecording(
        *view,
        MakeRecording(
            30000,
            {{100, -101, 12}, {200, 1, 500}, {300, 99, 0}, {400, 1, 400}, {500, 99, 0}, {26000, 99, 0}}));
    view->BuildHeartRateSpeedTable(20000, 1); // swapped: 1 .. 20000, read from the start
    const auto& t = view->m_hrSpeedTable;
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(t.pairs[0], std::make_pair(120, 12));
    EXPECT_EQ(t.pairs[1], std::make_pair(150, 12));
    EXPECT_EQ(t.pairs[2], std::make_pair(-1, -1));
    EXPECT_EQ(view->m_nRrInterval, 400);

    // Averaging over two beats: the second pair is the mean of 120 and 150.
    view->m_nHrAveraging = 2;
    view->BuildHeartRateSpeedTable(1, 600);
    EXPECT_EQ(view->m_hrSpeedTable.pairs[1].first, 135);

    // Starting 10000 samples early reaches the mark at 26000 from 35000 on, not the early ones.
    view->BuildHeartRateSpeedTable(35000, 40000);
    EXPECT_EQ(view->m_hrSpeedTable.count, 1);
}

TEST_F(RecalculationTest, HeartRateOverSpeedBuildsTheTableBeforeOpeningTheSecondView)
{
    auto view = MakeView();
    // The mark on the last record lies outside the range the command reads (1 .. count - 1).
    ShowRecording(*view, MakeRecording(3000, {{100, -101, 7}, {200, 1, 500}, {300, 99, 0}, {3000, 99, 0}}));
    view->m_bShowGps = true;
    ASSERT_TRUE(Update(*view, res::ID_HR_OVER_SPEED).m_bEnabled);
    ASSERT_TRUE(view->OnCmdMsg(res::ID_HR_OVER_SPEED));
    EXPECT_EQ(view->m_hrSpeedTable.count, 1);
    EXPECT_EQ(view->m_hrSpeedTable.pairs[0], std::make_pair(120, 7));
    EXPECT_EQ(view->calls, (std::vector<std::string>{"OpenSecondView", "ActivateSecondView"}));
}

TEST_F(RecalculationTest, RecalculatedChannelIsTheSeparatorOutputAndKeepsTheBeats)
{
    auto view = MakeView();
    const auto file = MakeRecording(3000, {{1000, 1, 480}, {1500, -100, 0}, {2000, 13, 520}});
    ShowRecording(*view, file);
    ASSERT_TRUE(view->RecalculateChannel());
    EXPECT_TRUE(view->m_bFoetusMode);

    Fclass f;
    ASSERT_TRUE(f.OpenForUpdate(file, 1));
    EXPECT_EQ(f.GetRecordingInfo().ecgMode, 4);
    EXPECT_EQ(f.GetRecordingInfo().recalculated, 1);
    EXPECT_EQ(f.GetRecordingInfo().recalcMark, 1);
    // Channel 3 is what the separator gives for channels 1 and 2 from the first sample on.
    DSP_FECG fecg;
    fecg.SetStepSize(DSP_FECG::StepSizeForConvergence(1));
    EcgRecord rec;
    for (int i = 1; i <= 3000; ++i)
    {
        f.GetRecord(rec, uint32_t(i));
        if (rec.code < 0)
            continue;
        const float v = float((i - 1) % 500 - 250);
        double ch[3] = {v, v / 2, 0};
        fecg.Step(&ch[0], &ch[1], &ch[2]);
        ASSERT_FLOAT_EQ(rec.Channel(2), float(ch[2])) << i;
    }
    EXPECT_EQ(f.GetRecord(rec, 1000).code, 1);
    EXPECT_EQ(rec.value, 480);
    EXPECT_EQ(f.GetRecord(rec, 2000).code, 13);
    EXPECT_EQ(rec.value, 520);
    EXPECT_EQ(f.GetRecord(rec, 1500).code, -100);

    // The recalculated file offers the heart-rate view.
    EXPECT_TRUE(Update(*view, res::ID_RECALCULATE_RR).m_bEnabled);

    auto idle = MakeView();
    EXPECT_FALSE(idle->RecalculateChannel());
}

TEST_F(RecalculationTest, PopupMenuUpdateRunsEveryItemsHandler)
{
    auto view = MakeView();
    ASSERT_NE(view->m_templateMenu, nullptr);
    EXPECT_EQ(view->m_templateMenu->id, 183);
    ASSERT_EQ(view->m_templateMenu->popups.size(), 1u);
    EXPECT_EQ(view->m_templateMenu->popups[0].text, "Template Information");
    EXPECT_TRUE(view->UpdatePopupMenu(view->m_templateMenu->popups[0]).empty());

    ui::MenuItem popup{0,
                       "ECG",
                       {{res::ID_GRID, "Grid", {}},
                        {},
                        {res::ID_UPLOAD_NOW, "Upload", {}},
                        {40000, "Unknown", {}},
                        {0, "Sub", {{res::ID_MONITOR_ECG, "Start", {}}, {res::ID_GRID, "Grid", {}}}}}};
    auto states = view->UpdatePopupMenu(popup);
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0].m_nID, res::ID_GRID);
    EXPECT_EQ(states[0].m_nCheck, 1);
    EXPECT_FALSE(states[1].m_bEnabled) << "upload needs a shown recording";
    EXPECT_FALSE(states[2].m_bEnabled) << "a command nobody handles";
    EXPECT_EQ(states[3].m_nID, res::ID_MONITOR_ECG);
    EXPECT_TRUE(states[3].m_bEnabled);
}

} // namespace
} // namespace viewtest
