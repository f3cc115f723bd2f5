// Update check, properties file and log clean-up on real folders.
#include "telemed/ServiceChores.h"
#include "TelemedFixture.h"

#include "platform/DateTime.h"
#include "platform/LogFile.h"
#include "support/FsyncWatch.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace telemed;
namespace fs = std::filesystem;

namespace
{

// Gives each test an update folder and a marker path under the home root. The setups placed in the
// folder are small scripts that write the marker, so a test can tell whether one ran and which.
// Check runs CheckForUpdate on the folder and counts its callbacks, while boxes supplies the
// user's answers. The properties and log tests use only the home root and the profile.
class ServiceChoresTest : public telemedtest::TelemedTest
{
protected:
    void SetUp() override
    {
        TelemedTest::SetUp();
        folder = home->Root() / "update";
        fs::create_directories(folder);
        // Set outright, because the umask could leave the folder writable for others, and then
        // CheckForUpdate would refuse every setup in it.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
        marker = home->Root() / "started.txt";
    }
    // A setup that only notes that it ran.
    void Setup(const std::string& name)
    {
        // The script writes $0, its own path, so the marker's content names the setup that ran.
        mvtest::WriteFile(folder / name, "#!/bin/sh\nprintf '%s' \"$0\" > '" + marker.string() + "'\n");
        fs::permissions(folder / name, fs::perms::owner_all, fs::perm_options::replace);
    }
    // The setup runs as a process of its own, so this polls for up to two seconds (100 times 20
    // ms). An empty string means that no setup has run.
    std::string Started()
    {
        for (int i = 0; i < 100 && !fs::exists(marker); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return fs::exists(marker) ? mvtest::ReadFile(marker) : std::string();
    }
    // Counters are raised, not set, so they add up over several calls, and a null pointer ignores
    // that callback. The result is true once a newer setup was offered, even if it was then
    // refused or postponed, and false when there was nothing to offer.
    bool Check(int* exits = nullptr, int* postponed = nullptr, int* refused = nullptr)
    {
        UpdateActions a;
        a.exitProgram = [exits]
        {
            if (exits)
                ++*exits;
        };
        a.refused = [refused]
        {
            if (refused)
                ++*refused;
        };
        a.postponed = [postponed]
        {
            if (postponed)
                ++*postponed;
        };
        return CheckForUpdate(folder, a);
    }
    fs::path folder, marker;
};

constexpr const char* kQuestion = "A new version of Mirovanta is available.\nDo you want to install it now ?";

TEST_F(ServiceChoresTest, VersionNumbersFromNames)
{
    struct Case
    {
        const char* name;
        int64_t number;
    };
    // The parts weigh 100000, 10000, 1000 and 1, so 6.3.0 build 022 gives 600000 + 30000 + 0 + 22
    // = 630022. A part too large to hold counts as 0, a build number not set off by its own dash
    // is left out, and a name without the expected beginning gives 0.
    const Case cases[] = {
        {"MirovantaSetup-6.3.0-Build-022.exe", 630022},
        {"mirovantasetup-6.4.0-Build-001.EXE", 640001},
        {"MirovantaSetup-6.4.0-Build-012.run", 640012}, // "012" is decimal; any final word
        {"MirovantaSetup-6.4.0-Build_012.exe", 640000},
        {"mirovantasetup_6.4.0.exe", 0},
        {"MirovantaSetup-99999999999-1-1-x-1", 0 * 100000 + 10000 + 1000 + 1}, // no overflow
        {"Setup-6.4.0-Build-1.exe", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetupVersionNumber(c.name), c.number) << c.name;
    EXPECT_EQ(VersionNumber(kOwnVersionText), 630022);
}

TEST_F(ServiceChoresTest, TheSameVersionIsUpToDate)
{
    // This is the program's own number, 630022. Only a higher one is offered, so no box is
    // expected.
    Setup("MirovantaSetup-6.3.0-Build-022.exe");
    EXPECT_FALSE(Check());
    fs::remove_all(folder);
    EXPECT_FALSE(Check()) << "no folder";
}

TEST_F(ServiceChoresTest, YesStartsTheNewestSetupAndClosesTheProgram)
{
    // 640001 beats 630023, though both are newer than the program. The name with an underscore
    // gives 0 and loses despite its 9.9.9.
    Setup("MirovantaSetup-6.4.0-Build-001.exe");
    Setup("MirovantaSetup-6.3.0-Build-023.exe");
    Setup("mirovantasetup_9.9.9.exe");
    boxes.Expect(kQuestion, ui::IDYES);
    int exits = 0;
    EXPECT_TRUE(Check(&exits));
    EXPECT_EQ(Started(), (folder / "MirovantaSetup-6.4.0-Build-001.exe").string());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(app->GetProfileInt("Options", "UpdatePostponedCount", 0), 0);
}

TEST_F(ServiceChoresTest, NoSetupRunsFromAFolderOthersCanWrite)
{
    Setup("MirovantaSetup-6.4.0-Build-001.exe");
    fs::permissions(folder, fs::perms::all, fs::perm_options::replace);
    ::chmod(folder.c_str(), 0777);
    std::filesystem::create_directories(home->Root() / "logs");
    CLogFile log(home->Root() / "logs");
    mv::SetAppLog(&log, 1);
    const std::string notOwn = "The setup is not started: the folder " + folder.string() +
                               " must belong to you, and nobody else may be able to change it.";
    // The question comes first: the folder is checked only after the user has said yes, so the
    // refusal is a second box.
    boxes.Expect(kQuestion, ui::IDYES);
    boxes.Expect(notOwn);
    int exits = 0, refused = 0;
    EXPECT_TRUE(Check(&exits, nullptr, &refused));
    // Leaves a setup that did start the time to write its marker; looking at once would prove
    // nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(refused, 1);

    // Nor a setup that is not an executable file.
    ::chmod(folder.c_str(), 0700);
    // The folder is private again, so the missing execute bit is the only ground left for a
    // refusal.
    const fs::path setup = folder / "MirovantaSetup-6.4.0-Build-001.exe";
    fs::permissions(setup, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    const std::string notExecutable =
        "The setup is not started: " + setup.string() + " is not an executable file.";
    boxes.Expect(kQuestion, ui::IDYES);
    boxes.Expect(notExecutable);
    EXPECT_TRUE(Check(&exits, nullptr, &refused));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(exits, 0);
    // The counter carries on from the first refusal.
    EXPECT_EQ(refused, 2);
    EXPECT_TRUE(boxes.Unexpected().empty());
    // The app log was given the address of the local log, so it is detached before that goes out
    // of scope.
    mv::SetAppLog(nullptr, 0);
    const std::string text = mvtest::ReadFile(log.FileName());
    EXPECT_NE(text.find(notOwn), std::string::npos);
    EXPECT_NE(text.find(notExecutable), std::string::npos);
}

TEST_F(ServiceChoresTest, NoPostponesForAWeek)
{
    Setup("MirovantaSetup-6.4.0-Build-001.exe");
    boxes.Expect(kQuestion, ui::IDNO);
    int postponed = 0;
    EXPECT_TRUE(Check(nullptr, &postponed));
    EXPECT_EQ(postponed, 1);
    EXPECT_EQ(app->GetProfileInt("Options", "UpdatePostponedCount", 0), 1);
    mv::DateTime now = mv::DateTime::Now();
    std::string stored = app->GetProfileString("Options", "UpdatePostponedDate", "");
    char expect[16];
    // The date is stored with the month first, which the week's calculation below has to read
    // back.
    std::snprintf(expect, sizeof expect, "%02d/%02d/%04d", now.month, now.day, now.year);
    EXPECT_EQ(stored.substr(0, 10), expect) << "month, day, year";

    std::time_t t = std::time(nullptr);
    // The time is an argument, so the test can move ahead without waiting. 6 * 86400 + 86000 is
    // 400 seconds short of seven days, and the next call is 5 seconds past them.
    EXPECT_FALSE(UpdateCheckDue(t));
    EXPECT_FALSE(UpdateCheckDue(t + 6 * 86400 + 86000));
    EXPECT_TRUE(UpdateCheckDue(t + 7 * 86400 + 5));
    // A date that cannot exist counts as no date, so a damaged setting does not hold back the
    // update check.
    app->WriteProfileString("Options", "UpdatePostponedDate", "13/45/2024 10:00:00");
    EXPECT_TRUE(UpdateCheckDue(t));
    app->WriteProfileString("Options", "UpdatePostponedDate", "");
    EXPECT_TRUE(UpdateCheckDue(t));
}

TEST_F(ServiceChoresTest, PropertiesFileIsRewrittenWhole)
{
    app->WriteProfileString("Options", "SerialNumber", "SN-42");
    app->WriteProfileString("Options", "QLRUser", "vet");
    app->WriteProfileInt("Options", "UpdatePostponedCount", 3);
    // The old text is longer than the new one, so any rest of it left behind would show in the
    // comparison. Values missing from the profile still get their line, with nothing after the
    // equals sign.
    mvtest::WriteFile(home->Root() / "corvane.properties", std::string(500, 'x'));
    WriteServiceProperties(home->Root());
    EXPECT_EQ(mvtest::ReadFile(home->Root() / "corvane.properties"),
              "ApplicationVersion=\r\nTALVO_SAP_ID=\r\nSerialNumber=SN-42\r\nQLRUser=vet\r\n"
              "LastUpgradeAttempt=\r\nUpgradeAttemptCount=3\r\n");
}

TEST_F(ServiceChoresTest, PropertiesFileIsReplacedOnlyOnceItsNewTextIsOnTheDisk)
{
    const fs::path file = home->Root() / "corvane.properties";
    const std::string old(500, 'x');
    mvtest::WriteFile(file, old);
    {
        // Two syncs in this order are required. During the first, the file must still hold its old
        // text, so the new text is being flushed under another name; the second is the folder's,
        // which makes the replacement itself last. The inner block ends this watch before the next
        // one is made.
        mvtest::FsyncWatch watch(file);
        WriteServiceProperties(home->Root());
        const std::vector<mvtest::FsyncWatch::Sync> syncs = watch.Near();
        ASSERT_EQ(syncs.size(), 2u);
        EXPECT_EQ(syncs[0].target, old);
        EXPECT_TRUE(syncs[1].folder);
    }
    struct stat st
    {
    };
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Only the owner may read or write the file, whatever mode the old one had.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A sync that fails leaves the agent the old file whole.
    mvtest::FsyncWatch watch(file);
    watch.failFiles = true;
    // A changed value, so that a replacement despite the failed sync would be seen.
    app->WriteProfileString("Options", "SerialNumber", "SN-43");
    const std::string before = mvtest::ReadFile(file);
    WriteServiceProperties(home->Root());
    EXPECT_EQ(mvtest::ReadFile(file), before);
    // The new text is first written to a file whose name starts this way; after a failure none may
    // be left in the folder.
    for (const auto& e : fs::directory_iterator(home->Root()))
        EXPECT_EQ(e.path().filename().string().rfind(".corvane.properties.", 0), std::string::npos);
}

TEST_F(ServiceChoresTest, CleanupDeletesOnlyOldDailyLogs)
{
    fs::path logs = home->Root() / "logs";
    fs::create_directories(logs);
    std::time_t now = std::time(nullptr);
    // Builds a daily log's name from the local date that many days before now.
    auto name = [&](int daysAgo)
    {
        std::time_t t = now - static_cast<std::time_t>(daysAgo) * 86400;
        std::tm tm{};
        localtime_r(&t, &tm);
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d-MirovantaLog.txt", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday);
        return std::string(text);
    };
    // The limit lies between these: a log of 30 days goes, one of 29 stays.
    const std::string old = name(30), young = name(29), ancient = name(400);
    // The last four must survive. The 30th of February is long past by its year, and stays only
    // because there is no such day.
    for (const std::string& f :
         {old, young, ancient, std::string("notes.txt"), old + ".bak",
          std::string("2024-02-30-MirovantaLog.txt"), std::string("x-y-MirovantaLog.txt")})
        mvtest::WriteFile(logs / f, "log");
    fs::path outside = home->Root() / "keep.txt";
    mvtest::WriteFile(outside, "keep");
    // By name both this link and the folder below are old enough to go; what keeps them is that
    // they are not regular files.
    fs::path linkName = logs / name(60);
    fs::create_symlink(outside, linkName);
    fs::create_directories(logs / name(90));

    // Takes the same now as the names, so the count of days cannot shift between the two.
    CleanupLogFiles(logs, now);
    EXPECT_FALSE(fs::exists(logs / old));
    EXPECT_FALSE(fs::exists(logs / ancient));
    EXPECT_TRUE(fs::exists(logs / young));
    EXPECT_TRUE(fs::exists(logs / "notes.txt"));
    EXPECT_TRUE(fs::exists(logs / (old + ".bak")));
    EXPECT_TRUE(fs::exists(logs / "2024-02-30-MirovantaLog.txt"));
    EXPECT_TRUE(fs::is_symlink(linkName)) << "a link is never followed or removed";
    EXPECT_EQ(mvtest::ReadFile(outside), "keep");
    EXPECT_TRUE(fs::is_directory(logs / name(90)));
}

} // namespace
