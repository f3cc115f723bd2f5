// Repository database: tables, the placeholder patient, the country rows, and the upgrade steps.
#include "repodata/RepositoryDatabase.h"

#include "platform/AtomicFile.h"
#include "platform/Dao.h"
#include "platform/ui/MessageBox.h"
#include "repodata/CountryTable.h"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using mv::dao::Database;
using mv::dao::DbException;

namespace repository
{

namespace
{

// Column kinds of the old engine. Text widths stay enforced and text compares without case,
// as the old engine did; dates are ISO text "YYYY-MM-DD HH:MM:SS".
enum class Kind
{
    Counter,
    Int,
    Date,
    Text
};

// width is the longest text allowed, in characters. It is read for Kind::Text only; the other
// kinds carry 0.
struct Column
{
    const char* name;
    Kind kind;
    int width;
};

struct Table
{
    const char* name;
    std::vector<Column> columns;
};

// These four constants serve AddColumnStatement, and some also stand in the table list. Sharing
// them gives a column the same definition whether it is created with its table or added later.
const Column kAscno{"ascno", Kind::Text, 100};
const Column kDcmpid{"dcmpid", Kind::Text, 100};
const Column kConfirmed{"confirmed", Kind::Int, 0};
// The Accession Number of a worklist or study answer; ascno of these tables holds the date text.
const Column kAccession{"accession", Kind::Text, 16};

// Patient, RQFindList and Worklist share this list. A column added here reaches newly created
// tables only; a database that already has them also needs an entry in kUpgradeSteps and a
// constant that AddColumnStatement knows.
const std::vector<Column> kPersonColumns = {
    {"pname", Kind::Text, 100},    {"pbirthdate", Kind::Date, 0},  {"pspecies", Kind::Text, 20},
    {"pgender", Kind::Text, 20},   {"olastname", Kind::Text, 100}, {"ofirstname", Kind::Text, 100},
    {"ostreet", Kind::Text, 100},  {"ozipcode", Kind::Text, 20},   {"ocity", Kind::Text, 100},
    {"ocountry", Kind::Text, 100}, {"oremark", Kind::Text, 255},
};

std::vector<Column> Concat(std::vector<Column> a, const std::vector<Column>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Patient and Ecg are listed without ascno, dcmpid and confirmed, and Worklist and RQFindList
// without accession. Those columns come from the upgrade steps even for a new database, so
// UpgradeRepositoryDatabase has to run after a creation too; NewRecording::Begin, for one, writes
// ascno into Ecg.
const std::vector<Table>& Tables()
{
    static const std::vector<Table> tables = {
        {"Version", {{"version", Kind::Text, 50}}},
        {"Ecg",
         {{"ecg_ID", Kind::Counter, 0},
          {"patient_ID", Kind::Int, 0},
          {"ecg_date", Kind::Date, 0},
          {"ecg_size", Kind::Int, 0}}},
        {"Patient", Concat({{"patient_ID", Kind::Counter, 0}}, kPersonColumns)},
        {"Country", {{"german", Kind::Text, 255}, {"english", Kind::Text, 255}}},
        {"RQFindList",
         Concat({{"rqid", Kind::Counter, 0}, kDcmpid, kAscno, {"StudyInstanceUID", Kind::Text, 255}},
                kPersonColumns)},
        {"Worklist", Concat({{"wlid", Kind::Counter, 0}, kDcmpid, kAscno}, kPersonColumns)},
    };
    return tables;
}

std::string ColumnDefinition(const Column& c, bool primaryText)
{
    std::string n = c.name;
    switch (c.kind)
    {
    case Kind::Counter:
        // With AUTOINCREMENT, SQLite does not hand out the number of a deleted row again, so an
        // old id never comes to mean a different record.
        return n + " INTEGER PRIMARY KEY AUTOINCREMENT";
    case Kind::Int:
        return n + " INTEGER";
    case Kind::Date:
        return n + " TEXT";
    case Kind::Text:
        // pspecies with width 20 gives "pspecies TEXT COLLATE NOCASE CHECK(length(pspecies) <=
        // 20)". Too long a text makes the statement fail instead of being cut. NULL passes the
        // check, so a column may be left out of an INSERT.
        return n + " TEXT COLLATE NOCASE" + (primaryText ? " PRIMARY KEY" : "") + " CHECK(length(" + n +
               ") <= " + std::to_string(c.width) + ")";
    }
    return n;
}

// The name must match in case as well. The reference stays valid because the list is static. An
// unknown name throws std::invalid_argument, which the DbException handlers in this code do not
// catch.
const Table& FindTable(const std::string& name)
{
    for (const Table& t : Tables())
        if (name == t.name)
            return t;
    throw std::invalid_argument("no table " + name);
}

void ShowOk(const std::string& text)
{
    ui::AfxMessageBox(text, ui::MB_OK);
}

void FillNewDatabase(Database& db)
{
    // One transaction covers the tables and all the rows; without it SQLite would commit each of
    // the country inserts on its own.
    mv::dao::Transaction t(db);
    db.Execute(CreateTableStatement("Version"));
    db.Execute("INSERT INTO Version (version) VALUES (?)", {std::string("1")});
    db.Execute(CreateTableStatement("Ecg"));
    db.Execute(CreateTableStatement("Patient"));
    // The first row of the new table: the counter gives it number 1.
    db.Execute("INSERT INTO Patient (pname, pgender, pspecies, pbirthdate, olastname, ofirstname, ostreet, "
               "ozipcode, ocity, ocountry, oremark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {std::string("Patient"), std::string("Gender"), std::string("Species"),
                std::string("1900-01-01 00:00:00"), std::string("Lastname"), std::string("Firstname"),
                std::string("Street"), std::string("Zip"), std::string("City"), std::string("Country"),
                std::string("Remark")});
    db.Execute(CreateTableStatement("Country"));
    for (const CountryName& c : kCountries)
        db.Execute("INSERT INTO Country (german, english) VALUES (?, ?)",
                   {std::string(c.german), std::string(c.english)});
    t.Commit();
}

// probe is a query that can only run when the table or column exists. The two messages are shown
// when the statement or the opening of the database fails.
struct UpgradeStep
{
    const char* probe;
    const char* table;
    const char* column; // nullptr: the step creates the table
    const char* statementMessage;
    const char* openMessage;
};

// The order matters: the steps that create RQFindList and Worklist must precede those that add
// accession to them. A database without Worklist gets the table in the second step and its
// accession column in the seventh.
const UpgradeStep kUpgradeSteps[] = {
    {"SELECT * FROM RQFindList WHERE RQFindList.rqid = 1", "RQFindList", nullptr,
     "Table RQFindList could not be created in Repository", "Cannot open database 2nd attempt "},
    {"SELECT * FROM Worklist WHERE Worklist.wlid = 1", "Worklist", nullptr,
     "Table Worklist could not be created in Repository", "Cannot open database 3rd attempt"},
    {"SELECT ascno FROM Patient WHERE Patient.Patient_ID = 1", "Patient", "ascno", "Failed to Add coloumn",
     "Cannot open database 4th attempt"},
    {"SELECT dcmpid FROM Patient WHERE Patient.Patient_ID = 1", "Patient", "dcmpid", "Failed to Add coloumn",
     "Cannot open database 5th attempt "},
    {"SELECT confirmed FROM Patient WHERE Patient.Patient_ID = 1", "Patient", "confirmed",
     "Failed to Add coloumn", "Cannot open database 6th attempt"},
    {"SELECT ascno FROM Ecg WHERE Ecg.ecg_ID = 1", "Ecg", "ascno", "Failed to Add coloumn",
     "Cannot open database 7th attempt "},
    {"SELECT accession FROM Worklist WHERE Worklist.wlid = 1", "Worklist", "accession",
     "Failed to Add coloumn", "Cannot open database 8th attempt"},
    {"SELECT accession FROM RQFindList WHERE RQFindList.rqid = 1", "RQFindList", "accession",
     "Failed to Add coloumn", "Cannot open database 9th attempt"},
};

} // namespace

// Columns appear in the order of the table list. For Version the result is "CREATE TABLE Version
// (version TEXT COLLATE NOCASE PRIMARY KEY CHECK(length(version) <= 50))".
std::string CreateTableStatement(const std::string& table)
{
    const Table& t = FindTable(table);
    std::string sql = "CREATE TABLE " + std::string(t.name) + " (";
    for (size_t i = 0; i < t.columns.size(); ++i)
    {
        if (i)
            sql += ", ";
        // Table Version keys on its text column.
        sql += ColumnDefinition(t.columns[i], table == "Version");
    }
    return sql + ")";
}

// Only the four shared columns can be added; any other name throws. The table name goes into the
// SQL unchecked, so it must come from the program's own step list. Rows already in the table read
// NULL in the new column.
std::string AddColumnStatement(const std::string& table, const std::string& column)
{
    const Column* c = nullptr;
    for (const Column* candidate : {&kAscno, &kDcmpid, &kConfirmed, &kAccession})
        if (column == candidate->name)
            c = candidate;
    if (!c)
        throw std::invalid_argument("no added column " + column);
    // The flag is false because SQLite cannot add a primary key column to an existing table.
    return "ALTER TABLE " + table + " ADD COLUMN " + ColumnDefinition(*c, false);
}

fs::path DatabaseFile(const std::string& repositoryPath)
{
    return fs::path(repositoryPath) / "Ecg.db";
}

bool CanOpenDatabase(const fs::path& file)
{
    try
    {
        Database db = Database::Open(file);
        // An empty file reads as a database with no tables, and one the program may not write
        // opens read-only: neither holds a repository the program can use.
        bool usable = !db.IsReadOnly() && db.Query("SELECT count(*) AS n FROM sqlite_master").GetInt("n") > 0;
        db.Close();
        return usable;
    }
    catch (const DbException&)
    {
        return false;
    }
}

bool CreateRepositoryDatabase(const fs::path& file)
{
    const std::string message = "Cannot open database " + file.string();
    // Built under a temporary name in the same folder and put into place only when complete,
    // so a failed creation never leaves a half-made repository behind.
    std::string error;
    // temp is declared before dropJournal and the database is opened in an inner block. On each
    // way out the database therefore goes first, then the journal, then the temporary file.
    mv::SiblingTempFile temp;
    if (!temp.Create(file, error))
    {
        ShowOk(message);
        return false;
    }
    // What a failed fill leaves of the database's own journal goes with the temporary file.
    struct DropJournal
    {
        std::string file;
        // Usually there is no journal left; unlink then fails and the result is ignored.
        ~DropJournal() { ::unlink(file.c_str()); }
    } dropJournal{temp.Path().string() + "-journal"};
    try
    {
        Database db = Database::Open(temp.Path());
        FillNewDatabase(db);
        // The database is closed before Commit puts the file in place, so no connection is open on
        // it under its temporary name.
        db.Close();
    }
    catch (const DbException&)
    {
        ShowOk(message);
        return false;
    }
    // A file that appeared meanwhile, or a damaged one, stays as it is.
    if (!temp.Commit(error, 0600, mv::Placing::NeverReplace))
    {
        ShowOk(message);
        return false;
    }
    return true;
}

// Running this again is harmless to an upgraded database: each probe succeeds and nothing is
// executed. A false result means the file could not be opened at some step; steps done before that
// stay done.
bool UpgradeRepositoryDatabase(const fs::path& file)
{
    for (const UpgradeStep& step : kUpgradeSteps)
    {
        // The optional lets opening have its own handler and message while the connection lives on
        // for the probe and the statement.
        std::optional<Database> db;
        try
        {
            db.emplace(Database::Open(file));
        }
        catch (const DbException&)
        {
            ShowOk(step.openMessage + file.string());
            return false;
        }
        bool present = true;
        try
        {
            // The rows do not matter, only whether the query runs. An empty Patient table still
            // counts as having the column, while an unknown table or column throws and marks the
            // step as due.
            db->Query(step.probe);
        }
        catch (const DbException&)
        {
            present = false;
        }
        if (!present)
        {
            try
            {
                // A step without a column creates its table. For confirmed this runs "ALTER TABLE
                // Patient ADD COLUMN confirmed INTEGER".
                db->Execute(step.column ? AddColumnStatement(step.table, step.column)
                                        : CreateTableStatement(step.table));
            }
            catch (const DbException&)
            {
                // A failed statement is shown to the user and the loop goes on, so a true result
                // does not tell that every statement succeeded.
                ShowOk(step.statementMessage);
            }
        }
        db->Close();
    }
    return true;
}

} // namespace repository
