// A private home with settings naming a fresh repository, and the scripted dialog backend.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/WinApp.h"
#include "support/TempHome.h"

#include <filesystem>
#include <memory>
#include <string>

namespace repotest
{

class RepoDataTest : public mvtest::HomeTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the sqlite3 tool on the repository database; rows one a line, fields split by "|".
    std::string Sqlite(const std::string& sql) const;
    void AddPatient(int id, const std::string& name, const std::string& dcmpid,
                    const std::string& last = "Owner", const std::string& first = "First");
    // An Ecg row; with a file, the recording's file named by the repository's rule, of size bytes.
    std::filesystem::path AddEcg(int64_t ecgId, int patientId, const std::string& date, long long size,
                                 bool file = false);

    std::unique_ptr<ui::CWinApp> app;
    // The repository folder's name under the test's home; a fixture may choose another before SetUp.
    std::string repoFolder = "repo";
    std::filesystem::path repo;
    std::filesystem::path db;
    ui::ScriptedDialogs dialogs;
};

} // namespace repotest
