// Settings store: types, defaults, sections, atomic saves, damaged files.
#include "platform/Profile.h"
#include "platform/UniqueFd.h"
#include "support/TempHome.h"

#include <cerrno>
#include <sys/stat.h>

namespace fs = std::filesystem;
using mvtest::HomeTest;

// Stores settings in a text file of sections and name=value lines, then reads them back, mostly
// through a second Profile so that the file and not the first object's memory is tested. Reads
// fall back to the caller's default, and writes report failure through their result. Lines that
// cannot be read are skipped and reported, while a file that is not text is moved aside whole.
class ProfileTest : public HomeTest
{
protected:
    fs::path File() const { return home->ConfigFile(); }
};

TEST_F(ProfileTest, DefaultFileFollowsXdgConfigHome)
{
    EXPECT_EQ(mv::Profile::DefaultFile("Talvo-Telemedicine", "Mirovanta-Ecg"), File());
}

TEST_F(ProfileTest, MissingValuesGiveDefaultsAndWriteNothing)
{
    mv::Profile p(File());
    EXPECT_EQ(p.GetInt("Options", "ComMode", 7), 7);
    EXPECT_EQ(p.GetString("Options", "ServerIP", "192.168.0.1"), "192.168.0.1");
    EXPECT_FALSE(p.GetBinary("ListCtrls", "1027"));
    // Reading defaults must not create the file.
    EXPECT_FALSE(fs::exists(File()));
}

TEST_F(ProfileTest, ValuesRoundTripThroughTheFile)
{
    // A zero byte in the file would have it set aside as not being text, so these bytes cannot be
    // stored raw.
    const std::vector<uint8_t> blob = {0, 1, 0x7f, 0x80, 0xff};
    // Stored as it stands: blanks at both ends, backslashes and "=" are ordinary characters.
    const std::string awkward = " lead\\ing\\n\t=x ";
    {
        mv::Profile p(File());
        ASSERT_TRUE(p.WriteInt("Options", "ComMode", -5));
        ASSERT_TRUE(p.WriteString("Options", "ServerIP", "10.1.2.3"));
        ASSERT_TRUE(p.WriteString("Options3", "Remark", awkward));
        ASSERT_TRUE(p.WriteString("Options", "Empty", ""));
        ASSERT_TRUE(p.WriteBinary("ListCtrls", "1027", blob));
    }
    mv::Profile q(File());
    // Section and entry names match without regard to case.
    EXPECT_EQ(q.GetInt("options", "COMMODE", 0), -5);
    EXPECT_EQ(q.GetString("Options", "ServerIP", ""), "10.1.2.3");
    EXPECT_EQ(q.GetString("Options3", "Remark", ""), awkward);
    // An empty value that was stored differs from a missing one, so the default is not used.
    EXPECT_EQ(q.GetString("Options", "Empty", "default"), "");
    EXPECT_EQ(q.GetBinary("ListCtrls", "1027"), blob);
    // A section does not leak into another.
    EXPECT_EQ(q.GetInt("Options1", "ComMode", 42), 42);
}

TEST_F(ProfileTest, IntegerReadingOfOtherTexts)
{
    mvtest::WriteFile(File(), "[Options]\nA=12\nB=abc\nC=\nD=4294967295\nE=12x\n");
    mv::Profile p(File());
    EXPECT_EQ(p.GetInt("Options", "A", 0), 12);
    EXPECT_EQ(p.GetInt("Options", "B", 3), 3);
    EXPECT_EQ(p.GetInt("Options", "C", 4), 4);
    // 4294967295 is 0xFFFFFFFF, which wraps to -1 in a 32-bit int instead of giving the default.
    EXPECT_EQ(p.GetInt("Options", "D", 0), -1);
    // The whole text must be a number: "12x" gives the default 5, not 12.
    EXPECT_EQ(p.GetInt("Options", "E", 5), 5);
}

