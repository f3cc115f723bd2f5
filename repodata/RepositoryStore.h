// The repository's rows behind named functions: patients, recordings, the worklist and the PACS list, for
// the dialogs, the view and the DICOM roads.
#pragma once

#include "platform/DateTime.h"
#include "platform/DbException.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace repository
{

// Every function opens the database file given, runs its statements and closes it again. Database
// failures arrive as mv::dao::DbException; texts from users enter statements only as parameters.

// A text longer than its column: nothing was written. The message names the field.
class FieldTooLong : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct PatientRow
{
    int id = 0;
    std::string pname;
    std::string olastname;
    std::string ofirstname;
    std::string dcmpid;
};

struct RecordingRow
{
    int patientId = 0;
    int64_t ecgId = 0;
    std::string pname;
    std::string dcmpid;
    std::optional<mv::DateTime> date;
    int64_t size = 0;
};

// A row of table Worklist or RQFindList.
struct QueryRow
{
    int id = 0; // wlid or rqid: the network picks read their row by it
    std::string dcmpid;
    std::string ascno;
    std::string pname;
    std::string ofirstname;
    std::string oremark;
    std::string studyInstanceUid;
};

struct EcgRow
{
    mv::DateTime date;
    bool dated = false; // the row holds a date that reads as one
    int64_t size = -1;
    std::string ascno;
};

// A whole row of table Patient, its texts as they are stored.
struct PatientRecord
{
    int id = 0;
    std::string pname, pbirthdate, pgender, pspecies, olastname, ofirstname, ostreet, ozipcode, ocity,
        ocountry, oremark, dcmpid, ascno;
};

constexpr int kNameWidth = 100;

// All patients, ordered by name, then owner's last name.
std::vector<PatientRow> ListPatients(const std::filesystem::path& db);
// Adds a patient with these texts (the name as given: callers clean it) and an empty accession
// number; returns its number.
int AddPatient(const std::filesystem::path& db, const std::string& pname, const std::string& dcmpid,
               const std::string& olastname, const std::string& ofirstname);
// The patients Import ECG offers for a file: those of the file's patient name, the placeholder patient
// and the active one, by name, then owner's last name (dcmpid left empty).
std::vector<PatientRow> ListImportPatients(const std::filesystem::path& db, const std::string& pname,
                                           int activePatientId);
// Adds the new patient of Import ECG with every text of its dialog (id and ascno unused); returns its
// number.
int AddImportedPatient(const std::filesystem::path& db, const PatientRecord& p);
// Changes the owner's names and the patient id; the patient's name stays.
void UpdatePatient(const std::filesystem::path& db, int patientId, const std::string& olastname,
                   const std::string& ofirstname, const std::string& dcmpid);
// One patient; nullopt when there is no such row.
std::optional<PatientRecord> GetPatient(const std::filesystem::path& db, int patientId);
bool PatientHasRecordings(const std::filesystem::path& db, int patientId);
void DeletePatient(const std::filesystem::path& db, int patientId);
// The patients whose DICOM patient id is exactly this one (case counts), by number. An empty id is no
// id and matches nobody.
std::vector<int> FindPatientsByDicomId(const std::filesystem::path& db, const std::string& dcmpid);
// The patient a DICOM Patient ID files a recording or a worklist entry under, the one rule of every road
// (worklist pick, PACS retrieve, import): the last of FindPatientsByDicomId, -1 when there is none.
int PatientByDicomId(const std::filesystem::path& db, const std::string& dcmpid);

// The recordings of one patient, newest first.
std::vector<RecordingRow> ListPatientRecordings(const std::filesystem::path& db, int patientId);
// The recordings of every patient whose DICOM patient id begins with the filter, letters in either case
// (all for an empty filter; "%", "_" and "\" match only themselves), by patient id, then newest first.
std::vector<RecordingRow> ListAllRecordings(const std::filesystem::path& db, const std::string& idFilter);
std::vector<QueryRow> ListWorklist(const std::filesystem::path& db);
std::vector<QueryRow> ListPacsList(const std::filesystem::path& db);
void ClearWorklist(const std::filesystem::path& db);
void ClearPacsList(const std::filesystem::path& db);
// Date and size of one recording; nullopt when there is no such row.
std::optional<EcgRow> GetEcg(const std::filesystem::path& db, int64_t ecgId);
// Removes the row of a recording; true when there was one.
bool DeleteEcgRow(const std::filesystem::path& db, int64_t ecgId);

// A row of table Ecg without size: a recording an ended program may have left unfinished. The name is
// the patient's as the view loads it, the placeholder patient's when the patient's row is gone.
struct UnfinishedRow
{
    int64_t ecgId = 0;
    int64_t patientId = 0;
    std::string date;
    std::string name;
};
// Every row without size, by number.
std::vector<UnfinishedRow> ListUnfinishedRecordings(const std::filesystem::path& db);
// True while the row is there and still has no size.
bool IsUnfinished(const std::filesystem::path& db, int64_t ecgId);
// The size of a repaired recording, stored only while its row has none.
void StoreRepairedSize(const std::filesystem::path& db, int64_t ecgId, int64_t size);
// Removes the row while it still has no size.
void DeleteUnfinishedRow(const std::filesystem::path& db, int64_t ecgId);

// ---- The DICOM roads ----

// The database file cannot be opened at all (as against a statement that fails).
class CannotOpenDatabase : public mv::dao::DbException
{
public:
    using mv::dao::DbException::DbException;
};

// One answer of a worklist or PACS query, its texts already cut to their columns.
struct FoundRow
{
    std::string pname;
    std::string ownerFirstName;
    std::string dcmpid;
    std::string dateText;
    std::string studyKey;
    std::string accession;
};
enum class QueryList
{
    Worklist,
    PacsList,
};
// Replaces every row of table Worklist or RQFindList by these in one transaction. Throws
// CannotOpenDatabase, or DbException when a statement fails; the table is then as it was.
void ReplaceQueryList(const std::filesystem::path& db, QueryList list, const std::vector<FoundRow>& rows);

struct WorklistEntry
{
    std::string dcmpid, pname, ofirstname, accession;
};
std::optional<WorklistEntry> GetWorklistEntry(const std::filesystem::path& db, int wlid);
// The patient a picked worklist entry files under: the one of its DICOM Patient ID (PatientByDicomId),
// or without an id the last one of these owner's and patient's names and no id; made when there is none.
// Its accession number becomes this one. One transaction; returns the patient's number.
int FileWorklistPatient(const std::filesystem::path& db, const std::string& dcmpid, const std::string& owner,
                        const std::string& name, const std::string& firstName, const std::string& accession);

struct PacsEntry
{
    std::string studyInstanceUid, pname;
};
std::optional<PacsEntry> GetPacsEntry(const std::filesystem::path& db, int rqid);

// The patient of a DICOM object: its texts as the object gives them (the birth date as stored).
struct DicomPatient
{
    std::string pname, olastname, ofirstname, pgender, ascno, dcmpid, pbirthdate;
};
int AddDicomPatient(const std::filesystem::path& db, const DicomPatient& p);

// The LIKE pattern that matches texts beginning with prefix, "\" being the escape character.
std::string LikePrefixPattern(const std::string& prefix);

// List texts: "Mar 05, 2015 - 14:03:22" (the month names of the program's language, English or German,
// whatever the machine's locale), "no data", "%0.1f KB" below one million bytes, "%0.1f MB" from there
// (decimal thousands).
std::string RecordingDateText(const mv::DateTime& date, bool german = false);
std::string SizeText(int64_t bytes);

// A DICOM person name "owner^patient" split at its first "^". Without "^" the owner is empty and the
// patient is the whole name; with nothing after the "^" the patient is the whole name, "^" included.
struct PersonName
{
    std::string owner;
    std::string patient;
};
PersonName SplitPersonName(const std::string& pname);

// Throws FieldTooLong when the text has more characters than width; field names the field.
void CheckLength(const std::string& field, const std::string& text, int width = kNameWidth);

} // namespace repository
