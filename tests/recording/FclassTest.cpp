// The recording file class: create, append, finish, reopen, window paging, patching and copying.
#include "recording/Fclass.h"
#include "EcgBytes.h"
#include "platform/UniqueFd.h"
#include "support/TempHome.h"

#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace ecgtest;
namespace fs = std::filesystem;

namespace
{

// Recordings are built byte by byte or through Create, driven through Fclass, and then judged by
// reading the file back from disk. RichFixture and Sample number their records in the same way, so
// record k of a fixture file must equal Sample(k). Fclass holds the header blocks and one window
// of records in memory; several tests reopen the file because a copy clears the held blocks. Where
// a call is meant to fail with a message, boxes.Expect comes before it. The fsync hook outlives
// the call it is set for, so a test that sets it must also reset it.
class FclassTest : public mvtest::HomeTest
{
protected:
    fs::path File(const std::string& name) const { return home->Root() / name; }

    // A version 2 fixture with a patient, a recording block with bytes in the kept spans, two comments
    // (one filling its whole entry) and n sample records numbered 1 .. n.
    std::string RichFixture(int n)
    {
        // The offsets used here are those of the file: patient block at 10, recording block at
        // 671, comment table at 10000, records from 110000.
        std::string s = Header(2);
        PutText(s, 10, "Bello");
        PutText(s, 10 + 105, "Meier");
        PutText(s, 10 + 595, "PID-7");
        Put32(s, 671 + 20, 2);
        // Offsets 30 and 91 of the recording block lie in the spans that are kept but have no
        // named field; a copy that rebuilt the block from its fields would lose these letters.
        s[671 + 30] = 'k';
        s[671 + 91] = 'e';
        PutText(s, 671 + 44, "20240301");
        Put32(s, 10000, 2);
        // Entry 0 carries the number, while the first comment's text sits in entry 1;
        // GetComment(text, 0) therefore reads from 10000 + 456 + 4.
        Put32(s, 10000 + 456, 11);
        PutText(s, 10000 + 456 + 4, "arrhythmia");
        // 452 characters fill the text up to 10000 + 3 * 456, where the next entry begins, so no
        // zero ends it.
        PutText(s, 10000 + 2 * 456 + 4, std::string(452, 'c'));
        // Every seventh record is a beat: record 14 gets code 1 and value 14, record 15 gets code
        // 0 and value 0.
        for (int k = 1; k <= n; ++k)
            AddSample(s, k, k % 7 == 0 ? 1 : 0);
        return s;
    }

