// The sortable list: headings, rows, sorting by number, date and text, the arrow, kept widths.
#include "RepoFixture.h"

#include "repository/SortListCtrl.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace repotest
{

namespace
{

// Drives the sortable list through a dialog with a single list control, checking it from two
// sides: what the dialog displays and what the list object keeps as its own copies. The flow in
// each list test is the same: InitDialog, then SetHeadings, then rows, then a sort or a width
// change. That order matters, because SetHeadings is refused once rows exist. The comparison is
// also tested without a dialog, by calling the static CompareItems.
constexpr int kList = 1027;

const ui::DialogResource kListDialog{
    900, "List", 200, 100, {{ui::ControlKind::List, kList, "", 5, 5, 190, 90, 0}}};

class ListDialog : public ui::CDialog
{
public:
    // The list is tied to its control id here, before InitDialog is called on the dialog.
    ListDialog() : ui::CDialog(kListDialog) { list.Attach(*this, kList); }
    CSortListCtrl list;
};

} // namespace

class SortListTest : public RepoTest
{
protected:
    void SetUp() override
    {
        // The base SetUp creates the application state, so it runs before the dialog is
        // initialised. The dialog itself is a member and has been constructed by then.
        RepoTest::SetUp();
        dlg.InitDialog();
    }
    // Reads the texts the dialog displays, top to bottom. The list's own copies are read with
    // list.GetItemText instead, so a test can notice when the two drift apart.
    std::vector<std::string> Column(int c) const
    {
        std::vector<std::string> out;
        for (int r = 0; r < dlg.ListRowCount(kList); ++r)
            out.push_back(dlg.ListItemText(kList, r, c));
        return out;
    }
    // Puts each text in column 0 and its original index in column 1, which still identifies the
    // row after a sort. A failed ASSERT here leaves only Fill, not the calling test.
    void Fill(const std::vector<std::string>& texts)
    {
        ASSERT_TRUE(dlg.list.SetHeadings("Value,100;Row,50"));
        for (size_t i = 0; i < texts.size(); ++i)
            dlg.list.AddItem({texts[i], std::to_string(i)});
    }
    ListDialog dlg;
};

TEST_F(SortListTest, HeadingsTextGivesColumnsWithTitlesAndWidths)
{
    // All three spellings must give the same two columns: a trailing semicolon adds no third one,
    // and a space before a width is skipped.
    for (const char* text : {"Name,100;Date,80", "Name,100;Date,80;", "Name,100;Date, 80"})
    {
        ListDialog d;
        d.InitDialog();
        ASSERT_TRUE(d.list.SetHeadings(text)) << text;
        ASSERT_EQ(d.ListColumnCount(kList), 2) << text;
        EXPECT_EQ(d.Control(kList)->columns[0].title, "Name");
        EXPECT_EQ(d.ListColumnWidth(kList, 0), 100);
        EXPECT_EQ(d.Control(kList)->columns[1].title, "Date");
        EXPECT_EQ(d.ListColumnWidth(kList, 1), 80) << text;
    }
    ListDialog d;
    d.InitDialog();
    // The last heading is a single space with width 90. It counts as the seventh column, and its
    // title stays a space instead of being trimmed to nothing.
    ASSERT_TRUE(d.list.SetHeadings(
        "Patient Id#,80;ECG#,130;Patient Name,140;Patient#,100;Recording Date - Time,150;Size,100; , 90"));
    ASSERT_EQ(d.list.GetColumnCount(), 7);
    EXPECT_EQ(d.Control(kList)->columns[6].title, " ");
    EXPECT_EQ(d.ListColumnWidth(kList, 6), 90);
    // Rows hold exactly one text per column; columns cannot be added once rows exist.
    EXPECT_EQ(d.list.AddItem({"a", "b"}), 0);
    // A row with fewer texts than columns is filled up with empty ones.
    EXPECT_EQ(d.list.GetItemText(0, 1), "b");
    EXPECT_EQ(d.list.GetItemText(0, 6), "");
    // Eight texts for seven columns: the row is still added, "7" lands in column 6 and "8" is
    // dropped.
    EXPECT_EQ(d.list.AddItem({"1", "2", "3", "4", "5", "6", "7", "8"}), 1);
    EXPECT_EQ(d.ListItemText(kList, 1, 6), "7");
    EXPECT_FALSE(d.list.SetHeadings("More,10"));
    EXPECT_EQ(d.ListColumnCount(kList), 7);
    EXPECT_TRUE(d.list.SetItemData(1, 42));
    // Only rows 0 and 1 exist, so index 2 is refused.
    EXPECT_FALSE(d.list.SetItemData(2, 42));
    EXPECT_EQ(d.list.GetItemData(1), 42u);
    EXPECT_TRUE(d.list.DeleteAllItems());
    EXPECT_EQ(d.ListRowCount(kList), 0);
    EXPECT_EQ(d.list.GetItemCount(), 0);
}

TEST_F(SortListTest, SortsByNumberDateAndTextBothWays)
{
    struct Case
    {
        std::vector<std::string> texts;
        std::vector<std::string> ascending;
    };
    // The empty text sorts ahead of the numbers. The dates are day first: as plain text 01/03/2021
    // would precede 01/04/2020, but by date it comes eleven months later.
    const Case cases[] = {
        {{"10", "9", "", "0010", "2"}, {"", "2", "9", "10", "0010"}},
        {{"02/03/2021", "01/04/2020", "31/12/2020", "01/03/2021"},
         {"01/04/2020", "31/12/2020", "01/03/2021", "02/03/2021"}},
        {{"Rex", "Bello", "Anton", "Bella"}, {"Anton", "Bella", "Bello", "Rex"}},
        // Kinds mixed in one column: numbers, then dates, then texts ("2/3/2021" is no date).
        {{"abc", "02/03/2021", "123", "2/3/2021", "7", "01/01/1999"},
         {"7", "123", "01/01/1999", "02/03/2021", "2/3/2021", "abc"}},
    };
    for (const Case& c : cases)
    {
        // Each case needs a new dialog, since headings cannot be set on a list that already has
        // rows.
        ListDialog d;
        d.InitDialog();
        ASSERT_TRUE(d.list.SetHeadings("Value,100"));
        for (const std::string& t : c.texts)
            d.list.AddItem({t});
        d.list.Sort(0, true);
        std::vector<std::string> got;
        for (int r = 0; r < d.list.GetItemCount(); ++r)
            got.push_back(d.ListItemText(kList, r, 0));
        // Equal numbers keep their order; both "10" and "0010" are ten.
        EXPECT_THAT(got, ElementsAreArray(c.ascending));
        // The ascending result was read from the dialog; the descending one is read from the
        // list's copies, so both must follow a sort.
        d.list.Sort(0, false);
        std::vector<std::string> down;
        for (int r = 0; r < d.list.GetItemCount(); ++r)
            down.push_back(d.list.GetItemText(r, 0));
        std::vector<std::string> reversed(c.ascending.rbegin(), c.ascending.rend());
        // A descending sort is not the ascending one read backwards when values tie. "10" and
        // "0010" are equal and stay in that order both ways, where plain reversal would expect
        // "0010" first.
        if (c.texts[0] == "10")
            reversed = {"10", "0010", "9", "2", ""};
        EXPECT_THAT(down, ElementsAreArray(reversed));
    }
}

// Sorting algorithms such as std::sort need a strict weak order, and mixing kinds can easily break
// it. If numbers compared by value but everything else as text, "9" < "10", "10" < "1a" and "1a" <
// "9" would form a cycle. All 15 × 15 × 15 triples are tried.
TEST_F(SortListTest, ComparisonIsAStrictWeakOrderOverMixedKinds)
{
    // The samples sit on the borders between kinds: equal numbers written differently, a number
    // too large for 64 bits, a digit followed by a letter, a leading space, and texts with slashes
    // that are not dates.
    const std::vector<std::string> texts = {"",         "0",          "00",         "9",
                                            "10",       "123",        "abc",        "ABC",
                                            "2/3/2021", "02/03/2021", "01/04/2020", "99999999999999999999",
                                            "1a",       "x/y/zzzz",   " 1"};
    auto less = [](const std::string& a, const std::string& b)
    { return CSortListCtrl::CompareItems(a, b) < 0; };
    for (const std::string& a : texts)
    {
        EXPECT_FALSE(less(a, a)) << a;
        for (const std::string& b : texts)
        {
            // Swapping the arguments must negate the result exactly, not just flip its sign, so
            // equal items have to give 0.
            EXPECT_EQ(CSortListCtrl::CompareItems(a, b), -CSortListCtrl::CompareItems(b, a)) << a << " " << b;
            for (const std::string& c : texts)
            {
                // Order and equivalence both carry over.
                if (less(a, b) && less(b, c))
                {
                    EXPECT_TRUE(less(a, c)) << a << " " << b << " " << c;
                }
                bool ab = !less(a, b) && !less(b, a), bc = !less(b, c) && !less(c, b);
                if (ab && bc)
                {
                    EXPECT_TRUE(!less(a, c) && !less(c, a)) << a << " " << b << " " << c;
                }
            }
        }
    }
}

TEST_F(SortListTest, HeadingClicksAlternateAndMoveTheArrow)
{
    // The rows are b/0, c/1 and a/2. After the first click "b" moves from row 0 to row 1, which
    // the selection and the "0" in column 1 both confirm.
    Fill({"b", "c", "a"});
    ASSERT_TRUE(dlg.SelectRow(kList, 0)); // "b"
    ASSERT_TRUE(dlg.ClickHeader(kList, 0));
    EXPECT_THAT(Column(0), ElementsAre("a", "b", "c"));
    EXPECT_EQ(dlg.Control(kList)->sortColumn, 0);
    EXPECT_TRUE(dlg.Control(kList)->sortAscending);
    // The selection moves with its row, and the copies of the texts with theirs.
    EXPECT_EQ(dlg.ListFirstSelected(kList), 1);
    EXPECT_EQ(dlg.list.GetItemText(1, 1), "0");
    ASSERT_TRUE(dlg.ClickHeader(kList, 0));
    EXPECT_THAT(Column(0), ElementsAre("c", "b", "a"));
    EXPECT_FALSE(dlg.Control(kList)->sortAscending);
    ASSERT_TRUE(dlg.ClickHeader(kList, 0));
    EXPECT_TRUE(dlg.Control(kList)->sortAscending);
    ASSERT_TRUE(dlg.ClickHeader(kList, 0));
    // The fourth click leaves column 0 descending, so the ascending start of column 1 below cannot
    // be a leftover.
    ASSERT_FALSE(dlg.list.SortAscending());
    // Another column starts ascending, whatever the last direction was.
    ASSERT_TRUE(dlg.ClickHeader(kList, 1));
    EXPECT_EQ(dlg.Control(kList)->sortColumn, 1);
    EXPECT_TRUE(dlg.Control(kList)->sortAscending);
    EXPECT_THAT(Column(1), ElementsAre("0", "1", "2"));
    // There are only columns 0 and 1, so a click on heading 2 is refused.
    EXPECT_FALSE(dlg.ClickHeader(kList, 2));
}

TEST_F(SortListTest, WidthsAreKeptInListCtrls)
{
    Fill({"x"});
    ASSERT_TRUE(dlg.ResizeColumn(kList, 0, 55));
    dlg.list.SaveColumnInfo();
    // The entry name is the control id, kList, in decimal.
    auto bytes = app->GetProfileBinary("ListCtrls", "1027");
    ASSERT_TRUE(bytes);
    // Little-endian 32-bit values: the column count 2, then the widths 55 and 50.
    EXPECT_THAT(*bytes, ElementsAre(2, 0, 0, 0, 55, 0, 0, 0, 50, 0, 0, 0));
    EXPECT_NE(mvtest::ReadFile(home->ConfigFile()).find("[ListCtrls]"), std::string::npos);

    ListDialog again;
    again.InitDialog();
    // Headings come before LoadColumnInfo, which needs the columns to compare with the stored
    // count. They set 100 and 50, so a width of 55 can only come from the store.
    ASSERT_TRUE(again.list.SetHeadings("Value,100;Row,50"));
    again.list.LoadColumnInfo();
    EXPECT_EQ(again.ListColumnWidth(kList, 0), 55);
    EXPECT_EQ(again.ListColumnWidth(kList, 1), 50);

    // A stored count other than the columns present, or a value cut short, changes nothing.
    for (const std::vector<uint8_t>& stored :
         {std::vector<uint8_t>{3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0},
          std::vector<uint8_t>{2, 0, 0, 0, 9}, std::vector<uint8_t>{}})
    {
        // The three values are a count of 3 for two columns, a count of 2 followed by a single
        // byte of the first width, and no bytes at all. Each must leave the widths from the
        // headings, 100 and 50.
        app->WriteProfileBinary("ListCtrls", "1027", stored);
        ListDialog other;
        other.InitDialog();
        ASSERT_TRUE(other.list.SetHeadings("Value,100;Row,50"));
        other.list.LoadColumnInfo();
        EXPECT_EQ(other.ListColumnWidth(kList, 0), 100);
        EXPECT_EQ(other.ListColumnWidth(kList, 1), 50);
    }
}

} // namespace repotest
