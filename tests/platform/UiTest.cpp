// The ui layer without a display: command routing, update handlers, dialogs and data exchange, timers.
#include "platform/ui/CommandIds.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Frame.h"
#include "platform/ui/ScriptedFrameHost.h"
#include "platform/ui/WinApp.h"
#include "support/TempHome.h"

#include <memory>

namespace
{

// The routing tests' own command ids: the ui layer knows none of the program's by name.
enum : unsigned
{
    // Each of the first five ids has a command handler at exactly one level, kEverywhere has one
    // at all five levels and kNobody has none. The routing tests read the order of the levels from
    // this split.
    kViewCmd = 32773,
    kDocCmd = 32776,
    kChildCmd = 32862,
    kFrameCmd = 32817,
    kAppCmd = 32883,
    kEverywhere = 32805,
    kNobody = 32941,
};

// Every handler appends its level's name here, so the vector shows who answered and in which
// order. It is global and outlives a test, so the fixture clears it in SetUp.
std::vector<std::string> g_calls;

class RoutedView : public ui::CView
{
public:
    RoutedView()
    {
        OnCommand(kViewCmd, [] { g_calls.push_back("view"); });
        // This handler sets the check mark and leaves the enabled state alone, so the table of
        // update cases expects kViewCmd to be enabled with m_on either way.
        OnUpdateCommand(kViewCmd, [this](ui::CCmdUI* p) { p->SetCheck(m_on ? 1 : 0); });
        OnCommand(kEverywhere, [] { g_calls.push_back("view"); });
        // With m_on false this disables the command although document, child, frame and
        // application have handlers for it too. That shows the view's answer is final.
        OnUpdateCommand(kEverywhere, [this](ui::CCmdUI* p) { p->Enable(m_on); });
    }
    void OnDestroy() override { g_calls.push_back("view destroyed"); }
    // The update handlers read this through the captured this at the time of the call, so a test
    // can change it between two queries.
    bool m_on = false;
};

class TestDoc : public ui::CDocument
{
public:
    TestDoc()
    {
        OnCommand(kDocCmd, [] { g_calls.push_back("doc"); });
        OnCommand(kEverywhere, [] { g_calls.push_back("doc"); });
    }
};

class TestChild : public ui::CMDIChildWnd
{
public:
    TestChild()
    {
        OnCommand(kChildCmd, [] { g_calls.push_back("child"); });
        OnCommand(kEverywhere, [] { g_calls.push_back("child"); });
    }
    bool PreCreateWindow(ui::CREATESTRUCT& cs) override
    {
        cs.cx = 100;
        cs.cy = 50;
        return true;
    }
};

class TestFrame : public ui::CMDIFrameWnd
{
public:
    TestFrame()
    {
        OnCommand(kFrameCmd, [] { g_calls.push_back("frame"); });
        OnCommand(kEverywhere, [] { g_calls.push_back("frame"); });
    }
};

class TestApp : public ui::CWinApp
{
public:
    TestApp() : ui::CWinApp("Test")
    {
        OnCommand(kAppCmd, [] { g_calls.push_back("app"); });
        OnCommand(kEverywhere, [] { g_calls.push_back("app"); });
        OnUpdateCommand(kAppCmd, [](ui::CCmdUI* p) { p->SetCheck(1); });
    }
};

// Members are destroyed in reverse order, so the frame goes first, while the template, the menu,
// the host and the application that it was set up with still exist. Keep frame last when adding
// members.
class RoutingTest : public mvtest::HomeTest
{
protected:
    void SetUp() override
    {
        mvtest::HomeTest::SetUp();
        g_calls.clear();
        app.m_pMainWnd = &frame;
        // A fatal failure in SetUp skips the test body, so no test runs on a frame that did not
        // load.
        ASSERT_TRUE(frame.LoadFrame(menu, ui::WS_OVERLAPPEDWINDOW, &host));
    }
    void TearDown() override
    {
        // The frame is destroyed before the application, which would otherwise be left pointing at
        // a window that has gone.
        app.m_pMainWnd = nullptr;
        mvtest::HomeTest::TearDown();
    }
    RoutedView* Open()
    {
        ui::CDocument* doc = tmpl.OpenDocumentFile(nullptr);
        // The cast holds because the third factory of tmpl makes nothing but RoutedView objects. A
        // document that could not be opened gives null, which the callers check before they use
        // the view.
        return doc ? static_cast<RoutedView*>(doc->Views().front()) : nullptr;
    }
    ui::CCmdUI Update(unsigned id)
    {
        // A new CCmdUI for each query keeps the enabled and check state of an earlier one out of
        // the answer.
        ui::CCmdUI c(id);
        frame.OnUpdateCmdUI(c);
        return c;
    }

