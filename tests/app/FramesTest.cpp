// Start-up with frames under the display-less host: menu 184, toolbar 225, child layout, commands, dialogs.
#include "AppViewFixture.h"
#include "app/AboutDlg.h"
#include "app/ChildFrm.h"
#include "app/DlgSystemInfo.h"
#include "app/EcgApp.h"
#include "app/EcgComment.h"
#include "app/MainFrm.h"
#include "app/TrueColorToolBar.h"
#include "platform/Profile.h"
#include "platform/Shell.h"
#include "platform/ui/ScriptedFrameHost.h"
#include "res/Resource.h"
#include "support/TempHome.h"

#include <chrono>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace
{

// A view as the ECG view will be: a few commands and its device state.
class FakeEcgView : public ui::CView
{
public:
    FakeEcgView()
    {
        OnCommand(res::ID_MONITOR_ECG, [this] { m_monitoring = !m_monitoring; });
        OnUpdateCommand(res::ID_MONITOR_ECG, [this](ui::CCmdUI* p) { p->SetCheck(m_monitoring); });
        // The tests look at the state of this command and not at its effect, so the handler does
        // nothing.
        OnCommand(res::ID_SYSTEM_INFO, [] {});
        // The command is enabled while monitoring runs without recording: monitoring alone gives
        // true, monitoring with recording false, and neither of them false.
        OnUpdateCommand(res::ID_SYSTEM_INFO,
                        [this](ui::CCmdUI* p) { p->Enable(m_monitoring && !m_recording); });
    }
    // These overrides are how the frame can learn the device state through the base class, without
    // knowing this type. The tool tips of Start and Record depend on them.
    bool IsMonitoring() const override { return m_monitoring; }
    bool IsRecording() const override { return m_recording; }
    bool m_monitoring = false;
    bool m_recording = false;
};

// The menu as text: popups, items with id and text, separators.
std::string Flatten(const std::vector<ui::MenuItem>& items, int depth = 0)
{
    std::ostringstream out;
    for (const ui::MenuItem& i : items)
    {
        // Each level is indented by two spaces: "[&File]" stands at depth 0 and its items at depth
        // 1 begin with two. Texts are printed raw, so '&' before a shortcut letter, "&&" for a
        // real ampersand and the tab before the key stay visible.
        out << std::string(size_t(depth) * 2, ' ');
        if (i.IsSeparator())
            out << "----\n";
        else if (i.IsPopup())
            out << "[" << i.text << "]\n" << Flatten(i.popup, depth + 1);
        else
            out << i.id << " " << i.text << "\n";
    }
    return out.str();
}

class FramesTest : public apptest::AppViewTest
{
protected:
    bool Start(bool fakeView = true)
    {
        // On a second call the new application is built before the assignment destroys the old
        // one. The host and the view factory must be set before InitInstance, because the frames
        // and the first view are made inside it.
        app = std::make_unique<CEcgApp>();
        app->SetFrameHost(&host);
        if (fakeView)
            app->SetViewFactory([] { return std::make_unique<FakeEcgView>(); });
        return app->InitInstance();
    }
    // Gives null when no child is active or its view is of another type. The pointer is borrowed
    // from the frame and must not be used once the views have been closed or rebuilt.
    FakeEcgView* ActiveView() const
    {
        ui::CMDIChildWnd* c = app->m_pMainFrame->MDIGetActive();
        return c ? dynamic_cast<FakeEcgView*>(c->GetActiveView()) : nullptr;
    }
    // Asks for the state of a command the way a menu or toolbar would, through the main frame.
    // m_nCheck stays without a value when no handler sets it, so callers choose with value_or what
    // an unset check counts as.
    ui::CCmdUI Update(unsigned id)
    {
        ui::CCmdUI c(id);
        app->m_pMainFrame->OnUpdateCmdUI(c);
        return c;
    }
};

} // namespace

