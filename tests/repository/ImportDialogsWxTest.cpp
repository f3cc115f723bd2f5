// The import's date dialog built by the wx backend under the test display: Escape closes an open
// calendar of the date picker and leaves the dialog up; a second Escape cancels the dialog.
#include "platform/wx/WxDialogs.h"
#include "repository/DlgImport.h"
#include "res/Resource.h"
#include "support/WxTestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <wx/app.h>
#include <wx/combo.h>
#include <wx/datectrl.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/timer.h>

namespace
{

// Runs during static initialisation, so the environment is registered before main starts the
// tests; GoogleTest then owns the object and sets it up ahead of the first test.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new mvtest::WxEnvironment("repository_wx_tests"));
using mvtest::ShownDialog;

// Searches two levels down, the dialog's children and then the parts of a date picker among them.
// Returns null when no picker is built around a combo control.
wxComboCtrl* DatePopupControl(wxWindow* dialog)
{
    for (wxWindow* c : dialog->GetChildren())
        if (dynamic_cast<wxDatePickerCtrl*>(c))
            for (wxWindow* part : c->GetChildren())
                if (auto* combo = dynamic_cast<wxComboCtrl*>(part))
                    return combo;
    return nullptr;
}

void Escape(wxWindow* dialog)
{
    // The char hook event goes straight to the dialog's handler, so the result does not hang on
    // which window has the keyboard focus.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(key);
}

void Settle()
{
    // One handled event may queue another, hence several rounds. With true, a yield inside a
    // running yield returns quietly instead of asserting.
    for (int i = 0; i < 20; ++i)
        wxTheApp->Yield(true);
}

} // namespace

TEST(ImportDialogsWxTest, EscapeClosesTheOpenCalendarBeforeItCancelsTheDialog)
{
    if (!mvtest::WxEnvironment::started)
        GTEST_SKIP() << "no display";
    uiwx::WxDialogBackend backend;
    ui::SetDialogBackend(&backend);
    CDlgImport dlg;
    bool checked = false;
    wxTimer timer;
    // DoModal blocks until the dialog ends, so the steps are bound beforehand and run from its
    // modal loop.
    timer.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   wxDialog* w = ShownDialog(dlg.Resource().caption);
                   ASSERT_NE(w, nullptr);
                   wxComboCtrl* combo = DatePopupControl(w);
                   ASSERT_NE(combo, nullptr);
                   combo->ShowPopup();
                   Settle();
                   ASSERT_TRUE(combo->IsPopupShown());
                   Escape(w);
                   Settle();
                   EXPECT_FALSE(combo->IsPopupShown());
                   EXPECT_EQ(uiwx::WxDialogBackend::Current(), &dlg);
                   // Set only once the checks above were reached, so the last expectation fails if
                   // the timer never fired or an assertion left the lambda early.
                   checked = true;
                   Escape(w);
               });
    timer.StartOnce(400);
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    // The backend is a local object and must be unregistered before it goes out of scope.
    ui::SetDialogBackend(nullptr);
    EXPECT_TRUE(checked);
}
