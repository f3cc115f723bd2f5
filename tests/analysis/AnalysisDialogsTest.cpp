// The analysis dialogs under the scripted backend: spin and wrap rules, the channel choice, OK and Cancel.
#include "analysis/AnalysisDialogs.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Runs the three dialogs with no window on screen. Each test queues a script with Expect, then
// calls DoModal, which hands the dialog to the script; the script types, spins and clicks as a
// user would and ends with OK or Cancel. What the dialog kept is then read from its members. SetUp
// must install the scripted backend before a dialog opens, and the scripts check the screen side
// while the test body checks the result.
class AnalysisDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override { ui::SetDialogBackend(&dialogs); }
    void TearDown() override
    {
        // The backend is taken out first, because dialogs is a member and dies with the fixture.
        // The two checks then fail a test that opened a dialog without a script or queued a script
        // that never ran.
        ui::SetDialogBackend(nullptr);
        EXPECT_TRUE(dialogs.Unexpected().empty());
        EXPECT_TRUE(dialogs.Unconsumed().empty());
    }
    ui::ScriptedDialogs dialogs;
};

// Each row starts a field at one value, presses one arrow and states the result. Three upward
// presses take the detection limit from 0 to 30, so its step is 10. One press beyond either end
// lands on the other: 0 down gives 500, and 500 up gives 0. The heart rate wraps between 1 and
// 340, never reaching 0.
TEST_F(AnalysisDialogsTest, SpinsMoveAndWrapAsTheirRulesSay)
{
    // delta +1 is the down arrow, -1 the up arrow.
    const struct
    {
        int dialog, spin, edit, start, delta, presses, expect;
    } cases[] = {
        {res::IDD_ANALYSIS, res::IDC_SPIN_MAX_DEVIATION, res::IDC_MAX_DEVIATION, 0, +1, 1, 100},
        {res::IDD_ANALYSIS, res::IDC_SPIN_MAX_DEVIATION, res::IDC_MAX_DEVIATION, 100, -1, 1, 0},
        {res::IDD_ANALYSIS, res::IDC_SPIN_MAX_DEVIATION, res::IDC_MAX_DEVIATION, 30, -1, 5, 35},
        {res::IDD_ANALYSIS, res::IDC_SPIN_BLANKING_TIME, res::IDC_BLANKING_TIME, 4, -1, 3, 10},
        {res::IDD_ANALYSIS, res::IDC_SPIN_BLANKING_TIME, res::IDC_BLANKING_TIME, 3, -1, 1, 6}, // odd goes up
        {res::IDD_ANALYSIS, res::IDC_SPIN_BLANKING_TIME, res::IDC_BLANKING_TIME, 0, +1, 1, 500},
        {res::IDD_ANALYSIS, res::IDC_SPIN_BLANKING_TIME, res::IDC_BLANKING_TIME, 500, -1, 1, 0},
        {res::IDD_ANALYSIS, res::IDC_SPIN_DETECTION_LIMIT, res::IDC_DETECTION_LIMIT, 0, -1, 3, 30},
        {res::IDD_ANALYSIS, res::IDC_SPIN_DETECTION_LIMIT, res::IDC_DETECTION_LIMIT, 0, +1, 1, 500},
        {res::IDD_ANALYSIS, res::IDC_SPIN_DETECTION_LIMIT, res::IDC_DETECTION_LIMIT, 500, -1, 1, 0},
        {res::IDD_ANALYSIS, res::IDC_SPIN_HR_AVERAGING, res::IDC_HR_AVERAGING, 0, +1, 1, 200},
        {res::IDD_ANALYSIS, res::IDC_SPIN_SPEED_AVERAGING, res::IDC_SPEED_AVERAGING, 200, -1, 1, 0},
        {res::IDD_RHYTHM, res::IDC_SPIN_MAX_PAUSE, res::IDC_MAX_PAUSE, 0, +1, 1, 240},
        {res::IDD_RHYTHM, res::IDC_SPIN_MAX_PAUSE, res::IDC_MAX_PAUSE, 240, -1, 1, 0},
        {res::IDD_RHYTHM, res::IDC_SPIN_MAX_HEART_RATE, res::IDC_MAX_HEART_RATE, 1, +1, 1, 340},
        {res::IDD_RHYTHM, res::IDC_SPIN_MAX_HEART_RATE, res::IDC_MAX_HEART_RATE, 340, -1, 1, 1},
        {res::IDD_RHYTHM, res::IDC_SPIN_MAX_HEART_RATE, res::IDC_MAX_HEART_RATE, 150, +1, 10, 140},
    };
    for (const auto& c : cases)
    {
        // Start values stay below 1000, so the last three digits of the trace are the start and
        // the rest is the spin's id.
        SCOPED_TRACE(c.spin * 1000 + c.start);
        CDlgAnalysis analysis;
        CDlgRhythm rhythm;
        // Both dialogs are built for each row but only one is opened. The cast gives the
        // conditional a common type, since the two classes convert to the base but not to each
        // other.
        ui::CDialog& dlg = c.dialog == res::IDD_ANALYSIS ? static_cast<ui::CDialog&>(analysis) : rhythm;
        std::function<int()> value;
        // The 10000 keeps the rhythm labels apart from the analysis ones, as control ids need only
        // be unique within one dialog. A new row needs its own case here: anything unmatched falls
        // to the default and is checked against the maximum heart rate.
        switch (c.spin + 10000 * (c.dialog == res::IDD_RHYTHM))
        {
        case res::IDC_SPIN_MAX_DEVIATION:
            // The start value goes in before DoModal, because the script expects to find it in the
            // edit field. The lambda holds a reference, so it reads the member again after the
            // dialog has closed.
            analysis.m_nMaxDeviation = c.start;
            value = [&] { return analysis.m_nMaxDeviation; };
            break;
        case res::IDC_SPIN_BLANKING_TIME:
            analysis.m_nBlankingTime = c.start;
            value = [&] { return analysis.m_nBlankingTime; };
            break;
        case res::IDC_SPIN_DETECTION_LIMIT:
            analysis.m_nDetectionLimit = c.start;
            value = [&] { return analysis.m_nDetectionLimit; };
            break;
        case res::IDC_SPIN_HR_AVERAGING:
            analysis.m_nHrAveraging = c.start;
            value = [&] { return analysis.m_nHrAveraging; };
            break;
        case res::IDC_SPIN_SPEED_AVERAGING:
            analysis.m_nSpeedAveraging = c.start;
            value = [&] { return analysis.m_nSpeedAveraging; };
            break;
        case 10000 + res::IDC_SPIN_MAX_PAUSE:
            rhythm.m_nMaxPause = c.start;
            value = [&] { return rhythm.m_nMaxPause; };
            break;
        default:
            rhythm.m_nMaxHeartRate = c.start;
            value = [&] { return rhythm.m_nMaxHeartRate; };
            break;
        }
        dialogs.Expect(c.dialog,
                       [&](ui::CDialog& d)
                       {
                           EXPECT_EQ(d.GetDlgItemText(c.edit), std::to_string(c.start));
                           EXPECT_FALSE(d.Type(c.edit, "77")); // only the spin changes it
                           // The averaging spins stand hidden in the Charting group: the user cannot reach
                           // them, their handlers still hold the rule.
                           const bool hidden = !d.IsDlgItemVisible(c.spin);
                           for (int i = 0; i < c.presses; ++i)
                           {
                               EXPECT_EQ(d.Spin(c.spin, c.delta), !hidden);
                               // Spin reports false for a hidden control and changes nothing, so
                               // the handler is called directly. The else stands for speed
                               // averaging alone; another hidden spin would need its own branch.
                               if (hidden && c.spin == res::IDC_SPIN_HR_AVERAGING)
                                   analysis.OnDeltaposHrAveraging(c.delta);
                               else if (hidden)
                                   analysis.OnDeltaposSpeedAveraging(c.delta);
                           }
                           EXPECT_EQ(d.GetDlgItemText(c.edit), std::to_string(c.expect));
                           d.Click(ui::IDOK);
                       });
        EXPECT_EQ(dlg.DoModal(), ui::IDOK);
        // The script compared the text on screen; this compares the member after OK, so both must
        // agree.
        EXPECT_EQ(value(), c.expect);
    }
}