TEST_F(FramesTest, StartShowsTheMaximisedMainFrameWithMenu184AndOneEcgChild)
{
    // The size must be known before the start, since the child is laid out during it.
    host.m_client = {1280, 900};
    ASSERT_TRUE(Start());
    ASSERT_NE(host.m_menu, nullptr);
    EXPECT_EQ(host.m_menu->id, 184);
    // The menu as numbers: the one place where the tests pin the values of the command ids.
    EXPECT_EQ(Flatten(host.m_menu->popups), "[&File]\n"
                                            "  32843 &Select && Manage Patient...\tCtrl+P\n"
                                            "  ----\n"
                                            "  57601 &Open && Manage ECG...\tCtrl+O\n"
                                            "  32935 &Upload to Quellorant\n"
                                            "  32936 Upload to Quellorant Later\n"
                                            "  32899 Send via DICOM\n"
                                            "  32942 Save As PDF\n"
                                            "  ----\n"
                                            "  32857 &Import ECG...\n"
                                            "  32859 &Export ECG...\n"
                                            "  ----\n"
                                            "  57665 E&xit\n"
                                            "[&ECG]\n"
                                            "  32773 &Start ECG\tCtrl+M\n"
                                            "  32776 &Record ECG\tCtrl+R\n"
                                            "  32874 &Acoustic Heart Beat\tCtrl+A\n"
                                            "  ----\n"
                                            "  32785 &Single Lead\n"
                                            "  32786 &Einthoven\n"
                                            "  32790 Goldberger\n"
                                            "  ----\n"
                                            "  32816 Artifact &Filter\n"
                                            "  ----\n"
                                            "  32805 &Decrease Gain\n"
                                            "  32806 &Increase Gain\n"
                                            "  32804 &Decrease Paper Feed\n"
                                            "  32803 &Increase Paper Feed\n"
                                            "[Settings]\n"
                                            "  32820 ECG &Options...\n"
                                            "  32903 Dicom Settings\n"
                                            "[&View]\n"
                                            "  ----\n"
                                            "  32862 &Grid\n"
                                            "[&Help]\n"
                                            "  57664 &About Mirovanta...\n"
                                            "  32817 &System Info...\n"
                                            "  32941 Check for Updates\n");
    EXPECT_EQ(host.m_style, ui::WS_OVERLAPPEDWINDOW | ui::FWS_ADDTOTITLE);
    EXPECT_TRUE(host.m_shown);
    EXPECT_TRUE(host.m_maximized);
    // The title of the active document is appended to the program's name, in line with the
    // FWS_ADDTOTITLE style checked above.
    EXPECT_EQ(host.m_title, "Mirovanta-Ecg - Talvo-Telemedicine");
    ASSERT_EQ(host.m_children.size(), 1u);
    const auto& child = host.m_children.begin()->second;
    // A rectangle is x, y, width and height. The single child starts at -2, -2, takes the full
    // client width and is 35 lower than the client area: 900 - 35 = 865.
    EXPECT_EQ(child.rect, (ui::Rect{-2, -2, 1280, 865}));
    EXPECT_TRUE(child.style & ui::WS_MAXIMIZE);
    // WS_CAPTION and WS_THICKFRAME together cover several bits, and the test demands that none of
    // them is set.
    EXPECT_FALSE(child.style & (ui::WS_CAPTION | ui::WS_THICKFRAME));
    EXPECT_EQ(app->m_pEcgDocument->GetTitle(), "Talvo-Telemedicine");
    EXPECT_EQ(app->m_pEcgChildFrame, app->m_pMainFrame->MDIGetActive());
    EXPECT_EQ(ui::AfxGetMainWnd(), app->m_pMainFrame);
    EXPECT_EQ(app->m_pMainFrame->m_strSection, "Options");
    EXPECT_FALSE(app->m_bMultiView);
}

