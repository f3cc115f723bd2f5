// The combo-box toolbar classes, the Print Setup command and the document's serialisation.
#include "app/EcgApp.h"
#include "app/EcgDoc.h"
#include "app/MainFrm.h"
#include "app/ToolBarWithCombo.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Print.h"
#include "platform/ui/ScriptedFrameHost.h"
#include "res/Resource.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sstream>

namespace
{

// Checks the list rules of the combo box, its place on the toolbar, the Print Setup command and
// the document's empty serialisation. Texts turns a list of literals into the vector type that
// Items returns, so whole lists can be compared in order. The toolbar and print tests work in a
// temporary home, and the print fixture puts scripted backends in place of real dialogs.
std::vector<std::string> Texts(std::initializer_list<const char*> items)
{
    return {items.begin(), items.end()};
}

} // namespace

TEST(SmartComboBoxTest, LatestTextOnTopWithoutDuplicatesAndAtMostTenEntries)
{
    CSmartComboBox box;
    // Empty text is refused with -1 and leaves the list alone; an accepted text returns its index,
    // 0 for the top.
    EXPECT_EQ(box.AddString(""), -1);
    EXPECT_EQ(box.GetCount(), 0);
    for (const char* t : {"a", "b", "c"})
        EXPECT_EQ(box.AddString(t), 0);
    EXPECT_EQ(box.Items(), Texts({"c", "b", "a"}));
    box.AddString("a");
    EXPECT_EQ(box.Items(), Texts({"a", "c", "b"}));

    // Three entries and seven new ones fill the list to its limit of ten. From the top it is n6 to
    // n0, a, c, b, so "b" is the next to go.
    for (int i = 0; i < 7; ++i)
        box.AddString("n" + std::to_string(i));
    ASSERT_EQ(box.GetCount(), 10);
    EXPECT_EQ(box.Items().back(), "b");
    box.AddString("new");
    EXPECT_EQ(box.GetCount(), 10);
    EXPECT_EQ(box.Items().front(), "new");
    EXPECT_EQ(box.Items().back(), "c") << "the oldest entry is dropped";
    // A text already in a full list only moves: nothing else is dropped.
    box.AddString("n3");
    EXPECT_EQ(box.GetCount(), 10);
    EXPECT_EQ(box.Items().front(), "n3");
    EXPECT_EQ(box.Items().back(), "c");
}

TEST(SmartComboBoxTest, InsertStringMovesItsIndexPastARemovedDuplicate)
{
    CSmartComboBox box;
    for (const char* t : {"d", "c", "b", "a"})
        box.AddString(t); // a b c d
    // The old "a" at index 0 is removed first, which moves the entries behind it up by one, so the
    // requested index 3 becomes 2.
    EXPECT_EQ(box.InsertString(3, "a"), 2);
    EXPECT_EQ(box.Items(), Texts({"b", "c", "a", "d"}));
    // Here the old "d" lies behind the requested place, at index 3, so its removal does not shift
    // index 1.
    EXPECT_EQ(box.InsertString(1, "d"), 1);
    EXPECT_EQ(box.Items(), Texts({"b", "d", "c", "a"}));
    EXPECT_EQ(box.InsertString(1, ""), -1);
}

TEST(ToolBarWithComboTest, ComboSitsOverItsButtonAndKeepsTheSelection)
{
    mvtest::TempHome home;
    ui::CWinApp app("Mirovanta-Ecg");
    app.SetRegistryKey("Talvo-Telemedicine");
    CToolBarWithCombo bar(2);
    EXPECT_EQ(bar.m_strSection, "Options2");
    // A number without a section of its own falls back to plain "Options".
    EXPECT_EQ(CToolBarWithCombo(9).m_strSection, "Options");
    bar.SetDescription(res::MainToolBar());
    // Button 3 follows two buttons (31 pixels each) and a separator (8).
    ASSERT_TRUE(bar.CreateComboBox(bar.m_wndCombo1, 3, 1000, 120));
    const CSmartComboBox::Placement& p = bar.m_wndCombo1.m_placement;
    EXPECT_TRUE(p.created);
    EXPECT_EQ(p.id, 1000u);
    // The button spans 70 to 101: 2 times 31 plus 8, then 31 more. The box starts 7 pixels inside
    // its left edge and ends 27 beyond its right.
    EXPECT_EQ(p.left, 70 + 7);
    EXPECT_EQ(p.right, 101 + 27);
    EXPECT_EQ(p.top, 5);
    EXPECT_EQ(p.bottom, 125);
    // The bar has no button 99, so the call fails and leaves the second box without a placement.
    EXPECT_FALSE(bar.CreateComboBox(bar.m_wndCombo2, 99, 1001, 120));
    EXPECT_FALSE(bar.m_wndCombo2.m_placement.created);

    bar.m_wndCombo1.AddString("Lead I");
    bar.m_wndCombo1.AddString("Lead II");
    bar.m_wndCombo1.SetCurSel(1);
    // The command is reported as not handled, yet the selection must be saved. The latest text is
    // on top, so index 1 is "Lead I".
    EXPECT_FALSE(bar.OnCommand(res::ID_GRID));
    EXPECT_EQ(app.GetProfileInt("Options2", "Overview", -5), 1);
}

class PrintSetupTest : public mvtest::HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        ui::SetDialogBackend(&dialogs);
        ui::SetPrintDialogBackend(&printDialogs);
    }
    void TearDown() override
    {
        // The application goes first, while the backends and the host it uses are still there. The
        // backends are raw pointers to members of this fixture, so they must be cleared before it
        // ends.
        app.reset();
        ui::SetPrintDialogBackend(nullptr);
        ui::SetDialogBackend(nullptr);
        HomeTest::TearDown();
    }
    ui::ScriptedFrameHost host;
    ui::ScriptedDialogs dialogs;
    ui::ScriptedPrintDialogs printDialogs;
    std::unique_ptr<CEcgApp> app;
};

TEST_F(PrintSetupTest, PrintSetupCommandRunsTheSetupDialogThroughThePrintLayer)
{
    app = std::make_unique<CEcgApp>();
    app->SetFrameHost(&host);
    ASSERT_TRUE(app->InitInstance());
    EXPECT_TRUE(app->m_pMainFrame->OnCommand(ui::ID_FILE_PRINT_SETUP));
    EXPECT_EQ(printDialogs.setups, 1);
    ui::CCmdUI c(ui::ID_FILE_PRINT_SETUP);
    app->m_pMainFrame->OnUpdateCmdUI(c);
    EXPECT_TRUE(c.m_bEnabled);
    // Without a dialog backend the command does nothing and reports no success.
    ui::SetPrintDialogBackend(nullptr);
    EXPECT_FALSE(ui::RunPrintSetup());
}

TEST(EcgDocTest, SerializeStoresAndReadsNothing)
{
    CEcgDoc doc;
    std::stringstream stream;
    ui::CArchive store(stream, ui::CArchive::store);
    doc.Serialize(store);
    EXPECT_TRUE(stream.str().empty());
    std::stringstream full("data");
    ui::CArchive load(full, ui::CArchive::load);
    doc.Serialize(load);
    // The read position is still 0, so loading took nothing from the stream.
    EXPECT_EQ(full.tellg(), 0);
}