// The couplet limit is free text read as its leading number: "12ms" gives 12, while "abc" and an
// empty field give 0.
TEST_F(AnalysisDialogsTest, AnalysisChecksChannelAndCoupletLimit)
{
    const struct
    {
        const char* couplet;
        int expect;
    } texts[] = {{"350", 350}, {"abc", 0}, {"12ms", 12}, {"", 0}};
    for (const auto& t : texts)
    {
        CDlgAnalysis dlg;
        // Set to differ from the untouched state, so that the checked box proves loading and the
        // later check proves that OK stores it back.
        dlg.m_bDetectNegative = true;
        dialogs.Expect(res::IDD_ANALYSIS,
                       [&](ui::CDialog& d)
                       {
                           EXPECT_EQ(d.IsDlgButtonChecked(res::IDC_DETECT_NEGATIVE), 1);
                           EXPECT_EQ(d.IsDlgButtonChecked(res::IDC_EINTHOVEN_II), 1);
                           EXPECT_TRUE(d.IsDlgItemEnabled(res::IDC_CALCULATE_FECG));
                           EXPECT_FALSE(d.IsDlgItemVisible(res::IDC_HR_AVERAGING));
                           // Without classification the channel cannot be chosen.
                           EXPECT_FALSE(d.Click(res::IDC_EINTHOVEN_III));
                           EXPECT_FALSE(d.IsDlgItemEnabled(res::IDC_DETECTION_LIMIT));
                           // This click unlocks the channel radios and the detection fields; the
                           // same click on Einthoven III that was refused above now succeeds.
                           d.Click(res::IDC_CLASSIFICATION);
                           EXPECT_TRUE(d.IsDlgItemEnabled(res::IDC_BLANKING_TIME));
                           EXPECT_TRUE(d.Click(res::IDC_EINTHOVEN_III));
                           d.Click(res::IDC_CALCULATE_FECG);
                           EXPECT_TRUE(d.Type(res::IDC_COUPLET_LIMIT, t.couplet));
                           d.Click(ui::IDOK);
                       });
        ASSERT_EQ(dlg.DoModal(), ui::IDOK);
        // The channel is a radio index from 0: Einthoven II, preselected, is 1 and Einthoven III
        // is 2.
        EXPECT_EQ(dlg.m_nChannel, 2);
        EXPECT_TRUE(dlg.m_bClassification);
        EXPECT_TRUE(dlg.m_bCalculateFecg);
        EXPECT_TRUE(dlg.m_bDetectNegative);
        EXPECT_EQ(dlg.m_nCoupletLimit, t.expect) << t.couplet;
    }

    // Cancel keeps every member as it was.
    CDlgAnalysis dlg;
    // The script changes a box and a spin before cancelling, so the dialog has something to
    // discard.
    dialogs.Expect(res::IDD_ANALYSIS,
                   [](ui::CDialog& d)
                   {
                       d.Click(res::IDC_RR_ANALYSIS_EQUINE);
                       d.Spin(res::IDC_SPIN_MAX_DEVIATION, -1);
                       d.Click(ui::IDCANCEL);
                   });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    EXPECT_FALSE(dlg.m_bRrAnalysisEquine);
    EXPECT_EQ(dlg.m_nChannel, 1);
}

