// Settings store: types, defaults, sections, atomic saves, damaged files.
#include "platform/Profile.h"
#include "support/TempHome.h"

#include <sys/stat.h>

namespace fs = std::filesystem;
using mvtest::HomeTest;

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
    EXPECT_FALSE(fs::exists(File()));
}

TEST_F(ProfileTest, ValuesRoundTripThroughTheFile)
{
    const std::vector<uint8_t> blob = {0, 1, 0x7f, 0x80, 0xff};
    const std::string awkward = " lead\\ing\nline two\r\t=x ";
    {
        mv::Profile p(File());
        ASSERT_TRUE(p.WriteInt("Options", "ComMode", -5));
        ASSERT_TRUE(p.WriteString("Options", "ServerIP", "10.1.2.3"));
        ASSERT_TRUE(p.WriteString("Options3", "Remark", awkward));
        ASSERT_TRUE(p.WriteString("Options", "Empty", ""));
        ASSERT_TRUE(p.WriteBinary("ListCtrls", "1027", blob));
    }
    mv::Profile q(File());
    EXPECT_EQ(q.GetInt("options", "COMMODE", 0), -5);
    EXPECT_EQ(q.GetString("Options", "ServerIP", ""), "10.1.2.3");
    EXPECT_EQ(q.GetString("Options3", "Remark", ""), awkward);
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
    EXPECT_EQ(p.GetInt("Options", "D", 0), -1);
    EXPECT_EQ(p.GetInt("Options", "E", 5), 5);
}

TEST_F(ProfileTest, SaveIsPrivateAndLeavesNoTemporaryFile)
{
    mv::Profile p(File());
    ASSERT_TRUE(p.WriteInt("Options", "LogLevel", 2));
    struct stat st{};
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    int files = 0;
    for (const auto& e : fs::directory_iterator(File().parent_path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(ProfileTest, ChangesByAnotherWriterAreSeen)
{
    mv::Profile a(File());
    mv::Profile b(File());
    ASSERT_TRUE(a.WriteString("Options", "Repository Path", "/one"));
    EXPECT_EQ(b.GetString("Options", "Repository Path", ""), "/one");
    ASSERT_TRUE(b.WriteInt("Options", "Language", 1));
    EXPECT_EQ(a.GetInt("Options", "Language", 0), 1);
    EXPECT_EQ(a.GetString("Options", "Repository Path", ""), "/one");
}

TEST_F(ProfileTest, DamagedFileIsKeptAsideAndReadsEmpty)
{
    const std::string damaged[] = {
        "no section=1\n",
        "[Options]\ngarbage line\n",
        std::string("[Options]\nA=1\0\n", 14),
        "[Options\nA=1\n",
        "[Options]\nA=bad\\escape\n",
    };
    for (const std::string& text : damaged)
    {
        mvtest::WriteFile(File(), text);
        mv::Profile p(File());
        EXPECT_EQ(p.GetInt("Options", "A", 9), 9) << text;
        ASSERT_FALSE(p.SetAside().empty()) << text;
        EXPECT_EQ(mvtest::ReadFile(p.SetAside()), text);
        EXPECT_FALSE(fs::exists(File()));
        // Writing afterwards starts a new, clean file.
        ASSERT_TRUE(p.WriteInt("Options", "A", 1));
        EXPECT_EQ(mv::Profile(File()).GetInt("Options", "A", 0), 1);
        fs::remove(p.SetAside());
    }
}

TEST_F(ProfileTest, NamesThatCannotBeStoredAreRefused)
{
    mv::Profile p(File());
    EXPECT_FALSE(p.WriteInt("", "A", 1));
    EXPECT_FALSE(p.WriteInt("Options", "", 1));
    EXPECT_FALSE(p.WriteInt("Opt]ions", "A", 1));
    EXPECT_FALSE(p.WriteInt("Options", "A=B", 1));
    EXPECT_FALSE(p.WriteInt("Options", "A\nB", 1));
    EXPECT_FALSE(fs::exists(File()));
}