    TestApp app;
    ui::ScriptedFrameHost host;
    ui::MenuResource menu{1, {}};
    ui::CMultiDocTemplate tmpl{1, [] { return std::make_unique<TestDoc>(); },
                               [] { return std::make_unique<TestChild>(); },
                               [] { return std::make_unique<RoutedView>(); }};
    TestFrame frame;
};

} // namespace

// Five commands reach one level each, and the sixth, known to all five, must stop at the view. The
// log therefore has six entries and not ten, and kNobody adds none.
TEST_F(RoutingTest, CommandsGoToViewDocumentChildFrameThenApplication)
{
    RoutedView* view = Open();
    ASSERT_NE(view, nullptr);
    for (unsigned id : {kViewCmd, kDocCmd, kChildCmd, kFrameCmd, kAppCmd, kEverywhere})
        EXPECT_TRUE(frame.OnCommand(id)) << id;
    EXPECT_FALSE(frame.OnCommand(kNobody));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"view", "doc", "child", "frame", "app", "view"}));
}

// Nothing is opened here, so there is no child, document or view. kViewCmd finds no handler and is
// disabled, while kEverywhere is answered by the frame before the application gets a turn.
TEST_F(RoutingTest, WithoutAViewTheFrameAndApplicationStillAnswer)
{
    g_calls.clear();
    EXPECT_FALSE(frame.OnCommand(kViewCmd));
    EXPECT_TRUE(frame.OnCommand(kEverywhere));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"frame"}));
    EXPECT_FALSE(Update(kViewCmd).m_bEnabled);
    EXPECT_TRUE(Update(kEverywhere).m_bEnabled);
}

TEST_F(RoutingTest, UpdateHandlersByTable)
{
    RoutedView* view = Open();
    ASSERT_NE(view, nullptr);
    // A check of -1 means that no handler set a check state, as value_or(-1) below turns the empty
    // optional into it. ID_APP_EXIT is enabled without a handler in any of the test classes, so
    // the ui layer brings its own.
    const struct
    {
        unsigned id;
        bool on;
        bool enabled;
        int check;
    } cases[] = {
        // An update handler decides; a command handler alone enables; nobody disables.
        {kViewCmd, false, true, 0},         {kViewCmd, true, true, 1},  {kEverywhere, false, false, -1},
        {kEverywhere, true, true, -1},      {kDocCmd, false, true, -1}, {kChildCmd, false, true, -1},
        {kFrameCmd, false, true, -1},       {kAppCmd, false, true, 1},  {kNobody, true, false, -1},
        {ui::ID_APP_EXIT, false, true, -1},
    };
    for (const auto& c : cases)
    {
        // The flag has to be set before the query, since the view's update handlers read it while
        // Update runs.
        view->m_on = c.on;
        ui::CCmdUI u = Update(c.id);
        EXPECT_EQ(u.m_bEnabled, c.enabled) << c.id << " " << c.on;
        EXPECT_EQ(u.m_nCheck.value_or(-1), c.check) << c.id << " " << c.on;
    }
}

TEST_F(RoutingTest, ExitClosesEveryChildAndTheFrame)
{
    ASSERT_NE(Open(), nullptr);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(host.m_children.size(), 2u);
    EXPECT_EQ(tmpl.Documents().size(), 2u);
    // Opening the two children is not part of what is checked; from here on the log holds just
    // what the exit command causes.
    g_calls.clear();
    EXPECT_TRUE(frame.OnCommand(ui::ID_APP_EXIT));
    EXPECT_TRUE(host.m_closed);
    EXPECT_FALSE(frame.IsOpen());
    EXPECT_TRUE(host.m_children.empty());
    EXPECT_TRUE(tmpl.Documents().empty());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"view destroyed", "view destroyed"}));
}

