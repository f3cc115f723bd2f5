// The real program under a display: the columns of Open & Manage ECG hold their headings and the
// fixed-form texts of a recording (number, date and time, size) whole, whatever the dialog font.
#include "ProgramRun.h"
#include "platform/Dao.h"
#include "repodata/RepositoryDatabase.h"
#include "res/Resource.h"
#include "support/TempHome.h"

#include <sstream>

namespace fs = std::filesystem;

class ListColumnsShowTest : public mvtest::HomeTest
{
};

TEST_F(ListColumnsShowTest, OpenEcgColumnsHoldTheirTexts)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    const fs::path data = fs::path(std::getenv("XDG_DATA_HOME")) / "Mirovanta" / "Data";
    fs::create_directories(data);
    const fs::path db = repository::DatabaseFile(data.string());
    ASSERT_TRUE(repository::CreateRepositoryDatabase(db));
    ASSERT_TRUE(repository::UpgradeRepositoryDatabase(db));
    {
        // A row of the active patient with the widest digits; the list needs no file behind it.
        mv::dao::Database d = mv::dao::Database::Open(db);
        d.Execute("INSERT INTO Ecg (ecg_ID, patient_ID, ecg_date, ecg_size) VALUES (88888, 1, '2028-12-28 "
                  "08:48:58', 888888)");
    }
    const fs::path report = home->Root() / "columns";
    const fs::path probe = home->Root() / "probe";
    mvtest::WriteFile(probe, "wait\nwait\ncommand " + std::to_string(ui::ID_FILE_OPEN) +
                                 "\nwait\nwait\ncolumns " + report.string() + "\nscreenshot " +
                                 (fs::path(MIROVANTA_ARTEFACTS) / "mirovanta-open-columns.png").string() +
                                 "\nclick " + std::to_string(ui::IDCANCEL) + "\nwait\ncommand " +
                                 std::to_string(ui::ID_APP_EXIT) + "\n");
    apptest::OwnDisplay display;
    ASSERT_TRUE(display.Ok());
    int status = 0;
    const bool ended = apptest::RunProgram(probe, status, std::chrono::seconds(60));
    ASSERT_TRUE(ended) << "program did not end on Exit";

    // "column <list> <index> width <pixels> widest <pixels> text ..."; a cell draws its text inside
    // a few pixels of padding on either side.
    const std::string columns = mvtest::ReadFile(report);
    std::istringstream in(columns);
    std::string word;
    int checked = 0;
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream l(line);
        int list = 0, index = 0, width = 0, widest = 0;
        std::string w1, w2;
        if (!(l >> word >> list >> index >> w1 >> width >> w2 >> widest) || word != "column")
            continue;
        // Patient Id and Patient Name hold free texts; the others fixed forms and their headings.
        if (index == 0 || index == 2)
            continue;
        EXPECT_LE(widest + 8, width) << line;
        ++checked;
    }
    EXPECT_EQ(checked, 5) << columns;
    EXPECT_NE(columns.find("widest"), std::string::npos) << columns;
}
