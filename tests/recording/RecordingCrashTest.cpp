// What survives when the recording program ends unexpectedly: records written out while recording, the
// lock that keeps a file being written from a repair, and the repair of a file left unfinished.
#include "EcgBytes.h"
#include "recording/EcgFileRepair.h"
#include "recording/Fclass.h"
#include "recording/FileLock.h"
#include "support/OtherProcessLock.h"
#include "support/TempHome.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ecgtest;
namespace fs = std::filesystem;

namespace
{

// Follow a recording from its first commit to its repair. Fclass creates a file, appends records
// and commits them, mv::CFileLock keeps other processes off it, and
// ecg::FinishInterruptedRecording mends it through the descriptor of that lock, which is the path
// Finish wraps. The tests build files byte by byte with the EcgBytes helpers, compare the result
// with the whole expected content, and then open some of them through Fclass again. Paths come
// from File, below the temporary home folder.
class RecordingCrashTest : public mvtest::HomeTest
{
protected:
    fs::path File(const std::string& name) const { return home->Root() / name; }
    // A directory iterator gives entries in no fixed order, so the names are sorted before a test
    // compares the list.
    static std::vector<std::string> FolderNames(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The repair of a file through the lock, as the start-up does it.
    ecg::FinishedFile Finish(const fs::path& file)
    {
        // The repair works on the descriptor of this lock, so the lock has to live until the call
        // has returned.
        mv::CFileLock lock;
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that gives one back.
        EXPECT_EQ(lock.TryLock(file), mv::CFileLock::Result::Locked);
        return ecg::FinishInterruptedRecording(lock.Fd());
    }
};

TEST_F(RecordingCrashTest, CommittedRecordsAreInTheFileBeforeItIsFinished)
{
    const fs::path file = File("live.ecg");
    Fclass f;
    // Set before Create, so that the first commit already carries it; the word at 671 + 20 is
    // checked below.
    f.GetRecordingInfo().ecgMode = 3;
    ASSERT_EQ(f.Create(file), 1);
    ASSERT_TRUE(f.CommitAppended(true));
    // The header is in the file at once: magic, version and the recording block's mode.
    std::string bytes = mvtest::ReadFile(file);
    // A file without records may end at 101200, short of the record area at 110000, so this is a
    // lower bound and not an exact size.
    ASSERT_GE(bytes.size(), 101200u);
    EXPECT_EQ(bytes.substr(0, 10), Magic(2));
    EXPECT_EQ(Get32(bytes, 671 + 20), 3u);

    std::vector<EcgRecord> records(700);
    for (size_t i = 0; i < records.size(); ++i)
        records[i].SetChannel(0, float(i));
    ASSERT_TRUE(f.AppendRecords(records.data(), 300));
    ASSERT_TRUE(f.CommitAppended(false));
    // The first records go to 110000 whatever the header's own length, so 300 records give 110000
    // + 4800 = 114800 bytes.
    EXPECT_EQ(fs::file_size(file), 110000u + 300 * 16);
    ASSERT_TRUE(f.AppendRecords(records.data() + 300, 400));
    ASSERT_TRUE(f.CommitAppended(true));
    bytes = mvtest::ReadFile(file);
    ASSERT_EQ(bytes.size(), 110000u + 700 * 16);
    // Each record holds its own index in channel 0. The last one starts at 110000 + 11184 =
    // 121184, and a lost or repeated part of the two appends would put another number there.
    EXPECT_EQ(BitsFloat(Get32(bytes, 110000 + 699 * 16)), 699.0f);

    // Finishing changes nothing of what was committed.
    ASSERT_TRUE(f.FinishCreate());
    EXPECT_TRUE(SameBytes(mvtest::ReadFile(file), bytes));
    EXPECT_FALSE(f.CommitAppended(false)) << "no file is being created any more";
}

TEST_F(RecordingCrashTest, CreatedLockedFileIsBusyForOthersUntilReleased)
{
    fs::create_directories(File("repo"));
    const fs::path file = File("repo") / "Rex_0001_00002_20240302_140509.ecg";
    mv::CFileLock lock;
    ASSERT_TRUE(lock.CreateLocked(file));
    EXPECT_TRUE(lock.IsHeld());
    EXPECT_EQ(FolderNames(File("repo")), std::vector<std::string>{file.filename().string()})
        << "no temporary file is left";
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_EQ(mvtest::LockInOtherProcess(file), mv::CFileLock::Result::Busy);

    // The recording class writes the same file while the lock is held.
    Fclass f;
    // Create has to write into the file that is there. A lock belongs to the open file and not to
    // its name, so a replaced file would be free and the probe after FinishCreate would say
    // Locked.
    ASSERT_EQ(f.Create(file), 1);
    ASSERT_TRUE(f.FinishCreate());
    EXPECT_EQ(mvtest::LockInOtherProcess(file), mv::CFileLock::Result::Busy);
    lock.Release();
    EXPECT_EQ(mvtest::LockInOtherProcess(file), mv::CFileLock::Result::Locked);

    // A file at the name stays as it is, and no temporary file is left.
    mvtest::WriteFile(file, "kept");
    EXPECT_FALSE(lock.CreateLocked(file));
    // errno is read right after the call, before other library calls can change it.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_EQ(mvtest::ReadFile(file), "kept");
    EXPECT_EQ(FolderNames(File("repo")), std::vector<std::string>{file.filename().string()});

    // A folder that cannot be written leaves nothing behind.
    EXPECT_FALSE(lock.CreateLocked(File("no-folder") / "x.ecg"));
    EXPECT_FALSE(lock.IsHeld());
}

TEST_F(RecordingCrashTest, TryLockTellsMissingBusyAndWhatIsNoFile)
{
    mv::CFileLock lock;
    EXPECT_EQ(lock.TryLock(File("missing.ecg")), mv::CFileLock::Result::Missing);
    fs::create_directories(File("folder.ecg"));
    EXPECT_EQ(lock.TryLock(File("folder.ecg")), mv::CFileLock::Result::Failed);
    // A plain open of a FIFO for reading waits until a writer comes, so the attempt below could
    // block the whole test.
    ASSERT_EQ(::mkfifo(File("fifo.ecg").c_str(), 0600), 0);
    EXPECT_EQ(lock.TryLock(File("fifo.ecg")), mv::CFileLock::Result::Failed)
        << "a FIFO neither hangs nor counts";
    // The target is a good recording, so the failure can only come from the link itself.
    mvtest::WriteFile(File("target.ecg"), Header(2));
    fs::create_symlink(File("target.ecg"), File("link.ecg"));
    EXPECT_EQ(lock.TryLock(File("link.ecg")), mv::CFileLock::Result::Failed) << "a link is not followed";

    const fs::path file = File("held.ecg");
    mvtest::WriteFile(file, Header(2));
    {
        // The block limits how long the other process holds the file. Busy must leave the lock
        // object unheld and fit for the next try.
        mvtest::OtherProcessLock other(file);
        ASSERT_TRUE(other.held);
        EXPECT_EQ(lock.TryLock(file), mv::CFileLock::Result::Busy);
        EXPECT_FALSE(lock.IsHeld());
    }
    EXPECT_EQ(lock.TryLock(file), mv::CFileLock::Result::Locked);
    EXPECT_EQ(mvtest::LockInOtherProcess(file), mv::CFileLock::Result::Busy);
}

TEST_F(RecordingCrashTest, FinishingKeepsTheHeaderAndCutsAPartialRecord)
{
    // Several blocks get a value that the repair must carry through: the name at 10, the mode at
    // 691 and the text at 10460, which GetComment gives for index 0 at the end of the test.
    std::string header = Header(2);
    PutText(header, 10, "Bello");
    Put32(header, 671 + 20, 2);
    Put32(header, 10000, 1);
    PutText(header, 10000 + 456 + 4, "note");
    std::string whole = header;
    for (int k = 1; k <= 5; ++k)
        AddSample(whole, k);

    struct Case
    {
        const char* name;
        std::string bytes;
        int64_t records;
        std::string after;
    };
    // The tail is cut only behind at least one whole record: 80 + 7 bytes give 5 records and a
    // length of 110080, while 7 bytes alone give 0 records and stay in the file. Files that end
    // before the record area, even empty ones, are left as they are and still count as ok.
    const Case cases[] = {
        {"whole records", whole, 5, whole},
        {"a partial last record", whole + std::string(7, '\x11'), 5, whole},
        {"one record and a partial one", header + whole.substr(110000, 16) + "abc", 1,
         header + whole.substr(110000, 16)},
        // The crash of the unmended program: the header and nothing else.
        {"the header only", header.substr(0, 101200), 0, header.substr(0, 101200)},
        {"the whole header area", header, 0, header},
        {"a partial record only", header + "abcdefg", 0, header + "abcdefg"},
        {"an empty file", "", 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path file = File("f.ecg");
        mvtest::WriteFile(file, c.bytes);
        ecg::FinishedFile done = Finish(file);
        EXPECT_TRUE(done.ok);
        EXPECT_EQ(done.records, c.records);
        EXPECT_EQ(done.length, int64_t(c.after.size()));
        EXPECT_FALSE(done.newHeader);
        EXPECT_TRUE(SameBytes(mvtest::ReadFile(file), c.after));
    }

    // The finished file reads back as a recording with its blocks.
    mvtest::WriteFile(File("f.ecg"), whole + "xyz");
    ASSERT_TRUE(Finish(File("f.ecg")).ok);
    Fclass f;
    ASSERT_TRUE(f.OpenForUpdate(File("f.ecg"), 1));
    EXPECT_EQ(f.GetRecordCount(), 5);
    EXPECT_EQ(f.GetRecordingInfo().ecgMode, 2);
    EXPECT_STREQ(f.GetPatientInfo().pname, "Bello");
    char comment[451];
    f.GetComment(comment, 0);
    EXPECT_STREQ(comment, "note");
    EcgRecord r;
    // Record numbers start at 1, so number 5 is the last sample added and holds 5 in channel 0.
    EXPECT_EQ(f.GetRecord(r, 5).Channel(0), 5.0f);
}

TEST_F(RecordingCrashTest, RecordsWithoutTheirHeaderGetANewOne)
{
    // Records reached the disk, the header did not (it reads as zero, or was never written at all).
    for (const std::string& lost :
         {std::string(110000, '\0'), std::string("\xAA\xAA\x00\x00", 4) + std::string(109996, 'q')})
    {
        std::string bytes = lost;
        // The middle record gets another code, so the check through Fclass also shows that the
        // records kept their order.
        for (int k = 1; k <= 3; ++k)
            AddSample(bytes, k, k == 2 ? 1 : 0);
        bytes += "\x01\x02";
        const fs::path file = File("lost.ecg");
        mvtest::WriteFile(file, bytes);
        ecg::FinishedFile done = Finish(file);
        EXPECT_TRUE(done.ok);
        EXPECT_TRUE(done.newHeader);
        EXPECT_EQ(done.records, 3);
        const std::string after = mvtest::ReadFile(file);
        ASSERT_EQ(after.size(), 110000u + 3 * 16);
        // The new header is compared as a whole, so nothing of the old 110000 bytes may shine
        // through.
        std::string expected = Header(2);
        Put32(expected, 671 + 20, 1); // a cleared recording block: mode 1
        EXPECT_TRUE(SameBytes(after.substr(0, 110000), expected));
        EXPECT_TRUE(SameBytes(after.substr(110000), bytes.substr(110000, 48)));
        Fclass f;
        ASSERT_TRUE(f.OpenForUpdate(file, 1));
        EXPECT_EQ(f.GetVersion(), 2);
        EcgRecord r;
        EXPECT_EQ(f.GetRecord(r, 2).code, 1);
    }
}

} // namespace