TEST_F(ProfileTest, TextsThatAreNotUtf8AreReadAsCp1252)
{
    mvtest::WriteFile(File(), "[Options]\nServerLabel1=Box\xE9\nServerLabel2=M\xC3\xBCller\n");
    mv::Profile p(File());
    // Both encodings may stand in one file: the single byte is converted here, while the UTF-8
    // label below is kept and not encoded a second time.
    EXPECT_EQ(p.GetString("Options", "ServerLabel1", ""), "Box\xC3\xA9");
    EXPECT_EQ(p.GetString("Options", "ServerLabel2", ""), "M\xC3\xBCller");
}

TEST_F(ProfileTest, SaveIsPrivateAndLeavesNoTemporaryFile)
{
    mv::Profile p(File());
    ASSERT_TRUE(p.WriteInt("Options", "LogLevel", 2));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    int files = 0;
    for (const auto& e : fs::directory_iterator(File().parent_path()))
        files += e.is_regular_file();
    // One regular file means that no temporary file of the save was left beside it.
    EXPECT_EQ(files, 1);
}

TEST_F(ProfileTest, ChangesByAnotherWriterAreSeen)
{
    // Two objects on one file stand for two running programs, so neither may trust what it read
    // earlier.
    mv::Profile a(File());
    mv::Profile b(File());
    ASSERT_TRUE(a.WriteString("Options", "Repository Path", "/one"));
    EXPECT_EQ(b.GetString("Options", "Repository Path", ""), "/one");
    ASSERT_TRUE(b.WriteInt("Options", "Language", 1));
    EXPECT_EQ(a.GetInt("Options", "Language", 0), 1);
    // The write through b had to take over the value a stored, or saving Language would have lost
    // the path.
    EXPECT_EQ(a.GetString("Options", "Repository Path", ""), "/one");
}

TEST_F(ProfileTest, UnreadableLinesAreSkippedAndTheRestKept)
{
    struct Case
    {
        std::string text;
        // Counted from 1, in the order of the reports.
        std::vector<int> skippedLines;
    };
    const Case cases[] = {
        {"no section=1\n[Options]\nA=1\n", {1}},
        {"[Options]\ngarbage line\nA=1\n", {2}},
        {"[Options]\r\nA=1\r\n=nameless\r\n", {3}},
        // Values under a header that cannot be read go nowhere, not into the section before it.
        {"[Options]\nA=1\n[Options1\nA=2\nB=3\n", {3, 4, 5}},
        {"\xEF\xBB\xBF[Options]\nA=1\n", {}},
        // Comment lines are neither values nor unreadable lines.
        {"[Options]\nA=1\n;B=3\n# B=4\n", {}},
        {"[Options]\nA=1\nRepository Path=C:\\Data\\x=y\n", {}},
    };
    for (const Case& c : cases)
    {
        mvtest::WriteFile(File(), c.text);
        mv::Profile p(File());
        EXPECT_EQ(p.GetInt("Options", "A", 9), 1) << c.text;
        // No case may yield a B: the default 9 shows that neither the B=3 under the broken header
        // nor the commented ones were taken.
        EXPECT_EQ(p.GetInt("Options", "B", 9), 9) << c.text;
        // Unreadable lines alone do not get the whole file set aside.
        EXPECT_TRUE(p.SetAside().empty()) << c.text;
        std::vector<std::string> reports = p.TakeReports();
        ASSERT_EQ(reports.size(), c.skippedLines.size()) << c.text;
        for (size_t i = 0; i < reports.size(); ++i)
            EXPECT_NE(reports[i].find("line " + std::to_string(c.skippedLines[i]) + " "), std::string::npos)
                << reports[i];
        // Reading never rewrites the file; the next write of the program does, keeping every value.
        EXPECT_EQ(mvtest::ReadFile(File()), c.text);
        ASSERT_TRUE(p.WriteInt("Options", "C", 5));
        mv::Profile q(File());
        EXPECT_EQ(q.GetInt("Options", "A", 9), 1) << c.text;
        EXPECT_EQ(q.GetInt("Options", "C", 0), 5) << c.text;
        // The rewritten file gives no reports, so the skipped lines were not carried over into it.
        EXPECT_TRUE(q.TakeReports().empty()) << c.text;
        EXPECT_EQ(q.GetString("Options", ";B", "none"), "none") << c.text;
    }
    // The file still holds the last case. Its line is split at the first "=" only, so the value
    // keeps its own "=" and its backslashes.
    mv::Profile p(File());
    EXPECT_EQ(p.GetString("Options", "Repository Path", ""), "C:\\Data\\x=y");
}