// The child opened last is the active one. Destroying it must move the activation to the remaining
// child in both places that track it, the frame and the host, and must remove its document as
// well, which leaves one of two.
TEST_F(RoutingTest, ClosingTheActiveChildActivatesTheOther)
{
    RoutedView* first = Open();
    RoutedView* second = Open();
    EXPECT_EQ(frame.MDIGetActive(), second->GetParentFrame());
    second->GetParentFrame()->MDIDestroy();
    EXPECT_EQ(frame.MDIGetActive(), first->GetParentFrame());
    EXPECT_EQ(host.m_active, first->GetParentFrame());
    EXPECT_EQ(tmpl.Documents().size(), 1u);
}

namespace
{

using ui::ControlKind;

// The group style starts a new radio group: 30, 31 and 32 form one and 33 begins another. Control
// 12 is read-only and 60 is disabled, so that the tests can see input being refused.
const ui::DialogResource kTestDialog{500,
                                     "Test",
                                     100,
                                     100,
                                     {
                                         {ControlKind::Edit, 10, "", 0, 0, 10, 10, 0},
                                         {ControlKind::Edit, 11, "", 0, 0, 10, 10, 0},
                                         {ControlKind::Edit, 12, "", 0, 0, 10, 10, ui::CS_READONLY},
                                         {ControlKind::Check, 20, "Check", 0, 0, 10, 10, 0},
                                         {ControlKind::Radio, 30, "A", 0, 0, 10, 10, ui::CS_GROUP},
                                         {ControlKind::Radio, 31, "B", 0, 0, 10, 10, 0},
                                         {ControlKind::Radio, 32, "C", 0, 0, 10, 10, 0},
                                         {ControlKind::Radio, 33, "Other group", 0, 0, 10, 10, ui::CS_GROUP},
                                         {ControlKind::Combo, 40, "", 0, 0, 10, 10, 0},
                                         {ControlKind::Spin, 50, "", 0, 0, 10, 10, 0},
                                         {ControlKind::Button, 60, "Disabled", 0, 0, 10, 10, ui::CS_DISABLED},
                                         {ControlKind::Button, ui::IDOK, "OK", 0, 0, 10, 10, 0},
                                         {ControlKind::Button, ui::IDCANCEL, "Cancel", 0, 0, 10, 10, 0},
                                     }};

class TestDialog : public ui::CDialog
{
public:
    TestDialog() : ui::CDialog(kTestDialog)
    {
        // Counts clicks that get through to the disabled button; the test expects the count to
        // stay at zero.
        OnCommand(60, [this] { ++m_disabledClicks; });
    }
    bool OnInitDialog() override
    {
        // The list is filled before the base call because showing m_combo = 1 needs a second entry
        // to exist.
        AddComboString(40, "first");
        AddComboString(40, "second");
        return ui::CDialog::OnInitDialog();
    }
    // One method serves both directions: members go to the controls when the dialog opens, and
    // controls go back to the members on OK. A new field needs just one line here.
    void DoDataExchange(ui::CDataExchange* pDX) override
    {
        ui::DDX_Text(pDX, 10, m_text);
        // The limit belongs to the text exchanged one line above. Five is what later cuts the
        // typed text in control 10.
        ui::DDV_MaxChars(pDX, m_text, 5);
        ui::DDX_Text(pDX, 11, m_number);
        ui::DDX_Check(pDX, 20, m_check);
        // The id names the first button of the group and the member is an index into it: 0 is
        // control 30, 2 is control 32, and -1 means that none is checked.
        ui::DDX_Radio(pDX, 30, m_radio);
        ui::DDX_CBIndex(pDX, 40, m_combo);
        ui::DDX_Spin(pDX, 50, m_spin);
    }

