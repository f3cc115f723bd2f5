// SQLite implementation of the database layer.
#include "Dao.h"

#include "platform/Locale.h"
#include "platform/TextEncoding.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <strings.h>
#include <unistd.h>

namespace mv::dao
{

// Wraps an SQLite connection, its statements and its transactions in objects that release them on
// scope exit, and reports database errors as DbException. Execute and Query both go through
// Prepare, which compiles one statement and binds its parameters; Query copies the whole result
// into a Recordset, which no longer needs the connection. Insert adds a transaction of its own
// when none is open. AsText and AsInt convert single values leniently, without throwing on a null
// or on text that is no number.
std::string AsText(const Value& v)
{
    if (auto s = std::get_if<std::string>(&v))
        return *s;
    if (auto i = std::get_if<int64_t>(&v))
        return std::to_string(*i);
    if (auto d = std::get_if<double>(&v))
    {
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives 0.3.
        return mv::FormatC("%.15g", *d);
    }
    return {};
}

int64_t AsInt(const Value& v)
{
    if (auto i = std::get_if<int64_t>(&v))
        return *i;
    if (auto d = std::get_if<double>(&v))
        return int64_t(*d);
    // Takes the leading number only: "12abc" gives 12, "abc" gives 0.
    if (auto s = std::get_if<std::string>(&v))
        return std::strtoll(s->c_str(), nullptr, 10);
    return 0;
}

Recordset::Recordset(std::vector<std::string> columns, std::vector<std::vector<Value>> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows))
{
}

const Value& Recordset::GetFieldValue(const std::string& name) const
{
    if (IsEOF())
        throw DbException(SQLITE_MISUSE, "no current record");
    // Names compare without regard to ASCII case, and of two columns with the same name the first
    // wins.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (strcasecmp(m_columns[i].c_str(), name.c_str()) == 0)
            return m_rows[m_pos][i];
    throw DbException(SQLITE_ERROR, "no field named " + name);
}

