// The heart-rate range and zone dialogs: spin limits and wrap, the zone edits, what OK stores and what
// Cancel leaves.
#include "ViewFixture.h"

#include "platform/UniqueFd.h"
#include "res/Resource.h"
#include "view/AcousticBeat.h"
#include "view/DlgHRZones.h"
#include "view/DlgHeartRange.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace viewtest
{
namespace
{

// Runs the two dialogs in two ways. Some tests build the dialog class directly, fill its members,
// run DoModal and read the members back; others go through the view and compare its members with
// the stored settings, in places also with a second view that loads them again. A script is queued
// with dialogs.Expect before the call that opens the dialog, and it must end by clicking OK or
// Cancel. Device index 1 is set before a view is made, so the per-device values here are looked up
// in section "Options1".
class HeartRateDialogsTest : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        state->m_nDeviceIndex = 1;
    }
};

// The two bands meet without overlapping, 15 to 60 for the lower limit and 61 to 220 for the
// upper, so the lower limit can't reach the upper one. The spins stop at a band's end instead of
// wrapping: from 50, the first 35 of 100 down presses reach 15 and the other 65 change nothing.
TEST_F(HeartRateDialogsTest, RangeSpinsStayWithinTheirBands)
{
    const struct
    {
        // A positive delta lowers the value and a negative one raises it, as the down and up
        // arrows do.
        int spin, edit, start, presses, delta, expect;
    } cases[] = {
        {res::IDC_HR_SPIN_LOWER, res::IDC_HR_LOWER, 50, 100, +1, 15}, // down arrow
        {res::IDC_HR_SPIN_LOWER, res::IDC_HR_LOWER, 50, 100, -1, 60}, // up arrow
        {res::IDC_HR_SPIN_UPPER, res::IDC_HR_UPPER, 130, 300, +1, 61},
        {res::IDC_HR_SPIN_UPPER, res::IDC_HR_UPPER, 130, 300, -1, 220},
        {res::IDC_HR_SPIN_LOWER, res::IDC_HR_LOWER, 50, 3, -1, 53},
    };
    for (const auto& c : cases)
    {
        // A fresh dialog for each case, so that no case starts from the limits the one before it
        // left.
        CDlgHeartRange dlg(*res::FindDialog(res::IDD_HEART_RANGE));
        dlg.m_nLowerLimit = 50;
        dlg.m_nUpperLimit = 130;
        dialogs.Expect(res::IDD_HEART_RANGE,
                       [&](ui::CDialog& d)
                       {
                           EXPECT_EQ(d.GetDlgItemText(c.edit), std::to_string(c.start));
                           // The limits change only through the spins.
                           EXPECT_FALSE(d.Type(c.edit, "99"));
                           for (int i = 0; i < c.presses; ++i)
                               d.Spin(c.spin, c.delta);
                           EXPECT_EQ(d.GetDlgItemText(c.edit), std::to_string(c.expect));
                           d.Click(ui::IDOK);
                       });
        EXPECT_EQ(dlg.DoModal(), ui::IDOK);
        // OK has to carry the number from the edit text back into the member, which is what the
        // caller reads after DoModal.
        EXPECT_EQ(c.edit == res::IDC_HR_LOWER ? dlg.m_nLowerLimit : dlg.m_nUpperLimit, c.expect);
    }
}

// Goes through the command rather than the dialog class, so it covers the whole path: settings to
// view, view to dialog, dialog back to view and settings, and settings to the next view.
TEST_F(HeartRateDialogsTest, RangeOkStoresFlagsAndLimitsInTheDeviceSection)
{
    // Written before MakeView, because the view takes its flags and limits from the settings when
    // it is made.
    app->WriteProfileInt("Options1", "Heart Rate Check", 1);
    {
        auto view = MakeView();
        ASSERT_TRUE(view->m_bHeartRateCheck);
        dialogs.Expect(res::IDD_HEART_RANGE,
                       [](ui::CDialog& d)
                       {
                           EXPECT_EQ(d.IsDlgButtonChecked(res::IDC_HR_CHECK_UPPER), 1);
                           EXPECT_EQ(d.IsDlgButtonChecked(res::IDC_HR_CHECK_LOWER), 0);
                           d.Click(res::IDC_HR_CHECK_UPPER); // unchecked with the mouse
                           d.Click(res::IDC_HR_CHECK_LOWER);
                           // With no stored limits the view starts at 50 and 130; one step down
                           // and one up give the 49 and 131 expected below.
                           d.Spin(res::IDC_HR_SPIN_LOWER, 1);
                           d.Spin(res::IDC_HR_SPIN_UPPER, -1);
                           d.Click(ui::IDOK); // the Enter key
                       });
        // Taken just before the command, so that the redraw counted afterwards comes from the
        // dialog's OK and not from making the view.
        const int before = view->InvalidateCount();
        ASSERT_TRUE(view->OnCmdMsg(res::ID_HEART_RATE_RANGE));
        EXPECT_FALSE(view->m_bHeartRateCheck);
        EXPECT_TRUE(view->m_bHeartRateCheckLow);
        EXPECT_EQ(view->m_nLowerFrequency, 49);
        EXPECT_EQ(view->m_nUpperFrequency, 131);
        EXPECT_GT(view->InvalidateCount(), before);
        EXPECT_EQ(SettingInt("Options1", "Heart Rate Check"), 0);
        EXPECT_EQ(SettingInt("Options1", "Heart Rate Check Low"), 1);
        EXPECT_EQ(SettingInt("Options1", "Lower Frequency"), 49);
        EXPECT_EQ(SettingInt("Options1", "Upper Frequency"), 131);
        // The value -999 is SettingInt's default, so this shows that the limit went to the
        // device's section and not to the shared "Options".
        EXPECT_EQ(SettingInt("Options", "Lower Frequency"), -999);
    }
    // The first view is gone by now, so these values can come only from the settings.
    auto next = MakeView();
    EXPECT_FALSE(next->m_bHeartRateCheck);
    EXPECT_TRUE(next->m_bHeartRateCheckLow);
    EXPECT_EQ(next->m_nLowerFrequency, 49);
    EXPECT_EQ(next->m_nUpperFrequency, 131);
}

