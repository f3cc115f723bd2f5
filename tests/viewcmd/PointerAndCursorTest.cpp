// The cursors the view shows while it works, and the messages that change nothing: key and button
// releases and pointer moves.
#include "ViewFixture.h"

#include "platform/ui/Cursor.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

namespace viewtest
{
namespace
{

using ui::Cursor;

// Records cursor changes through a scripted backend and compares them with the exact sequence a
// command should cause. Tests clear the record just before the action they measure, or read the
// current cursor where only the end state matters. The arrow is set before the backend goes in, so
// that this reset is not recorded, and the backend is taken out before the fixture and its
// recorder are destroyed.
class PointerAndCursorTest : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ui::SetCursor(Cursor::Arrow);
        ui::SetCursorBackend(&cursors);
    }
    void TearDown() override
    {
        ui::SetCursorBackend(nullptr);
        ui::SetCursor(Cursor::Arrow);
        ViewTest::TearDown();
    }
    ui::ScriptedCursors cursors;
};

TEST_F(PointerAndCursorTest, DisplayCommandsShowTheWaitCursorWhileTheyWork)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(20000));
    // The overview and play commands are listed twice so that they also run from the state their
    // first run leaves.
    for (unsigned id :
         std::initializer_list<unsigned>{res::ID_GAIN_INCREASE, res::ID_GAIN_DECREASE, res::ID_FEED_INCREASE,
                                         res::ID_FEED_DECREASE, res::ID_OVERVIEW, res::ID_OVERVIEW,
                                         res::IDC_OVERVIEW_LEAD, res::ID_PLAY_FORWARD, res::ID_PLAY_FORWARD})
    {
        cursors.shown.clear();
        ASSERT_TRUE(view->OnCmdMsg(id)) << id;
        EXPECT_EQ(cursors.shown, (std::vector<Cursor>{Cursor::Wait, Cursor::Arrow})) << id;
    }
}

// The jump out of the overview replaces the wait cursor with the cross, not the arrow. Button and
// key releases must leave the cross alone; the next pointer move brings the arrow back.
TEST_F(PointerAndCursorTest, OverviewJumpEndsWithTheCrossUntilThePointerMoves)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(60000));
    view->OnOverview();
    // Drops the changes made by entering the overview.
    cursors.shown.clear();
    view->OnLButtonDblClk(600, 300);
    EXPECT_FALSE(view->m_bOverview);
    EXPECT_EQ(cursors.shown, (std::vector<Cursor>{Cursor::Wait, Cursor::Cross}));
    view->OnLButtonUp(600, 300);
    view->OnKeyUp(0x41, 1, 0);
    EXPECT_EQ(ui::CurrentCursor(), Cursor::Cross);
    view->OnMouseMove(610, 300);
    EXPECT_EQ(ui::CurrentCursor(), Cursor::Arrow);
}

TEST_F(PointerAndCursorTest, EndOfAVerticalScrollLeavesTheWaitCursorUp)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(60000));
    view->OnOverview();
    view->OnVScroll(CEcgView::SB_LINEDOWN, 0);
    EXPECT_EQ(ui::CurrentCursor(), Cursor::Arrow);
    // The end-of-scroll message sets the wait cursor without restoring it, whereas the line scroll
    // before it ended on the arrow.
    view->OnVScroll(CEcgView::SB_ENDSCROLL, 0);
    EXPECT_EQ(ui::CurrentCursor(), Cursor::Wait);
    view->OnMouseMove(0, 0);
    EXPECT_EQ(ui::CurrentCursor(), Cursor::Arrow);
}

TEST_F(PointerAndCursorTest, ReleasesAndMovesChangeNothingOfTheView)
{
    auto view = MakeView();
    ShowRecording(*view, MakeRecording(20000));
    // Read after the recording is shown, because showing it may itself ask for redraws.
    const int invalidates = view->InvalidateCount();
    const int page = view->m_nPageStart;
    view->OnMouseUp(ui::CView::MouseButton::Left, 300, 300);
    view->OnMouseUp(ui::CView::MouseButton::Right, 300, 300);
    view->OnMouseMove(300, 300);
    view->OnKeyUp(0x27, 1, 0);
    EXPECT_TRUE(view->m_reportInfo.bookmarks.empty());
    EXPECT_EQ(view->m_nPageStart, page);
    EXPECT_EQ(view->InvalidateCount(), invalidates);
}

} // namespace
} // namespace viewtest
