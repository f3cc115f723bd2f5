// Corrupt and hostile recording files: a clear result, never a read outside the file.
#include "EcgBytes.h"
#include "recording/Fclass.h"
#include "support/TempHome.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ecgtest;
namespace fs = std::filesystem;

namespace
{

// One damaged file with what opening it must give: version and records are checked after
// OpenForUpdate, importRefused after OpenForImport.
struct BadCase
{
    const char* name;
    std::string bytes;
    int version;
    int records;
    bool importRefused; // "Import File empty"
};

std::string TruncatedRecord()
{
    std::string s = Header(2);
    for (int k = 1; k <= 3; ++k)
        AddSample(s, k);
    AddSample(s, 4);
    // A record is 16 bytes, so cutting 9 leaves 7 bytes of the fourth. The partial record must not
    // count, which is why the case expects 3.
    s.resize(s.size() - 9);
    return s;
}

std::string WrongMagic()
{
    std::string s = Header(2);
    // Without a known magic the whole file is taken as plain records of version 0: 110016 bytes /
    // 16 = 6876, the header's own bytes included.
    s[0] = static_cast<char>(0xAB);
    AddSample(s, 1);
    return s;
}

std::string HugeCommentCount()
{
    std::string s = Header(2);
    Put32(s, 10000, 0x7FFFFFFF);
    Put32(s, 10000 + 456, 0x80000000);
    // The 4 bytes before this text and its 452 letters fill a stretch of 456 bytes completely, so
    // there is no terminator for a reader to stop at.
    PutText(s, 10000 + 456 + 4, std::string(452, 'h'));
    Put32(s, 671 + 20, 0xFFFFFFFF);
    AddSample(s, 1);
    return s;
}

class BadFiles : public mvtest::HomeTest, public ::testing::WithParamInterface<BadCase>
{
};

TEST_P(BadFiles, OpenGivesAClearResult)
{
    const BadCase& c = GetParam();
    const fs::path path = home->Root() / "bad.ecg";
    mvtest::WriteFile(path, c.bytes);
    Fclass f;
    ASSERT_TRUE(f.OpenForUpdate(path, 1));
    EXPECT_EQ(f.GetVersion(), c.version);
    EXPECT_EQ(f.GetRecordCount(), c.records);
    EcgRecord r;
    // Runs from 0 to two past the last record, so it touches the numbers just outside the valid
    // range on both sides. The value itself is checked one line below.
    for (uint32_t i = 0; i <= static_cast<uint32_t>(c.records) + 2; ++i)
        f.GetRecord(r, i);
    EXPECT_EQ(f.GetRecord(r, static_cast<uint32_t>(c.records) + 1), EcgRecord{});
    // Room for 450 characters and the terminator. The indexes below start at -2, and for each of
    // them the text must come back terminated and within that length.
    char text[451];
    for (int i = -2; i < 202; ++i)
    {
        f.GetComment(text, i);
        EXPECT_LE(std::strlen(text), 450u);
    }
    EXPECT_EQ(f.PatchCode(static_cast<uint32_t>(c.records) + 1, 1, 1), -1);
    f.Close();
    // This also covers the PatchCode call above, which failed and must not have written anything.
    EXPECT_TRUE(SameBytes(mvtest::ReadFile(path), c.bytes)) << "reading never changes the file";

    if (c.importRefused)
        boxes.Expect("Import File empty");
    EXPECT_EQ(f.OpenForImport(path, 1), !c.importRefused);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFiles,
    ::testing::Values(BadCase{"empty", "", 0, 0, true},
                      BadCase{"inside_magic", Magic(2).substr(0, 6), 0, 0, false},
                      BadCase{"inside_patient_block", Header(2).substr(0, 500), 2, 0, true},
                      BadCase{"inside_comment_table", Header(2).substr(0, 50000), 2, 0, true},
                      BadCase{"v1_inside_header", Header(1).substr(0, 700), 1, 0, true},
                      BadCase{"inside_a_record", TruncatedRecord(), 2, 3, false},
                      BadCase{"wrong_magic", WrongMagic(), 0, 110016 / 16, false},
                      BadCase{"huge_comment_count", HugeCommentCount(), 2, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

class HostileFiles : public mvtest::HomeTest
{
};

// The count would be 2^31, one more than an int can hold. The shift is done in off_t because it
// would overflow in a 32-bit int.
TEST_F(HostileFiles, MoreRecordsThanACountCanHoldIsRefused)
{
    const fs::path path = home->Root() / "huge.ecg";
    mvtest::WriteFile(path, Header(2));
    // A sparse file of 2^31 records: no disk space is used.
    const off_t length = static_cast<off_t>(110000) + (static_cast<off_t>(1) << 31) * 16;
    if (::truncate(path.c_str(), length) != 0)
        GTEST_SKIP() << "the file system does not take a file of " << length << " bytes";
    Fclass f;
    EXPECT_FALSE(f.OpenForUpdate(path, 1));
    EXPECT_EQ(f.GetRecordCount(), 0);
    EXPECT_FALSE(f.IsOpen());

    // One record less fits, and its last record reads from the end of the file.
    ASSERT_EQ(::truncate(path.c_str(), length - 16), 0);
    ASSERT_TRUE(f.OpenForUpdate(path, 1));
    EXPECT_EQ(f.GetRecordCount(), 0x7FFFFFFF);
    EcgRecord r;
    // A value left over from before would show in the comparison, so GetRecord has to overwrite
    // the record even when the file holds only zeros there.
    r.code = 5;
    EXPECT_EQ(f.GetRecord(r, 0x7FFFFFFF), EcgRecord{});
    EXPECT_EQ(f.GetWindowCount(), 1u);
}

// None of the three is a regular file. Opening a FIFO for reading normally waits for a writer, and
// /dev/zero has no end, so the refusal must come before any data is read.
TEST_F(HostileFiles, NotARegularFileIsRefusedWithoutWaiting)
{
    Fclass f;
    EXPECT_FALSE(f.OpenForUpdate(home->Root(), 1));
    const fs::path fifo = home->Root() / "pipe.ecg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(f.OpenForImport(fifo, 1)) << "a FIFO without writer must not block the open";
    EXPECT_FALSE(f.OpenForUpdate("/dev/zero", 1));
}

TEST_F(HostileFiles, FileThatShrinksWhileOpen)
{
    const fs::path path = home->Root() / "shrink.ecg";
    std::string s = Header(2);
    for (int k = 1; k <= 2000; ++k)
        AddSample(s, k);
    mvtest::WriteFile(path, s);
    Fclass f;
    ASSERT_TRUE(f.OpenForUpdate(path, 1));
    // Cuts the file behind the open object's back from 2000 records to 1500. Sample k carries k in
    // channel 0, so 1400 must still read as itself while 1800 must come back empty.
    ASSERT_EQ(::truncate(path.c_str(), 110000 + 16 * 1500), 0);
    EcgRecord r;
    EXPECT_EQ(f.GetRecord(r, 1400).Channel(0), 1400.0f);
    EXPECT_EQ(f.GetWindowCount(), 101u);
    EXPECT_EQ(f.GetRecord(r, 1800), EcgRecord{});
    EXPECT_FALSE(f.SaveAll(home->Root() / "copy.ecg", false)) << "a copy that missed records is no success";
    // The failed copy must leave the object usable: an early record still reads correctly.
    EXPECT_EQ(f.GetRecord(r, 2).Channel(0), 2.0f);
}

} // namespace
