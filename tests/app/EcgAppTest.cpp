// Start-up of the application object: settings, folders, log, command line and the repository.
#include "app/EcgApp.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "repodata/RepositoryDatabase.h"
#include "support/PlacingFaults.h"
#include "support/SqliteTool.h"
#include "support/TempHome.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// The check from outside.
std::string Sqlite(const fs::path& db, const std::string& sql)
{
    // Rows come back as lines ending in a newline, with columns joined by '|' and NULL printed as
    // nothing: in "2|Rex||1|1\n" the third column is NULL. The text of an SQL error comes back
    // too, which is how a check can search the result for CHECK.
    return mvtest::SqliteOutput(db, sql);
}

std::string Columns(const fs::path& db, const std::string& table)
{
    return Sqlite(db, "SELECT group_concat(name, ',') FROM pragma_table_info('" + table + "')");
}

} // namespace

class EcgAppTest : public mvtest::HomeTest
{
protected:
    fs::path Home() const { return home->Root() / "home"; }
    fs::path DataFolder() const { return Home() / ".local/share/Mirovanta/Data"; }
    fs::path LogFolder() const { return Home() / ".local/state/Mirovanta/logs"; }
    fs::path Db() const { return DataFolder() / "Ecg.db"; }
    // Each call makes a new Profile on the settings file, so a check after a start does not depend
    // on an object built before the program wrote.
    mv::Profile Settings() const { return mv::Profile(home->ConfigFile()); }

    // The command line must be set before InitInstance, which takes it over into m_strCommandLine.
    // The new object is built before the assignment destroys an old one, so call Stop between two
    // starts to keep the runs apart.
    bool Start(const std::string& commandLine = "")
    {
        app = std::make_unique<CEcgApp>();
        app->m_lpCmdLine = commandLine;
        return app->InitInstance();
    }
    // Destroying the object ends the run, and the closing log line is in the file afterwards. app
    // is null from here on, so whatever is needed from it, such as the name of the log file, must
    // be copied out first.
    void Stop() { app.reset(); }

    std::unique_ptr<CEcgApp> app;
};

TEST_F(EcgAppTest, FreshStartWritesSettingsFoldersLogAndRepository)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(app->m_strDataFolder, DataFolder().string());
    EXPECT_EQ(app->m_strLogFolder, LogFolder().string());
    EXPECT_TRUE(fs::is_directory(DataFolder()));
    EXPECT_TRUE(fs::is_directory(LogFolder()));
    EXPECT_EQ(app->m_strServerIP, "192.168.0.1");
    EXPECT_EQ(app->m_strServerPort, "2000");
    EXPECT_EQ(app->m_nComByName, 1);
    EXPECT_EQ(app->m_nAnalyzeChannel, 1);
    EXPECT_EQ(app->m_nLogLevel, 1);
    EXPECT_FALSE(app->m_bStartedWithDicomFile);

    mv::Profile s = Settings();
    EXPECT_EQ(s.GetString("Options", "Application Path", ""), mv::paths::ProgramFolder().string());
    EXPECT_EQ(s.GetString("Options", "Repository Path", ""), DataFolder().string());
    // Read, never written back.
    EXPECT_EQ(s.GetString("Options", "LogLevel", "none"), "none");
    EXPECT_EQ(s.GetString("Options", "ServerIP", "none"), "none");

    fs::path log = app->m_pLog->FileName();
    EXPECT_EQ(log.parent_path(), LogFolder());
    Stop();
    // regex_match has to cover the whole file, so a third line, a missing closing line or a bare
    // "\n" as line end fails the test. Just the digits of the time may vary, as in "08:15:00 ----
    // starting app ----".
    const std::regex lines("\\d\\d:\\d\\d:\\d\\d ---- starting app ----\r\n"
                           "\\d\\d:\\d\\d:\\d\\d ---- terminating app ----\r\n");
    EXPECT_TRUE(std::regex_match(mvtest::ReadFile(log), lines)) << mvtest::ReadFile(log);
}