TEST_F(FramesTest, ToolbarButtonsInOrderWithOneTrueColourImageEach)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(host.m_toolbar);
    EXPECT_EQ(host.m_toolbar->id, 225);
    std::vector<unsigned> ids;
    for (const ui::ToolButton& b : host.m_toolbar->buttons)
        ids.push_back(b.id);
    // A 0 is a separator. The list has 22 entries, 5 of them separators, which leaves the 17
    // buttons that need an image.
    EXPECT_EQ(ids, (std::vector<unsigned>{res::ID_SELECT_PATIENT,
                                          res::ID_MONITOR_ECG,
                                          0,
                                          res::ID_SAVE_PDF,
                                          0,
                                          ui::ID_FILE_OPEN,
                                          res::ID_IMPORT_ECG,
                                          res::ID_EXPORT_ECG,
                                          0,
                                          res::ID_ACOUSTIC_BEAT,
                                          res::ID_GAIN_DECREASE,
                                          res::ID_GAIN_INCREASE,
                                          res::ID_FEED_DECREASE,
                                          res::ID_FEED_INCREASE,
                                          res::ID_GRID,
                                          0,
                                          res::ID_RECORD_ECG,
                                          res::ID_UPLOAD_NOW,
                                          res::ID_UPLOAD_LATER,
                                          res::ID_SEND_DICOM,
                                          0,
                                          ui::ID_APP_ABOUT}));
    for (ui::ToolBarImages kind :
         {ui::ToolBarImages::Normal, ui::ToolBarImages::Hot, ui::ToolBarImages::Disabled})
    {
        const ui::ImageList& list = host.m_images[kind];
        // Separators take no image, so an image too many or too few would shift the pictures
        // against their buttons.
        ASSERT_EQ(list.images.size(), 17u);
        EXPECT_EQ(list.width, 24);
        EXPECT_EQ(list.height, 24);
        std::set<std::vector<uint32_t>> distinct;
        for (const ui::Bitmap& b : list.images)
        {
            distinct.insert(b.pixels);
            size_t drawn = 0;
            // The top byte of a pixel is its opacity, so this counts the visible pixels. Of the 24
            // * 24 = 576 there must be more than 40, and at least one must be transparent, or the
            // background was not masked out.
            for (uint32_t p : b.pixels)
                drawn += (p >> 24) != 0;
            EXPECT_GT(drawn, 40u);
            EXPECT_LT(drawn, 24u * 24u);
        }
        // A set keeps equal images once, so 17 entries mean that no picture occurs twice.
        EXPECT_EQ(distinct.size(), 17u);
    }
    // The disabled images are grey.
    for (const ui::Bitmap& b : host.m_images[ui::ToolBarImages::Disabled].images)
        for (uint32_t p : b.pixels)
        {
            // A pixel is grey when red, green and blue are equal. Transparent pixels are let
            // through, as their colour is not seen.
            const bool grey = ((p >> 16) & 0xFF) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF);
            EXPECT_TRUE(grey || (p >> 24) == 0);
        }
}

TEST_F(FramesTest, ImageListsOfBadBitmapsAreRefused)
{
    // 20 pixels are less than one image of 24, so no image can be cut out and the list is empty.
    // The empty bitmap in the second check gives the same result.
    ui::Bitmap narrow{20, 24, std::vector<uint32_t>(20 * 24, 0xFF112233)};
    EXPECT_TRUE(CTrueColorToolBar::MakeImageList(narrow, 24).images.empty());
    EXPECT_TRUE(CTrueColorToolBar::MakeImageList({}, 24).images.empty());
    // 50 / 24 gives two whole images, and the last 2 columns are left out. The top left pixel is
    // green and green is the mask colour, so it becomes transparent, while the blue pixel beside
    // it keeps its value.
    ui::Bitmap two{50, 2, std::vector<uint32_t>(100, 0xFF00FF00)};
    two.pixels[1] = 0xFF0000FF;
    ui::ImageList list = CTrueColorToolBar::MakeImageList(two, 24);
    ASSERT_EQ(list.images.size(), 2u);
    EXPECT_EQ(list.maskColour, 0xFF00FF00u);
    EXPECT_EQ(list.images[0].pixels[0] >> 24, 0u);
    EXPECT_EQ(list.images[0].pixels[1], 0xFF0000FFu);
    // This toolbar was never created in a frame, so loading images into it must fail and not
    // crash.
    CTrueColorToolBar none;
    EXPECT_FALSE(none.LoadTrueColorToolBar(24, res::IDB_TOOLBAR, res::IDB_TOOLBAR));
}