TEST_F(AnalysisDialogsTest, TemplateClassAndRhythmModeAreRadioIndexes)
{
    const int order[] = {res::IDC_TEMPLATE_NORMAL, res::IDC_TEMPLATE_VENTRICULAR,
                         res::IDC_TEMPLATE_ATRIAL, res::IDC_TEMPLATE_ESCAPE,
                         res::IDC_TEMPLATE_FUSION, res::IDC_TEMPLATE_UNCLASSIFIED};
    // Codes follow the order of the radios, not their own size: index 3, escape, is 10 and index
    // 4, fusion, is 6. Both arrays must be kept in step.
    const int codes[] = {1, 5, 8, 10, 6, 13};
    for (int i = 0; i < 6; ++i)
    {
        DlgEditTemplate dlg;
        // Starting one radio further on makes every click a real change. For i = 5 the dialog
        // opens on index 0, and choosing unclassified must give 5 and code 13.
        dlg.m_nClass = (i + 1) % 6;
        dialogs.Expect(res::IDD_EDIT_TEMPLATE,
                       [&](ui::CDialog& d)
                       {
                           EXPECT_EQ(d.IsDlgButtonChecked(order[(i + 1) % 6]), 1);
                           d.Click(order[i]);
                           d.Click(ui::IDOK);
                       });
        ASSERT_EQ(dlg.DoModal(), ui::IDOK);
        EXPECT_EQ(dlg.m_nClass, i);
        EXPECT_EQ(DlgEditTemplate::CodeOf(dlg.m_nClass), codes[i]);
    }
    // A new rhythm dialog starts on pauses, so the 1 read after OK can only come from the click on
    // tachycardia.
    CDlgRhythm rhythm;
    dialogs.Expect(res::IDD_RHYTHM,
                   [](ui::CDialog& d)
                   {
                       EXPECT_EQ(d.IsDlgButtonChecked(res::IDC_RHYTHM_PAUSES), 1);
                       d.Click(res::IDC_RHYTHM_TACHYCARDIA);
                       d.Click(ui::IDOK);
                   });
    ASSERT_EQ(rhythm.DoModal(), ui::IDOK);
    EXPECT_EQ(rhythm.m_nMode, 1);
}

} // namespace
