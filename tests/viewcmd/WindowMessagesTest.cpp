// Window messages: bookmarks by click, zoom and jumps by double-click, the scroll bars; and the
// histogram view's two commands.
#include "ViewFixture.h"

#include "res/Resource.h"
#include "view/HistogramView.h"
#include "view/ScrollBarLayout.h"

#include <deque>

#include <gtest/gtest.h>

namespace viewtest
{
namespace
{

// The trace area of the fixture is 1000 pixels wide from x = 100: at 4000 samples a screen one pixel
// is four samples.
using WindowMessagesTest = ViewTest;

TEST_F(WindowMessagesTest, LeftClicksSetBookmarksAndARightClickRemovesThemAll)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(20000));
    view->OnLButtonDown(300, 10);
    view->OnLButtonDown(300, 600);
    ASSERT_EQ(view->m_reportInfo.bookmarks.size(), 2u);
    for (const Bookmark& b : view->m_reportInfo.bookmarks)
    {
        EXPECT_EQ(b.sample, 800);
        EXPECT_EQ(b.time, (mv::DateTime{2024, 3, 2, 14, 5, 10}));
    }
    // The reloaded page carries the mark on lead II.
    EXPECT_EQ(view->m_traces[CEcgView::kLeadII]->Flag(799), -110);

    // Left of the trace area: the sample the x maps to, before the page start.
    view->ShowPage(2, 0);
    view->OnLButtonDown(50, 100);
    EXPECT_EQ(view->m_reportInfo.bookmarks.back().sample, 4000 - 200);

    view->OnRButtonDown(300, 100);
    EXPECT_TRUE(view->m_reportInfo.bookmarks.empty());
    EXPECT_FALSE(Update(*view, res::ID_SAVE_PDF).m_bEnabled);
}

TEST_F(WindowMessagesTest, ClicksWithoutARecordingOrInTheOverview)
{
    auto view = MakeView();
    view->OnLButtonDown(300, 100);
    EXPECT_TRUE(view->m_reportInfo.bookmarks.empty());

    // A right click while monitoring starts the live traces afresh.
    view->m_bMonitoring = true;
    for (int i = 0; i < 10; ++i)
        view->AddSample(CEcgView::kLeadII, 1.0, 0);
    view->OnRButtonDown(0, 0);
    EXPECT_EQ(view->m_traces[CEcgView::kLeadII]->m_nHead, 0);
    view->m_bMonitoring = false;

    ShowRecording(*view, MakeRecording(60000));
    view->OnOverview();
    view->OnLButtonDown(300, 100);
    EXPECT_TRUE(view->m_reportInfo.bookmarks.empty());
    view->OnRButtonDown(300, 100);
    EXPECT_TRUE(view->m_bOverview);
    EXPECT_EQ(view->m_traces[0]->m_nSize, 20000);
}

TEST_F(WindowMessagesTest, DoubleClicksZoomAroundTheClickedSample)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(20000));
    view->m_xCursor[0] = 10;
    view->OnLButtonDblClk(600, 300); // sample 2000
    EXPECT_EQ(view->m_nFeedStep, 6);
    EXPECT_EQ(view->m_nSamplesPerScreen, 2000);
    EXPECT_EQ(view->m_nPageStart + view->m_nSamplesPerScreen / 2, 2000);
    EXPECT_EQ(view->m_nZoomAnchorX, -1);
    EXPECT_EQ(view->m_xCursor[0], -100);

    view->OnRButtonDblClk(600, 300); // sample 2000 again
    EXPECT_EQ(view->m_nFeedStep, 5);
    EXPECT_EQ(view->m_nPageStart, 0);

    // Outside the trace area, or with nothing shown, a double click does nothing.
    view->OnLButtonDblClk(50, 300);
    view->OnLButtonDblClk(600, 551);
    EXPECT_EQ(view->m_nFeedStep, 5);
    view->CloseEcg();
    view->OnLButtonDblClk(600, 300);
    EXPECT_EQ(view->m_nFeedStep, 5);
}