TEST_F(FramesTest, MainWindowOrToolbarThatCannotBeMadeEndsTheStart)
{
    host.m_failMainWindow = true;
    EXPECT_FALSE(Start());
    // The global main window pointer must not keep pointing to a frame whose creation failed.
    EXPECT_EQ(ui::AfxGetMainWnd(), nullptr);
    host.m_failMainWindow = false;
    // This time the main window itself can be made and the failure comes later, so the start has
    // to take back what it had already set up.
    host.m_failToolBar = true;
    EXPECT_FALSE(Start());
    EXPECT_EQ(ui::AfxGetMainWnd(), nullptr);
}

TEST_F(FramesTest, ResizingRelaysTheSingleChild)
{
    ASSERT_TRUE(Start());
    // The order of the cases matters, because each starts from the layout the one before left. A
    // height of 20 would give 20 - 35 = -15, so the child keeps 1920 by 1045. A height of 35 gives
    // 0, which is still accepted.
    const struct
    {
        ui::Size client;
        ui::Rect expected;
    } cases[] = {
        {{800, 600}, {-2, -2, 800, 565}},
        {{1920, 1080}, {-2, -2, 1920, 1045}},
        // A size that would be negative leaves the child where it was.
        {{300, 20}, {-2, -2, 1920, 1045}},
        {{300, 35}, {-2, -2, 300, 0}},
    };
    for (const auto& c : cases)
    {
        host.Resize(c.client);
        EXPECT_EQ(host.m_children.begin()->second.rect, c.expected) << c.client.w << "x" << c.client.h;
    }
}

TEST_F(FramesTest, MultiViewOpensFourQuartersAndBack)
{
    host.m_client = {1000, 800};
    ASSERT_TRUE(Start());
    // An unset check would read as 1 and fail, so the handler must set 0 itself. After the switch
    // the default is 0 for the same reason.
    EXPECT_FALSE(Update(res::ID_MULTI_VIEW).m_nCheck.value_or(1));
    EXPECT_TRUE(app->m_pMainFrame->OnCommand(res::ID_MULTI_VIEW));
    EXPECT_TRUE(app->m_bMultiView);
    EXPECT_EQ(mv::Profile(home->ConfigFile()).GetInt("Options", "MultiView", -1), 1);
    EXPECT_EQ(Update(res::ID_MULTI_VIEW).m_nCheck.value_or(0), 1);
    // The rectangles are sorted by device, so the comparison does not depend on the order in which
    // the children were made.
    std::map<int, ui::Rect> byDevice;
    for (ui::CMDIChildWnd* c : app->m_pMainFrame->Children())
    {
        byDevice[static_cast<CChildFrame*>(c)->m_nDeviceIndex] = host.m_children[c].rect;
        // A thin border instead of the caption.
        EXPECT_EQ(host.m_children[c].style & ui::WS_CAPTION, unsigned(ui::WS_BORDER));
        EXPECT_FALSE(host.m_children[c].style & (ui::WS_MAXIMIZEBOX | ui::WS_MAXIMIZE));
        EXPECT_TRUE(host.m_children[c].style & ui::WS_THICKFRAME);
    }
    // Each quarter is (1000 - 4) / 2 = 498 wide and (800 - 32) / 2 = 384 high. Device 1 lies to
    // the right of device 0, and devices 2 and 3 lie below.
    EXPECT_EQ(byDevice, (std::map<int, ui::Rect>{{0, {0, 0, 498, 384}},
                                                 {1, {498, 0, 498, 384}},
                                                 {2, {0, 384, 498, 384}},
                                                 {3, {498, 384, 498, 384}}}));
    // Device 0 was opened last and is active; the title has no document while no child is maximised.
    EXPECT_EQ(static_cast<CChildFrame*>(app->m_pEcgChildFrame)->m_nDeviceIndex, 0);
    EXPECT_EQ(host.m_title, "Mirovanta-Ecg");
    host.Resize({600, 400});
    // The active child is device 0, so it keeps the top left corner: (600 - 4) / 2 = 298 and (400
    // - 32) / 2 = 184.
    EXPECT_EQ(host.m_children[app->m_pEcgChildFrame].rect, (ui::Rect{0, 0, 298, 184}));

    // The same command switches back. The four children and their documents give way to one of
    // each, laid out by the rule for a single child: 400 - 35 = 365.
    EXPECT_TRUE(app->m_pMainFrame->OnCommand(res::ID_MULTI_VIEW));
    EXPECT_FALSE(app->m_bMultiView);
    ASSERT_EQ(host.m_children.size(), 1u);
    EXPECT_EQ(host.m_children.begin()->second.rect, (ui::Rect{-2, -2, 600, 365}));
    EXPECT_EQ(app->m_pDocTemplate->Documents().size(), 1u);
}

