// The sqlite3 tool run on a database file: the check of a repository from outside the program.
#pragma once

#include <filesystem>
#include <string>

namespace mvtest
{

// What the tool prints for the statements, errors included, as it prints it.
std::string SqliteOutput(const std::filesystem::path& db, const std::string& sql);
// The same without the final line breaks.
std::string Sqlite(const std::filesystem::path& db, const std::string& sql);

} // namespace mvtest