// Sets the view's members apart from the settings, 20 against a stored 40, to show that the dialog
// opens with the members but a cancel reloads the view from the settings.
TEST_F(HeartRateDialogsTest, RangeCancelLeavesTheStoredValues)
{
    app->WriteProfileInt("Options1", "Lower Frequency", 40);
    auto view = MakeView();
    // Values that were never stored do not outlive the dialog, even when it is cancelled.
    view->m_nLowerFrequency = 20;
    view->m_bHeartRateCheckLow = true;
    dialogs.Expect(res::IDD_HEART_RANGE,
                   [](ui::CDialog& d)
                   {
                       EXPECT_EQ(d.GetDlgItemText(res::IDC_HR_LOWER), "20");
                       d.Click(res::IDC_HR_CHECK_UPPER);
                       // Would make the lower limit 21; neither this nor the 20 it started from
                       // may survive the cancel.
                       d.Spin(res::IDC_HR_SPIN_LOWER, -1);
                       d.Click(ui::IDCANCEL);
                   });
    view->OnHeartRateRange();
    EXPECT_EQ(view->m_nLowerFrequency, 40);
    EXPECT_EQ(view->m_nUpperFrequency, 130);
    EXPECT_FALSE(view->m_bHeartRateCheck);
    EXPECT_FALSE(view->m_bHeartRateCheckLow);
    // Still absent: the cancel must not write out defaults for entries that were never stored.
    EXPECT_EQ(SettingInt("Options1", "Heart Rate Check"), -999);
    EXPECT_EQ(SettingInt("Options1", "Lower Frequency"), 40);
}

// The alarm sound is kept in a row per device, outside the view. State -1 stands for silent here
// and 0 for a sound in progress, so the test sets 0 by hand and watches whether OK resets it.
TEST_F(HeartRateDialogsTest, SwitchingBothChecksOffSilencesTheAlarm)
{
    // Replaces the fixture's index 1 before the view is made, so the settings and the sound row
    // are both those of device 3.
    state->m_nDeviceIndex = 3;
    app->WriteProfileInt("Options3", "Heart Rate Check Low", 1);
    auto view = MakeView();
    AcousticBeat::RowOf(3)->state = 0;
    dialogs.Expect(res::IDD_HEART_RANGE,
                   [](ui::CDialog& d)
                   {
                       // The lower check was the one switched on, so this click leaves both off.
                       d.Click(res::IDC_HR_CHECK_LOWER);
                       d.Click(ui::IDOK);
                   });
    view->OnHeartRateRange();
    EXPECT_EQ(AcousticBeat::RowOf(3)->state, -1);

    // One check on again leaves the sound to the next alarm check.
    AcousticBeat::RowOf(3)->state = 0;
    dialogs.Expect(res::IDD_HEART_RANGE,
                   [](ui::CDialog& d)
                   {
                       d.Click(res::IDC_HR_CHECK_UPPER);
                       d.Click(ui::IDOK);
                   });
    view->OnHeartRateRange();
    EXPECT_EQ(AcousticBeat::RowOf(3)->state, 0);
    // The row does not belong to the view, so the sound is stopped here instead of being left at
    // state 0 for later tests.
    AcousticBeat::Stop(3);
}