TEST_F(FramesTest, MultiViewCannotMakeChildrenInATinyMainWindow)
{
    ASSERT_TRUE(Start());
    // A width of 3 gives 3 - 4 = -1 and a height of 31 gives 31 - 32 = -1. Both are negative
    // before halving, so no quarter can be made.
    for (ui::Size tiny : {ui::Size{3, 800}, ui::Size{800, 31}})
    {
        host.m_client = tiny;
        // OnMultiView switches between the two modes, so the flag is put back to make each call
        // the change to four views.
        app->m_bMultiView = false;
        app->OnMultiView();
        EXPECT_TRUE(host.m_children.empty()) << tiny.w << "x" << tiny.h;
        // The former view is closed before the new ones fail, so the application is left without a
        // document, and its pointer must be null and not stale.
        EXPECT_EQ(app->m_pEcgDocument, nullptr);
        EXPECT_TRUE(app->m_pDocTemplate->Documents().empty());
    }
    // The smallest size that works: 4 - 4 and 32 - 32 are both 0, and children of no size are
    // accepted.
    host.m_client = {4, 32};
    app->m_bMultiView = false;
    app->OnMultiView();
    EXPECT_EQ(host.m_children.size(), 4u);
}

TEST_F(FramesTest, UpdateHandlersOfTheViewAndTheApplication)
{
    ASSERT_TRUE(Start());
    FakeEcgView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    // In the last column -1 means that no handler set a check, which is different from 0 for a
    // command that is explicitly unchecked.
    const struct
    {
        unsigned id;
        bool monitoring;
        bool recording;
        bool enabled;
        int check;
    } cases[] = {
        {res::ID_MONITOR_ECG, false, false, true, 0},
        {res::ID_MONITOR_ECG, true, false, true, 1},
        {res::ID_SYSTEM_INFO, false, false, false, -1},
        {res::ID_SYSTEM_INFO, true, false, true, -1},
        {res::ID_SYSTEM_INFO, true, true, false, -1},
        // Handled by nobody yet: disabled.
        {res::ID_SELECT_PATIENT, false, false, false, -1},
        {res::ID_GRID, false, false, false, -1},
        // The application's own.
        {ui::ID_APP_ABOUT, true, true, true, -1},
        {ui::ID_APP_EXIT, true, true, true, -1},
        {res::ID_SYSTEM_SETTINGS, false, false, true, -1},
        {res::ID_MULTI_VIEW, false, false, true, 0},
    };
    for (const auto& c : cases)
    {
        // The flags are set directly and not through the command, so that each row tests its own
        // state whatever the row before left behind.
        view->m_monitoring = c.monitoring;
        view->m_recording = c.recording;
        ui::CCmdUI u = Update(c.id);
        EXPECT_EQ(u.m_bEnabled, c.enabled) << c.id;
        EXPECT_EQ(u.m_nCheck.value_or(-1), c.check) << c.id;
    }
    // Starting from false, the handler of the view flips the flag, so true shows that the command
    // went from the main frame to the active view.
    view->m_monitoring = false;
    EXPECT_TRUE(app->m_pMainFrame->OnCommand(res::ID_MONITOR_ECG));
    EXPECT_TRUE(view->m_monitoring);
}