    // These defaults differ from what the tests enter, so a value that was wrongly kept or wrongly
    // written back shows up.
    std::string m_text = "abc";
    int m_number = 42;
    int m_check = 1;
    int m_radio = 2;
    int m_combo = 1;
    int m_spin = 7;
    int m_disabledClicks = 0;
};

class DialogTest : public mvtest::HomeTest
{
protected:
    void SetUp() override
    {
        mvtest::HomeTest::SetUp();
        ui::SetDialogBackend(&dialogs);
    }
    void TearDown() override
    {
        // The backend is a plain pointer to a member of this fixture, so it has to be taken back
        // before the fixture is destroyed.
        ui::SetDialogBackend(nullptr);
        EXPECT_TRUE(dialogs.Unexpected().empty());
        // A script that was queued but not run fails the test here; otherwise its checks would be
        // skipped without notice.
        EXPECT_TRUE(dialogs.Unconsumed().empty());
        mvtest::HomeTest::TearDown();
    }
    ui::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(DialogTest, ValuesAreShownAndReadBackOnOK)
{
    TestDialog dlg;
    // The script is queued first and plays the user while DoModal runs. Outside a run the controls
    // do not respond, so all checks on them have to be inside it.
    dialogs.Expect(500,
                   [](ui::CDialog& d)
                   {
                       EXPECT_EQ(d.GetDlgItemText(10), "abc");
                       EXPECT_EQ(d.GetDlgItemText(11), "42");
                       EXPECT_EQ(d.IsDlgButtonChecked(20), 1);
                       EXPECT_EQ(d.IsDlgButtonChecked(32), 1);
                       EXPECT_EQ(d.IsDlgButtonChecked(30), 0);
                       EXPECT_EQ(d.GetCurSel(40), 1);
                       EXPECT_EQ(d.GetDlgItemText(40), "second");
                       EXPECT_EQ(d.GetSpinPos(50), 7);
                       // Typing beyond the limit that the exchange set keeps the first characters only.
                       EXPECT_TRUE(d.Type(10, "\u00e4bcdefgh"));
                       // The first letter takes two bytes in UTF-8, so the five characters kept
                       // are six bytes long. A limit counted in bytes would have dropped the e.
                       EXPECT_EQ(d.GetDlgItemText(10), "\u00e4bcde");
                       // Blanks around a number are accepted: the member reads -17 afterwards.
                       EXPECT_TRUE(d.Type(11, " -17 "));
                       EXPECT_TRUE(d.Click(20));
                       EXPECT_TRUE(d.Click(30));
                       // Clicking 30 has cleared 32, since both are in the same group; m_radio
                       // goes from 2 to 0.
                       EXPECT_EQ(d.IsDlgButtonChecked(32), 0);
                       EXPECT_TRUE(d.Select(40, 0));
                       // The list has entries 0 and 1. An index past the end is refused and leaves
                       // the selection at 0.
                       EXPECT_FALSE(d.Select(40, 2));
                       // The argument is a step and not a position: 7 + 3 gives the 10 read back
                       // below.
                       EXPECT_TRUE(d.Spin(50, 3));
                       EXPECT_FALSE(d.Type(12, "read-only"));
                       EXPECT_FALSE(d.Click(60));
                       EXPECT_TRUE(d.Click(ui::IDOK));
                   });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_text, "\u00e4bcde");
    EXPECT_EQ(dlg.m_number, -17);
    EXPECT_EQ(dlg.m_check, 0);
    EXPECT_EQ(dlg.m_radio, 0);
    EXPECT_EQ(dlg.m_combo, 0);
    EXPECT_EQ(dlg.m_spin, 10);
    EXPECT_EQ(dlg.m_disabledClicks, 0);
}

// Both ways out are run with a new dialog each, so the second pass starts from the defaults again.
// The edits made before leaving must not reach the members.
TEST_F(DialogTest, CancelAndTheCloseBoxChangeNothing)
{
    for (bool closeBox : {false, true})
    {
        TestDialog dlg;
        dialogs.Expect(500,
                       [closeBox](ui::CDialog& d)
                       {
                           d.Type(10, "xyz");
                           d.Click(31);
                           if (closeBox)
                               d.Close();
                           else
                               d.Click(ui::IDCANCEL);
                       });
        EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
        EXPECT_EQ(dlg.m_text, "abc");
        EXPECT_EQ(dlg.m_radio, 2);
    }
}

TEST_F(DialogTest, ANumberThatIsNoneKeepsTheDialogOpen)
{
    TestDialog dlg;
    // One box is expected for each of the two rejected clicks on OK. They are queued before the
    // dialog runs because the boxes appear during the run.
    boxes.Expect("Please enter an integer.");
    boxes.Expect("Please enter an integer.");
    dialogs.Expect(500,
                   [](ui::CDialog& d)
                   {
                       d.Type(11, "12a");
                       d.Click(ui::IDOK);
                       EXPECT_FALSE(d.IsEnded());
                       EXPECT_EQ(d.Focus(), 11);
                       // This consists of digits alone but is larger than 2147483647, the largest
                       // value of a 32-bit int, so it must be refused like the text with a letter
                       // in it.
                       d.Type(11, "99999999999");
                       d.Click(ui::IDOK);
                       EXPECT_FALSE(d.IsEnded());
                   });
    // The script returns with the dialog still open, and DoModal then answers as if it had been
    // cancelled. The number keeps its default.
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(dlg.m_number, 42);
}

TEST_F(DialogTest, RadioGroupWithNothingCheckedReadsMinusOne)
{
    TestDialog dlg;
    dlg.m_radio = -1;
    dialogs.Expect(500,
                   [](ui::CDialog& d)
                   {
                       // Each state is 0 or 1, so a sum of zero shows that none of the three
                       // buttons is checked.
                       EXPECT_EQ(
                           d.IsDlgButtonChecked(30) + d.IsDlgButtonChecked(31) + d.IsDlgButtonChecked(32), 0);
                       // Another group is not touched by a click in this one.
                       d.Click(33);
                       d.Click(ui::IDOK);
                   });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_radio, -1);
}

