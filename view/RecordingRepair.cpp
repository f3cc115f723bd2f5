// Finishing recordings left without a size in the repository.
#include "view/RecordingRepair.h"

#include "platform/Dao.h"
#include "platform/DateTime.h"
#include "platform/LogFile.h"
#include "recording/EcgFileRepair.h"
#include "recording/FileLock.h"
#include "repodata/RepositoryFiles.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using mv::dao::Database;
using mv::dao::DbException;

namespace RecordingRepair
{

namespace
{

struct Unfinished
{
    int64_t ecgId = 0;
    int64_t patientId = 0;
    std::string date;
    std::string name;
};

std::vector<Unfinished> UnfinishedRows(Database& db)
{
    // The name is the patient's as the view loads it, the placeholder patient's when the row is gone.
    auto rs = db.Query("SELECT e.ecg_ID AS id, e.patient_ID AS pid, e.ecg_date AS d, "
                       "COALESCE(p.pname, (SELECT pname FROM Patient WHERE patient_ID = 1), '') AS name "
                       "FROM Ecg e LEFT JOIN Patient p ON p.patient_ID = e.patient_ID "
                       "WHERE e.ecg_size IS NULL ORDER BY e.ecg_ID");
    std::vector<Unfinished> rows;
    for (; !rs.IsEOF(); rs.MoveNext())
        rows.push_back({rs.GetInt("id"), rs.GetInt("pid"), rs.GetString("d"), rs.GetString("name")});
    return rows;
}

bool StillUnfinished(Database& db, int64_t ecgId)
{
    auto rs = db.Query("SELECT ecg_ID FROM Ecg WHERE ecg_ID = ? AND ecg_size IS NULL", {ecgId});
    return !rs.IsEOF();
}

void Repair(Database& db, const Unfinished& row, Summary& summary)
{
    auto date = mv::DateTime::Parse(row.date);
    if (!date)
    {
        mv::AppLog(1, "Unfinished recording " + std::to_string(row.ecgId) + " has no date; left as it is");
        ++summary.left;
        return;
    }
    const std::string path = RepositoryFiles::RecordingPath(row.name, int(row.patientId), row.ecgId, *date);
    mv::CFileLock lock;
    switch (lock.TryLock(path))
    {
    case mv::CFileLock::Result::Locked:
        break;
    case mv::CFileLock::Result::Busy:
        mv::AppLog(0, "Unfinished recording still written by another instance, left alone: " + path);
        ++summary.busy;
        return;
    case mv::CFileLock::Result::Missing:
        // The row may belong to a recording another instance is about to create.
        mv::AppLog(1, "Unfinished recording without a file, left as it is: " + path);
        ++summary.left;
        return;
    case mv::CFileLock::Result::Failed:
        mv::AppLog(0, "Unfinished recording cannot be opened, left as it is: " + path);
        ++summary.left;
        return;
    }
    // Another instance may have finished it between the query and the lock.
    if (!StillUnfinished(db, row.ecgId))
        return;

    const ecg::FinishedFile file = ecg::FinishInterruptedRecording(lock.Fd());
    if (!file.ok)
    {
        mv::AppLog(0, "Unfinished recording could not be repaired, left as it is: " + path);
        ++summary.left;
        return;
    }
    if (file.records > 0)
    {
        db.Execute("UPDATE Ecg SET ecg_size = ? WHERE ecg_ID = ? AND ecg_size IS NULL",
                   {file.length, row.ecgId});
        char text[96];
        std::snprintf(text, sizeof text, " (%lld records, %lld s)%s", static_cast<long long>(file.records),
                      static_cast<long long>(file.records / 500),
                      file.newHeader ? ", header written anew" : "");
        mv::AppLog(0, "Unfinished recording finished: " + path + text);
        ++summary.finished;
        return;
    }
    // No record reached the file: the row goes first, so that a failure keeps the pair for the next start.
    db.Execute("DELETE FROM Ecg WHERE ecg_ID = ? AND ecg_size IS NULL", {row.ecgId});
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        mv::AppLog(0, "Unfinished recording without records: its row was removed, the file could not be: " +
                          path);
    else
        mv::AppLog(0, "Unfinished recording without records removed with its row: " + path);
    ++summary.removed;
}

} // namespace

Summary FinishUnfinishedRecordings()
{
    Summary summary;
    try
    {
        Database db = Database::Open(RepositoryFiles::DatabaseFile());
        for (const Unfinished& row : UnfinishedRows(db))
        {
            try
            {
                Repair(db, row, summary);
            }
            catch (const DbException& e)
            {
                mv::AppLog(0, "Unfinished recording " + std::to_string(row.ecgId) + ": " + e.what());
                ++summary.left;
            }
        }
    }
    catch (const DbException& e)
    {
        mv::AppLog(0, std::string("Unfinished recordings not looked at: ") + e.what());
    }
    return summary;
}

} // namespace RecordingRepair