// Each OK stores several values, yet one failed save may raise just one message box. Each dialog
// reports its own failure, so the second is told again.
TEST_F(HeartRateDialogsTest, SettingsThatCannotBeSavedAreToldOncePerDialog)
{
    // Stored while saving still works, to give the failed saves known old values to fall back to.
    app->WriteProfileInt("Options1", "Upper Frequency", 130);
    app->WriteProfileInt("Options", "HR averaging", 1);
    auto view = MakeView();
    const std::string told = "The settings could not be saved to " + app->Profile().File().string() + ".";
    // Makes the sync to disk fail as on a full disk. The hook is global, so it has to be taken out
    // again before the test ends.
    mv::SetFsyncHook(
        [](int)
        {
            errno = ENOSPC;
            return -1;
        });
    dialogs.Expect(res::IDD_HEART_RANGE,
                   [](ui::CDialog& d)
                   {
                       d.Spin(res::IDC_HR_SPIN_UPPER, -1);
                       d.Click(ui::IDOK);
                   });
    boxes.Expect(told);
    view->OnHeartRateRange();
    dialogs.Expect(res::IDD_HR_ZONES,
                   [](ui::CDialog& d)
                   {
                       d.Spin(res::IDC_SPIN_HR_AVERAGING, -1);
                       d.Click(ui::IDOK);
                   });
    boxes.Expect(told);
    view->OnHeartRateZones();
    mv::SetFsyncHook({});
    // What is stored is what was there before.
    EXPECT_EQ(app->GetProfileInt("Options1", "Upper Frequency", 0), 130);
    EXPECT_EQ(app->GetProfileInt("Options", "HR averaging", 0), 1);
    // A new Profile reads the file itself, so this checks the disk and not just the values app
    // holds in memory: the 131 from the dialog reached neither.
    EXPECT_EQ(mv::Profile(app->Profile().File()).GetInt("Options1", "Upper Frequency", 0), 130);
}

// Unlike the range limits, the averaging values run in a ring from 0 to 200. Stepping down from 0
// gives 200 and stepping up from 200 gives 0, while 199 still steps to 200 first. The last case
// crosses the end in two presses: 1, 0, 200.
TEST_F(HeartRateDialogsTest, AveragingSpinsWrapRound)
{
    const struct
    {
        int spin, edit, start, delta, presses, expect;
    } cases[] = {
        {res::IDC_SPIN_HR_AVERAGING, res::IDC_HR_AVERAGING, 0, +1, 1, 200},     // down at 0
        {res::IDC_SPIN_HR_AVERAGING, res::IDC_HR_AVERAGING, 200, -1, 1, 0},     // up at 200
        {res::IDC_SPIN_HR_AVERAGING, res::IDC_HR_AVERAGING, 199, -1, 1, 200},   // up to 200, no wrap yet
        {res::IDC_SPIN_SPEED_AVERAGING, res::IDC_SPEED_AVERAGING, 1, -1, 5, 6}, // up five times
        {res::IDC_SPIN_SPEED_AVERAGING, res::IDC_SPEED_AVERAGING, 1, +1, 2, 200},
    };
    for (const auto& c : cases)
    {
        DlgHRZones dlg(*res::FindDialog(res::IDD_HR_ZONES));
        (c.edit == res::IDC_HR_AVERAGING ? dlg.m_nHrAveraging : dlg.m_nSpeedAveraging) = c.start;
        dialogs.Expect(res::IDD_HR_ZONES,
                       [&](ui::CDialog& d)
                       {
                           // The edit refuses typing, so the value can't leave the ring by way of
                           // the keyboard.
                           EXPECT_FALSE(d.Type(c.edit, "7"));
                           for (int i = 0; i < c.presses; ++i)
                               d.Spin(c.spin, c.delta);
                           EXPECT_EQ(d.GetDlgItemText(c.edit), std::to_string(c.expect));
                           d.Click(ui::IDOK);
                       });
        ASSERT_EQ(dlg.DoModal(), ui::IDOK);
        EXPECT_EQ(c.edit == res::IDC_HR_AVERAGING ? dlg.m_nHrAveraging : dlg.m_nSpeedAveraging, c.expect);
    }
}