TEST_F(WindowMessagesTest, DoubleClickJumpsFromTheOverviewToAPage)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(60000));
    view->OnOverview();
    // Row 1 of the overview page, half way across: sample 20000 + 10000.
    view->OnRButtonDblClk(600, 110);
    EXPECT_FALSE(view->m_bOverview);
    EXPECT_EQ(view->m_nPageStart, 30000 - 2000);
    EXPECT_TRUE(view->m_hScrollBar.enabled);
    EXPECT_FALSE(view->m_vScrollBar.enabled);
    EXPECT_EQ(view->m_nFeedStep, 5);

    // Rows after the recording's end stand for its last sample: the last page, never one beyond it.
    for (int y : {420, 540})
    {
        view->OnOverview();
        ASSERT_TRUE(view->m_bOverview);
        view->OnLButtonDblClk(600, y);
        EXPECT_FALSE(view->m_bOverview) << y;
        EXPECT_EQ(view->m_nPageStart, 60000 - 2000) << y;
    }
}

TEST_F(WindowMessagesTest, DoubleClickLeavesTheHeartRateView)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(20000));
    view->m_ecgFile.GetRecordingInfo().recalculated = 1;
    view->OnHeartRateView();
    view->calls.clear();
    view->OnLButtonDblClk(101, 300);
    EXPECT_FALSE(view->m_bHeartRateView);
    EXPECT_EQ(view->m_nSamplesPerScreen, 4000);
    EXPECT_EQ(view->m_nAmplitudeUnits, 2000);
    EXPECT_EQ(view->calls, (std::vector<std::string>{"EcgViewMode 1", "HeartRateViewMode 0"}));

    view->OnHeartRateView();
    view->calls.clear();
    view->OnRButtonDblClk(101, 300);
    EXPECT_FALSE(view->m_bHeartRateView);
    EXPECT_TRUE(view->calls.empty());
}

TEST_F(WindowMessagesTest, HorizontalScrollPagesThroughTheRecording)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(20000));
    ASSERT_EQ(view->m_hScrollBar.maximum, 10);
    struct Step
    {
        int code, pos, expectPosition;
    };
    const Step steps[] = {
        {CEcgView::SB_LINERIGHT, 0, 2},  {CEcgView::SB_PAGERIGHT, 0, 4}, {CEcgView::SB_LINELEFT, 0, 2},
        {CEcgView::SB_THUMBTRACK, 7, 7}, {CEcgView::SB_ENDSCROLL, 0, 7}, {CEcgView::SB_RIGHT, 0, 9},
        {CEcgView::SB_LEFT, 0, 0},       {CEcgView::SB_PAGELEFT, 0, 0},  {CEcgView::SB_THUMBPOSITION, 10, 9},
    };
    for (const Step& s : steps)
    {
        view->OnHScroll(s.code, s.pos);
        EXPECT_EQ(view->m_hScrollBar.position, s.expectPosition) << s.code;
        EXPECT_EQ(view->m_nPageStart, view->m_nPageOffset + s.expectPosition * 2000) << s.code;
    }
    // Within the range the offset stays; past an end it is dropped.
    view->OnHScroll(CEcgView::SB_LEFT, 0);
    view->m_nPageOffset = 100;
    view->OnHScroll(CEcgView::SB_LINERIGHT, 0);
    EXPECT_EQ(view->m_nPageStart, 100 + 2 * 2000);
    view->OnHScroll(CEcgView::SB_THUMBTRACK, 12);
    EXPECT_EQ(view->m_nPageOffset, 0);
    EXPECT_EQ(view->m_nPageStart, 9 * 2000);
}