TEST_F(FramesTest, ToolTipsOfStartAndRecordFollowTheView)
{
    ASSERT_TRUE(Start());
    FakeEcgView* view = ActiveView();
    ui::CMDIFrameWnd* frame = app->m_pMainFrame;
    // The second argument is the text to fall back on. It is replaced for Start and Record, while
    // other commands, such as the grid below, get it back unchanged.
    EXPECT_EQ(frame->GetToolTipText(res::ID_MONITOR_ECG, "x"), "Start ECG");
    EXPECT_EQ(frame->GetToolTipText(res::ID_RECORD_ECG, "x"), "Record ECG");
    view->m_monitoring = true;
    view->m_recording = true;
    EXPECT_EQ(frame->GetToolTipText(res::ID_MONITOR_ECG, "x"), "Stop ECG");
    EXPECT_EQ(frame->GetToolTipText(res::ID_RECORD_ECG, "x"), "Stop Recording ECG");
    EXPECT_EQ(frame->GetToolTipText(res::ID_GRID, "Grid"), "Grid");
}

TEST_F(FramesTest, ExitClosesTheViewsAndTheMainFrame)
{
    ASSERT_TRUE(Start());
    EXPECT_TRUE(app->m_pMainFrame->OnCommand(ui::ID_APP_EXIT));
    EXPECT_TRUE(host.m_closed);
    EXPECT_TRUE(host.m_children.empty());
    // The application object is still alive after the main frame has closed, so its template can
    // be asked whether documents are left.
    EXPECT_TRUE(app->m_pDocTemplate->Documents().empty());
}

TEST_F(FramesTest, SystemSettingsAreWrittenAndTheViewsRebuiltInTheSameMode)
{
    ASSERT_TRUE(Start());
    ui::CDocument* before = app->m_pEcgDocument;
    app->m_nComMode = 1;
    app->m_strServerIP = "127.0.0.1";
    // Index 6 is written as ServerLabel7, the same shift by one as when the labels are read at
    // start.
    app->m_strServerLabel[6] = "ICU_7";
    app->StoreSystemSettings();
    mv::Profile s(home->ConfigFile());
    EXPECT_EQ(s.GetInt("Options", "ComMode", -1), 1);
    EXPECT_EQ(s.GetInt("Options", "ComByName", -1), 1);
    EXPECT_EQ(s.GetString("Options", "ServerIP", ""), "127.0.0.1");
    EXPECT_EQ(s.GetString("Options", "ServerLabel7", ""), "ICU_7");
    // The default "none" tells an empty label that was written from a key that was not.
    EXPECT_EQ(s.GetString("Options", "ServerLabel1", "none"), "");
    EXPECT_FALSE(app->m_bMultiView);
    // The views are rebuilt after the settings are stored, and the mode must survive this: there
    // was one child before, so there is one now.
    EXPECT_EQ(host.m_children.size(), 1u);
    EXPECT_NE(app->m_pEcgDocument, nullptr);
    EXPECT_EQ(app->m_pDocTemplate->Documents().size(), 1u);
    (void)before;
}