TEST_F(EcgAppTest, FreshRepositoryHasTheWholeSchemaAndItsRows)
{
    ASSERT_TRUE(Start());
    Stop();
    // The filter drops SQLite's internal tables, such as the sqlite_sequence it adds for
    // AUTOINCREMENT, so that the list holds the program's own tables.
    EXPECT_EQ(Sqlite(Db(), "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' "
                           "ORDER BY name"),
              "Country\nEcg\nPatient\nRQFindList\nVersion\nWorklist\n");
    EXPECT_EQ(Columns(Db(), "Version"), "version\n");
    EXPECT_EQ(Columns(Db(), "Ecg"), "ecg_ID,patient_ID,ecg_date,ecg_size,ascno\n");
    EXPECT_EQ(Columns(Db(), "Patient"), "patient_ID,pname,pbirthdate,pspecies,pgender,olastname,ofirstname,"
                                        "ostreet,ozipcode,ocity,ocountry,oremark,ascno,dcmpid,confirmed\n");
    EXPECT_EQ(Columns(Db(), "Country"), "german,english\n");
    EXPECT_EQ(Columns(Db(), "RQFindList"),
              "rqid,dcmpid,ascno,StudyInstanceUID,pname,pbirthdate,pspecies,"
              "pgender,olastname,ofirstname,ostreet,ozipcode,ocity,ocountry,oremark,accession\n");
    EXPECT_EQ(Columns(Db(), "Worklist"), "wlid,dcmpid,ascno,pname,pbirthdate,pspecies,pgender,olastname,"
                                         "ofirstname,ostreet,ozipcode,ocity,ocountry,oremark,accession\n");
    EXPECT_EQ(Sqlite(Db(), "SELECT * FROM Version"), "1\n");
    // The row has 15 columns and Remark is the twelfth, so the three bars after it stand for an
    // empty ascno, dcmpid and confirmed.
    EXPECT_EQ(Sqlite(Db(), "SELECT * FROM Patient"),
              "1|Patient|1900-01-01 "
              "00:00:00|Species|Gender|Lastname|Firstname|Street|Zip|City|Country|Remark|||\n");
    // A comparison yields 1 or 0 in SQLite, so the sum counts the countries spelled alike in both
    // languages: 93 of the 235 rows.
    EXPECT_EQ(Sqlite(Db(), "SELECT count(*), sum(german = english) FROM Country"), "235|93\n");
    // The rows are picked from the start, the middle and the end of the list. Two of them hold an
    // umlaut or a sharp s, so a wrong text encoding would show here.
    EXPECT_EQ(Sqlite(Db(), "SELECT german || '/' || english FROM Country WHERE rowid IN (1, 3, 142, 235)"),
              "USA/USA\nÄgypten/Egypt\nWeißrussland/Belarus\nNorfolk-Insel/Norfolk Island\n");
    EXPECT_EQ(Sqlite(Db(), "SELECT count(*) FROM Ecg") + Sqlite(Db(), "SELECT count(*) FROM Worklist") +
                  Sqlite(Db(), "SELECT count(*) FROM RQFindList"),
              "0\n0\n0\n");
    // Widths stay enforced, names and texts compare without case, counters start at 1.
    EXPECT_NE(Sqlite(Db(), "INSERT INTO Patient (pname) VALUES (printf('%.101c', 'x'))").find("CHECK"),
              std::string::npos);
    // SQLite ignores case in table and column names anyway, but 'PATIENT' matches the stored
    // 'Patient' just because the column compares without case. The refused insert above left no
    // second row.
    EXPECT_EQ(Sqlite(Db(), "SELECT patient_id FROM patient WHERE PNAME = 'PATIENT'"), "1\n");
    // The patient number is given as the text '1' and must be stored as a number, which the
    // integer type of the column brings about. The table was empty, so the first ecg_ID is 1.
    EXPECT_EQ(Sqlite(Db(),
                     "INSERT INTO Ecg (patient_ID) VALUES ('1'); SELECT MAX(ecg_ID), typeof(patient_ID) "
                     "FROM Ecg"),
              "1|integer\n");
    // Nothing but the database is left in the folder.
    int files = 0;
    // Every entry of the folder counts, so a leftover journal or temporary file next to Ecg.db
    // would make it 2.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(DataFolder()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(EcgAppTest, SecondStartChangesNothingAndAppendsToTheLog)
{
    ASSERT_TRUE(Start());
    fs::path log = app->m_pLog->FileName();
    Stop();
    // The whole file is compared byte for byte. Even an update that leaves the rows equal would
    // normally show, because SQLite keeps a change counter in the file header.
    const std::string before = mvtest::ReadFile(Db());
    ASSERT_TRUE(Start());
    Stop();
    EXPECT_EQ(mvtest::ReadFile(Db()), before);
    const std::string text = mvtest::ReadFile(log);
    size_t starts = 0;
    // ++p moves one character past the start of a match, without which find would return the same
    // place for ever. With a time of nine characters in front, the first match is at 9 and the
    // next search begins at 10.
    for (size_t p = 0; (p = text.find("---- starting app ----", p)) != std::string::npos; ++p)
        ++starts;
    EXPECT_EQ(starts, 2u);
}

TEST_F(EcgAppTest, StoredSettingsAreReadAndKept)
{
    {
        // The inner block ends the life of this Profile before the program opens the same file.
        mv::Profile s = Settings();
        s.WriteInt("Options", "ComMode", 1);
        // The stored 0 is not taken over: the application still has 1 after the start, and the
        // file keeps its 0.
        s.WriteInt("Options", "ComByName", 0);
        s.WriteInt("Options", "MobileService", 1);
        s.WriteString("Options", "ServerIP", "127.0.0.1");
        s.WriteString("Options", "ServerPort", "2100");
        s.WriteInt("Options", "Power Frequency", 1);
        s.WriteInt("Options", "Language", 1);
        s.WriteInt("Options", "AnalyzeChannel", 2);
        s.WriteString("Options", "ServerLabel1", "ICU-1");
        // Labels are numbered from 1 in the file and from 0 in the array, so ServerLabel7 arrives
        // in m_strServerLabel[6]. ServerLabel2 is not stored and reads as empty.
        s.WriteString("Options", "ServerLabel7", "ICU-7");
        s.WriteInt("Options", "LogLevel", 3);
        s.WriteString("Options", "Application Path", "/stale");
        s.WriteString("Options", "Repository Path", (home->Root() / "repo").string());
    }
    // A stored repository folder has to exist beforehand, since the start-up makes the default
    // data folder but not this one.
    fs::create_directories(home->Root() / "repo");
    ASSERT_TRUE(Start());
    EXPECT_EQ(app->m_nComMode, 1);
    EXPECT_EQ(app->m_nComByName, 1);
    EXPECT_EQ(app->m_nMobileService, 1);
    EXPECT_EQ(app->m_strServerIP, "127.0.0.1");
    EXPECT_EQ(app->m_strServerPort, "2100");
    EXPECT_EQ(app->m_nPowerFrequency, 1);
    EXPECT_EQ(app->m_nLanguage, 1);
    EXPECT_EQ(app->m_nAnalyzeChannel, 2);
    EXPECT_EQ(app->m_strServerLabel[0], "ICU-1");
    EXPECT_EQ(app->m_strServerLabel[1], "");
    EXPECT_EQ(app->m_strServerLabel[6], "ICU-7");
    EXPECT_EQ(app->m_nLogLevel, 3);
    mv::Profile s = Settings();
    EXPECT_EQ(s.GetString("Options", "Application Path", ""), mv::paths::ProgramFolder().string());
    EXPECT_EQ(s.GetString("Options", "Repository Path", ""), (home->Root() / "repo").string());
    // The default of -1 tells a key that has gone from a stored 0.
    EXPECT_EQ(s.GetInt("Options", "ComByName", -1), 0);
    EXPECT_TRUE(fs::exists(home->Root() / "repo" / "Ecg.db"));
    EXPECT_FALSE(fs::exists(Db()));
}

TEST_F(EcgAppTest, CommandLineNamingADicomFile)
{
    // Quotes are dropped wherever the cases have them, at both ends or as a pair at the end. The
    // file counts as DICOM when it ends in ".dce" in upper or lower case: ".dcex" is too long, and
    // a bare "dce" lacks the dot.
    const struct
    {
        const char* line;
        const char* kept;
        bool dicom;
    } cases[] = {
        {"", "", false},
        {"/data/ecg.dce", "/data/ecg.dce", true},
        {"\"/data/My ECG.DCE\"", "/data/My ECG.DCE", true},
        {"/data/ecg.DcE\"\"", "/data/ecg.DcE", true},
        {"/data/ecg.ecg", "/data/ecg.ecg", false},
        {"/data/ecg.dcex", "/data/ecg.dcex", false},
        {"dce", "dce", false},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Start(c.line)) << c.line;
        app->m_bMultiView = true;
        EXPECT_EQ(app->m_strCommandLine, c.kept) << c.line;
        EXPECT_EQ(app->m_bStartedWithDicomFile, c.dicom) << c.line;
        Stop();
    }
}