TEST_F(WindowMessagesTest, MousePressesPageTheDrawnScrollBarAndClickElsewhere)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(20000));
    view->m_hScrollBar.enabled = true;
    // The bar as the picture lays it out: 1000 pixels, 17-pixel arrows at both ends, the track between;
    // at position 0 of 10 (page 2) the 161-pixel thumb lies at 17..178.
    view->m_layout.hScroll = {0, 900, 1000, 917};
    using B = ui::CView::MouseButton;
    view->OnMouseDown(B::Left, 600, 905, false); // track right of the thumb
    EXPECT_EQ(view->m_hScrollBar.position, 2);
    EXPECT_TRUE(view->m_reportInfo.bookmarks.empty());
    view->OnMouseDown(B::Left, 990, 905, false); // right arrow: a line is a whole screen
    EXPECT_EQ(view->m_hScrollBar.position, 4);
    view->OnMouseDown(B::Left, 990, 905, true); // the second press of a double click steps again
    EXPECT_EQ(view->m_hScrollBar.position, 6);
    view->OnMouseDown(B::Left, 20, 905, false); // track left of the thumb
    EXPECT_EQ(view->m_hScrollBar.position, 4);
    view->OnMouseDown(B::Left, 3, 905, false); // left arrow
    EXPECT_EQ(view->m_hScrollBar.position, 2);

    // A right click on a bar is the bar's: no bookmark is deleted, no page reloaded.
    view->m_reportInfo.bookmarks.push_back({100, {}});
    view->OnMouseDown(B::Right, 600, 905, false);
    view->OnMouseDown(B::Right, 600, 905, true);
    EXPECT_EQ(view->m_reportInfo.bookmarks.size(), 1u);
    EXPECT_EQ(view->m_hScrollBar.position, 2);
    // Nor is a press on a disabled bar.
    view->m_vScrollBar.enabled = false;
    view->m_layout.vScroll = {1000, 60, 1016, 890};
    view->OnMouseDown(B::Right, 1005, 300, false);
    view->OnMouseDown(B::Left, 1005, 300, true);
    EXPECT_EQ(view->m_reportInfo.bookmarks.size(), 1u);
    EXPECT_EQ(view->m_nFeedStep, 5);
    view->EmptyBookmarks();

    // Elsewhere presses are the view's clicks.
    view->OnMouseDown(B::Left, 300, 100, false);
    ASSERT_EQ(view->m_reportInfo.bookmarks.size(), 1u);
    view->OnMouseDown(B::Right, 300, 100, false);
    EXPECT_TRUE(view->m_reportInfo.bookmarks.empty());
    view->OnMouseDown(B::Left, 600, 300, true);
    EXPECT_EQ(view->m_nFeedStep, 6);
    view->OnMouseDown(B::Right, 600, 300, true);
    EXPECT_EQ(view->m_nFeedStep, 5);
}

TEST_F(WindowMessagesTest, DraggingTheThumbPagesAsItMoves)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(20000));
    view->m_layout.hScroll = {0, 900, 1000, 917};
    ASSERT_EQ(view->m_hScrollBar.maximum, 10);
    using B = ui::CView::MouseButton;
    // Grabbed 50 pixels into the thumb; the thumb travels 805 pixels over 10 positions.
    view->OnMouseDown(B::Left, 67, 905, false);
    EXPECT_EQ(view->m_hScrollBar.position, 0);
    view->OnMouseMove(67 + 242, 950); // 3 x 80.5 pixels on, below the bar: the drag still follows
    EXPECT_EQ(view->m_hScrollBar.position, 3);
    EXPECT_EQ(view->m_nPageStart, 3 * 2000);
    view->OnMouseMove(67 + 161, 905);
    EXPECT_EQ(view->m_hScrollBar.position, 2);
    // Released beyond the end: the last page, maximum - 1, with offset 0.
    view->m_nPageOffset = 100;
    view->OnMouseUp(B::Left, 1400, 905);
    EXPECT_EQ(view->m_hScrollBar.position, 9);
    EXPECT_EQ(view->m_nPageOffset, 0);
    EXPECT_EQ(view->m_nPageStart, 9 * 2000);
    // The drag has ended: moves no longer scroll.
    view->OnMouseMove(67, 905);
    EXPECT_EQ(view->m_hScrollBar.position, 9);

    // The vertical bar in the overview: rows 0..4 over a 600-pixel bar.
    view->CloseEcg();
    ShowRecording(*view, MakeRecording(100000));
    view->OnOverview();
    view->m_layout.vScroll = {1000, 100, 1016, 700};
    ASSERT_EQ(view->m_vScrollBar.maximum, 4);
    const ScrollBarLayout l = LayOutScrollBar(view->m_layout.vScroll, view->m_vScrollBar, false);
    view->OnMouseDown(B::Left, 1008, 100 + l.thumbStart + 5, false);
    view->OnMouseUp(B::Left, 1008, 100 + l.trackEnd + 50);
    EXPECT_EQ(view->m_vScrollBar.position, 4);
    view->OnMouseDown(B::Left, 1008, 101, false); // up arrow: one row
    EXPECT_EQ(view->m_vScrollBar.position, 3);
}

