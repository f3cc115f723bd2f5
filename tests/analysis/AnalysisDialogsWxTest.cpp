// The analysis dialogs built by the wx backend under the test display: every control described is on
// screen, the hidden ones hidden, a click reaches the dialog and its state comes back to the screen.
#include "analysis/AnalysisDialogs.h"
#include "platform/wx/WxDialogs.h"
#include "res/Resource.h"
#include "support/WxTestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/timer.h>

namespace
{

// Opens the same dialogs as real wx windows and inspects them while they are modal. A timer
// started before DoModal fires inside the modal loop, runs the test's check on the window and then
// clicks OK, which lets DoModal return. Registering the environment from a namespace-scope
// variable makes it happen before main; googletest owns the object, so it must not be deleted
// here.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new mvtest::WxEnvironment("analysis_wx_tests"));
using mvtest::ShownDialog;

// Searches direct children only and returns the first match, or null.
wxWindow* ChildLabelled(wxWindow* parent, const std::string& label)
{
    for (wxWindow* c : parent->GetChildren())
        if (c->GetLabel().utf8_string() == label)
            return c;
    return nullptr;
}

void Screenshot(wxWindow* w, const std::string& file)
{
    w->Refresh();
    w->Update();
    // Lets pending paint events run, as the picture is copied from the screen.
    for (int i = 0; i < 20; ++i)
        wxTheApp->Yield(true);
    wxClientDC window(w);
    const wxSize size = w->GetClientSize();
    wxBitmap shot(size);
    {
        // The inner block ends the memory DC before saving, which releases the bitmap selected
        // into it.
        wxMemoryDC mem(shot);
        mem.Blit(0, 0, size.x, size.y, &window, 0, 0);
    }
    shot.SaveFile(wxString::FromUTF8(std::string(MV_ARTEFACTS) + "/" + file), wxBITMAP_TYPE_PNG);
}

// Shows the dialog modally; while it is up, check runs once and then OK is clicked.
int ShowAndCheck(ui::CDialog& dlg, const std::function<void(wxDialog*)>& check)
{
    uiwx::WxDialogBackend backend;
    ui::SetDialogBackend(&backend);
    wxTimer timer;
    timer.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   wxDialog* w = ShownDialog(dlg.Resource().caption);
                   EXPECT_NE(w, nullptr);
                   EXPECT_EQ(uiwx::WxDialogBackend::Current(), &dlg);
                   if (w)
                       check(w);
                   // Reached even if the window was not found or an ASSERT left check early;
                   // otherwise the modal loop would never end.
                   uiwx::WxDialogBackend::ClickCurrent(ui::IDOK);
               });
    timer.StartOnce(400);
    const int result = dlg.DoModal();
    // The backend is a local object, so it is unset before it goes out of scope.
    ui::SetDialogBackend(nullptr);
    return result;
}

class AnalysisDialogsWxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running.
        if (!mvtest::WxEnvironment::started)
            GTEST_SKIP() << "no display";
    }
};

TEST_F(AnalysisDialogsWxTest, EveryDescribedControlIsBuiltAndHiddenOnesStayHidden)
{
    CDlgAnalysis analysis;
    DlgEditTemplate edit;
    CDlgRhythm rhythm;
    // The list type is spelled out because three different pointer types cannot be deduced as one.
    for (ui::CDialog* d : std::initializer_list<ui::CDialog*>{&analysis, &edit, &rhythm})
    {
        SCOPED_TRACE(d->Resource().caption);
        const int result =
            ShowAndCheck(*d,
                         [&](wxDialog* w)
                         {
                             size_t shown = 0, described = 0, visible = 0;
                             for (const auto& c : d->Resource().controls)
                             {
                                 ++described;
                                 visible += (c.style & ui::CS_HIDDEN) == 0;
                             }
                             for (wxWindow* c : w->GetChildren())
                                 shown += c->IsShown();
                             // Holds only while each described control creates exactly one direct
                             // child window; hidden ones are built too, just not shown.
                             EXPECT_EQ(w->GetChildren().GetCount(), described);
                             EXPECT_EQ(shown, visible);
                             Screenshot(w, "dialog-" + std::to_string(d->Resource().id) + ".png");
                         });
        EXPECT_EQ(result, ui::IDOK);
    }
}

TEST_F(AnalysisDialogsWxTest, ClassificationClickEnablesTheChannelsOnScreen)
{
    CDlgAnalysis dlg;
    // Never touched on screen, so 42 must survive the trip into the controls and back.
    dlg.m_nMaxDeviation = 42;
    const int result =
        ShowAndCheck(dlg,
                     [&](wxDialog* w)
                     {
                         wxWindow* radio = ChildLabelled(w, "Einthoven III");
                         ASSERT_NE(radio, nullptr);
                         EXPECT_FALSE(radio->IsEnabled());
                         EXPECT_TRUE(uiwx::WxDialogBackend::ClickCurrent(res::IDC_CLASSIFICATION));
                         // Checked straight after the click, so the dialog must update the window
                         // before ClickCurrent returns.
                         EXPECT_TRUE(radio->IsEnabled());
                         EXPECT_TRUE(uiwx::WxDialogBackend::ClickCurrent(res::IDC_EINTHOVEN_III));
                     });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_TRUE(dlg.m_bClassification);
    EXPECT_EQ(dlg.m_nChannel, 2);
    EXPECT_EQ(dlg.m_nMaxDeviation, 42);
}

} // namespace
