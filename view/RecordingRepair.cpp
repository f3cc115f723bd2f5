// Finishing recordings left without a size in the repository.
#include "view/RecordingRepair.h"

#include "platform/DateTime.h"
#include "platform/DbException.h"
#include "platform/LogFile.h"
#include "recording/EcgFileRepair.h"
#include "recording/FileLock.h"
#include "repodata/RepositoryFiles.h"
#include "repodata/RepositoryStore.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using mv::dao::DbException;

namespace RecordingRepair
{

namespace
{

using Unfinished = repository::UnfinishedRow;

// Settles one row and adds to one counter, except when the row proves finished after the lock is
// taken. A DbException from the repository calls passes through to the caller, which counts the
// row as left.
void Repair(const std::filesystem::path& db, const Unfinished& row, Summary& summary)
{
    auto date = mv::DateTime::Parse(row.date);
    if (!date)
    {
        mv::AppLog(1, "Unfinished recording " + std::to_string(row.ecgId) + " has no date; left as it is");
        ++summary.left;
        return;
    }
    // The path is rebuilt from the row's name, patient, id and date, which is why a row whose date
    // cannot be parsed stops above.
    const std::string path = RepositoryFiles::RecordingPath(row.name, int(row.patientId), row.ecgId, *date);
    // Declared at function level so that it stays in scope through the repair and the database
    // update that follows.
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
    if (!repository::IsUnfinished(db, row.ecgId))
        return;

    // Works on the descriptor of the lock already held, so the file is not opened a second time by
    // path here.
    const ecg::FinishedFile file = ecg::FinishInterruptedRecording(lock.Fd());
    if (!file.ok)
    {
        mv::AppLog(0, "Unfinished recording could not be repaired, left as it is: " + path);
        ++summary.left;
        return;
    }
    if (file.records > 0)
    {
        // Stored only after the file itself was repaired; if this throws, the row still has no
        // size and the next pass finds it again.
        repository::StoreRepairedSize(db, row.ecgId, file.length);
        char text[96];
        // Whole seconds at 500 records each, rounded down: 1250 records are logged as 2 s.
        std::snprintf(text, sizeof text, " (%lld records, %lld s)%s", static_cast<long long>(file.records),
                      static_cast<long long>(file.records / 500),
                      file.newHeader ? ", header written anew" : "");
        mv::AppLog(0, "Unfinished recording finished: " + path + text);
        ++summary.finished;
        return;
    }
    // No record reached the file: the row goes first, so that a failure keeps the pair for the next start.
    repository::DeleteUnfinishedRow(db, row.ecgId);
    // ENOENT counts as success, since a file already gone is the wanted result. Any other error is
    // only logged, and the row still counts as removed.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        mv::AppLog(0, "Unfinished recording without records: its row was removed, the file could not be: " +
                          path);
    else
        mv::AppLog(0, "Unfinished recording without records removed with its row: " + path);
    ++summary.removed;
}

} // namespace

// Database errors are caught at two levels: inside the loop one costs only its row, outside it one
// from finding or listing the recordings ends the pass, and the summary is returned with its
// counts so far.
Summary FinishUnfinishedRecordings()
{
    Summary summary;
    try
    {
        const std::filesystem::path db = RepositoryFiles::DatabaseFile();
        for (const Unfinished& row : repository::ListUnfinishedRecordings(db))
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
