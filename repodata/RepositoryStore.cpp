// The statements over tables Patient, Ecg, Worklist and RQFindList (a new recording's own are in
// NewRecording.cpp).
#include "repodata/RepositoryStore.h"

#include "platform/Dao.h"
#include "platform/TextEncoding.h"

#include <cstdio>
#include <strings.h>

using mv::dao::Database;
using mv::dao::Recordset;

namespace repository
{

namespace
{

// Drains the joined rows that kRecordingColumns selects. The names read here are that query's
// aliases, so the two must change together.
std::vector<RecordingRow> Recordings(Recordset rs)
{
    std::vector<RecordingRow> rows;
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        RecordingRow r;
        r.patientId = int(rs.GetInt("patient_ID"));
        r.ecgId = rs.GetInt("ecg_ID");
        r.pname = rs.GetString("pname");
        r.dcmpid = rs.GetString("dcmpid");
        // A stored text that does not parse leaves the optional date empty; the recording is still
        // listed.
        r.date = mv::DateTime::Parse(rs.GetString("ecg_date"));
        r.size = rs.GetInt("ecg_size");
        rows.push_back(std::move(r));
    }
    return rows;
}

// Serves both query tables, whose rows differ only in the key column and the study UID. The flag
// must match the table the recordset came from: true for RQFindList with its rqid, false for
// Worklist with its wlid.
std::vector<QueryRow> QueryRows(Recordset rs, bool pacs)
{
    std::vector<QueryRow> rows;
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        QueryRow r;
        r.id = int(rs.GetInt(pacs ? "rqid" : "wlid"));
        r.dcmpid = rs.GetString("dcmpid");
        r.ascno = rs.GetString("ascno");
        r.pname = rs.GetString("pname");
        r.ofirstname = rs.GetString("ofirstname");
        r.oremark = rs.GetString("oremark");
        // Read only for the PACS list; worklist rows keep an empty studyInstanceUid.
        if (pacs)
            r.studyInstanceUid = rs.GetString("StudyInstanceUID");
        rows.push_back(std::move(r));
    }
    return rows;
}

// The join of both recording lists; Patient's and Ecg's patient_ID are the same value.
constexpr const char* kRecordingColumns =
    "SELECT Patient.patient_ID AS patient_ID, Ecg.ecg_ID AS ecg_ID, Patient.pname AS pname, "
    "Patient.dcmpid AS dcmpid, Ecg.ecg_date AS ecg_date, Ecg.ecg_size AS ecg_size FROM Patient, Ecg "
    "WHERE Patient.Patient_ID = Ecg.Patient_ID";

// Exact lookup on an open connection, shared by FindPatientsByDicomId and PatientOn. The ascending
// order is part of its contract, because PatientOn takes the last element as the patient with the
// highest number.
std::vector<int> PatientsByDicomId(Database& d, const std::string& dcmpid)
{
    std::vector<int> ids;
    // Patients may be stored with an empty dcmpid, so without this test an empty id would match
    // all of them and tie unrelated animals together.
    if (dcmpid.empty())
        return ids;
    // The column compares without case for the lists; a DICOM Patient ID is an identity and matches
    // exactly, as DICOM matches such values: two animals merged are worse than a second row.
    Recordset rs = d.Query(
        "SELECT patient_ID FROM Patient WHERE dcmpid = ? COLLATE BINARY ORDER BY patient_ID", {dcmpid});
    for (; !rs.IsEOF(); rs.MoveNext())
        ids.push_back(int(rs.GetInt("patient_ID")));
    return ids;
}

// On an open connection, so that a road can look up and add in one transaction.
int PatientOn(Database& d, const std::string& dcmpid)
{
    // With patients 7 and 12 under the same id the list is {7, 12} and the result is 12. An empty
    // or unknown id gives an empty list and so -1.
    const std::vector<int> ids = PatientsByDicomId(d, dcmpid);
    return ids.empty() ? -1 : ids.back();
}

} // namespace

