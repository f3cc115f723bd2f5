// The real program under a display: an import cancelled in its date dialog, where Escape first closes
// the open calendar, and a Delete refused for a protected file both leave the shown recording on screen;
// the screenshots are kept.
#include "ProgramRun.h"
#include "platform/Dao.h"
#include "res/Resource.h"
#include "support/TempHome.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

class ImportDeleteShowTest : public mvtest::HomeTest
{
protected:
    // Recording 1 of the placeholder patient in the program's repository, five seconds of pulses.
    void SetUp() override
    {
        HomeTest::SetUp();
        data = apptest::DataFolder();
        db = apptest::MakeRepository(data);
        ASSERT_FALSE(db.empty());
        ecg = data / "Patient_0001_00001_20240305_101112.ecg";
        ASSERT_TRUE(apptest::WritePulseRecording(ecg, 5000, true, false));
        mv::dao::Database d = mv::dao::Database::Open(db);
        d.Execute("INSERT INTO Ecg (ecg_ID, patient_ID, ecg_date, ecg_size) VALUES (1, 1, '2024-03-05 "
                  "10:11:12', ?)",
                  {int64_t(fs::file_size(ecg))});
    }
    // Runs the probe steps after the recording was opened through Open & Manage ECG, then Exit.
    void Run(const std::string& steps)
    {
        const fs::path script = home->Root() / "probe";
        mvtest::WriteFile(script, "wait\nwait\ncommand " + std::to_string(ui::ID_FILE_OPEN) +
                                      "\nwait\nwait\nselect " + std::to_string(res::IDC_ECG_LIST) +
                                      " 0\nwait\nclick " + std::to_string(ui::IDOK) + "\nwait\n" + steps +
                                      "command " + std::to_string(ui::ID_APP_EXIT) + "\n");
        apptest::OwnDisplay display("1600x1200x24", false);
        ASSERT_TRUE(display.Ok()) << "no X server of its own";
        const pid_t pid = apptest::StartProgram(script);
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_TRUE(apptest::EndWithin(pid, status, std::chrono::seconds(90)))
            << "program did not end on Exit";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    static void ExpectTraces(const fs::path& picture)
    {
        ASSERT_TRUE(fs::exists(picture)) << picture;
        EXPECT_GT(apptest::CountColour(picture, 70, 70, 255), 500) << picture;
        EXPECT_GT(apptest::CountColour(picture, 210, 210, 210), 5000) << picture;
    }
    fs::path data, db, ecg;
};

TEST_F(ImportDeleteShowTest, CancelInTheDateDialogKeepsTheRecordingAndEscapeFirstClosesTheCalendar)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    // An .ecg source: the import looks into it before it asks for the date.
    const fs::path source = home->Root() / "other_20230101_101010.ecg";
    ASSERT_TRUE(apptest::WritePulseRecording(source, 3000, true, false));
    const fs::path artefacts = MIROVANTA_ARTEFACTS;
    const fs::path calendar = artefacts / "mirovanta-import-calendar.png";
    const fs::path escaped = artefacts / "mirovanta-import-calendar-escaped.png";
    const fs::path after = artefacts / "mirovanta-import-cancelled.png";
    for (const fs::path& p : {calendar, escaped, after})
        fs::remove(p);
    const fs::path dialogDump = home->Root() / "dialog.txt";
    const fs::path view = home->Root() / "view.png";
    Run("command " + std::to_string(res::ID_IMPORT_ECG) + "\nwait\nchoosefile " + source.string() +
        "\nwait\nwait\ndialogclick " + std::to_string(res::IDC_IMPORT_DATE) + " -10 10\nwait\nwait\n" +
        "screenshot " + calendar.string() + "\nkey escape\nwait\nwait\ndialog " + dialogDump.string() +
        "\nscreenshot " + escaped.string() + "\nkey escape\nwait\nwait\nviewshot " + view.string() +
        "\nscreenshot " + after.string() + "\n");
    // The first Escape left the date dialog up; the second cancelled it: no row, no file.
    const std::string dialog = mvtest::ReadFile(dialogDump);
    EXPECT_NE(dialog.find("dialog 162 "), std::string::npos) << dialog;
    ExpectTraces(view);
    mv::dao::Database d = mv::dao::Database::Open(db);
    EXPECT_EQ(d.Query("SELECT count(*) AS n FROM Ecg").GetInt("n"), 1);
    for (const fs::path& p : {calendar, escaped, after})
        EXPECT_GT(apptest::DistinctColours(p), 20) << p;
}

TEST_F(ImportDeleteShowTest, DeleteOfAProtectedFileKeepsTheRecordingShown)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    ::chmod(ecg.c_str(), 0444);
    const fs::path artefacts = MIROVANTA_ARTEFACTS;
    const fs::path refused = artefacts / "mirovanta-delete-refused.png";
    const fs::path after = artefacts / "mirovanta-delete-refused-view.png";
    for (const fs::path& p : {refused, after})
        fs::remove(p);
    const fs::path view = home->Root() / "view.png";
    // Delete, OK in "Delete ECG file?", the refusal shown and answered, the dialog cancelled.
    Run("command " + std::to_string(ui::ID_FILE_OPEN) + "\nwait\nwait\nselect " +
        std::to_string(res::IDC_ECG_LIST) + " 0\nwait\ndialogclick " + std::to_string(res::IDC_DELETE) +
        " 10 8\nwait\nwait\nkey return\nwait\n"
        "wait\nscreenshot " +
        refused.string() + "\nkey return\nwait\nwait\nclick " + std::to_string(ui::IDCANCEL) +
        "\nwait\nwait\nviewshot " + view.string() + "\nscreenshot " + after.string() + "\n");
    ::chmod(ecg.c_str(), 0644);
    EXPECT_TRUE(fs::exists(ecg));
    ExpectTraces(view);
    mv::dao::Database d = mv::dao::Database::Open(db);
    EXPECT_EQ(d.Query("SELECT count(*) AS n FROM Ecg").GetInt("n"), 1);
    EXPECT_GT(apptest::DistinctColours(refused), 20);
}

// A name typed into the desktop's chooser without extension is the .dat file of that name: the chooser
// takes it and the import asks for the date of the card's recording.
TEST_F(ImportDeleteShowTest, ANameTypedWithoutExtensionIsTheDatFile)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    const fs::path card = home->Root() / "card_20230101_101010.dat";
    mvtest::WriteFile(card, std::string(40000, '\0'));
    const fs::path artefacts = MIROVANTA_ARTEFACTS;
    const fs::path typed = artefacts / "mirovanta-import-typed-name.png";
    const fs::path asked = artefacts / "mirovanta-import-typed-name-date.png";
    for (const fs::path& p : {typed, asked})
        fs::remove(p);
    const fs::path dialogDump = home->Root() / "dialog.txt";
    Run("command " + std::to_string(res::ID_IMPORT_ECG) + "\nwait\nwait\nkeys " +
        (home->Root() / "card_20230101_101010").string() + "\nwait\nscreenshot " + typed.string() +
        "\nkey return\nwait\nwait\ndialog " + dialogDump.string() + "\nscreenshot " + asked.string() +
        "\nclick " + std::to_string(ui::IDCANCEL) + "\nwait\nwait\n");
    const std::string dialog = mvtest::ReadFile(dialogDump);
    EXPECT_NE(dialog.find("dialog 162 "), std::string::npos) << dialog;
    for (const fs::path& p : {typed, asked})
        EXPECT_GT(apptest::DistinctColours(p), 20) << p;
}
