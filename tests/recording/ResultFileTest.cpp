// The results companion: its path, its silent absence, its own create message and RR export.
#include "recording/ResultFile.h"
#include "EcgBytes.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace ecgtest;
namespace fs = std::filesystem;

namespace
{

// Check that CResultFile stores results in the same layout as a recording and adds its own
// behaviour. Files are created, filled, finished and reopened in the temporary home folder, and
// their bytes are read by hand. Message boxes are announced through boxes.Expect before the call
// that shows them.
class ResultFileTest : public mvtest::HomeTest
{
};

TEST_F(ResultFileTest, PathBesideTheRecording)
{
    EXPECT_EQ(CResultFile::PathFor("/data/Rex_0001_00002_20240101_101010.ecg"),
              fs::path("/data/Rex_0001_00002_20240101_101010.pda"));
}

TEST_F(ResultFileTest, MissingCompanionOpensFalseWithoutMessage)
{
    CResultFile r;
    EXPECT_FALSE(r.OpenForUpdate(home->Root() / "none.pda", 1));
    EXPECT_FALSE(r.IsOpen());
    r.Close();
}

TEST_F(ResultFileTest, SameLayoutAsARecording)
{
    const fs::path path = home->Root() / "a.pda";
    CResultFile r;
    ASSERT_EQ(r.Create(path), 1);
    // Set after Create, so it reaches the file only if the header is written again by the time
    // FinishCreate returns.
    r.GetRecordingInfo().ecgMode = 4;
    EcgRecord rec;
    rec.SetChannel(0, 1.25f);
    rec.code = 1;
    rec.value = 500;
    ASSERT_TRUE(r.AppendRecords(&rec, 1));
    ASSERT_TRUE(r.FinishCreate());
    const std::string bytes = mvtest::ReadFile(path);
    ASSERT_EQ(bytes.size(), 110016u);
    EXPECT_EQ(bytes.substr(0, 10), Magic(2));
    EXPECT_EQ(Get32(bytes, 671 + 20), 4u);
    // The value lies behind three 4-byte channels and the 2-byte code, at offset 14.
    EXPECT_EQ(Get16(bytes, 110000 + 14), 500);

    ASSERT_TRUE(r.OpenForUpdate(path, 1));
    EXPECT_EQ(r.GetRecordCount(), 1);
    EXPECT_EQ(r.GetRecordingInfo().ecgMode, 4);
    EcgRecord got;
    EXPECT_EQ(r.GetRecord(got, 1), rec);
    EXPECT_EQ(r.PatchCode(1, 5, 9), 0);
    // Read again through the class, so the patched code must be visible without reopening.
    EXPECT_EQ(r.GetRecord(got, 1).code, 5);

    boxes.Expect("Could not open result file !");
    EXPECT_EQ(r.Create(home->Root() / "no" / "dir.pda"), 0);
    boxes.Expect("Could not open file !");
    EXPECT_FALSE(r.SaveAll(home->Root() / "no" / "dir.pda", false));
}

TEST_F(ResultFileTest, RrExportSkipsTheFirstBeatAndBeatsAfterMarkers)
{
    std::string s = Header(2);
    AddSample(s, 310, 1); // first normal beat: skipped
    AddSample(s, 320, 1);
    AddSample(s, 330, 13); // other class: ignored
    AddRecord(s, 0, 0, 0, -2, 3);
    AddSample(s, 340, 1); // after a marker: skipped
    AddSample(s, 350, 1);
    const fs::path path = home->Root() / "b.pda";
    mvtest::WriteFile(path, s);
    CResultFile r;
    ASSERT_TRUE(r.OpenForUpdate(path, 1));
    // The result 1 is no row count: of 310, 320, 330, 340 and 350 the rows 320 and 350 are
    // written.
    ASSERT_EQ(r.ExportRrIntervals(home->Root() / "rr.txt"), 1);
    EXPECT_EQ(mvtest::ReadFile(home->Root() / "rr.txt"),
              "Counter;Channel1;Channel2;Channel3;RateB2B\n320\n350\n");
}

} // namespace