// Callers run this before they open the database, which is what makes the "Nothing was saved" of
// the message true. A new check belongs before the first statement too.
void CheckLength(const std::string& field, const std::string& text, int width)
{
    // Counts characters rather than bytes, so a name of 100 umlauts passes although it takes 200
    // bytes in UTF-8. Exactly width characters are accepted; one more throws.
    if (mv::Utf8Length(text) > size_t(width))
        throw FieldTooLong("The " + field + " is too long (at most " + std::to_string(width) +
                           " characters). Nothing was saved.");
}

std::vector<PatientRow> ListPatients(const std::filesystem::path& db)
{
    Database d = Database::Open(db);
    Recordset rs = d.Query("SELECT * FROM Patient ORDER BY pname, olastname");
    std::vector<PatientRow> rows;
    for (; !rs.IsEOF(); rs.MoveNext())
        rows.push_back({int(rs.GetInt("patient_ID")), rs.GetString("pname"), rs.GetString("olastname"),
                        rs.GetString("ofirstname"), rs.GetString("dcmpid")});
    return rows;
}

int AddPatient(const std::filesystem::path& db, const std::string& pname, const std::string& dcmpid,
               const std::string& olastname, const std::string& ofirstname)
{
    // All four checks come before the database is opened, so a text that is too long leaves no
    // partial row. The first field that fails is the one the message names.
    CheckLength("patient name", pname);
    CheckLength("Patient Id", dcmpid);
    CheckLength("owner's last name", olastname);
    CheckLength("owner's first name", ofirstname);
    Database d = Database::Open(db);
    return int(
        d.Insert("INSERT INTO Patient (pname, olastname, ofirstname, ascno, dcmpid) VALUES (?, ?, ?, ?, ?)",
                 {pname, olastname, ofirstname, std::string(), dcmpid}));
}

// The conditions are joined by OR in a single SELECT, so a patient who meets several of them, such
// as an active patient with the file's name, still appears once. Number 1 is the placeholder
// patient.
std::vector<PatientRow> ListImportPatients(const std::filesystem::path& db, const std::string& pname,
                                           int activePatientId)
{
    Database d = Database::Open(db);
    Recordset rs = d.Query("SELECT patient_ID, pname, olastname, ofirstname FROM Patient WHERE pname = ? OR "
                           "patient_ID = 1 OR patient_ID = ? ORDER BY pname, olastname",
                           {pname, int64_t(activePatientId)});
    std::vector<PatientRow> rows;
    // The query does not select dcmpid, so the last member is filled with an empty string instead
    // of being read from the recordset.
    for (; !rs.IsEOF(); rs.MoveNext())
        rows.push_back({int(rs.GetInt("patient_ID")), rs.GetString("pname"), rs.GetString("olastname"),
                        rs.GetString("ofirstname"), std::string()});
    return rows;
}

// Values bind by position: the twelve members must stay in the order of the twelve columns, or
// texts land in the wrong column without an error. The ascno column is left out, so the new row
// gets its default.
int AddImportedPatient(const std::filesystem::path& db, const PatientRecord& p)
{
    Database d = Database::Open(db);
    return int(
        d.Insert("INSERT INTO Patient (pname, pgender, pspecies, pbirthdate, olastname, ofirstname, ostreet, "
                 "ozipcode, ocity, ocountry, oremark, dcmpid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {p.pname, p.pgender, p.pspecies, p.pbirthdate, p.olastname, p.ofirstname, p.ostreet,
                  p.ozipcode, p.ocity, p.ocountry, p.oremark, p.dcmpid}));
}

// As in AddPatient, the lengths are checked before anything is opened. A number without a row
// matches nothing in the UPDATE, and the caller is not told.
void UpdatePatient(const std::filesystem::path& db, int patientId, const std::string& olastname,
                   const std::string& ofirstname, const std::string& dcmpid)
{
    CheckLength("owner's last name", olastname);
    CheckLength("owner's first name", ofirstname);
    CheckLength("Patient Id", dcmpid);
    Database d = Database::Open(db);
    d.Execute("UPDATE Patient SET olastname = ?, ofirstname = ?, dcmpid = ? WHERE patient_ID = ?",
              {olastname, ofirstname, dcmpid, int64_t(patientId)});
}

