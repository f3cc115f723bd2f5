// The command tests' fixture: scripted dialogs, recording files shown in the view.
#include "ViewFixture.h"

#include "recording/Fclass.h"
#include "res/Resource.h"

namespace viewtest
{

// Surrounds each test with scripted dialogs and supplies recordings and lookups to it. The base
// fixture comes up first, because the settings written here need its app, and goes down last. A
// test usually passes MakeRecording's file to ShowRecording, which opens it in a view and draws
// the first page. TearDown then compares the dialogs that were scripted with those that appeared.
void ViewTest::SetUp()
{
    ViewFixture::SetUp();
    // Every view reads the DICOM settings afresh.
    app->WriteProfileString("Options", "Institution Name", "Clinic");
    ui::SetDialogBackend(&dialogs);
    CEcgView::SetDialogResourceFinder(res::FindDialog);
}

void ViewTest::TearDown()
{
    // These failures are not fatal, so the global hooks below are still removed.
    for (int id : dialogs.Unexpected())
        ADD_FAILURE() << "unexpected dialog " << id;
    for (int id : dialogs.Unconsumed())
        ADD_FAILURE() << "dialog not shown: " << id;
    CEcgView::SetDialogResourceFinder(nullptr);
    ui::SetDialogBackend(nullptr);
    ViewFixture::TearDown();
}

// Special records are numbered from 1, so an index must lie in 1 to count; index 1000 changes
// records[999]. They keep their wave samples and get just a code and value, and a later entry for
// the same index wins.
std::filesystem::path ViewTest::MakeRecording(int count, const std::vector<FixtureRecord>& special)
{
    // The counter gives each recording of a test its own file.
    std::filesystem::path file = home->Root() / ("fixture" + std::to_string(++fileCounter) + ".ecg");
    Fclass out;
    EXPECT_EQ(out.Create(file), 1);
    std::vector<EcgRecord> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        // A slow wave on every lead, so the traces hold something to filter.
        float v = float((i % 500) - 250);
        records[size_t(i)].SetChannel(0, v);
        records[size_t(i)].SetChannel(1, v / 2);
        records[size_t(i)].SetChannel(2, v / 3);
    }
    for (const FixtureRecord& r : special)
    {
        records[size_t(r.index - 1)].code = int16_t(r.code);
        records[size_t(r.index - 1)].value = uint16_t(r.value);
    }
    EXPECT_TRUE(out.AppendRecords(records.data(), records.size()));
    EXPECT_TRUE(out.FinishCreate());
    return file;
}

void ViewTest::ShowRecording(TestView& view, const std::filesystem::path& file)
{
    // On failure this leaves only the helper; the calling test goes on.
    ASSERT_TRUE(view.m_ecgFile.OpenForUpdate(file, 1));
    view.m_bEcgOpen = true;
    view.m_ecgDate = mv::DateTime{2024, 3, 2, 14, 5, 9};
    view.m_rcTraces = ViewRect{100, 50, 1100, 550};
    view.m_hScrollBar.enabled = true;
    view.ShowPage(0, 0);
    view.UpdateOverviewScrollBar(0);
}

ui::CCmdUI ViewTest::Update(CEcgView& view, unsigned id)
{
    ui::CCmdUI cmdUI(id);
    // A missing handler fails the test, but the state is still returned.
    EXPECT_TRUE(view.OnUpdateCmdMsg(cmdUI)) << "no handler for " << id;
    return cmdUI;
}

int ViewTest::SettingInt(const std::string& section, const std::string& entry, int def)
{
    return app->GetProfileInt(section, entry, def);
}

} // namespace viewtest
