// The repository data test fixture.
#include "RepoDataFixture.h"

#include "platform/Dao.h"
#include "repodata/RepositoryDatabase.h"
#include "repodata/RepositoryFiles.h"
#include "support/SqliteTool.h"

namespace fs = std::filesystem;

namespace repotest
{

// Gives each test a fresh repository in a temporary home: the settings name its folder, the
// database is created and then upgraded, and dialogs go to a scripted backend. The order matters,
// as the application has to exist before its settings are written, and the tables before
// AddPatient() and AddEcg() insert rows.
void RepoDataTest::SetUp()
{
    HomeTest::SetUp();
    app = std::make_unique<ui::CWinApp>("Mirovanta-Ecg");
    app->SetRegistryKey("Talvo-Telemedicine");
    repo = home->Root() / repoFolder;
    fs::create_directories(repo);
    app->WriteProfileString("Options", "Repository Path", repo.string());
    db = repository::DatabaseFile(repo.string());
    ASSERT_TRUE(repository::CreateRepositoryDatabase(db));
    ASSERT_TRUE(repository::UpgradeRepositoryDatabase(db));
    ui::SetDialogBackend(&dialogs);
}

void RepoDataTest::TearDown()
{
    // The backend is a member of this fixture, so the pointer to it has to be withdrawn before the
    // fixture goes.
    ui::SetDialogBackend(nullptr);
    EXPECT_TRUE(dialogs.Unexpected().empty());
    // A dialog that was scripted but did not appear fails the test, just as an unexpected one
    // does.
    EXPECT_TRUE(dialogs.Unconsumed().empty());
    app.reset();
    HomeTest::TearDown();
}

std::string RepoDataTest::Sqlite(const std::string& sql) const
{
    return mvtest::Sqlite(db, sql);
}

void RepoDataTest::AddPatient(int id, const std::string& name, const std::string& dcmpid,
                              const std::string& last, const std::string& first)
{
    mv::dao::Database d = mv::dao::Database::Open(db);
    d.Execute("INSERT INTO Patient (patient_ID, pname, olastname, ofirstname, dcmpid, ascno) VALUES (?, ?, "
              "?, ?, ?, ?)",
              {int64_t(id), name, last, first, dcmpid, std::string()});
}

fs::path RepoDataTest::AddEcg(int64_t ecgId, int patientId, const std::string& date, long long size,
                              bool file)
{
    mv::dao::Database d = mv::dao::Database::Open(db);
    d.Execute("INSERT INTO Ecg (ecg_ID, patient_ID, ecg_date, ecg_size, ascno) VALUES (?, ?, ?, ?, ?)",
              {ecgId, int64_t(patientId), date, int64_t(size), std::string()});
    // The recording's path is built from the patient's name, so it is read back from the database;
    // an unknown patient gives an empty name.
    auto rs = d.Query("SELECT pname FROM Patient WHERE patient_ID = ?", {int64_t(patientId)});
    std::string name = rs.IsEOF() ? std::string() : rs.GetString("pname");
    // The date has to be one that Parse() accepts, because its result is used without a check.
    fs::path path = RepositoryFiles::RecordingPath(name, patientId, ecgId, *mv::DateTime::Parse(date));
    if (file)
        mvtest::WriteFile(path, std::string(size_t(size > 0 ? size : 0), 'x'));
    // Returned even when no file was written, so a test can set up a row whose recording is
    // missing.
    return path;
}

} // namespace repotest