TEST_F(WindowMessagesTest, ScrollBarMenuReachesTopBottomAndTheClickedPlace)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(20000));
    view->m_layout.hScroll = {0, 900, 1000, 917};
    std::vector<std::vector<std::string>> menus;
    std::deque<int> answers = {3, 2, 0, 9, -1};
    view->SetPopupMenuHandler(
        [&](const std::vector<std::string>& items)
        {
            menus.push_back(items);
            int a = answers.front();
            answers.pop_front();
            return a;
        });
    using B = ui::CView::MouseButton;
    view->OnMouseDown(B::Right, 500, 905, false); // Right Edge
    EXPECT_EQ(view->m_hScrollBar.position, 9);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0][0], "Scroll Here");
    EXPECT_EQ(menus[0][3], "Right Edge");
    view->OnMouseDown(B::Right, 500, 905, false); // Left Edge
    EXPECT_EQ(view->m_hScrollBar.position, 0);
    view->OnMouseDown(B::Right, 500, 905, false); // Scroll Here: the thumb's centre at x 500
    EXPECT_EQ(view->m_hScrollBar.position, 5);
    view->OnMouseDown(B::Right, 500, 905, false); // Scroll Right: a line
    EXPECT_EQ(view->m_hScrollBar.position, 7);
    view->OnMouseDown(B::Right, 500, 905, false); // dismissed
    EXPECT_EQ(view->m_hScrollBar.position, 7);
    EXPECT_TRUE(answers.empty());

    // The vertical bar's menu names Top and Bottom.
    view->OnOverview();
    view->m_layout.vScroll = {1000, 100, 1016, 700};
    answers = {3};
    view->OnMouseDown(B::Right, 1008, 300, false);
    EXPECT_EQ(menus.back()[2], "Top");
    EXPECT_EQ(menus.back()[3], "Bottom");
    EXPECT_EQ(view->m_vScrollBar.position, view->m_vScrollBar.maximum);
}

TEST_F(WindowMessagesTest, VerticalScrollMovesTheOverview)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(100000));
    ASSERT_EQ(view->m_vScrollBar.maximum, 4);
    const int start = view->m_nPageStart;
    view->OnVScroll(CEcgView::SB_LINEDOWN, 0);
    EXPECT_EQ(view->m_vScrollBar.position, 1);
    EXPECT_EQ(view->m_nPageStart, start);

    view->OnOverview();
    view->OnVScroll(CEcgView::SB_PAGEDOWN, 0);
    EXPECT_EQ(view->m_vScrollBar.position, 4);
    view->OnVScroll(CEcgView::SB_LINEUP, 0);
    EXPECT_EQ(view->m_vScrollBar.position, 3);
    view->OnVScroll(CEcgView::SB_THUMBTRACK, -5);
    EXPECT_EQ(view->m_vScrollBar.position, 0);
    view->OnVScroll(CEcgView::SB_BOTTOM, 0);
    EXPECT_EQ(view->m_vScrollBar.position, 4);
    view->OnVScroll(CEcgView::SB_ENDSCROLL, 0);
    EXPECT_EQ(view->m_vScrollBar.position, 4);
}