// The number is unique to a row, so only the first row is read. No row gives nullopt, which keeps
// a missing patient apart from one whose texts are all empty.
std::optional<PatientRecord> GetPatient(const std::filesystem::path& db, int patientId)
{
    Database d = Database::Open(db);
    Recordset rs = d.Query("SELECT * FROM Patient where patient_ID = ?", {int64_t(patientId)});
    if (rs.IsEOF())
        return std::nullopt;
    PatientRecord p;
    p.id = int(rs.GetInt("patient_ID"));
    p.pname = rs.GetString("pname");
    p.pbirthdate = rs.GetString("pbirthdate");
    p.pgender = rs.GetString("pgender");
    p.pspecies = rs.GetString("pspecies");
    p.olastname = rs.GetString("olastname");
    p.ofirstname = rs.GetString("ofirstname");
    p.ostreet = rs.GetString("ostreet");
    p.ozipcode = rs.GetString("ozipcode");
    p.ocity = rs.GetString("ocity");
    p.ocountry = rs.GetString("ocountry");
    p.oremark = rs.GetString("oremark");
    p.dcmpid = rs.GetString("dcmpid");
    p.ascno = rs.GetString("ascno");
    return p;
}

// Only existence matters, so LIMIT 1 stops at the first recording. Unfinished recordings count as
// well, since the size is not looked at.
bool PatientHasRecordings(const std::filesystem::path& db, int patientId)
{
    Database d = Database::Open(db);
    return !d.Query("SELECT ecg_ID FROM Ecg WHERE patient_ID = ? LIMIT 1", {int64_t(patientId)}).IsEOF();
}

// The statement names only table Patient and does not ask whether recordings refer to the row;
// PatientHasRecordings answers that beforehand.
void DeletePatient(const std::filesystem::path& db, int patientId)
{
    Database d = Database::Open(db);
    d.Execute("DELETE FROM Patient WHERE patient_ID = ?", {int64_t(patientId)});
}

std::vector<int> FindPatientsByDicomId(const std::filesystem::path& db, const std::string& dcmpid)
{
    // Answers before opening, so an empty id needs no database. PatientsByDicomId repeats the test
    // for callers that reach it through PatientOn.
    if (dcmpid.empty())
        return {};
    Database d = Database::Open(db);
    return PatientsByDicomId(d, dcmpid);
}

std::vector<RecordingRow> ListPatientRecordings(const std::filesystem::path& db, int patientId)
{
    Database d = Database::Open(db);
    // kRecordingColumns already ends in a WHERE clause, so a further condition is appended with
    // AND, and the leading blank keeps the two texts apart.
    return Recordings(
        d.Query(std::string(kRecordingColumns) + " AND Patient.patient_ID = ? ORDER BY ecg_date DESC",
                {int64_t(patientId)}));
}

std::vector<RecordingRow> ListAllRecordings(const std::filesystem::path& db, const std::string& idFilter)
{
    Database d = Database::Open(db);
    // The empty filter has a statement of its own because LIKE '%' is not true for NULL: patients
    // whose dcmpid is NULL would drop out of the full list.
    if (idFilter.empty())
        return Recordings(d.Query(std::string(kRecordingColumns) + " ORDER BY dcmpid ASC, ecg_date DESC"));
    // A user's search, not an identity: LIKE, which ignores the case of ASCII letters.
    return Recordings(d.Query(std::string(kRecordingColumns) +
                                  " AND Patient.dcmpid LIKE ? ESCAPE '\\' ORDER BY dcmpid ASC, ecg_date DESC",
                              {LikePrefixPattern(idFilter)}));
}

// The flag false makes QueryRows read wlid as the key, the number GetWorklistEntry later takes.
std::vector<QueryRow> ListWorklist(const std::filesystem::path& db)
{
    Database d = Database::Open(db);
    return QueryRows(d.Query("SELECT * FROM Worklist ORDER BY pname ASC"), false);
}

