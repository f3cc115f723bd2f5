// Under the German locale the numbers of files, settings, the database, DICOM values and peer
// messages keep the decimal point: a file written here reads back the same on any machine.
#include "platform/Locale.h"
#include "dcmwave/libsrc/wvfchn.h"
#include "platform/Dao.h"
#include "platform/ui/WinApp.h"
#include "recording/CSocketComm.h"
#include "recording/DataFile.h"
#include "recording/Fclass.h"
#include "support/TempHome.h"

#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>

namespace
{

class GermanLocaleTest : public mvtest::HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        if (mv::SetProgramLocale(1) == "C")
            GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup installs it)";
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        ASSERT_STREQ(probe, "1,5") << "the German locale is in force for the C runtime";
    }
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        HomeTest::TearDown();
    }
};

} // namespace

TEST_F(GermanLocaleTest, NumbersInFilesSettingsDatabaseAndDicomKeepTheDecimalPoint)
{
    // Table of named columns: written and read back.
    const auto table = home->Root() / "table.csv";
    CDataFile out("Time", std::vector<double>{0, 2});
    ASSERT_TRUE(out.AppendVariable("Value", std::vector<double>{1.5, -0.25}));
    ASSERT_TRUE(out.WriteFile(table));
    EXPECT_NE(mvtest::ReadFile(table).find("1.5"), std::string::npos) << mvtest::ReadFile(table);
    CDataFile in;
    ASSERT_TRUE(in.ReadFile(table));
    EXPECT_DOUBLE_EQ(in.GetData(1, 0), 1.5);
    EXPECT_DOUBLE_EQ(in.GetData(1, 1), -0.25);

    // A recording's text export.
    const auto ecg = home->Root() / "x.ecg";
    Fclass f;
    ASSERT_EQ(f.Create(ecg), 1);
    EcgRecord r;
    r.SetChannel(0, 1.5f);
    ASSERT_TRUE(f.AppendRecord(r));
    ASSERT_TRUE(f.FinishCreate());
    Fclass g;
    ASSERT_TRUE(g.OpenForUpdate(ecg, 1));
    ASSERT_EQ(g.ExportCsv(home->Root() / "x.csv"), 1);
    EXPECT_NE(mvtest::ReadFile(home->Root() / "x.csv").find("\n1;1.5;0;0;0\n"), std::string::npos)
        << mvtest::ReadFile(home->Root() / "x.csv");

    // Settings.
    ui::CWinApp app("Mirovanta-Ecg");
    app.SetRegistryKey("Talvo-Telemedicine");
    app.WriteProfileInt("Options", "Lower Frequency", 1500);
    EXPECT_EQ(app.GetProfileInt("Options", "Lower Frequency", 0), 1500);
    EXPECT_NE(mvtest::ReadFile(home->ConfigFile()).find("Lower Frequency=1500\n"), std::string::npos);

    // The database: a real number read as text.
    auto db = mv::dao::Database::Create(home->Root() / "t.db");
    db.Execute("CREATE TABLE t (v REAL)");
    db.Execute("INSERT INTO t (v) VALUES (?)", {2.75});
    auto rows = db.Query("SELECT v FROM t");
    EXPECT_EQ(rows.GetString("v"), "2.75");

    // A DICOM decimal string.
    WvfChannel channel;
    ASSERT_TRUE(channel.setChannelSensitivity(0.5).good());
    double sensitivity = 0;
    ASSERT_TRUE(channel.getChannelSensitivity(sensitivity));
    EXPECT_DOUBLE_EQ(sensitivity, 0.5);

    // A port in a peer's address.
    SocketAddress a;
    a.Set("127.0.0.1", "2000", AF_INET);
    EXPECT_EQ(a.Port(), 2000);

    EXPECT_EQ(mv::FormatC("%.2f", 3.25), "3.25");
    EXPECT_DOUBLE_EQ(mv::StrtodC("3.25"), 3.25);
}
