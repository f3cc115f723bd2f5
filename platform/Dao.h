// The database layer: SQLite behind the small surface the repository code is written against.
#pragma once

#include "platform/DbException.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace mv::dao
{

// A field value: no value (Null), an integer, a real or a text.
using Value = std::variant<std::monostate, int64_t, double, std::string>;

inline bool IsNull(const Value& v)
{
    return std::holds_alternative<std::monostate>(v);
}
// Text of a value: empty for Null, decimal for numbers.
std::string AsText(const Value& v);
// Integer of a value: 0 for Null, the leading integer of a text.
int64_t AsInt(const Value& v);

// The rows of one query, read completely when the query runs.
class Recordset
{
public:
    Recordset() = default;
    Recordset(std::vector<std::string> columns, std::vector<std::vector<Value>> rows);

    bool IsEOF() const { return m_pos >= m_rows.size(); }
    void MoveNext() { ++m_pos; }
    void MoveFirst() { m_pos = 0; }
    size_t RecordCount() const { return m_rows.size(); }
    const std::vector<std::string>& Columns() const { return m_columns; }

    // Field of the current row by name, case-insensitively; throws DbException for an unknown name
    // or when there is no current row.
    const Value& GetFieldValue(const std::string& name) const;
    std::string GetString(const std::string& name) const { return AsText(GetFieldValue(name)); }
    int64_t GetInt(const std::string& name) const { return AsInt(GetFieldValue(name)); }

private:
    std::vector<std::string> m_columns;
    std::vector<std::vector<Value>> m_rows;
    size_t m_pos = 0;
};

// One connection. Text from users, files and peers always enters a statement as a bound parameter.
class Database
{
public:
    // Opens an existing, valid database file for reading and writing.
    static Database Open(const std::filesystem::path& file);
    // Makes a new, empty database file; fails when the file exists already.
    static Database Create(const std::filesystem::path& file);

    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    ~Database();

    void Execute(const std::string& sql, const std::vector<Value>& params = {});
    Recordset Query(const std::string& sql, const std::vector<Value>& params = {});
    // Runs an insert and returns the key of the new row.
    int64_t Insert(const std::string& sql, const std::vector<Value>& params = {});
    int64_t Changes() const;
    bool InTransaction() const;
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    // True when the file could be opened for reading only (no write permission, read-only mount).
    bool IsReadOnly() const;

private:
    explicit Database(sqlite3* db) : m_db(db) {}
    static Database Connect(const std::filesystem::path& file);
    [[noreturn]] void Fail(int rc, const std::string& sql) const;

    sqlite3* m_db = nullptr;
};

// Rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void Commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& m_db;
    bool m_done = false;
};

} // namespace mv::dao