TEST_F(WindowMessagesTest, CreationAndDestruction)
{
    auto view = MakeView();
    EXPECT_EQ(view->OnCreate(), 0);
    for (const ViewScrollBar* bar : {&view->m_hScrollBar, &view->m_vScrollBar})
    {
        EXPECT_FALSE(bar->enabled);
        EXPECT_EQ(bar->maximum, 2000);
        EXPECT_EQ(bar->page, 2);
        EXPECT_EQ(bar->position, 1500);
    }
    EXPECT_FALSE(view->OnEraseBkgnd());
    ShowRecording(*view, MakeRecording(20000));
    view->OnPlayForward();
    view->OnDestroy();
    EXPECT_FALSE(timers.IsRunning(view.get(), CEcgView::kPlaybackTimer));
    EXPECT_EQ(view->m_nPlaybackTimer, -1);
}

class TestHistogramView : public CHistogramView
{
public:
    std::vector<std::string> calls;
    void FrameSetEcgViewMode(bool on) override
    {
        calls.push_back(std::string("EcgViewMode ") + (on ? "1" : "0"));
    }
    void FrameSetHeartRateViewMode(bool on) override
    {
        calls.push_back(std::string("HeartRateViewMode ") + (on ? "1" : "0"));
    }
    void AppActivateEcgView() override { calls.push_back("ActivateEcgView"); }
};

TEST_F(WindowMessagesTest, HistogramViewCommandsBringTheEcgViewBack)
{
    TestHistogramView view;
    for (unsigned id : {unsigned(res::ID_HEART_RATE_VIEW), unsigned(res::ID_HISTOGRAM)})
    {
        ui::CCmdUI c = Update(view, id);
        EXPECT_TRUE(c.m_bEnabled);
        EXPECT_EQ(c.m_nCheck, 1);
    }
    view.m_bHeartRateView = true;
    ASSERT_TRUE(view.OnCmdMsg(res::ID_HEART_RATE_VIEW));
    EXPECT_FALSE(view.m_bHeartRateView);
    EXPECT_EQ(view.calls,
              (std::vector<std::string>{"HeartRateViewMode 0", "EcgViewMode 1", "ActivateEcgView"}));
    view.calls.clear();
    ASSERT_TRUE(view.OnCmdMsg(res::ID_HISTOGRAM));
    EXPECT_EQ(view.calls, std::vector<std::string>{"ActivateEcgView"});
}

TEST_F(WindowMessagesTest, HistogramViewDrawsNothingOfItsOwn)
{
    TestHistogramView view;
    view.m_rcClient = {0, 0, 400, 300};
    const ViewRect bar = view.m_layout.hScroll;
    ui::CImageDC dc(400, 300);
    dc.FillSolidRect({0, 0, 400, 300}, ui::RGB(255, 0, 0));
    dc.SetClipBox({0, 0, 400, 300});
    ui::DrawObserver seen;
    dc.SetObserver(&seen);
    view.OnDraw(&dc);
    EXPECT_TRUE(seen.texts.empty());
    EXPECT_TRUE(seen.images.empty());
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 400; x += 7)
            ASSERT_EQ(dc.Image().Pixel(x, y), ui::RGB(255, 255, 255)) << x << "," << y;
    // The ECG view's layout is not run either.
    EXPECT_EQ(view.m_layout.hScroll.left, bar.left);
    EXPECT_EQ(view.m_layout.hScroll.bottom, bar.bottom);
}

} // namespace
} // namespace viewtest
