// The cursor service: momentary shapes give way to the arrow when the pointer moves; the busy state
// nests and outlives them.
#include "platform/ui/Cursor.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace
{

class CursorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::SetCursor(ui::Cursor::Arrow);
        ui::SetCursorBackend(&cursors);
    }
    void TearDown() override
    {
        while (ui::IsBusy())
            ui::EndWaitCursor();
        ui::SetCursor(ui::Cursor::Arrow);
        ui::SetCursorBackend(nullptr);
    }
    ui::ScriptedCursors cursors;
};

} // namespace

TEST_F(CursorTest, ShapeStaysUntilThePointerMoves)
{
    ui::SetCursor(ui::Cursor::Wait);
    ui::SetCursor(ui::Cursor::Wait);
    EXPECT_EQ(ui::CurrentCursor(), ui::Cursor::Wait);
    ui::SetCursor(ui::Cursor::Cross);
    ui::PointerMoved();
    EXPECT_EQ(ui::CurrentCursor(), ui::Cursor::Arrow);
    ui::PointerMoved();
    // A repeated shape is not shown again.
    EXPECT_EQ(cursors.shown,
              (std::vector<ui::Cursor>{ui::Cursor::Wait, ui::Cursor::Cross, ui::Cursor::Arrow}));
}

TEST_F(CursorTest, BusyStateNestsAndEndsWithItsScopeAlsoOnAnException)
{
    try
    {
        ui::CWaitCursor outer;
        {
            ui::CWaitCursor inner;
            EXPECT_TRUE(ui::IsBusy());
        }
        EXPECT_TRUE(ui::IsBusy());
        // A pointer move during long work leaves the wait cursor up.
        ui::PointerMoved();
        EXPECT_EQ(ui::CurrentCursor(), ui::Cursor::Wait);
        throw std::runtime_error("work failed");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_FALSE(ui::IsBusy());
    EXPECT_EQ(ui::CurrentCursor(), ui::Cursor::Arrow);
    EXPECT_EQ(cursors.busy, (std::vector<bool>{true, false}));
    // An end without a begin changes nothing.
    ui::EndWaitCursor();
    EXPECT_EQ(cursors.busy.size(), 2u);
}