namespace
{

struct StmtDeleter
{
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

} // namespace

Database Database::Connect(const std::filesystem::path& file)
{
    sqlite3* raw = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new database.
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Takes ownership before the check, because SQLite usually hands out a handle even when
    // opening fails, and that must be closed too.
    Database db(raw);
    if (rc != SQLITE_OK)
    {
        std::string msg = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        throw DbException(rc, "cannot open " + file.string() + ": " + msg);
    }
    sqlite3_extended_result_codes(raw, 1);
    // Turns off double-quoted string literals, so a misspelled quoted column name is an error and
    // not silently text.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Waits up to 5 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(raw, 5000);
    return db;
}

Database Database::Open(const std::filesystem::path& file)
{
    Database db = Connect(file);
    // sqlite3_open_v2 succeeds on any file; reading the schema proves it is a database.
    db.Query("SELECT count(*) FROM sqlite_master");
    return db;
}

Database Database::Create(const std::filesystem::path& file)
{
    // O_EXCL refuses an existing file, and only the owner gets access. SQLite takes the empty file
    // as an empty database.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw DbException(SQLITE_CANTOPEN, "cannot create " + file.string() + ": " + std::strerror(errno));
    ::close(fd);
    return Connect(file);
}

bool Database::IsReadOnly() const
{
    // SQLite falls back to read-only when a file cannot be opened for writing, and Connect still
    // succeeds then; this is how a caller finds out.
    return m_db && sqlite3_db_readonly(m_db, "main") == 1;
}

Database::Database(Database&& o) noexcept : m_db(o.m_db)
{
    o.m_db = nullptr;
}

Database& Database::operator=(Database&& o) noexcept
{
    if (this != &o)
    {
        // The connection held so far is closed first; on self-assignment that would destroy the
        // one being kept.
        Close();
        m_db = o.m_db;
        o.m_db = nullptr;
    }
    return *this;
}

Database::~Database()
{
    Close();
}

void Database::Close()
{
    if (m_db)
    {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void Database::Fail(int rc, const std::string& sql) const
{
    // The message belongs to the latest call on the connection, so it has to be read before any
    // other call.
    std::string msg = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
    throw DbException(rc, msg + " [" + sql + "]");
}

namespace
{

Stmt Prepare(sqlite3* db, const std::string& sql, const std::vector<Value>& params)
{
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &raw, &tail);
    Stmt stmt(raw);
    if (rc != SQLITE_OK)
        throw DbException(rc, std::string(sqlite3_errmsg(db)) + " [" + sql + "]");
    // Blank text or a lone comment compiles without error but yields no statement.
    if (!raw)
        throw DbException(SQLITE_MISUSE, "empty statement");
    // Trailing blanks and semicolons pass; anything else after the first statement, even a
    // comment, is refused, since SQLite would leave it unexecuted.
    if (tail && *tail && std::string(tail).find_first_not_of(" \t\r\n;") != std::string::npos)
        throw DbException(SQLITE_MISUSE, "one statement at a time [" + sql + "]");
    // SQLite would treat an unbound parameter as NULL without complaint.
    if (sqlite3_bind_parameter_count(raw) != int(params.size()))
        throw DbException(SQLITE_RANGE, "parameter count mismatch [" + sql + "]");
    for (size_t i = 0; i < params.size(); ++i)
    {
        int idx = int(i + 1);
        const Value& v = params[i];
        // SQLITE_TRANSIENT makes SQLite copy the text, so the statement does not depend on the
        // lifetime of params.
        if (auto s = std::get_if<std::string>(&v))
            rc = sqlite3_bind_text(raw, idx, s->data(), int(s->size()), SQLITE_TRANSIENT);
        else if (auto n = std::get_if<int64_t>(&v))
            rc = sqlite3_bind_int64(raw, idx, *n);
        else if (auto d = std::get_if<double>(&v))
            rc = sqlite3_bind_double(raw, idx, *d);
        else
            rc = sqlite3_bind_null(raw, idx);
        if (rc != SQLITE_OK)
            throw DbException(rc, std::string(sqlite3_errmsg(db)) + " [" + sql + "]");
    }
    return stmt;
}

} // namespace

void Database::Execute(const std::string& sql, const std::vector<Value>& params)
{
    if (!m_db)
        throw DbException(SQLITE_MISUSE, "database is closed");
    Stmt stmt = Prepare(m_db, sql, params);
    int rc;
    // Rows are discarded, but stepping must go on to SQLITE_DONE for the statement to complete.
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
    {
    }
    if (rc != SQLITE_DONE)
        Fail(rc, sql);
}

Recordset Database::Query(const std::string& sql, const std::vector<Value>& params)
{
    if (!m_db)
        throw DbException(SQLITE_MISUSE, "database is closed");
    Stmt stmt = Prepare(m_db, sql, params);
    int n = sqlite3_column_count(stmt.get());
    std::vector<std::string> columns;
    for (int i = 0; i < n; ++i)
        columns.emplace_back(sqlite3_column_name(stmt.get(), i));
    std::vector<std::vector<Value>> rows;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
    {
        std::vector<Value> row;
        row.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
        {
            // The type is that of the stored value, which in SQLite can differ from row to row
            // within one column.
            switch (sqlite3_column_type(stmt.get(), i))
            {
            case SQLITE_INTEGER:
                row.emplace_back(int64_t(sqlite3_column_int64(stmt.get(), i)));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(stmt.get(), i));
                break;
            case SQLITE_NULL:
                row.emplace_back(std::monostate{});
                break;
            default:
            {
                // SQLite keeps the bytes it is given; a database written by another program, or by hand,
                // may hold CP1252. The program stores no binary values.
                const unsigned char* t = sqlite3_column_text(stmt.get(), i);
                // Asked for after sqlite3_column_text, which may convert the value, so that the
                // length fits the converted bytes.
                int len = sqlite3_column_bytes(stmt.get(), i);
                row.emplace_back(mv::ToUtf8(std::string_view(reinterpret_cast<const char*>(t), size_t(len))));
            }
            }
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        Fail(rc, sql);
    return Recordset(std::move(columns), std::move(rows));
}

int64_t Database::Insert(const std::string& sql, const std::vector<Value>& params)
{
    if (!m_db)
        throw DbException(SQLITE_MISUSE, "database is closed");
    // Autocommit is off inside an open transaction. SQLite does not nest BEGIN, so the insert
    // joins that transaction and its owner commits.
    if (!sqlite3_get_autocommit(m_db))
    {
        Execute(sql, params);
        return sqlite3_last_insert_rowid(m_db);
    }
    Transaction t(*this);
    Execute(sql, params);
    // Read before the commit, while this insert is still the connection's latest. If anything
    // throws, t rolls back.
    int64_t id = sqlite3_last_insert_rowid(m_db);
    t.Commit();
    return id;
}

bool Database::InTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

int64_t Database::Changes() const
{
    return m_db ? sqlite3_changes64(m_db) : 0;
}

Transaction::Transaction(Database& db) : m_db(db)
{
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not
    // midway through the work.
    m_db.Execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (!m_done)
    {
        // ROLLBACK can fail, for instance when SQLite has already rolled back after an error. An
        // exception leaving a destructor would end the program.
        try
        {
            m_db.Execute("ROLLBACK");
        }
        catch (...)
        {
        }
    }
}

void Transaction::Commit()
{
    m_db.Execute("COMMIT");
    // Set only after COMMIT has succeeded; if it throws, the destructor still rolls back.
    m_done = true;
}

} // namespace mv::dao
