// The upload and update commands of the application's view, through the frame's command routing.
#include "AppViewFixture.h"
#include "recording/Fclass.h"
#include "res/Resource.h"
#include "support/HttpsPeer.h"

namespace fs = std::filesystem;

namespace
{

class TelemedCommandsTest : public apptest::AppViewTest
{
protected:
    fs::path Recording(int records)
    {
        fs::path path =
            home->Root() / ("Rex_0001_00001_20240302_14050" + std::to_string(records % 10) + ".ecg");
        Fclass f;
        EXPECT_EQ(f.Create(path), 1);
        std::vector<EcgRecord> r(static_cast<size_t>(records));
        EXPECT_TRUE(f.AppendRecords(r.data(), r.size()));
        EXPECT_TRUE(f.FinishCreate());
        return path;
    }
};

TEST_F(TelemedCommandsTest, UploadNeedsTwentySecondsAndAService)
{
    CEcgAppView* view = Start();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->ShowStoredFile(Recording(9999).string()));
    boxes.Expect(
        "Error: the length of this ECG (19 sec.) is insufficient for a diagnostic read. Please upload an "
        "alternate ECG for this patient.");
    EXPECT_TRUE(Command(res::ID_UPLOAD_NOW));

    ASSERT_TRUE(view->ShowStoredFile(Recording(10000).string()));
    boxes.Expect("No telemedicine service is configured (setting QuellorantURL).");
    EXPECT_TRUE(Command(res::ID_UPLOAD_LATER));

    // With a service: the case is opened and the file added.
    mvtest::HttpsPeer peer({{200, "<return>41</return>"}, {200, "<ok/>"}});
    app->WriteProfileString("Options", "CA Bundle", mvtest::HttpsPeer::CaFile().string());
    view->m_strServiceUrl = peer.Url();
    EXPECT_TRUE(Command(res::ID_UPLOAD_LATER));
    ASSERT_EQ(peer.Bodies().size(), 2u);
    EXPECT_NE(peer.Bodies()[1].find("<caseId>41</caseId>"), std::string::npos);
}

TEST_F(TelemedCommandsTest, CheckForUpdatesLooksInTheUpdateFolder)
{
    fs::path updates = home->Root() / "updates";
    CEcgAppView* view = Start();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(fs::exists(fs::path(view->m_strDataFolder) / "corvane.properties"));
    app->WriteProfileString("Options", "Update Folder", updates.string());
    boxes.Expect("Mirovanta is up to date !");
    EXPECT_TRUE(Command(res::ID_CHECK_UPDATES));
    EXPECT_EQ(fs::status(updates).permissions() & fs::perms::all, fs::perms::owner_all);

    mvtest::WriteFile(updates / "MirovantaSetup-7.0.0-Build-001.exe", "");
    boxes.Expect("A new version of Mirovanta is available.\nDo you want to install it now ?", ui::IDNO);
    EXPECT_TRUE(Command(res::ID_CHECK_UPDATES));
    EXPECT_EQ(app->GetProfileInt("Options", "UpdatePostponedCount", 0), 1);
}

} // namespace
