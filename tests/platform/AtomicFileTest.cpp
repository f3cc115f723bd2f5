// The one whole-file writer: replacing, never replacing, failed syncs, the folder's sync.
#include "platform/AtomicFile.h"
#include "support/FsyncWatch.h"
#include "support/PlacingFaults.h"
#include "support/TempHome.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace fs = std::filesystem;
using mvtest::FsyncWatch;
using mvtest::HomeTest;

// Exercises the atomic file writer on one target in a folder of its own, checking content, mode,
// error text and the names left in the folder after success and failure. FsyncWatch records or
// fails the syncs, and replaceable placing operations imitate file systems without links. Those
// operations are global state, so TearDown puts the defaults back before the base class cleans up.
class AtomicFileTest : public HomeTest
{
protected:
    void SetUp() override
    {
        // Runs first because Folder() reaches through home.
        HomeTest::SetUp();
        fs::create_directories(Folder());
    }
    void TearDown() override
    {
        mv::SetPlacingOpsForTest({});
        HomeTest::TearDown();
    }
    fs::path Folder() const { return home->Root() / "out"; }
    fs::path Target() const { return Folder() / "report.pdf"; }
    std::vector<std::string> Names() const
    {
        // A leftover temporary file would appear as a second name. Directory order is unspecified,
        // so comparing the list directly suits folders expected to hold at most one file.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Folder()))
            names.push_back(e.path().filename().string());
        return names;
    }
    static unsigned Mode(const fs::path& file)
    {
        struct stat st = {};
        // A file that cannot be examined yields 0, which matches none of the expected modes.
        return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
};

TEST_F(AtomicFileTest, CommitReplacesWholeAfterTheSyncAndThenSyncsTheFolder)
{
    mvtest::WriteFile(Target(), "old");
    // Created after the old file is written, so that the two syncs counted below belong to the
    // atomic write.
    FsyncWatch watch(Target());
    std::string error;
    ASSERT_TRUE(mv::WriteFileAtomically(Target(), "the new content", error)) << error;
    EXPECT_EQ(mvtest::ReadFile(Target()), "the new content");
    EXPECT_EQ(Names(), std::vector<std::string>{"report.pdf"});
    EXPECT_EQ(Mode(Target()), unsigned(mv::UsualFileMode()));

    const std::vector<FsyncWatch::Sync> syncs = watch.Near();
    ASSERT_EQ(syncs.size(), 2u);
    // The new bytes are on the disk while the name still holds the old file, then the folder follows.
    EXPECT_FALSE(syncs[0].folder);
    // The synced file has a different path from the target: the bytes go to a temporary file
    // first. Its size of 15 is the length of "the new content".
    EXPECT_NE(syncs[0].file, fs::canonical(Target()));
    EXPECT_EQ(syncs[0].size, 15);
    EXPECT_EQ(syncs[0].target, "old");
    EXPECT_TRUE(syncs[1].folder);
    EXPECT_EQ(syncs[1].target, "the new content");

    ASSERT_TRUE(mv::WriteFileAtomically(Target(), "private", error, 0600)) << error;
    EXPECT_EQ(Mode(Target()), 0600u);

    // The usual mode follows the user's mask.
    const mode_t mask = ::umask(027);
    // A mask of 027 takes group write and all rights of others from 0666, leaving 0640.
    EXPECT_EQ(mv::UsualFileMode(), mode_t(0640));
    ASSERT_TRUE(mv::WriteFileAtomically(Target(), "group", error)) << error;
    EXPECT_EQ(Mode(Target()), 0640u);
    ::umask(mask);
}

TEST_F(AtomicFileTest, AFailedSyncLeavesTheOldFileWholeAndNoTemporaryFile)
{
    mvtest::WriteFile(Target(), "old");
    FsyncWatch watch(Target());
    // File syncs now fail, and the writer must report EIO whichever placing is asked for.
    watch.failFiles = true;
    for (mv::Placing placing : {mv::Placing::Replace, mv::Placing::NeverReplace})
    {
        std::string error;
        EXPECT_FALSE(mv::WriteFileAtomically(Target(), "new", error, 0600, placing));
        EXPECT_EQ(error, "cannot write " + Target().string() + ": " + std::strerror(EIO));
        EXPECT_EQ(mvtest::ReadFile(Target()), "old");
        EXPECT_EQ(Names(), std::vector<std::string>{"report.pdf"});
    }
    // With the name free, NeverReplace has no existing file to refuse, so the failure comes from
    // the sync and the folder must end up empty.
    fs::remove(Target());
    std::string error;
    EXPECT_FALSE(mv::WriteFileAtomically(Target(), "new", error, 0600, mv::Placing::NeverReplace));
    EXPECT_TRUE(Names().empty());
}

TEST_F(AtomicFileTest, NeverReplaceRefusesAnExistingFileOnEveryFileSystem)
{
    std::vector<mvtest::PlacingFault> cases = mvtest::FileSystemsWithoutLinks();
    // Puts the default operations, given as an empty set, ahead of the imitated file systems, so
    // that all go through the same checks.
    cases.insert(cases.begin(), {"links", {}});
    for (const mvtest::PlacingFault& c : cases)
    {
        mv::SetPlacingOpsForTest(c.ops);
        std::string error;
        ASSERT_TRUE(mv::WriteFileAtomically(Target(), "first", error, 0600, mv::Placing::NeverReplace))
            << c.what << ": " << error;
        EXPECT_EQ(mvtest::ReadFile(Target()), "first") << c.what;
        EXPECT_EQ(Mode(Target()), 0600u) << c.what;
        EXPECT_EQ(Names(), std::vector<std::string>{"report.pdf"}) << c.what;

        EXPECT_FALSE(mv::WriteFileAtomically(Target(), "second", error, 0600, mv::Placing::NeverReplace))
            << c.what;
        // A refusal reads "cannot create" with EEXIST, unlike the "cannot write" of a failed sync.
        EXPECT_EQ(error, "cannot create " + Target().string() + ": " + std::strerror(EEXIST)) << c.what;
        EXPECT_EQ(mvtest::ReadFile(Target()), "first") << c.what;
        EXPECT_EQ(Names(), std::vector<std::string>{"report.pdf"}) << c.what;
        // Frees the name; otherwise the first write of the next case would be refused.
        fs::remove(Target());
    }
}

TEST_F(AtomicFileTest, AnUncommittedTemporaryFileGoesAndTheTargetStays)
{
    mvtest::WriteFile(Target(), "old");
    {
        // The inner scope ends without a commit, so the destructor has to remove the half-written
        // file.
        mv::SiblingTempFile temp;
        std::string error;
        ASSERT_TRUE(temp.Create(Target(), error)) << error;
        // A rename works only within one file system, hence the check that the temporary file sits
        // beside its target.
        EXPECT_EQ(temp.Path().parent_path(), Target().parent_path());
        mvtest::WriteFile(temp.Path(), "half");
    }
    EXPECT_EQ(mvtest::ReadFile(Target()), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"report.pdf"});

    std::string error;
    EXPECT_FALSE(mv::WriteFileAtomically(home->Root() / "no such folder" / "x", "new", error));
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(error.rfind("cannot create a file in ", 0), 0u) << error;
}
