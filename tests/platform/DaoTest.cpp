// Database layer on real SQLite files.
#include "platform/Dao.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using mv::dao::Database;
using mv::dao::DbException;
using mvtest::HomeTest;

// Runs the database layer against one SQLite file, t.db, inside the home that HomeTest provides.
// The fixture names the path but does not create the file, because some tests need it absent, some
// fill it with foreign bytes, and the others start with Database::Create.
class DaoTest : public HomeTest
{
protected:
    fs::path File() const { return home->Root() / "t.db"; }
};

TEST_F(DaoTest, OpenRequiresAnExistingValidFile)
{
    // SQLite's default way of opening creates a missing file, so the throw alone is not enough: no
    // file may be left behind either.
    EXPECT_THROW(Database::Open(File()), DbException);
    EXPECT_FALSE(fs::exists(File()));
    // SQLite puts off reading the header until the first access, so Open itself has to look into
    // the file to throw here.
    mvtest::WriteFile(File(), std::string(4096, 'x'));
    EXPECT_THROW(Database::Open(File()), DbException);
    EXPECT_EQ(mvtest::ReadFile(File()), std::string(4096, 'x'));
}

TEST_F(DaoTest, CreateRefusesAnExistingFile)
{
    mvtest::WriteFile(File(), "keep");
    EXPECT_THROW(Database::Create(File()), DbException);
    EXPECT_EQ(mvtest::ReadFile(File()), "keep");
    EXPECT_THROW(Database::Create(home->Root() / "missing" / "t.db"), DbException);
}

TEST_F(DaoTest, BoundParametersNullsAndCaseInsensitiveFields)
{
    {
        // The inner scope closes this connection, so the rows checked below come from the file.
        Database db = Database::Create(File());
        db.Execute("CREATE TABLE Patient (patient_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "pname TEXT COLLATE NOCASE CHECK(length(pname) <= 10), pbirthdate TEXT)");
        // At 27 characters the text breaks the CHECK limit of 10, which makes it fail as a value.
        // Pasted into the SQL it would drop the table, and the next insert would fail.
        const std::string hostile = "x'); DROP TABLE Patient; --";
        EXPECT_EQ(db.Insert("INSERT INTO Patient (pname) VALUES (?)", {std::string("Rex")}), 1);
        EXPECT_THROW(db.Insert("INSERT INTO Patient (pname) VALUES (?)", {hostile}), DbException);
        // The refused insert uses up no key: Rex got 1, so this row gets 2.
        EXPECT_EQ(db.Insert("INSERT INTO Patient (pname) VALUES (?)", {std::string("it's")}), 2);
    }
    Database db = Database::Open(File());
    // NOCASE on the column lets "REX" find "Rex".
    auto rs = db.Query("SELECT * FROM patient WHERE PNAME = ? ORDER BY patient_id", {std::string("REX")});
    ASSERT_EQ(rs.RecordCount(), 1u);
    EXPECT_EQ(rs.GetInt("Patient_ID"), 1);
    EXPECT_EQ(rs.GetString("pName"), "Rex");
    EXPECT_TRUE(mv::dao::IsNull(rs.GetFieldValue("pbirthdate")));
    EXPECT_THROW(rs.GetFieldValue("nosuch"), DbException);
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_THROW(rs.GetFieldValue("pname"), DbException);
    EXPECT_EQ(db.Query("SELECT MAX(patient_ID) AS id FROM Patient").GetInt("id"), 2);
}

// Another writer's CP1252 bytes, as text or as a blob, read as UTF-8.
TEST_F(DaoTest, TextsThatAreNotUtf8AreReadAsCp1252)
{
    Database db = Database::Create(File());
    db.Execute("CREATE TABLE Patient (olastname TEXT)");
    db.Execute("INSERT INTO Patient VALUES (?)", {std::string("M\xFCller")});
    // The same six bytes as the row before, stored as a blob instead of text.
    db.Execute("INSERT INTO Patient VALUES (X'4DFC6C6C6572')");
    db.Execute("INSERT INTO Patient VALUES (?)", {std::string("M\xC3\xBCller")});
    auto rs = db.Query("SELECT olastname FROM Patient");
    ASSERT_EQ(rs.RecordCount(), 3u);
    for (; !rs.IsEOF(); rs.MoveNext())
        EXPECT_EQ(rs.GetString("olastname"), "M\xC3\xBCller");
}

TEST_F(DaoTest, StatementErrorsThrow)
{
    Database db = Database::Create(File());
    db.Execute("CREATE TABLE T (a TEXT)");
    EXPECT_THROW(db.Execute("SELECT * FROM Missing"), DbException);
    // SQLite treats an unbound placeholder as NULL, so the missing value has to be noticed before
    // the statement runs.
    EXPECT_THROW(db.Execute("INSERT INTO T VALUES (?)", {}), DbException);
    // The second statement must be noticed before the first one runs, as the count of 0 below
    // shows.
    EXPECT_THROW(db.Execute("INSERT INTO T VALUES (1); DROP TABLE T"), DbException);
    // Double-quoted strings are identifiers only.
    EXPECT_THROW(db.Execute("INSERT INTO T VALUES (\"text\")"), DbException);
    EXPECT_EQ(db.Query("SELECT count(*) AS n FROM T").GetInt("n"), 0);
    // A statement that prepares but fails only when stepped raises too.
    EXPECT_THROW(db.Query("SELECT abs(-9223372036854775808) AS n"), DbException);
    // The result would be one more than the largest 64-bit integer, so SQLite reports an overflow
    // while stepping. Execute therefore has to step a SELECT too.
    EXPECT_THROW(db.Execute("SELECT abs(-9223372036854775808)"), DbException);
}

TEST_F(DaoTest, TransactionRollsBackUnlessCommitted)
{
    Database db = Database::Create(File());
    db.Execute("CREATE TABLE T (a INTEGER)");
    {
        mv::dao::Transaction t(db);
        db.Execute("INSERT INTO T VALUES (1)");
    }
    // Leaving the block without Commit destroyed t, and that undid the insert.
    EXPECT_EQ(db.Query("SELECT count(*) AS n FROM T").GetInt("n"), 0);
    {
        mv::dao::Transaction t(db);
        db.Execute("INSERT INTO T VALUES (1)");
        // Without AUTOINCREMENT the rolled-back row id is free again: the insert before took 1,
        // this one takes 2.
        EXPECT_EQ(db.Insert("INSERT INTO T VALUES (2)"), 2);
        t.Commit();
    }
    EXPECT_EQ(db.Query("SELECT count(*) AS n FROM T").GetInt("n"), 2);
}