    // The sample record k of the fixtures.
    static EcgRecord Sample(int k)
    {
        // Uses the same rule for code and value as RichFixture; the two must change together.
        std::string s;
        AddSample(s, k, k % 7 == 0 ? 1 : 0);
        return EcgRecord::Decode(reinterpret_cast<const unsigned char*>(s.data()));
    }
};

TEST_F(FclassTest, CreateAppendFinishGivesTheLayoutAndReopens)
{
    const fs::path path = File("live.ecg");
    Fclass f;
    ASSERT_EQ(f.Create(path), 1);
    // The mode is set on the held block and reaches the file through FinishCreate, as the check of
    // bytes 671 to 762 below shows.
    f.GetRecordingInfo().ecgMode = 3;
    std::vector<EcgRecord> records;
    for (int k = 1; k <= 2500; ++k)
        records.push_back(Sample(k));
    // A record with a negative code holds integers in its channels, so it is filled with
    // SetChannelInt and later compared as 32-bit integers.
    EcgRecord marker;
    marker.code = ecg::CODE_STATUS;
    marker.SetChannelInt(0, -5);
    marker.SetChannelInt(2, 4094);
    marker.value = 0x7FF;
    records.push_back(marker);
    // Live recording writes in blocks of 1000 and single records alike.
    ASSERT_TRUE(f.AppendRecords(records.data(), 1000));
    for (size_t i = 1000; i < records.size(); ++i)
        ASSERT_TRUE(f.AppendRecord(records[i]));
    int syncs = 0;
    // The comma expression counts the call and then returns 0, which reports success.
    mv::SetFsyncHook([&](int) { return ++syncs, 0; });
    bool finished = f.FinishCreate();
    // Reset before the assertion: ASSERT_TRUE leaves the test on failure, and the hook would then
    // keep a reference to the dead local syncs.
    mv::SetFsyncHook({});
    ASSERT_TRUE(finished);
    EXPECT_GE(syncs, 1) << "a finished recording is on the disk before it counts as written";
    EXPECT_EQ(f.GetRecordingInfo().ecgMode, 1) << "finishing clears the held block";
    EXPECT_FALSE(f.FinishCreate()) << "nothing left to finish";

    const std::string bytes = mvtest::ReadFile(path);
    // 2500 samples and one marker give 110000 + 16 * 2501 = 150016 bytes.
    ASSERT_EQ(bytes.size(), 110000u + 16u * records.size());
    EXPECT_EQ(bytes.substr(0, 10), Magic(2));
    EXPECT_EQ(bytes.substr(10, 655), std::string(655, '\0'));
    EXPECT_EQ(bytes.substr(665, 6), std::string(6, '\0'));
    std::string info(92, '\0');
    Put32(info, 20, 3);
    EXPECT_EQ(bytes.substr(671, 92), info);
    EXPECT_EQ(bytes.substr(763, 110000 - 763), std::string(110000 - 763, '\0'));
    // Records are numbered from 1, so record 42 sits at index 41. It is a multiple of 7 and so has
    // code 1 and value 42.
    EXPECT_EQ(BitsFloat(Get32(bytes, 110000 + 16 * 41)), 42.0f);
    EXPECT_EQ(static_cast<int16_t>(Get16(bytes, 110000 + 16 * 41 + 12)), 1);
    EXPECT_EQ(Get16(bytes, 110000 + 16 * 41 + 14), 42);
    const size_t last = 110000 + 16 * 2500;
    EXPECT_EQ(static_cast<int32_t>(Get32(bytes, last)), -5);
    EXPECT_EQ(Get32(bytes, last + 8), 4094u);
    // 0xFF9B is -101 as a signed 16-bit number, the code of the marker.
    EXPECT_EQ(Get16(bytes, last + 12), 0xFF9B);

    // A second object starts with nothing held, so what it returns must come from the file.
    Fclass r;
    ASSERT_TRUE(r.OpenForUpdate(path, 1));
    EXPECT_EQ(r.GetVersion(), 2);
    ASSERT_EQ(r.GetRecordCount(), 2501);
    EXPECT_EQ(r.GetRecordingInfo().ecgMode, 3);
    EcgRecord got;
    for (uint32_t i = 1; i <= 2501; ++i)
        ASSERT_EQ(r.GetRecord(got, i), records[i - 1]) << i;
}

TEST_F(FclassTest, WindowPagesAcrossItsEdges)
{
    const fs::path path = File("w.ecg");
    mvtest::WriteFile(path, RichFixture(2100));
    Fclass f;
    ASSERT_TRUE(f.OpenForUpdate(path, 1));
    EcgRecord r;
    // The first read loads a window that starts at the requested record and spans up to 1000
    // records, here 1000 to 1999.
    EXPECT_EQ(f.GetRecord(r, 1000), Sample(1000));
    EXPECT_EQ(f.GetWindowStart(), 1000u);
    EXPECT_EQ(f.GetRecord(r, 1001), Sample(1001));
    EXPECT_EQ(f.GetWindowStart(), 1000u) << "1001 lies inside the window loaded at 1000";
    // 2000 is the first record past that window, so this read has to load a new one.
    EXPECT_EQ(f.GetRecord(r, 2000), Sample(2000));
    EXPECT_EQ(f.GetRecord(r, 1), Sample(1));
    // With the window at 1 to 1000, record 1000 is its last entry and must not cause a reload.
    EXPECT_EQ(f.GetRecord(r, 1000), Sample(1000));
    EXPECT_EQ(f.GetWindowStart(), 1u);
    // One past the edge reloads, and the window starts at the record asked for, not at a multiple
    // of 1000.
    EXPECT_EQ(f.GetRecord(r, 1001), Sample(1001));
    EXPECT_EQ(f.GetWindowStart(), 1001u);
    // A record before the start also reloads: 999 is below 1001, and the new window runs from 999
    // to 1998.
    EXPECT_EQ(f.GetRecord(r, 999), Sample(999));
    EXPECT_EQ(f.GetWindowStart(), 999u);
    EXPECT_EQ(f.GetWindowCount(), 1000u);
    EXPECT_EQ(f.GetRecord(r, 2100), Sample(2100));
    EXPECT_EQ(f.GetWindowCount(), 1u) << "the last window holds only what the file has";
    // Outside the recording nothing is read and the record is empty.
    for (uint32_t bad : {0u, 2101u, 0xFFFFFFFFu})
        EXPECT_EQ(f.GetRecord(r, bad), EcgRecord{}) << bad;
}

TEST_F(FclassTest, PatchesReachTheFileAndTheWindow)
{
    const fs::path path = File("p.ecg");
    mvtest::WriteFile(path, RichFixture(1500));
    Fclass f;
    ASSERT_TRUE(f.OpenForUpdate(path, 1));
    EcgRecord r;
    // Loads the window 10 to 1009, so of the two patches below the first falls inside it and the
    // second outside.
    f.GetRecord(r, 10);
    EXPECT_EQ(f.PatchCode(20, 13, 612), 0);
    EXPECT_EQ(f.PatchValue(1200, -3.5f), 0);
    EXPECT_EQ(f.GetWindowStart(), 10u) << "a patch inside the window needs no reload";
    // Read again through the window, which must already show the patch, since the start stays at
    // 10. Channel 0 still holds 20, as PatchCode touches the code and value alone.
    f.GetRecord(r, 20);
    EXPECT_EQ(r.code, 13);
    EXPECT_EQ(r.value, 612);
    EXPECT_EQ(r.Channel(0), 20.0f);
    EXPECT_EQ(f.GetWindowStart(), 10u);
    // Valid records run from 1 to 1500; the numbers just outside are refused with -1.
    EXPECT_EQ(f.PatchCode(0, 1, 1), -1);
    EXPECT_EQ(f.PatchCode(1501, 1, 1), -1);

    std::string expected = RichFixture(1500);
    // Record 20 begins at 110000 + 16 * 19, with its code at byte 12 and its value at byte 14.
    Put16(expected, 110000 + 16 * 19 + 12, 13);
    Put16(expected, 110000 + 16 * 19 + 14, 612);
    // PatchValue puts its float into the third channel, at byte 8 of record 1200, and the record
    // has code 0 and value 0 afterwards.
    Put32(expected, 110000 + 16 * 1199 + 8, FloatBits(-3.5f));
    Put16(expected, 110000 + 16 * 1199 + 12, 0);
    Put16(expected, 110000 + 16 * 1199 + 14, 0);
    // A patch is in the file at once, not only when the file is closed.
    EXPECT_TRUE(SameBytes(mvtest::ReadFile(path), expected));
    f.Close();
    EXPECT_TRUE(SameBytes(mvtest::ReadFile(path), expected));
    EXPECT_EQ(f.PatchCode(1, 1, 1), -1) << "closed";
}

TEST_F(FclassTest, SaveAllCopiesByteForByte)
{
    const fs::path src = File("src.ecg");
    // 2345 records are more than two windows of 1000 and end in a partial one, so the copy has to
    // get past both kinds of edge.
    const std::string fixture = RichFixture(2345);
    mvtest::WriteFile(src, fixture);
    Fclass f;
    ASSERT_TRUE(f.OpenForImport(src, 1));
    EXPECT_EQ(ecg::Text(f.GetPatientInfo().pname), "Bello");
    ASSERT_TRUE(f.SaveAll(File("with.ecg"), true));
    EXPECT_TRUE(SameBytes(mvtest::ReadFile(File("with.ecg")), fixture));
    EXPECT_EQ(f.GetRecordingInfo().ecgMode, 1) << "the copy clears the held blocks";

    // The first copy cleared the held blocks; without reopening, the second would not have the
    // recording block and comments of the source to write.
    ASSERT_TRUE(f.OpenForImport(src, 1));
    ASSERT_TRUE(f.SaveAll(File("without.ecg"), false));
    std::string expected = fixture;
    // With false the 655 bytes of the patient block become zero, while the file keeps its length
    // and all other bytes.
    PutText(expected, 10, std::string(655, '\0'));
    EXPECT_TRUE(SameBytes(mvtest::ReadFile(File("without.ecg")), expected));
}

TEST_F(FclassTest, SaveRangeCopiesClampsAndRefuses)
{
    const fs::path src = File("src.ecg");
    const std::string fixture = RichFixture(50);
    mvtest::WriteFile(src, fixture);
    Fclass f;
    ASSERT_TRUE(f.OpenForUpdate(src, 1));
    // Header of a range copy: no patient, the source's recording block and comments.
    std::string head = fixture.substr(0, 110000);
    PutText(head, 10, std::string(655, '\0'));
    // Cuts records first to last, both included, from the fixture: body(5, 9) takes 80 bytes from
    // offset 110064.
    auto body = [&](int first, int last)
    {
        return fixture.substr(110000 + 16 * static_cast<size_t>(first - 1),
                              16 * static_cast<size_t>(last - first + 1));
    };

    struct
    {
        // from and to are the arguments, with the upper one excluded; first and last are the
        // records expected in the copy, both included.
        int from, to, result, first, last;
    } cases[] = {
        {10, 5, 1, 5, 9},    // swapped, the larger excluded
        {1, 51, 1, 1, 50},   // the whole recording
        {48, 60, 1, 48, 50}, // past the end: clamped to the last record
        {0, 3, 1, 1, 2},     // index 0 is not a record
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        // Reloads the held blocks from the source before each copy, since head expects the
        // source's recording block and comments.
        ASSERT_TRUE(f.OpenForUpdate(src, 1));
        EXPECT_EQ(f.SaveRange(File("cut.ecg"), c.from, c.to), c.result);
        // The same target is reused, so a shorter copy must also drop the old tail: the 50 records
        // of the second case are followed by 3 in the next.
        EXPECT_TRUE(SameBytes(mvtest::ReadFile(File("cut.ecg")),
                              head + (c.last >= c.first ? body(c.first, c.last) : "")));
    }
    // An empty range gives a file of the header blocks only: the gap before 110000 is never written.
    ASSERT_TRUE(f.OpenForUpdate(src, 1));
    // 101200 is the end of the comment table, 10000 + 91200.
    EXPECT_EQ(f.SaveRange(File("cut.ecg"), 7, 7), 1);
    EXPECT_TRUE(SameBytes(mvtest::ReadFile(File("cut.ecg")), head.substr(0, 101200)));
    // Longer than the recording: refused, and again only the header blocks.
    ASSERT_TRUE(f.OpenForUpdate(src, 1));
    // What counts is the length of the range: 52 - 1 = 51 exceeds the 50 records, while 48 to 60
    // above spans only 12 and is clamped. The target file is created even though the result is 0.
    EXPECT_EQ(f.SaveRange(File("cut.ecg"), 1, 52), 0);
    EXPECT_TRUE(SameBytes(mvtest::ReadFile(File("cut.ecg")), head.substr(0, 101200)));
}

TEST_F(FclassTest, OlderVersionsAndTheHeaderlessForm)
{
    // Version 1: records at 1000, no comments even when bytes at 10000 hold some.
    std::string v1 = Header(1);
    Put32(v1, 671 + 20, 0);
    PutText(v1, 10, "Rex");
    for (int k = 1; k <= 700; ++k)
        AddSample(v1, k);
    // In version 1 offset 10000 lies among the records: it is the third channel of record 563,
    // because (10000 - 1000) / 16 is 562.5. The text further on overwrites parts of records 592
    // and 593, so the reads below use records 1 and 700.
    Put32(v1, 10000, 5);
    PutText(v1, 10000 + 456 + 4, "not a comment");
    mvtest::WriteFile(File("v1.ecg"), v1);
    Fclass f;
    ASSERT_TRUE(f.OpenForUpdate(File("v1.ecg"), 1));
    EXPECT_EQ(f.GetVersion(), 1);
    EXPECT_EQ(f.GetRecordCount(), 700);
    EXPECT_EQ(f.GetRecordingInfo().ecgMode, 0);
    EXPECT_EQ(ecg::Text(f.GetPatientInfo().pname), "Rex");
    EXPECT_EQ(f.GetComments()[0].number, 0);
    char text[451];
    f.GetComment(text, 0);
    EXPECT_STREQ(text, "");
    EcgRecord r;
    EXPECT_EQ(f.GetRecord(r, 1).Channel(0), 1.0f);
    EXPECT_EQ(f.GetRecord(r, 700).Channel(0), 700.0f);

    // AA AA AA AA 55 55 55 55 00 03 is no header: records start at 0 and the blocks are kept as held.
    std::string v0 = Magic(3);
    v0.append(6, '\0');
    AddSample(v0, 9);
    v0 += "abc";
    mvtest::WriteFile(File("v0.ecg"), v0);
    ASSERT_TRUE(f.OpenForUpdate(File("v0.ecg"), 1));
    EXPECT_EQ(f.GetVersion(), 0);
    EXPECT_EQ(f.GetRecordCount(), 2);
    // Still the name loaded from the version 1 file, because a file without a header does not
    // replace the held blocks.
    EXPECT_EQ(ecg::Text(f.GetPatientInfo().pname), "Rex");
    // Compares raw bits: the first four bytes are the start of the magic, not a meaningful channel
    // value.
    EXPECT_EQ(f.GetRecord(r, 1).channel[0], Get32(v0, 0));
    EXPECT_EQ(f.GetRecord(r, 2).Channel(0), 9.0f);
}

TEST_F(FclassTest, ByteReadingHeaderRewriteAndRecordingBlock)
{
    const fs::path path = File("up.ecg");
    const std::string fixture = RichFixture(30);
    mvtest::WriteFile(path, fixture);
    Fclass f;
    ASSERT_TRUE(f.OpenForUpdate(path, 1));
    // The accented letter takes two bytes in UTF-8, so the name is 8 bytes long and is padded with
    // 52 zeros to the field's 60.
    ecg::SetText(f.GetPatientInfo().pname, "Bello \xC3\xA9");
    // 80 characters do not fit into 60 bytes; 59 and a zero remain.
    ecg::SetText(f.GetPatientInfo().olastname, std::string(80, 'M'));
    f.Seek(0);
    EXPECT_EQ(f.RewriteHeader(), 1);
    // A reference to the held block: the edits below stay in memory until WriteRecordingInfo puts
    // them into the file.
    RecordingInfo& info = f.GetRecordingInfo();
    ecg::SetText(info.date, "20240315");
    ecg::SetText(info.time, "101112");
    info.uploadDone = 1;
    EXPECT_TRUE(f.WriteRecordingInfo());

    std::string expected = fixture;
    PutText(expected, 10, std::string("Bello \xC3\xA9") + std::string(52, '\0'));
    PutText(expected, 10 + 105, std::string(59, 'M') + '\0');
    // Expected texts are padded to the full width of the field, 12 bytes for the date and 8 for
    // the time, so leftovers of an older text would show up.
    PutText(expected, 671 + 44, std::string("20240315") + std::string(4, '\0'));
    PutText(expected, 671 + 56, std::string("101112") + std::string(2, '\0'));
    Put16(expected, 671 + 64, 1);

    std::string read;
    f.Seek(0);
    // ReadByte gives 0 to 255 for data and a negative number at the end, so a byte of 0xFF does
    // not stop the loop. Reading before Close shows that the changes are visible through the same
    // object.
    for (int b = f.ReadByte(); b >= 0; b = f.ReadByte())
        read.push_back(static_cast<char>(b));
    EXPECT_TRUE(SameBytes(read, expected));
    EXPECT_EQ(f.ReadByte(), -1);
    f.Seek(3);
    EXPECT_EQ(f.ReadByte(), 0xAA) << "the stream stays usable after the end";
    // Position 3 plus the one byte just read.
    EXPECT_EQ(f.Tell(), 4);
    f.Close();
    EXPECT_TRUE(SameBytes(mvtest::ReadFile(path), expected));
    EXPECT_EQ(f.Tell(), -1);
}

TEST_F(FclassTest, HeaderBlocksAreWrittenOnlyWhereTheFilesVersionHasThem)
{
    const std::string v2 = RichFixture(30);
    // 763 is the end of the recording block (671 + 92). The version 1 file keeps those bytes, is
    // padded to its 1000-byte header and then takes the same records; the next line changes its
    // version byte to match.
    std::string v1 = v2.substr(0, 763) + std::string(1000 - 763, '\0') + v2.substr(110000);
    v1[9] = 1;
    const struct
    {
        const char* name;
        std::string bytes;
        int header, info, comments; // what RewriteHeader, WriteRecordingInfo, WriteComments give
    } cases[] = {
        {"version 2", v2, 1, 1, 1},
        {"version 1", v1, 1, 1, 0},
        {"version 0", v2.substr(110000), 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path path = File("v.ecg");
        mvtest::WriteFile(path, c.bytes);
        Fclass f;
        ASSERT_TRUE(f.OpenForUpdate(path, 1));
        ecg::SetText(f.GetPatientInfo().pname, "Rex");
        f.GetRecordingInfo().uploadDone = 1;
        f.Seek(0);
        EXPECT_EQ(f.RewriteHeader(), c.header);
        EXPECT_EQ(f.WriteRecordingInfo(), c.info == 1);
        // Each write must refuse a block the version does not have. In version 0 a header at
        // offset 0 would overwrite the first records.
        EXPECT_EQ(f.WriteComments(), c.comments == 1);
        f.Close();
        const std::string now = mvtest::ReadFile(path);
        // Writing the comment table at 10000 into the version 1 file, which is only 1480 bytes
        // long, would make it grow.
        ASSERT_EQ(now.size(), c.bytes.size());
        EXPECT_EQ(now.substr(0, 10), c.bytes.substr(0, 10)) << "the magic and version stay";
        // The comparison starts where the records of this version begin, with the version read
        // from byte 9 of the file itself.
        const size_t data = c.header ? (now[9] == 1 ? 1000 : 110000) : 0;
        EXPECT_TRUE(SameBytes(now.substr(data), c.bytes.substr(data))) << "the records stay";
        if (c.header)
        {
            // The length 4 keeps the zero in the string, which shows that the shorter name is
            // terminated and no letter of \"Bello\" follows it directly.
            EXPECT_EQ(now.substr(10, 4), std::string("Rex\0", 4));
        }
    }
}

TEST_F(FclassTest, CommentsAreReadWithinTheirFields)
{
    const fs::path path = File("c.ecg");
    mvtest::WriteFile(path, RichFixture(3));
    Fclass f;
    ASSERT_TRUE(f.OpenForUpdate(path, 1));
    // 450 characters and the terminating zero.
    char text[451];
    f.GetComment(text, 0);
    EXPECT_STREQ(text, "arrhythmia");
    f.GetComment(text, 1);
    EXPECT_EQ(std::string(text), std::string(450, 'c')) << "an unterminated text stops at 450";
    // Text n lives in entry n + 1 of the 200 entries, so 198 is the last valid index and 199 would
    // fall past the table.
    for (int bad : {-1, 199, 100000})
    {
        // A visible character first, so that an empty result proves GetComment wrote the
        // terminator itself.
        text[0] = 'x';
        f.GetComment(text, bad);
        EXPECT_STREQ(text, "");
    }
    f.SetComment("new", 5);
    // Storing text 5 sets the number in entry 0 to 6, one more than the index; the fixture had 2
    // there.
    EXPECT_EQ(f.GetComments()[0].number, 6);
    f.SetComment(std::string(451, 'l'), 6);
    f.GetComment(text, 6);
    EXPECT_STREQ(text, "") << "a text longer than 450 is ignored";
    // The refused long text must leave its neighbour alone.
    f.GetComment(text, 5);
    EXPECT_STREQ(text, "new");
}

TEST_F(FclassTest, OpenAndCreateFailures)
{
    Fclass f;
    EXPECT_FALSE(f.OpenForUpdate(File("missing.ecg"), 1));
    EXPECT_FALSE(f.OpenForImport(File("missing.ecg"), 1));
    mvtest::WriteFile(File("ok.ecg"), RichFixture(2));
    // The file is valid here; the second argument of 0 alone makes the opening fail.
    EXPECT_FALSE(f.OpenForUpdate(File("ok.ecg"), 0));
    EXPECT_EQ(f.GetVersion(), 0);

    boxes.Expect("Could not open file !");
    EXPECT_EQ(f.Create(File("no/such/folder/x.ecg")), 0);
    boxes.Expect("Could not open file !");
    ASSERT_TRUE(f.OpenForUpdate(File("ok.ecg"), 1));
    EXPECT_FALSE(f.SaveAll(home->Root(), false)) << "a folder cannot be written as a file";
    boxes.Expect("Could not open file !");
    EXPECT_EQ(f.SaveRange(File("no/such/folder/x.ecg"), 1, 2), 0);

    // A copy onto its own source, by its name or another one, would empty it: refused, the file kept.
    fs::create_symlink(File("ok.ecg"), File("alias.ecg"));
    fs::create_hard_link(File("ok.ecg"), File("hard.ecg"));
    // Comparing path names would miss the symbolic link and the hard link; all three names lead to
    // the same file.
    for (const char* name : {"ok.ecg", "alias.ecg", "hard.ecg"})
    {
        boxes.Expect("Could not open file !");
        EXPECT_FALSE(f.SaveAll(File(name), true)) << name;
        boxes.Expect("Could not open file !");
        EXPECT_EQ(f.SaveRange(File(name), 1, 2), 0) << name;
    }
    // Opening the target for writing would already have cut the source to nothing, so the refusal
    // has to come before that.
    EXPECT_EQ(mvtest::ReadFile(File("ok.ecg")), RichFixture(2));

    // A recording the disk did not take is not reported as written.
    ASSERT_EQ(f.Create(File("unsynced.ecg")), 1);
    ASSERT_TRUE(f.AppendRecord(Sample(1)));
    // Sets errno and returns -1, the way a failing fsync reports an I/O error.
    mv::SetFsyncHook([](int) { return errno = EIO, -1; });
    bool finished = f.FinishCreate();
    // Reset before the check, so that later writes sync normally again.
    mv::SetFsyncHook({});
    EXPECT_FALSE(finished);

    // A header-only file: no records for update, refused for import.
    mvtest::WriteFile(File("empty.ecg"), Header(2));
    ASSERT_TRUE(f.OpenForUpdate(File("empty.ecg"), 1));
    EXPECT_EQ(f.GetRecordCount(), 0);
    boxes.Expect("Import File empty");
    EXPECT_FALSE(f.OpenForImport(File("empty.ecg"), 1));
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(FclassTest, ExportsWriteTheirTextForms)
{
    // Record 1 has code 0 and is no beat. The beat of 250 comes right after the record with code
    // -3 and is left out of the intervals, whereas the 400 after code -101 is written.
    std::string s = Header(2);
    AddSample(s, 1);
    AddSample(s, 300, 1); // first beat, 300 ms
    AddRecord(s, 0, 0, 12, -3, 0);
    AddSample(s, 250, 1); // skipped: follows a marker
    AddRecord(s, 77, 0, 0, -101, 42);
    AddSample(s, 400, 13); // other beat class
    mvtest::WriteFile(File("x.ecg"), s);
    Fclass f;
    ASSERT_TRUE(f.OpenForUpdate(File("x.ecg"), 1));
    ASSERT_EQ(f.ExportCsv(File("x.csv")), 1);
    // The CSV lists all six records, whatever their code. Its last column is the code as an
    // unsigned 16-bit number, so -3 appears as 65533 and -101 as 65435.
    EXPECT_EQ(mvtest::ReadFile(File("x.csv")), "Counter;Channel1;Channel2;Channel3;RateB2B\n"
                                               "1;1;-1;2;0\n2;300;-300;600;1\n3;0;0;12;65533\n"
                                               "4;250;-250;500;1\n5;77;0;0;65435\n6;400;-400;800;13\n");
    std::tm start{};
    start.tm_hour = 23;
    start.tm_min = 59;
    start.tm_sec = 59;
    ASSERT_EQ(f.ExportRrIntervals(File("rr.txt"), start, true, false), 1);
    // Each line holds the interval in ms, the time of day and the rate per minute: 60000 / 300 =
    // 200 and 60000 / 400 = 150. The minus sign marks the beat whose code is 13 rather than 1.
    EXPECT_EQ(mvtest::ReadFile(File("rr.txt")), "300 23:59:59 200\n-400 23:59:59 150\n");
    ASSERT_EQ(f.ExportRrIntervals(File("rr2.txt"), start, false, true), 1);
    // With the two flags swapped, the same beats come out as bare intervals without time, rate or
    // sign.
    EXPECT_EQ(mvtest::ReadFile(File("rr2.txt")), "300\n400\n");
    boxes.Expect("Could not Create destination file !");
    EXPECT_EQ(f.ExportCsv(File("no/dir/x.csv")), 0);
}

// The file as another program sees it: parsed with Python's struct module.
TEST_F(FclassTest, CheckedFromOutside)
{
    // The test depends on an interpreter on the machine, so it is skipped rather than failed where
    // python3 does not run.
    if (std::system("python3 -c 'import struct' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 not available";
    const fs::path path = File("outside.ecg");
    Fclass f;
    ASSERT_EQ(f.Create(path), 1);
    f.GetRecordingInfo().ecgMode = 2;
    f.SetComment("ok", 0);
    for (int k = 1; k <= 5; ++k)
        f.AppendRecord(Sample(k));
    ASSERT_TRUE(f.FinishCreate());
    const fs::path script = File("check.py");
    // In the formats \"<\" means little-endian without padding, so \"<fffhH\" covers exactly 16
    // bytes: three floats, the signed code and the unsigned value.
    mvtest::WriteFile(
        script, "import struct,sys\n"
                "d=open(sys.argv[1],'rb').read()\n"
                "mode,=struct.unpack_from('<i',d,671+20)\n"
                "n,=struct.unpack_from('<i',d,10000)\n"
                "t=d[10000+456+4:10000+456+6]\n"
                "recs=[struct.unpack_from('<fffhH',d,110000+16*i) for i in range((len(d)-110000)//16)]\n"
                "print(d[:10].hex(),mode,n,t.decode(),len(recs),recs[4][0],recs[4][2])\n");
    const fs::path out = File("out.txt");
    ASSERT_EQ(
        std::system(("python3 " + script.string() + " " + path.string() + " > " + out.string()).c_str()), 0);
    // The number is 1 because the comment was stored at index 0; recs[4] is the fifth sample,
    // whose first and third channels are 5 and 2 * 5.
    EXPECT_EQ(mvtest::ReadFile(out), "aaaaaaaa555555550002 2 1 ok 5 5.0 10.0\n");
}

} // namespace