TEST_F(FramesTest, SectionOfEachDevice)
{
    // The numbered sections are checked at both ends, 1 and 7. Device 0 and the numbers outside
    // the range, 8 and -1, share the plain section.
    const std::pair<int, const char*> cases[] = {
        {0, "Options"}, {1, "Options1"}, {7, "Options7"}, {8, "Options"}, {-1, "Options"}};
    for (const auto& [device, section] : cases)
        EXPECT_EQ(SectionForDevice(device), section) << device;
}

TEST_F(FramesTest, AboutShowsTheVersionAndTheInstallationsTextsAndOpensItsLink)
{
    ASSERT_TRUE(Start());
    const fs::path record = home->Root() / "opened.txt";
    const fs::path opener = home->Root() / "opener";
    // The script stands in for the browser and writes each argument on a line of its own. It
    // writes to a temporary name and renames it at the end, so the waiting loop cannot find a file
    // that is half written.
    mvtest::WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.string() + ".tmp' && mv '" +
                                  record.string() + ".tmp' '" + record.string() + "'\n");
    ::chmod(opener.c_str(), 0700);
    // These settings are written after the start, so they must be looked up when the box opens or
    // the link is clicked. The target of the link is separate from the text that the box shows.
    app->WriteProfileString("Options", "Url Opener", opener.string());
    app->WriteProfileString("About", "Link Target", "https://example.org/about");
    app->WriteProfileString("About", "Firm", "A firm");
    // The callback plays the user and runs while the box is open, so it must be registered before
    // the command that opens the box. It has to end the box itself, here with OK.
    dialogs.Expect(res::IDD_ABOUTBOX,
                   [](ui::CDialog& d)
                   {
                       EXPECT_EQ(d.Resource().caption, "About Mirovanta");
                       EXPECT_EQ(d.GetDlgItemText(res::IDC_VERSION),
                                 "Mirovanta\u00ae ECG App Version 6.3.0 Build: 022");
                       EXPECT_EQ(d.GetDlgItemText(res::IDC_ABOUT_FIRM), "A firm");
                       EXPECT_EQ(d.GetDlgItemText(res::IDC_LINK), "www.talvo-telemedicine.example");
                       ASSERT_TRUE(d.Control(res::IDC_LINK)->link);
                       EXPECT_FALSE(d.Control(res::IDC_LINK)->underlined);
                       d.Hover(res::IDC_LINK, true);
                       EXPECT_TRUE(d.Control(res::IDC_LINK)->underlined);
                       d.Hover(res::IDC_LINK, false);
                       EXPECT_FALSE(d.Control(res::IDC_LINK)->underlined);
                       d.Hover(res::IDC_LINK, true);
                       EXPECT_TRUE(d.Click(res::IDC_LINK));
                       // A click on the link must not close the box, as a click on a button would.
                       EXPECT_FALSE(d.IsEnded());
                       EXPECT_TRUE(d.Click(ui::IDOK));
                   });
    EXPECT_TRUE(app->m_pMainFrame->OnCommand(ui::ID_APP_ABOUT));
    // The opener is a process of its own and may finish after the command has returned. The loop
    // looks every 20 ms and gives up after 10 seconds.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(record) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // With no file the comparison runs against an empty text and fails with a clear message. The
    // single line also proves that the opener got exactly one argument.
    EXPECT_EQ(fs::exists(record) ? mvtest::ReadFile(record) : "", "https://example.org/about\n");
}

