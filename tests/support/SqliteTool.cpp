// The sqlite3 tool run on a database file.
#include "SqliteTool.h"

#include <array>
#include <cstdio>
#include <memory>

namespace mvtest
{

std::string SqliteOutput(const std::filesystem::path& db, const std::string& sql)
{
    const std::string cmd = "sqlite3 -batch '" + db.string() + "' \"" + sql + "\" 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(cmd.c_str(), "r"), ::pclose);
    std::string out;
    std::array<char, 4096> buf{};
    while (p && std::fgets(buf.data(), int(buf.size()), p.get()))
        out += buf.data();
    return out;
}

std::string Sqlite(const std::filesystem::path& db, const std::string& sql)
{
    std::string out = SqliteOutput(db, sql);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

} // namespace mvtest