// The flag true makes QueryRows read rqid and the study UID; GetPacsEntry takes that rqid.
std::vector<QueryRow> ListPacsList(const std::filesystem::path& db)
{
    Database d = Database::Open(db);
    return QueryRows(d.Query("SELECT * FROM RQFindList ORDER BY pname ASC"), true);
}

void ClearWorklist(const std::filesystem::path& db)
{
    // The temporary connection lives until the end of this statement, so it is still open while
    // the DELETE runs.
    Database::Open(db).Execute("DELETE FROM Worklist");
}

void ClearPacsList(const std::filesystem::path& db)
{
    Database::Open(db).Execute("DELETE FROM RQFindList");
}

std::optional<EcgRow> GetEcg(const std::filesystem::path& db, int64_t ecgId)
{
    Database d = Database::Open(db);
    Recordset rs = d.Query("SELECT * FROM Ecg where ecg_ID = ?", {ecgId});
    if (rs.IsEOF())
        return std::nullopt;
    EcgRow row;
    // Only a date that parses sets dated. Otherwise date keeps its default value, so callers must
    // look at dated before they use it.
    if (auto date = mv::DateTime::Parse(rs.GetString("ecg_date")))
    {
        row.date = *date;
        row.dated = true;
    }
    row.size = rs.GetInt("ecg_size");
    // A repository whose upgrade could not add the column still lists its recordings.
    for (const std::string& column : rs.Columns())
        if (strcasecmp(column.c_str(), "ascno") == 0)
            row.ascno = rs.GetString("ascno");
    return row;
}

bool DeleteEcgRow(const std::filesystem::path& db, int64_t ecgId)
{
    Database d = Database::Open(db);
    d.Execute("DELETE FROM Ecg WHERE ecg_ID = ?", {ecgId});
    // Changes must be asked on the same connection, directly after the DELETE. Zero means that no
    // row had this number.
    return d.Changes() > 0;
}

// A NULL ecg_size is the mark of an unfinished recording, and this function and the three after it
// all rest on it. Anything that writes a size takes the row out of their reach.
std::vector<UnfinishedRow> ListUnfinishedRecordings(const std::filesystem::path& db)
{
    Database d = Database::Open(db);
    // The LEFT JOIN keeps recordings whose patient row is gone; an inner join would hide them.
    // COALESCE then takes the first name that is not NULL: the patient's own, that of patient 1,
    // or an empty text.
    Recordset rs = d.Query("SELECT e.ecg_ID AS id, e.patient_ID AS pid, e.ecg_date AS d, "
                           "COALESCE(p.pname, (SELECT pname FROM Patient WHERE patient_ID = 1), '') AS name "
                           "FROM Ecg e LEFT JOIN Patient p ON p.patient_ID = e.patient_ID "
                           "WHERE e.ecg_size IS NULL ORDER BY e.ecg_ID");
    std::vector<UnfinishedRow> rows;
    for (; !rs.IsEOF(); rs.MoveNext())
        rows.push_back({rs.GetInt("id"), rs.GetInt("pid"), rs.GetString("d"), rs.GetString("name")});
    return rows;
}

// The answer holds only for the moment of the query. StoreRepairedSize and DeleteUnfinishedRow
// therefore repeat the NULL condition in their own statements instead of relying on an earlier
// call.
bool IsUnfinished(const std::filesystem::path& db, int64_t ecgId)
{
    Database d = Database::Open(db);
    return !d.Query("SELECT ecg_ID FROM Ecg WHERE ecg_ID = ? AND ecg_size IS NULL", {ecgId}).IsEOF();
}

// Condition and write are one statement, so a size stored meanwhile by another connection is not
// overwritten. A second call for the same recording finds no NULL and changes nothing.
void StoreRepairedSize(const std::filesystem::path& db, int64_t ecgId, int64_t size)
{
    Database::Open(db).Execute("UPDATE Ecg SET ecg_size = ? WHERE ecg_ID = ? AND ecg_size IS NULL",
                               {size, ecgId});
}