TEST_F(FramesTest, AboutLinkThatIsNoHttpsOpensNothingAndTheBoxStaysOpen)
{
    ASSERT_TRUE(Start());
    app->WriteProfileString("Options", "Url Opener", (home->Root() / "never").string());
    // The target is not an https address, so it must not be opened. The click still counts as
    // handled and the box stays open.
    app->WriteProfileString("About", "Link Target", "file:///etc/passwd");
    // The dialog is run directly and not by the menu command, so that its result can be checked:
    // closing it counts as Cancel.
    CAboutDlg about;
    dialogs.Expect(res::IDD_ABOUTBOX,
                   [](ui::CDialog& d)
                   {
                       EXPECT_TRUE(d.Click(res::IDC_LINK));
                       EXPECT_FALSE(d.IsEnded());
                       d.Close();
                   });
    EXPECT_EQ(about.DoModal(), ui::IDCANCEL);
}

TEST_F(FramesTest, SystemInfoShowsItsTextsReadOnly)
{
    // The second row leaves all three texts empty, and the box must then show them empty, without
    // any filler.
    const struct
    {
        const char* serial;
        const char* firmware;
        const char* battery;
    } cases[] = {{"12345", "V2.1", "3.9"}, {"", "", ""}};
    for (const auto& c : cases)
    {
        CDlgSystemInfo info;
        info.m_strSerialNumber = c.serial;
        info.m_strFirmwareVersion = c.firmware;
        info.m_strBatteryVoltage = c.battery;
        dialogs.Expect(res::IDD_SYSTEM_INFO,
                       [&c](ui::CDialog& d)
                       {
                           EXPECT_EQ(d.Resource().caption, "System Info");
                           EXPECT_EQ(d.GetDlgItemText(res::IDC_SERIAL_NUMBER), c.serial);
                           EXPECT_EQ(d.GetDlgItemText(res::IDC_FIRMWARE), c.firmware);
                           EXPECT_EQ(d.GetDlgItemText(res::IDC_BATTERY), c.battery);
                           // Type returns false for a read-only field, so the texts can be seen
                           // but not changed. The members still hold the same values after OK.
                           for (int id : {res::IDC_SERIAL_NUMBER, res::IDC_FIRMWARE, res::IDC_BATTERY})
                               EXPECT_FALSE(d.Type(id, "changed")) << id;
                           EXPECT_TRUE(d.Click(ui::IDOK));
                       });
        EXPECT_EQ(info.DoModal(), ui::IDOK);
        EXPECT_EQ(info.m_strSerialNumber, c.serial);
        EXPECT_EQ(info.m_strBatteryVoltage, c.battery);
    }
}

TEST_F(FramesTest, CommentIsEditedOnOKAndKeptOnCancel)
{
    // The table keeps a bare pointer into this string, so the string must live as long as the
    // table does.
    const std::string longText(200, 'x');
    // OK replaces the old comment, even by an empty one, and Cancel keeps it. Of 200 typed
    // characters the first 149 are kept.
    const struct
    {
        int button;
        const char* typed;
        std::string expected;
    } cases[] = {
        {ui::IDOK, "Second\nline", "Second\nline"},
        {ui::IDOK, "", ""},
        {ui::IDOK, longText.c_str(), std::string(149, 'x')},
        {ui::IDCANCEL, "not kept", "old"},
    };
    for (const auto& c : cases)
    {
        cEcgComment dlg;
        dlg.m_strComment = "old";
        dialogs.Expect(res::IDD_COMMENT,
                       [&c](ui::CDialog& d)
                       {
                           EXPECT_EQ(d.Resource().caption, "Comment");
                           EXPECT_EQ(d.GetDlgItemText(res::IDC_COMMENT), "old");
                           EXPECT_EQ(d.Focus(), res::IDC_COMMENT);
                           // Typing succeeds for the long text too; it is shortened without an
                           // error.
                           EXPECT_TRUE(d.Type(res::IDC_COMMENT, c.typed));
                           EXPECT_TRUE(d.Click(c.button));
                       });
        EXPECT_EQ(dlg.DoModal(), c.button);
        EXPECT_EQ(dlg.m_strComment, c.expected);
    }
}
