// Fixture of the DICOM command tests: the application's settings in a private home and a repository in
// it that holds the patient Rex (P-7) with one recording row.
#pragma once

#include "platform/Dao.h"
#include "platform/ui/WinApp.h"
#include "repodata/RepositoryDatabase.h"
#include "repodata/RepositoryFiles.h"
#include "support/TempHome.h"
#include "view/EcgAppState.h"

#include <filesystem>
#include <memory>

namespace mvtest
{

// Builds a small working repository for each test and takes it down again. The order in SetUp
// matters: the home directory comes first, then the application object, whose profile receives the
// repository path before the database file is asked for, created and upgraded. Tests reach the two
// inserted rows through patientId and ecgId.
class RexRepositoryTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        state = std::make_unique<CEcgAppState>();
        app = std::make_unique<ui::CWinApp>("Mirovanta-Ecg");
        app->SetRegistryKey("Talvo-Telemedicine");
        repo = home->Root() / "repo";
        std::filesystem::create_directories(repo);
        app->WriteProfileString("Options", "Repository Path", repo.string());
        // A failure here ends SetUp; GoogleTest then skips the test body but still runs TearDown.
        ASSERT_TRUE(repository::CreateRepositoryDatabase(RepositoryFiles::DatabaseFile()));
        ASSERT_TRUE(repository::UpgradeRepositoryDatabase(RepositoryFiles::DatabaseFile()));
        auto db = mv::dao::Database::Open(RepositoryFiles::DatabaseFile());
        patientId = int(
            db.Insert("INSERT INTO Patient (pname, olastname, ofirstname, dcmpid) VALUES (?, ?, ?, ?)",
                      {std::string("Rex"), std::string("Smith"), std::string("Anna"), std::string("P-7")}));
        ecgId =
            int(db.Insert("INSERT INTO Ecg (Patient_ID, ecg_date, ascno) VALUES (?, ?, ?)",
                          {int64_t(patientId), std::string("2024-03-02 10:05:30"), std::string("ACC-1")}));
    }
    void TearDown() override
    {
        // Reverse order of SetUp, with the home directory last because the settings and the
        // repository lie in it.
        app.reset();
        state.reset();
        HomeTest::TearDown();
    }

    std::unique_ptr<CEcgAppState> state;
    std::unique_ptr<ui::CWinApp> app;
    std::filesystem::path repo;
    int patientId = 0, ecgId = 0;
};

} // namespace mvtest
