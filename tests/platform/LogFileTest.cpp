// Daily log writer: name, line format, first and last lines, appending, levels.
#include "platform/LogFile.h"
#include "support/TempHome.h"

#include <ctime>
#include <regex>
#include <sys/stat.h>

namespace fs = std::filesystem;
using mvtest::HomeTest;

// Writes daily logs into a temporary folder and reads them back as raw bytes. Creating a CLogFile
// opens the day's file and writes the first line, and destroying it writes the last, so tests
// close the log by scope before they read the text.
class LogFileTest : public HomeTest
{
protected:
    fs::path Folder() const { return home->Root() / "logs"; }
    void SetUp() override
    {
        HomeTest::SetUp();
        // CLogFile does not make its folder, so the fixture does.
        fs::create_directories(Folder());
    }
};

TEST_F(LogFileTest, FileNameIsTodaysLocalDate)
{
    EXPECT_EQ(CLogFile::FileNameFor(2026, 3, 7), "2026-03-07-MirovantaLog.txt");
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    CLogFile log(Folder());
    // tm counts years from 1900 and months from 0, while FileNameFor takes calendar numbers.
    EXPECT_EQ(log.FileName(), Folder() / CLogFile::FileNameFor(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday));
}

TEST_F(LogFileTest, LinesAndTwoRunsAppend)
{
    fs::path file;
    for (int run = 0; run < 2; ++run)
    {
        CLogFile log(Folder());
        file = log.FileName();
        // The line feed inside the text stays bare; only the end of the entry becomes CR LF.
        log.Log("two\nlines");
    }
    const std::string text = mvtest::ReadFile(file);
    // regex_match must cover the whole text, so {2} demands both runs and nothing besides.
    const std::regex shape("(\\d\\d:\\d\\d:\\d\\d ---- starting app ----\r\n"
                           "\\d\\d:\\d\\d:\\d\\d two\nlines\r\n"
                           "\\d\\d:\\d\\d:\\d\\d ---- terminating app ----\r\n){2}");
    EXPECT_TRUE(std::regex_match(text, shape)) << text;
}

TEST_F(LogFileTest, MissingFolderLeavesTheLogSilent)
{
    CLogFile log(home->Root() / "nowhere");
    EXPECT_FALSE(log.IsOpen());
    log.Log("lost");
    EXPECT_FALSE(fs::exists(home->Root() / "nowhere"));
}

TEST_F(LogFileTest, AppLogFiltersByLevel)
{
    fs::path file;
    {
        CLogFile log(Folder());
        file = log.FileName();
        // A message is written when its level is not above the set one: at 1, levels 0 and 1 pass
        // and 2 is dropped.
        mv::SetAppLog(&log, 1);
        mv::AppLog(1, "message");
        mv::AppLog(2, "detail");
        mv::AppLog(0, "always");
        mv::SetAppLog(&log, 0);
        mv::AppLog(1, "not at level 0");
        mv::AppLog(0, "failure report");
        // The registered pointer is cleared before log goes out of scope, or it would dangle.
        mv::SetAppLog(nullptr, 1);
        mv::AppLog(0, "no log");
    }
    const std::string text = mvtest::ReadFile(file);
    EXPECT_NE(text.find(" message\r\n"), std::string::npos);
    EXPECT_EQ(text.find("detail"), std::string::npos);
    EXPECT_NE(text.find(" always\r\n"), std::string::npos);
    EXPECT_EQ(text.find("not at level 0"), std::string::npos);
    EXPECT_NE(text.find(" failure report\r\n"), std::string::npos);
    EXPECT_EQ(text.find("no log"), std::string::npos);
}

TEST_F(LogFileTest, PlantedLinkIsNotFollowedAndTheFileIsPrivate)
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const fs::path name = Folder() / CLogFile::FileNameFor(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    const fs::path target = home->Root() / "victim.txt";
    mvtest::WriteFile(target, "keep");
    fs::create_symlink(target, name);
    {
        CLogFile log(Folder());
        // With a link at the day's name the log stays closed, and Log drops its text.
        EXPECT_FALSE(log.IsOpen());
        log.Log("lost");
    }
    EXPECT_EQ(mvtest::ReadFile(target), "keep");
    fs::remove(name);

    ::umask(0);
    // The umask is 0 here, so the owner-only mode has to come from CLogFile itself.
    CLogFile log(Folder());
    ::umask(022);
    ASSERT_TRUE(log.IsOpen());
    EXPECT_EQ(fs::status(name).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}