TEST_F(ProfileTest, FileThatIsNotTextIsKeptAsideAndReadsEmpty)
{
    // The length 14 covers the header (9), a line feed, "A=1" (3) and the zero byte, where a plain
    // literal would end before the zero. The second text is split after \x7f because the E that
    // follows would be read as another hex digit.
    const std::string damaged[] = {
        std::string("[Options]\nA=1\0\n", 14),
        "\x7f"
        "ELF\x02\x01\x01[Options]\nA=1\n",
    };
    for (const std::string& text : damaged)
    {
        mvtest::WriteFile(File(), text);
        mv::Profile p(File());
        // The line A=1 looks readable, yet nothing is taken from a file that is not text.
        EXPECT_EQ(p.GetInt("Options", "A", 9), 9) << text;
        ASSERT_FALSE(p.SetAside().empty()) << text;
        EXPECT_EQ(mvtest::ReadFile(p.SetAside()), text);
        // The file was moved and not copied, which leaves its name free for the next write.
        EXPECT_FALSE(fs::exists(File()));
        std::vector<std::string> reports = p.TakeReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(p.SetAside().string()), std::string::npos);
        // Writing afterwards starts a new, clean file.
        ASSERT_TRUE(p.WriteInt("Options", "A", 1));
        EXPECT_EQ(mv::Profile(File()).GetInt("Options", "A", 0), 1);
        fs::remove(p.SetAside());
    }
}

TEST_F(ProfileTest, SaveIsSyncedAndAFailedWriteKeepsTheOldValue)
{
    mv::Profile p(File());
    ASSERT_TRUE(p.WriteString("Options", "Repository Path", "/old"));
    int syncs = 0;
    bool fail = false;
    // The hook stands in for fsync, returning -1 with errno set on failure. It refers to local
    // variables, so it must be removed before the test ends.
    mv::SetFsyncHook(
        [&](int)
        {
            ++syncs;
            if (fail)
            {
                errno = EIO;
                return -1;
            }
            return 0;
        });
    EXPECT_TRUE(p.WriteString("Options", "Repository Path", "/new"));
    // A lower bound, so syncing the folder as well as the file would also pass.
    EXPECT_GE(syncs, 1);
    fail = true;
    EXPECT_FALSE(p.WriteString("Options", "Repository Path", "/lost"));
    EXPECT_FALSE(p.WriteString("Options9", "Fresh", "x"));
    mv::SetFsyncHook({});
    // The same object is asked first: a failed save must also leave its values in memory as they
    // were.
    EXPECT_EQ(p.GetString("Options", "Repository Path", ""), "/new");
    EXPECT_EQ(p.GetString("Options9", "Fresh", "none"), "none");
    EXPECT_EQ(mv::Profile(File()).GetString("Options", "Repository Path", ""), "/new");
    // A value with a line break cannot be kept on its line: refused, the old value stays.
    EXPECT_FALSE(p.WriteString("Options", "Repository Path", "/a\n[Options]"));
    EXPECT_EQ(mv::Profile(File()).GetString("Options", "Repository Path", ""), "/new");
}

TEST_F(ProfileTest, NamesThatCannotBeStoredAreRefused)
{
    // An empty name, a "]" in a section, and a "=" or line break in an entry would not read back
    // as the same name. Each is refused before a file is made.
    mv::Profile p(File());
    EXPECT_FALSE(p.WriteInt("", "A", 1));
    EXPECT_FALSE(p.WriteInt("Options", "", 1));
    EXPECT_FALSE(p.WriteInt("Opt]ions", "A", 1));
    EXPECT_FALSE(p.WriteInt("Options", "A=B", 1));
    EXPECT_FALSE(p.WriteInt("Options", "A\nB", 1));
    EXPECT_FALSE(fs::exists(File()));
}
