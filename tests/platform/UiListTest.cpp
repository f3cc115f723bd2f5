// Report lists, change events and the default button of ui dialogs.
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace
{

constexpr int kList = 10, kEdit = 11, kCombo = 12, kOther = 13;

const ui::DialogResource kDialog{
    600,
    "Lists",
    200,
    120,
    {
        {ui::ControlKind::List, kList, "", 5, 5, 190, 60, 0},
        {ui::ControlKind::Edit, kEdit, "", 5, 70, 80, 12, 0},
        {ui::ControlKind::Combo, kCombo, "", 90, 70, 80, 60, 0},
        {ui::ControlKind::Button, ui::IDOK, "OK", 5, 100, 40, 14, ui::CS_DEFAULT},
        {ui::ControlKind::Button, kOther, "Other", 50, 100, 40, 14, 0},
    }};

class ListDialog : public ui::CDialog
{
public:
    ListDialog() : ui::CDialog(kDialog)
    {
        for (int id : {kList, kEdit, kCombo})
            OnChange(id, [this, id] { changes.push_back(id); });
        OnDoubleClick(kList, [this](int row) { doubleClicks.push_back(row); });
    }
    std::vector<int> changes;
    std::vector<int> doubleClicks;
};

} // namespace

TEST(UiListTest, RowsSelectionAndTheUsersActions)
{
    ListDialog d;
    d.InitDialog();
    EXPECT_EQ(d.ListAddRow(kList, {"a"}), -1); // no columns yet
    ASSERT_EQ(d.ListInsertColumn(kList, "One", 40), 0);
    ASSERT_EQ(d.ListInsertColumn(kList, "Two", 50), 1);
    EXPECT_EQ(d.ListAddRow(kList, {"a", "1", "dropped"}), 0);
    EXPECT_EQ(d.ListAddRow(kList, {"b"}), 1);
    EXPECT_EQ(d.ListInsertColumn(kList, "Three", 10), -1);
    EXPECT_EQ(d.ListItemText(kList, 0, 1), "1");
    EXPECT_EQ(d.ListItemText(kList, 1, 1), "");
    EXPECT_EQ(d.ListItemText(kList, 0, 2), "");

    // Programs that fill a list or an edit cause no change events; users do.
    d.SetDlgItemText(kEdit, "x");
    EXPECT_TRUE(d.changes.empty());
    ASSERT_TRUE(d.SelectRow(kList, 1));
    ASSERT_TRUE(d.SelectRow(kList, 0, true));
    EXPECT_EQ(d.ListFirstSelected(kList), 0);
    ASSERT_TRUE(d.SelectRow(kList, 0, true)); // already selected: nothing changes
    ASSERT_TRUE(d.SelectRow(kList, -1));
    EXPECT_EQ(d.ListFirstSelected(kList), -1);
    EXPECT_FALSE(d.SelectRow(kList, 2));
    ASSERT_TRUE(d.Type(kEdit, "y"));
    d.AddComboString(kCombo, "c0");
    ASSERT_TRUE(d.Select(kCombo, 0));
    EXPECT_THAT(d.changes, ElementsAre(kList, kList, kList, kEdit, kCombo));

    // A double click selects the row under the pointer; beside the rows it still reaches the dialog.
    ASSERT_TRUE(d.DoubleClick(kList, 1));
    EXPECT_EQ(d.ListFirstSelected(kList), 1);
    ASSERT_TRUE(d.DoubleClick(kList, -1));
    EXPECT_THAT(d.doubleClicks, ElementsAre(1, -1));

    // New order: selection moves with its row; a list that is no permutation is refused.
    ASSERT_TRUE(d.ListReorder(kList, {1, 0}));
    EXPECT_EQ(d.ListItemText(kList, 0, 0), "b");
    EXPECT_EQ(d.ListFirstSelected(kList), 0);
    EXPECT_FALSE(d.ListReorder(kList, {0, 0}));
    EXPECT_FALSE(d.ListReorder(kList, {0}));

    d.EnableDlgItem(kList, false);
    EXPECT_FALSE(d.SelectRow(kList, 1));
    EXPECT_FALSE(d.DoubleClick(kList, 1));
    EXPECT_FALSE(d.ClickHeader(kList, 0));
}

TEST(UiListTest, TheDefaultButtonMoves)
{
    ListDialog d;
    d.InitDialog();
    EXPECT_EQ(d.GetDefID(), ui::IDOK);
    d.SetDefID(kOther);
    EXPECT_EQ(d.GetDefID(), kOther);
    EXPECT_FALSE(d.Control(ui::IDOK)->isDefault);
    // A new run starts from the description again.
    d.InitDialog();
    EXPECT_EQ(d.GetDefID(), ui::IDOK);
}