TEST_F(DialogTest, NoBackendAnswersCancelAndControlsOutsideARunAreInert)
{
    ui::SetDialogBackend(nullptr);
    TestDialog dlg;
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    EXPECT_FALSE(dlg.Click(ui::IDOK));
    // The call returns nothing, so reading the text back is how the test sees that it had no
    // effect.
    dlg.SetDlgItemText(10, "nothing");
    EXPECT_EQ(dlg.GetDlgItemText(10), "");
    ui::SetDialogBackend(&dialogs);
}

TEST(TruncateChars, CountsCharactersNotBytes)
{
    EXPECT_EQ(ui::TruncateChars("abc", 5), "abc");
    // Three letters of two bytes each: a limit of 2 keeps four bytes, and no letter is cut in
    // half.
    EXPECT_EQ(ui::TruncateChars("\u00e4\u00f6\u00fc", 2), "\u00e4\u00f6");
    EXPECT_EQ(ui::TruncateChars("abc", 0), "");
}

namespace
{

// Timer 2 kills itself from inside its own callback, so the backend must cope with a timer that
// vanishes while it is being fired. Timer 1 is left running.
class Ticker : public ui::CWnd
{
public:
    void OnTimer(unsigned id) override
    {
        ticks.push_back(id);
        if (id == 2)
            KillTimer(2);
    }
    std::vector<unsigned> ticks;
};

} // namespace

TEST(Timers, ByIdUntilKilledOrTheWindowGoes)
{
    // Declared outside the inner block so that the backend still exists when the window ends and
    // its timers are stopped.
    ui::ScriptedTimers timers;
    ui::SetTimerBackend(&timers);
    // Keeps the address of t beyond its block, as the key under which its timer is looked up
    // afterwards.
    ui::CWnd* gone = nullptr;
    {
        Ticker t;
        gone = &t;
        EXPECT_EQ(t.SetTimer(1, 50), 1u);
        EXPECT_EQ(t.SetTimer(2, 750), 2u);
        // Success returns the id itself, so 0 is left to mean failure and cannot be used as an id.
        EXPECT_EQ(t.SetTimer(0, 10), 0u);
        EXPECT_EQ(t.TimerElapse(2), 750u);
        EXPECT_TRUE(timers.Fire(&t, 1));
        EXPECT_TRUE(timers.Fire(&t, 2));
        // The first firing of timer 2 killed it, so a second one finds nothing and adds no tick,
        // and KillTimer has nothing left to stop.
        EXPECT_FALSE(timers.Fire(&t, 2));
        EXPECT_FALSE(t.KillTimer(2));
        EXPECT_EQ(t.ticks, (std::vector<unsigned>{1, 2}));
        EXPECT_TRUE(timers.IsRunning(&t, 1));
    }
    // The window's end stopped its timer.
    EXPECT_FALSE(timers.IsRunning(gone, 1));
    ui::SetTimerBackend(nullptr);
}