TEST_F(EcgAppTest, LogLevelZeroKeepsOnlyFirstAndLastLine)
{
    Settings().WriteInt("Options", "LogLevel", 0);
    ASSERT_TRUE(Start());
    fs::path log = app->m_pLog->FileName();
    // The first argument is the level of the message. With LogLevel 0 a message of level 1 is
    // dropped, while one of level 0 is still written.
    mv::AppLog(1, "a message");
    mv::AppLog(0, "Failed to open file: x");
    Stop();
    const std::string text = mvtest::ReadFile(log);
    EXPECT_EQ(text.find("a message"), std::string::npos);
    EXPECT_NE(text.find("Failed to open file: x"), std::string::npos);
}

TEST_F(EcgAppTest, LogFolderFollowsAllUsersProfileAndMayBeMissing)
{
    ::setenv("ALLUSERSPROFILE", (home->Root() / "all").c_str(), 1);
    ASSERT_TRUE(Start());
    EXPECT_EQ(app->m_strLogFolder, (home->Root() / "all" / "Mirovanta" / "logs").string());
    EXPECT_TRUE(app->m_pLog->IsOpen());
    Stop();

    // A log folder that cannot be made: start-up goes on without a log.
    mvtest::WriteFile(home->Root() / "blocker", "x");
    ::setenv("ALLUSERSPROFILE", (home->Root() / "blocker").c_str(), 1);
    ASSERT_TRUE(Start());
    // m_pLog is set even without a usable folder; the log object is merely not open.
    EXPECT_FALSE(app->m_pLog->IsOpen());
    Stop();
}