// The text is cut to three characters before it is read, so "1234" gives 123 and "0999" becomes
// "099", which is 99. A leading blank uses up one of the three. Reading stops at the first
// character that is no digit, and text without a usable number gives 0 rather than an error.
TEST_F(HeartRateDialogsTest, ZoneEditsTakeTheirFirstThreeDigits)
{
    const struct
    {
        const char* text;
        int value;
    } cases[] = {
        {"95", 95}, {"1234", 123}, {"", 0}, {"abc", 0}, {"12a", 12}, {"-50", 0}, {" 80", 80}, {"0999", 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DlgHRZones::ZoneValue(ui::TruncateChars(c.text, 3)), c.value) << c.text;
}

TEST_F(HeartRateDialogsTest, ZonesOkStoresEverythingAndCancelNothing)
{
    {
        auto view = MakeView();
        ShowRecording(*view, MakeRecording(20000));
        dialogs.Expect(res::IDD_HR_ZONES,
                       [](ui::CDialog& d)
                       {
                           EXPECT_EQ(d.GetDlgItemText(res::IDC_HR_ZONE1), "90");
                           EXPECT_EQ(d.GetDlgItemText(res::IDC_HR_ZONE4), "180");
                           EXPECT_EQ(d.GetDlgItemText(res::IDC_HR_AVERAGING), "1");
                           // Cut to "100" by the three-character rule, while the "x" below is read
                           // as 0.
                           d.Type(res::IDC_HR_ZONE1, "1000");
                           d.Type(res::IDC_HR_ZONE3, "x");
                           d.Spin(res::IDC_SPIN_HR_AVERAGING, -1);
                           // Speed averaging starts at 1, so one step down gives 0 without
                           // wrapping.
                           d.Spin(res::IDC_SPIN_SPEED_AVERAGING, +1);
                           d.Click(ui::IDOK);
                       });
        ASSERT_TRUE(view->OnCmdMsg(res::ID_HR_ZONES));
        EXPECT_EQ(view->m_nHrZone[0], 100);
        EXPECT_EQ(view->m_nHrZone[1], 120);
        EXPECT_EQ(view->m_nHrZone[2], 0);
        EXPECT_EQ(view->m_nHrZone[3], 180);
        EXPECT_EQ(view->m_nHrAveraging, 2);
        EXPECT_EQ(view->m_nSpeedAveraging, 0);
        EXPECT_EQ(SettingInt("Options", "HR Zone1"), 100);
        EXPECT_EQ(SettingInt("Options", "HR Zone3"), 0);
        EXPECT_EQ(SettingInt("Options", "HR averaging"), 2);
        EXPECT_EQ(SettingInt("Options", "SPEED averaging"), 0);
        // The averaging values are stored twice, in "Options" and in the device's section, and the
        // two copies must agree.
        EXPECT_EQ(SettingInt("Options1", "HR averaging"), 2);
        EXPECT_EQ(SettingInt("Options1", "SPEED averaging"), 0);
        EXPECT_TRUE(view->m_bEcgOpen);

        // The same view again, now cancelled: zone 2 must stay 120 instead of 55, and averaging
        // must stay 2 instead of 3.
        dialogs.Expect(res::IDD_HR_ZONES,
                       [](ui::CDialog& d)
                       {
                           d.Type(res::IDC_HR_ZONE2, "55");
                           d.Spin(res::IDC_SPIN_HR_AVERAGING, -1);
                           d.Click(ui::IDCANCEL);
                       });
        view->OnHeartRateZones();
        EXPECT_EQ(view->m_nHrZone[1], 120);
        EXPECT_EQ(view->m_nHrAveraging, 2);
        // Zone 2 was never edited before the OK, so finding 120 stored also shows that OK writes
        // untouched zones.
        EXPECT_EQ(SettingInt("Options", "HR Zone2"), 120);
    }
    auto next = MakeView();
    EXPECT_EQ(next->m_nHrZone[0], 100);
    EXPECT_EQ(next->m_nHrAveraging, 2);
    EXPECT_EQ(next->m_nSpeedAveraging, 0);
}

TEST_F(HeartRateDialogsTest, DialogDescriptions)
{
    const ui::DialogResource* range = res::FindDialog(res::IDD_HEART_RANGE);
    const ui::DialogResource* zones = res::FindDialog(res::IDD_HR_ZONES);
    // Stops the test here if a resource is missing, since both pointers are followed below.
    ASSERT_TRUE(range && zones);
    EXPECT_EQ(range->caption, "Heart Rate Range");
    EXPECT_EQ(zones->caption, "Heart Rate Zones");
    EXPECT_EQ(range->Find(res::IDC_HR_CHECK_LOWER)->text, " Range Check Lower");
    EXPECT_EQ(range->Find(res::IDC_HR_CHECK_UPPER)->text, " Range Check Upper");
    EXPECT_EQ(range->Find(ui::IDCANCEL)->text, "Cancel");
    EXPECT_EQ(zones->Find(ui::IDCANCEL)->text, "Abbrechen");
    // The zones are typed in, so their edits must not be read-only, unlike the limits and averages
    // that change through spins.
    for (int id : {res::IDC_HR_ZONE1, res::IDC_HR_ZONE2, res::IDC_HR_ZONE3, res::IDC_HR_ZONE4})
        EXPECT_EQ(zones->Find(id)->style & ui::CS_READONLY, 0u) << id;
}

} // namespace
} // namespace viewtest
