// The repository's records: lists, the patient id filter, texts of the lists, length checks.
#include "RepoDataFixture.h"

#include "platform/Dao.h"
#include "repodata/NewRecording.h"
#include "repodata/RepositoryFiles.h"
#include "repodata/RepositoryStore.h"
#include "support/FsyncWatch.h"
#include "support/OtherProcessLock.h"

#include <gmock/gmock.h>

using namespace repository;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace repotest
{

// Runs the repository's record functions against a real database and compares what they return, or
// what they leave behind, with known rows. Rows go in through the fixture's helpers or plain SQL,
// and stored values are read back with the sqlite3 tool, so a fault in the functions under test
// cannot hide itself. The last test follows a new recording through its row, its file and its
// lock, and its steps build on one another: each count and file name depends on the recordings
// begun before it.
class StoreTest : public RepoDataTest
{
};

std::vector<std::string> Ids(const std::vector<RecordingRow>& rows)
{
    std::vector<std::string> out;
    for (const RecordingRow& r : rows)
        out.push_back(r.dcmpid);
    return out;
}

// The ids hold the characters that mean something in a LIKE pattern or an SQL string: percent,
// underscore, backslash and the single quote. A filter passed on unescaped would find too much or
// break the statement.
TEST_F(StoreTest, PatientIdFilterMatchesTheBeginningAndEveryCharacterItself)
{
    const char* ids[] = {"123", "12A", "12a", "a12", "1'2", "%x", "_y", "1x2", "\\z", "x"};
    int n = 2;
    for (const char* id : ids)
    {
        // One recording per patient, under the same number, so an id in the result stands for one
        // recording.
        AddPatient(n, std::string("P") + id, id);
        // The day must stay one digit after the "0": n runs from 2 to 11, and n % 9 + 1 gives 3 to
        // 9, then 1 to 3.
        AddEcg(n, n, "2024-03-0" + std::to_string(n % 9 + 1) + " 10:00:00", 100);
        ++n;
    }
    struct Case
    {
        std::string filter;
        std::vector<std::string> expected;
    };
    // With "_" as a wildcard "1_2" would find "1'2" and "1x2", and a bare "%" would find all ten
    // ids. "12" leaves out "a12", which holds it but does not begin with it.
    const Case cases[] = {
        {"12", {"123", "12A", "12a"}},
        // A search, not an identity: letters in either case.
        {"12a", {"12A", "12a"}},
        {"A1", {"a12"}},
        {"1'2", {"1'2"}},
        {"%", {"%x"}},
        {"_", {"_y"}},
        {"\\", {"\\z"}},
        {"1_2", {}},
        {"zz", {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> got = Ids(ListAllRecordings(db, c.filter));
        // Both sides are sorted because this test is about which rows match; the order of the
        // lists has its own test.
        std::sort(got.begin(), got.end());
        std::vector<std::string> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << "filter " << c.filter;
    }
    // No filter: every recording, by patient id.
    EXPECT_EQ(ListAllRecordings(db, "").size(), std::size(ids));
}

TEST_F(StoreTest, RecordingListsOrderAndJoin)
{
    AddPatient(2, "Rex", "B2");
    AddPatient(3, "Bello", "A3");
    AddEcg(10, 2, "2024-01-01 08:00:00", 5);
    AddEcg(11, 2, "2024-05-01 08:00:00", 6);
    AddEcg(12, 3, "2023-01-01 08:00:00", 7);
    std::vector<RecordingRow> mine = ListPatientRecordings(db, 2);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].ecgId, 11); // newest first
    EXPECT_EQ(mine[0].pname, "Rex");
    EXPECT_EQ(mine[0].size, 6);
    ASSERT_TRUE(mine[0].date);
    EXPECT_EQ(mine[0].date->month, 5);
    std::vector<RecordingRow> all = ListAllRecordings(db, "");
    ASSERT_EQ(all.size(), 3u);
    // Patient id comes before date: the "A3" recording is the oldest and still leads. Within "B2"
    // the newer recording 11 follows, so 10 is last.
    EXPECT_EQ(all[0].ecgId, 12); // "A3" before "B2"
    EXPECT_EQ(all[1].ecgId, 11);
    // A number without recordings gives an empty list, not an exception.
    EXPECT_TRUE(ListPatientRecordings(db, 1).empty());
}

TEST_F(StoreTest, ListTexts)
{
    EXPECT_EQ(RecordingDateText({2015, 3, 5, 14, 3, 22}), "Mar 05, 2015 - 14:03:22");
    EXPECT_EQ(RecordingDateText({1999, 12, 31, 0, 0, 0}), "Dec 31, 1999 - 00:00:00");
    // The flag switches to German month names, March being the one that shows it here.
    EXPECT_EQ(RecordingDateText({2015, 3, 5, 14, 3, 22}, true), "Mrz 05, 2015 - 14:03:22");
    // Units are decimal, and the unit is chosen from the byte count before rounding: 999999 is
    // still below a million, so it shows as 1000.0 KB and not as 1.0 MB.
    const std::pair<long long, const char*> sizes[] = {
        {-1, "no data"},       {0, "no data"},      {1, "0.0 KB"},      {1500, "1.5 KB"},
        {999999, "1000.0 KB"}, {1000000, "1.0 MB"}, {2345678, "2.3 MB"}};
    for (auto [bytes, text] : sizes)
        EXPECT_EQ(SizeText(bytes), text) << bytes;
    struct Name
    {
        const char* pname;
        const char* owner;
        const char* patient;
    };
    // The first "^" splits owner from patient and later ones stay in the patient's part. Without a
    // "^" the whole text is the patient; with nothing after it the patient falls back to the whole
    // text, so it is not blank.
    const Name names[] = {{"Miller^Rex", "Miller", "Rex"},
                          {"Rex", "", "Rex"},
                          {"Miller^", "Miller", "Miller^"},
                          {"A^B^C", "A", "B^C"},
                          {"", "", ""}};
    for (const Name& n : names)
    {
        PersonName p = SplitPersonName(n.pname);
        EXPECT_EQ(p.owner, n.owner) << n.pname;
        EXPECT_EQ(p.patient, n.patient) << n.pname;
    }
    // Percent, underscore and backslash each get a backslash before them, and one bare percent is
    // added at the end to make it a prefix search.
    EXPECT_EQ(LikePrefixPattern("a%b_c\\"), "a\\%b\\_c\\\\%");
}

TEST_F(StoreTest, TextsLongerThanTheirColumnAreRefusedAndNothingIsWritten)
{
    const std::string hundred(100, 'a');
    // A hundred characters fit, also when each takes two bytes.
    std::string umlauts;
    for (int i = 0; i < 100; ++i)
        umlauts += "\xC3\xA4";
    // The namespace is spelled out because the fixture's own AddPatient would hide this function
    // inside a test.
    int id = repository::AddPatient(db, umlauts, hundred, hundred, hundred);
    // SQLite's length() counts characters of a text, so the 200 bytes give 100.
    EXPECT_EQ(Sqlite("SELECT length(pname) FROM Patient WHERE patient_ID = " + std::to_string(id)), "100");
    const std::string count = Sqlite("SELECT count(*) FROM Patient");
    try
    {
        repository::AddPatient(db, "Rex", "ID", hundred + "b", "");
        FAIL() << "accepted";
    }
    catch (const FieldTooLong& e)
    {
        // The message must name the field, as the user has several to choose from.
        EXPECT_THAT(e.what(), ::testing::HasSubstr("owner's last name"));
    }
    EXPECT_THROW(UpdatePatient(db, id, "x", "y", hundred + "c"), FieldTooLong);
    EXPECT_EQ(Sqlite("SELECT count(*) FROM Patient"), count);
    // The short values passed along with the long one were not stored either: the update is
    // refused as a whole.
    EXPECT_EQ(Sqlite("SELECT dcmpid FROM Patient WHERE patient_ID = " + std::to_string(id)), hundred);
}

// Unlike the list filter, this lookup tells letter case apart and takes no prefixes. Patients 2
// and 3 have an empty id, and a search for "" must still not return them. An id held twice returns
// both patients.
TEST_F(StoreTest, DicomIdsMatchExactlyAndAnEmptyIdMatchesNobody)
{
    AddPatient(2, "A", "");
    AddPatient(3, "B", "");
    AddPatient(4, "C", "abc");
    AddPatient(5, "D", "ABC");
    AddPatient(6, "E", "ABC");
    EXPECT_TRUE(FindPatientsByDicomId(db, "").empty());
    EXPECT_THAT(FindPatientsByDicomId(db, "abc"), ElementsAre(4));
    EXPECT_THAT(FindPatientsByDicomId(db, "ABC"), ElementsAre(5, 6));
    EXPECT_TRUE(FindPatientsByDicomId(db, "ab").empty());
}

TEST_F(StoreTest, WorklistAndPacsListsAndTheirClearing)
{
    Sqlite("INSERT INTO Worklist (dcmpid, ascno, pname, ofirstname, oremark) VALUES ('W1', '20240101', "
           "'Miller^Rex', 'Anna', 'ECG rest'), ('W2', '20240102', 'Alpha', '', '')");
    Sqlite("INSERT INTO RQFindList (dcmpid, ascno, pname, ofirstname, StudyInstanceUID) VALUES ('Q1', "
           "'20240103', 'Doe^Bello', 'Jo', '1.2.3')");
    std::vector<QueryRow> wl = ListWorklist(db);
    ASSERT_EQ(wl.size(), 2u);
    // Alpha was inserted second and comes first, so the list is not in the order of insertion.
    EXPECT_EQ(wl[0].pname, "Alpha");
    EXPECT_EQ(wl[1].oremark, "ECG rest");
    std::vector<QueryRow> pacs = ListPacsList(db);
    ASSERT_EQ(pacs.size(), 1u);
    EXPECT_EQ(pacs[0].studyInstanceUid, "1.2.3");
    ClearWorklist(db);
    EXPECT_EQ(Sqlite("SELECT count(*) FROM Worklist"), "0");
    EXPECT_EQ(Sqlite("SELECT count(*) FROM RQFindList"), "1");
    ClearPacsList(db);
    EXPECT_EQ(Sqlite("SELECT count(*) FROM RQFindList"), "0");
    // A missing database is an error, not an empty worklist.
    EXPECT_THROW(ListWorklist(repo / "missing.db"), mv::dao::DbException);
}

TEST_F(StoreTest, ANewRecordingIsItsRowAndALockedFileAndNeverTakesAnotherFilesPlace)
{
    AddPatient(2, "Rex^Bello", "P-2");
    const mv::DateTime date{2024, 3, 2, 14, 5, 9};

    // Made and kept: the row gets the file's size, the lock goes.
    NewRecording kept;
    ASSERT_TRUE(kept.Begin(2, "Rex^Bello", date, "ACC-1"));
    const std::string path = kept.Path();
    EXPECT_EQ(path, RepositoryFiles::RecordingPath("Rex^Bello", 2, kept.EcgId(), date));
    EXPECT_EQ(mvtest::LockInOtherProcess(path), mv::CFileLock::Result::Busy);
    // The size stays NULL until Commit, which marks a recording still being made.
    EXPECT_EQ(Sqlite("SELECT patient_ID, ecg_date, ascno, ecg_size IS NULL FROM Ecg"),
              "2|2024-03-02 14:05:09|ACC-1|1");
    mvtest::WriteFile(path, "12345");
    {
        mvtest::FsyncWatch watch(path);
        ASSERT_TRUE(kept.Commit());
        const std::vector<mvtest::FsyncWatch::Sync> syncs = watch.Near();
        ASSERT_EQ(syncs.size(), 1u);
        EXPECT_TRUE(syncs[0].folder) << "the new name lasts before the size is stored";
    }
    EXPECT_FALSE(kept.IsHeld());
    EXPECT_EQ(mvtest::LockInOtherProcess(path), mv::CFileLock::Result::Locked);
    EXPECT_EQ(Sqlite("SELECT ecg_size FROM Ecg"), "5");

    // Abandoned: row and file go.
    NewRecording dropped;
    ASSERT_TRUE(dropped.Begin(2, "Rex", date, ""));
    const std::string droppedPath = dropped.Path();
    dropped.Abandon();
    EXPECT_FALSE(std::filesystem::exists(droppedPath));
    EXPECT_EQ(Sqlite("SELECT count(*) FROM Ecg"), "1");

    // The rule names a file that is there: it stays, and no row is left.
    const auto nextName = [&]
    {
        // sqlite_sequence keeps the highest number given out, so the abandoned row's number is not
        // used again; the highest number left in Ecg would name the wrong file.
        const int64_t next = std::stoll(Sqlite("SELECT seq FROM sqlite_sequence WHERE name = 'Ecg'")) + 1;
        return RepositoryFiles::RecordingPath("Rex", 2, next, date);
    };
    const std::string taken = nextName();
    mvtest::WriteFile(taken, "another");
    NewRecording refused;
    EXPECT_FALSE(refused.Begin(2, "Rex", date, ""));
    EXPECT_EQ(refused.Fail(), NewRecording::Failure::NameTaken);
    EXPECT_EQ(refused.Path(), taken);
    EXPECT_EQ(mvtest::ReadFile(taken), "another");
    EXPECT_EQ(Sqlite("SELECT count(*) FROM Ecg"), "1");

    // The source itself under the name.
    const std::string source = nextName();
    // The name is worked out afresh, since the refused attempt may have used up a number.
    mvtest::WriteFile(source, "source");
    NewRecording itself;
    EXPECT_FALSE(itself.Begin(2, "Rex", date, "", source));
    EXPECT_EQ(itself.Fail(), NewRecording::Failure::SourceItself);

    // A database that cannot be opened.
    std::filesystem::remove(db);
    NewRecording noDb;
    EXPECT_FALSE(noDb.Begin(2, "Rex", date, ""));
    EXPECT_EQ(noDb.Fail(), NewRecording::Failure::Database);
    EXPECT_FALSE(noDb.IsHeld());
}

} // namespace repotest