TEST_F(EcgAppTest, NoDocumentsFolderEndsTheStart)
{
    // An ordinary file stands where a folder is needed, so no folder can be made below it. This
    // stops root as well, which taking away permissions would not.
    mvtest::WriteFile(home->Root() / "blocker", "x");
    ::setenv("XDG_DATA_HOME", (home->Root() / "blocker" / "share").c_str(), 1);
    boxes.Expect("No working directoy found!");
    EXPECT_FALSE(Start());
}

TEST_F(EcgAppTest, MissingRepositoryFolderEndsTheStartWithoutAFile)
{
    fs::path missing = home->Root() / "gone";
    // Unlike the default data folder, a configured folder that does not exist is not made: the
    // start ends, and the folder is still absent afterwards.
    Settings().WriteString("Options", "Repository Path", missing.string());
    boxes.Expect("Cannot open database " + (missing / "Ecg.db").string());
    EXPECT_FALSE(Start());
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(EcgAppTest, DamagedDatabaseIsLeftAsItIs)
{
    // These bytes lack the header every SQLite file begins with, so the file cannot be opened as a
    // database. It must be neither repaired nor replaced.
    const std::string garbage(3000, '\x5a');
    mvtest::WriteFile(Db(), garbage);
    boxes.Expect("Cannot open database " + Db().string());
    EXPECT_FALSE(Start());
    EXPECT_EQ(mvtest::ReadFile(Db()), garbage);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(DataFolder()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(EcgAppTest, OlderRepositoryGainsMissingTablesAndColumnsAndKeepsItsRows)
{
    fs::create_directories(DataFolder());
    // Ecg lacks ascno, Patient lacks dcmpid and confirmed, and RQFindList is absent altogether, so
    // both adding columns and creating tables are exercised.
    Sqlite(Db(),
           "CREATE TABLE Version (version TEXT PRIMARY KEY);"
           "INSERT INTO Version VALUES ('1');"
           "CREATE TABLE Ecg (ecg_ID INTEGER PRIMARY KEY AUTOINCREMENT, patient_ID INTEGER, "
           "ecg_date TEXT, ecg_size INTEGER);"
           "CREATE TABLE Patient (patient_ID INTEGER PRIMARY KEY AUTOINCREMENT, pname TEXT, "
           "pbirthdate TEXT, pspecies TEXT, pgender TEXT, olastname TEXT, ofirstname TEXT, ostreet TEXT, "
           "ozipcode TEXT, ocity TEXT, ocountry TEXT, oremark TEXT, ascno TEXT);"
           "INSERT INTO Patient (pname, ascno) VALUES ('Patient', 'A1'), ('Rex', NULL);"
           "INSERT INTO Ecg (patient_ID, ecg_date, ecg_size) VALUES (2, '2026-01-02 03:04:05', 110016);"
           "CREATE TABLE Country (german TEXT, english TEXT);"
           "CREATE TABLE Worklist (wlid INTEGER PRIMARY KEY AUTOINCREMENT, dcmpid TEXT);");
    ASSERT_TRUE(Start());
    Stop();
    EXPECT_EQ(Columns(Db(), "Patient"), "patient_ID,pname,pbirthdate,pspecies,pgender,olastname,ofirstname,"
                                        "ostreet,ozipcode,ocity,ocountry,oremark,ascno,dcmpid,confirmed\n");
    EXPECT_EQ(Columns(Db(), "Ecg"), "ecg_ID,patient_ID,ecg_date,ecg_size,ascno\n");
    // Just accession is added. The other columns of a fresh Worklist, such as pname, are not
    // filled in for a table that already exists.
    EXPECT_EQ(Columns(Db(), "Worklist"), "wlid,dcmpid,accession\n");
    EXPECT_NE(Columns(Db(), "RQFindList"), "\n");
    // NULL and an empty text print alike, so IS NULL is asked for the new columns: 1 means that
    // the old rows really hold NULL there.
    EXPECT_EQ(Sqlite(Db(), "SELECT patient_ID, pname, ascno, dcmpid IS NULL, confirmed IS NULL FROM Patient"),
              "1|Patient|A1|1|1\n2|Rex||1|1\n");
    EXPECT_EQ(Sqlite(Db(), "SELECT ecg_ID, patient_ID, ecg_date, ecg_size, ascno IS NULL FROM Ecg"),
              "1|2|2026-01-02 03:04:05|110016|1\n");
    // Upgrade never fills a country table it did not create.
    EXPECT_EQ(Sqlite(Db(), "SELECT count(*) FROM Country"), "0\n");
}

TEST_F(EcgAppTest, IncompleteRepositoryShowsAStepMessagePerMissingTable)
{
    fs::create_directories(DataFolder());
    // A file whose Patient table is missing, and a view in the place of RQFindList.
    Sqlite(Db(), "CREATE TABLE Version (version TEXT PRIMARY KEY);"
                 "CREATE TABLE Ecg (ecg_ID INTEGER PRIMARY KEY AUTOINCREMENT, patient_ID INTEGER, "
                 "ecg_date TEXT, ecg_size INTEGER);"
                 "CREATE VIEW RQFindList AS SELECT 1 AS other;");
    // Tables and views share their names in SQLite, so the view blocks a table called RQFindList.
    // A column can be added neither to a view nor to the absent Patient table, hence the failures
    // that follow.
    boxes.Expect("Table RQFindList could not be created in Repository");
    boxes.Expect("Failed to Add coloumn");
    boxes.Expect("Failed to Add coloumn");
    boxes.Expect("Failed to Add coloumn");
    boxes.Expect("Failed to Add coloumn"); // the accession number of the view in place of RQFindList
    // These messages do not end the start. The later steps still run: Ecg gains ascno and Worklist
    // is created.
    EXPECT_TRUE(Start());
    Stop();
    EXPECT_EQ(Columns(Db(), "Ecg"), "ecg_ID,patient_ID,ecg_date,ecg_size,ascno\n");
    EXPECT_NE(Columns(Db(), "Worklist"), "\n");
}

TEST_F(EcgAppTest, EmptyOrReadOnlyDatabaseEndsTheStart)
{
    fs::create_directories(DataFolder());
    // SQLite itself accepts a file of zero bytes as an empty database, so refusing it is up to the
    // program.
    mvtest::WriteFile(Db(), "");
    boxes.Expect("Cannot open database " + Db().string());
    EXPECT_FALSE(Start());
    Stop();
    EXPECT_EQ(fs::file_size(Db()), 0u) << "the empty file is left as it is";
    // The empty file has to go, or the next start would be refused in the same way instead of
    // making a repository.
    fs::remove(Db());

    ASSERT_TRUE(Start());
    Stop();
    const std::string before = mvtest::ReadFile(Db());
    // Read-only for the program: no write permission, or (for root, whom permissions do not stop)
    // a read-only bind mount of the file onto itself.
    bool mounted = false;
    if (::geteuid() != 0)
        fs::permissions(Db(), fs::perms::owner_read);
    else if (::mount(Db().c_str(), Db().c_str(), nullptr, MS_BIND, nullptr) == 0)
    {
        mounted = true;
        // The first mount call with MS_BIND does not apply a read-only flag. It takes this second
        // call, a remount, to make the bind mount read-only.
        if (::mount(nullptr, Db().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        {
            ::umount2(Db().c_str(), MNT_DETACH);
            // GTEST_SKIP returns from the test at once, so the mount has to be undone before it.
            GTEST_SKIP() << "no read-only bind mount here";
        }
    }
    else
        GTEST_SKIP() << "cannot make the database read-only for root here";
    boxes.Expect("Cannot open database " + Db().string());
    EXPECT_FALSE(Start());
    Stop();
    // A file that is a mount point cannot simply be deleted, so the mount must be gone before the
    // temporary folder is cleared. The checks above use EXPECT, which lets the test reach this
    // line even when they fail.
    if (mounted)
        ::umount2(Db().c_str(), MNT_DETACH);
    EXPECT_EQ(mvtest::ReadFile(Db()), before);
}

TEST_F(EcgAppTest, RepositoryIsMadeWhereTheFileSystemHasNoHardLinks)
{
    for (const mvtest::PlacingFault& c : mvtest::FileSystemsWithoutLinks())
    {
        // The replacement is not tied to one application object. It stays in force for both starts
        // of a round, until the next round or the call after the loop sets other operations.
        mv::SetPlacingOpsForTest(c.ops);
        ASSERT_TRUE(Start()) << c.what;
        Stop();
        EXPECT_EQ(Sqlite(Db(), "SELECT count(*) FROM Country"), "235\n") << c.what;
        EXPECT_EQ(Sqlite(Db(), "SELECT pname FROM Patient"), "Patient\n") << c.what;
        int files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(DataFolder()))
            ++files;
        EXPECT_EQ(files, 1) << c.what << ": no temporary file is left";

        // A file that is there already is never replaced.
        const std::string garbage(3000, '\x5a');
        mvtest::WriteFile(Db(), garbage);
        boxes.Expect("Cannot open database " + Db().string());
        EXPECT_FALSE(Start()) << c.what;
        Stop();
        EXPECT_EQ(mvtest::ReadFile(Db()), garbage) << c.what;
        // The next round must find no file, or it would not create a repository at all.
        fs::remove(Db());
    }
    mv::SetPlacingOpsForTest({});
}

TEST_F(EcgAppTest, RepositoryOnARealFatFileSystem)
{
    if (::geteuid() != 0 || std::system("command -v mkfs.vfat >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs root and mkfs.vfat";
    const fs::path image = home->Root() / "usb.img";
    const fs::path stick = home->Root() / "usb";
    fs::create_directories(stick);
    std::string make =
        "truncate -s 8M '" + image.string() + "' && mkfs.vfat '" + image.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::string mount = "mount -o loop '" + image.string() + "' '" + stick.string() + "' >/dev/null 2>&1";
    if (std::system(mount.c_str()) != 0)
        GTEST_SKIP() << "no loop mount of vfat on this machine";
    Settings().WriteString("Options", "Repository Path", stick.string());
    // The result is kept and checked later: an ASSERT here would leave the test with the image
    // still mounted. Stop then lets go of the database before the unmount.
    bool started = Start();
    Stop();
    EXPECT_TRUE(started);
    EXPECT_EQ(Sqlite(stick / "Ecg.db", "SELECT count(*) FROM Country"), "235\n");
    ::umount2(stick.c_str(), MNT_DETACH);
}

TEST_F(EcgAppTest, UnreadableSettingsLineIsLoggedAndTheRepositoryKept)
{
    const fs::path repo = home->Root() / "practice";
    fs::create_directories(repo);
    mvtest::WriteFile(home->ConfigFile(), "[Options]\nLanguage=1\nServerIP 10.0.0.9\nRepository Path=" +
                                              repo.string() + "\nLogLevel=1\n");
    ASSERT_TRUE(Start());
    EXPECT_EQ(app->m_nLanguage, 1);
    EXPECT_TRUE(fs::exists(repo / "Ecg.db"));
    fs::path log = app->m_pLog->FileName();
    Stop();
    EXPECT_NE(mvtest::ReadFile(log).find(home->ConfigFile().string() + ": line 3 cannot be read"),
              std::string::npos)
        << mvtest::ReadFile(log);
    // The program's own write at start rewrote the file without the line and with every value.
    EXPECT_EQ(Settings().GetString("Options", "Repository Path", ""), repo.string());
    EXPECT_EQ(mvtest::ReadFile(home->ConfigFile()).find("ServerIP"), std::string::npos);
}

TEST_F(EcgAppTest, SettingsFileThatIsNotTextIsMovedAsideAndTheUserTold)
{
    // The length is given because the text holds zero bytes: 10 characters for "[Options]\n" and 4
    // more make 14. Without it the string would end at the first zero byte.
    mvtest::WriteFile(home->ConfigFile(), std::string("[Options]\n\0\0\x01\x02", 14));
    ASSERT_TRUE(Start());
    Stop();
    fs::path aside;
    // The full name of the moved file is not known beforehand, so the folder is searched for the
    // fixed part of it.
    for (const auto& e : fs::directory_iterator(home->ConfigFile().parent_path()))
        if (e.path().filename().string().find(".damaged-") != std::string::npos)
            aside = e.path();
    ASSERT_FALSE(aside.empty());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "The settings file could not be read and was moved to " +
                                         aside.string() + ". The program starts with the default settings.");
    // The text of this box contains the new file name, so it could not be announced with Expect
    // before the start. It is compared afterwards and then taken off the list.
    boxes.Clear();
}