// The NULL condition protects a recording that was finished after it was listed: its row has a
// size by then and stays.
void DeleteUnfinishedRow(const std::filesystem::path& db, int64_t ecgId)
{
    Database::Open(db).Execute("DELETE FROM Ecg WHERE ecg_ID = ? AND ecg_size IS NULL", {ecgId});
}

void ReplaceQueryList(const std::filesystem::path& db, QueryList list, const std::vector<FoundRow>& rows)
{
    // The optional lets the try block cover the opening alone. Only a failure there becomes
    // CannotOpenDatabase; one from the statements below leaves as a plain DbException. As the
    // first derives from the second, callers that tell them apart must catch CannotOpenDatabase
    // first.
    std::optional<Database> opened;
    try
    {
        opened.emplace(Database::Open(db));
    }
    catch (const mv::dao::DbException& e)
    {
        throw CannotOpenDatabase(e.Code(), e.what());
    }
    Database& d = *opened;
    const bool worklist = list == QueryList::Worklist;
    // Begun before the DELETE so that emptying and refilling count as one change. If an INSERT
    // throws, Commit is not reached and the old rows remain. An empty rows vector commits an empty
    // table.
    mv::dao::Transaction t(d);
    d.Execute(worklist ? "DELETE FROM Worklist" : "DELETE FROM RQFindList");
    for (const FoundRow& r : rows)
    {
        // The two tables order their columns differently, and the study key goes to oremark in
        // Worklist but to StudyInstanceUID in RQFindList. The date text goes to ascno in both,
        // while the accession number has its own column.
        if (worklist)
            d.Execute(
                "INSERT INTO Worklist (pname, ofirstname, dcmpid, ascno, oremark, accession) VALUES (?, ?, "
                "?, ?, ?, ?)",
                {r.pname, r.ownerFirstName, r.dcmpid, r.dateText, r.studyKey, r.accession});
        else
            d.Execute(
                "INSERT INTO RQFindList (pname, dcmpid, ofirstname, ascno, StudyInstanceUID, accession) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {r.pname, r.dcmpid, r.ownerFirstName, r.dateText, r.studyKey, r.accession});
    }
    t.Commit();
}

// A number taken from an earlier list may no longer exist, because ReplaceQueryList and
// ClearWorklist delete every row; the result is then nullopt.
std::optional<WorklistEntry> GetWorklistEntry(const std::filesystem::path& db, int wlid)
{
    Database d = Database::Open(db);
    Recordset row =
        d.Query("SELECT dcmpid, pname, ofirstname, accession FROM Worklist WHERE wlid = ?", {int64_t(wlid)});
    if (row.IsEOF())
        return std::nullopt;
    return WorklistEntry{row.GetString("dcmpid"), row.GetString("pname"), row.GetString("ofirstname"),
                         row.GetString("accession")};
}

// Looks the patient up, then either inserts a row or updates the one found. Both steps share one
// transaction on one connection, so the lookup uses PatientOn rather than PatientByDicomId, which
// would open a second connection.
int FileWorklistPatient(const std::filesystem::path& db, const std::string& dcmpid, const std::string& owner,
                        const std::string& name, const std::string& firstName, const std::string& accession)
{
    Database d = Database::Open(db);
    mv::dao::Transaction t(d);
    int pid = -1;
    // An entry with an id is matched by that id alone. If the id is unknown, pid stays -1 and a
    // new patient is made, even when one with the same names exists.
    if (!dcmpid.empty())
        pid = PatientOn(d, dcmpid);
    else
    {
        // Only patients without an id of their own are candidates, stored either as NULL or as an
        // empty text, so an entry without id is not filed under an identified patient.
        Recordset found =
            d.Query("SELECT count(*) AS cnt, max(Patient_ID) AS PID FROM Patient WHERE olastname = ? "
                    "AND pname = ? AND (dcmpid IS NULL OR dcmpid = '')",
                    {owner, name});
        // An aggregate query returns a row even when nothing matches, so the count decides and not
        // IsEOF. With matches 4 and 9, cnt is 2 and PID is 9.
        if (found.GetInt("cnt") > 0)
            pid = int(found.GetInt("PID"));
    }
    // A found patient gets only the new accession number; names and id stay as stored. A new one
    // takes all five texts, with owner going to olastname and name to pname.
    if (pid < 1)
        pid = int(d.Insert(
            "INSERT INTO Patient (pname, ofirstname, olastname, dcmpid, ascno) VALUES (?, ?, ?, ?, ?)",
            {name, firstName, owner, dcmpid, accession}));
    else
        d.Execute("UPDATE Patient SET ascno = ? WHERE Patient_ID = ?", {accession, int64_t(pid)});
    t.Commit();
    return pid;
}

std::optional<PacsEntry> GetPacsEntry(const std::filesystem::path& db, int rqid)
{
    Database d = Database::Open(db);
    Recordset row = d.Query("SELECT StudyInstanceUID, pname FROM RQFindList WHERE rqid = ?", {int64_t(rqid)});
    if (row.IsEOF())
        return std::nullopt;
    return PacsEntry{row.GetString("StudyInstanceUID"), row.GetString("pname")};
}

// Inserts without looking for a patient with the same id. PatientByDicomId is the lookup to make
// first where a second row is not wanted.
int AddDicomPatient(const std::filesystem::path& db, const DicomPatient& p)
{
    Database d = Database::Open(db);
    return int(
        d.Insert("INSERT INTO Patient (pname, olastname, pgender, ascno, dcmpid, ofirstname, pbirthdate) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {p.pname, p.olastname, p.pgender, p.ascno, p.dcmpid, p.ofirstname, p.pbirthdate}));
}

int PatientByDicomId(const std::filesystem::path& db, const std::string& dcmpid)
{
    Database d = Database::Open(db);
    return PatientOn(d, dcmpid);
}

// Escapes the two LIKE wildcards and the escape character itself, then appends the one wildcard
// that is meant. The filter A_1 becomes A\_1%, which matches A_12 but not AB12. The statement must
// name the same character in its ESCAPE clause, as ListAllRecordings does.
std::string LikePrefixPattern(const std::string& prefix)
{
    std::string out;
    for (char c : prefix)
    {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "%";
}

std::string RecordingDateText(const mv::DateTime& date, bool german)
{
    // The view's header names the months the same way.
    static const char* const kEnglish[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const kGerman[12] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                            "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    const char* const* months = german ? kGerman : kEnglish;
    const char* month = date.month >= 1 && date.month <= 12 ? months[date.month - 1] : "???";
    char text[64];
    std::snprintf(text, sizeof text, "%s %02d, %04d - %02d:%02d:%02d", month, date.day, date.year, date.hour,
                  date.minute, date.second);
    return text;
}

std::string SizeText(int64_t bytes)
{
    char text[64];
    // Covers zero and negative sizes, among them the -1 an EcgRow starts with.
    if (bytes < 1)
        return "no data";
    // 1500 bytes give "1.5 KB" and 2500000 bytes give "2.5 MB". Dividing as double keeps the
    // decimal place.
    if (bytes < 1000000)
        std::snprintf(text, sizeof text, "%0.1f KB", double(bytes) / 1000.0);
    else
        std::snprintf(text, sizeof text, "%0.1f MB", double(bytes) / 1000000.0);
    return text;
}

PersonName SplitPersonName(const std::string& pname)
{
    PersonName n;
    // Only the first caret splits: "Smith^Rex^II" gives owner "Smith" and patient "Rex^II".
    size_t caret = pname.find('^');
    if (caret == std::string::npos)
    {
        n.patient = pname;
        return n;
    }
    n.owner = pname.substr(0, caret);
    // For "Smith^" the caret is at 5 and the size is 6, so nothing follows and the patient becomes
    // "Smith^", while the owner is still "Smith". The patient is thus empty only when the whole
    // name is.
    n.patient = caret + 1 < pname.size() ? pname.substr(caret + 1) : pname;
    return n;
}

} // namespace repository
