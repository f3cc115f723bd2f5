// Creation and upgrade of the repository database.
#pragma once

#include <filesystem>
#include <string>

namespace repository
{

// The database file of a repository folder.
std::filesystem::path DatabaseFile(const std::string& repositoryPath);

// The open test: true when the file opens as a database the program can write and holds tables.
bool CanOpenDatabase(const std::filesystem::path& file);

// Makes a new database with tables Version, Ecg, Patient and Country, the version row, the
// placeholder patient and the country rows. The file appears only once all of it is written;
// an existing file is never touched. On failure shows "Cannot open database <path>".
bool CreateRepositoryDatabase(const std::filesystem::path& file);

// Adds the tables and columns older repositories lack. False, after its message, when the
// database cannot be opened in a step; a statement that fails shows its message and the next step runs.
bool UpgradeRepositoryDatabase(const std::filesystem::path& file);

// The table definitions, for tests and for code that builds repositories.
std::string CreateTableStatement(const std::string& table);
std::string AddColumnStatement(const std::string& table, const std::string& column);

} // namespace repository
