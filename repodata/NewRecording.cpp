// A new recording's row and file, made and undone together.
#include "repodata/NewRecording.h"

#include "platform/AtomicFile.h"
#include "platform/Dao.h"
#include "platform/LogFile.h"
#include "repodata/RepositoryFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;
using mv::dao::Database;
using mv::dao::DbException;

namespace repository
{

namespace
{

// Failures are logged and swallowed, so Begin and Abandon can go on with their own clean-up. An id
// that has no row deletes nothing and raises no error.
void DeleteRow(int64_t ecgId)
{
    try
    {
        Database db = Database::Open(RepositoryFiles::DatabaseFile());
        db.Execute("DELETE FROM Ecg WHERE ecg_ID = ?", {ecgId});
    }
    catch (const DbException& e)
    {
        // The start-up repair removes a row without size whose file is gone.
        mv::AppLog(0, "The row " + std::to_string(ecgId) + " of a recording not made stays: " + e.what());
    }
}

} // namespace

bool NewRecording::Begin(int patientId, const std::string& patientName, const mv::DateTime& date,
                         const std::string& accession, const std::string& source)
{
    // An object that still holds an earlier recording gives it up here, row and file, before its
    // id and path are overwritten.
    Abandon();
    m_fail = Failure::None;
    m_reason.clear();
    m_path.clear();
    try
    {
        Database db = Database::Open(RepositoryFiles::DatabaseFile());
        // The INSERT names no ecg_size, so the column stays NULL until Commit; that marks the row
        // as unfinished. The returned counter value becomes m_ecgId.
        m_ecgId = db.Insert("INSERT INTO Ecg (Patient_ID, ecg_date, ascno) VALUES (?, ?, ?)",
                            {std::to_string(patientId), date.Iso(), accession});
    }
    catch (const DbException& e)
    {
        m_fail = Failure::Database;
        m_reason = e.what();
        m_ecgId = -1;
        return false;
    }
    // The row has to come first, because its new id is an argument of the path.
    m_path = RepositoryFiles::RecordingPath(patientName, patientId, m_ecgId, date);

    std::error_code ec;
    // symlink_status looks at the link itself, so even a link that points nowhere counts as a
    // taken name.
    if (fs::exists(fs::symlink_status(m_path, ec)))
    {
        // equivalent compares the files and not the spelling of their paths. On an error it yields
        // false, and the failure is reported as NameTaken.
        const bool itself = !source.empty() && fs::equivalent(source, m_path, ec);
        m_fail = itself ? Failure::SourceItself : Failure::NameTaken;
        m_reason = itself ? "the file to import is the repository's own file of that name"
                          : "a file of that name is already in the repository folder";
    }
    else if (!m_lock.CreateLocked(m_path))
    {
        // A file that came meanwhile stays as it is.
        const int code = errno;
        // errno was copied first, since building the strings below could change it.
        m_fail = code == EEXIST ? Failure::NameTaken : Failure::File;
        m_reason =
            code == EEXIST ? "a file of that name is already in the repository folder" : std::strerror(code);
    }
    if (m_fail == Failure::None)
        return true;
    // Both file failures end here. m_path is kept for Path(), while the id goes back to -1 with
    // the row.
    DeleteRow(m_ecgId);
    m_ecgId = -1;
    return false;
}

bool NewRecording::Commit()
{
    if (!IsHeld())
        return false;
    // The new name reaches the disk before a size says the recording is whole; a folder that cannot be
    // flushed is no failure of the recording.
    mv::SyncFolderOf(m_path);
    // On failure the lock, id and path are untouched, so the caller can still call Commit again,
    // Abandon or LetGo.
    if (StoreRecordingSize(m_path, m_ecgId) != 0)
        return false;
    Forget();
    return true;
}

void NewRecording::Abandon()
{
    if (!IsHeld())
        return;
    // Only a file this one made and still holds is removed.
    std::error_code ec;
    // The file is removed while the lock is still held. A file that is already gone leaves ec
    // clear and is not logged.
    fs::remove(m_path, ec);
    if (ec)
        mv::AppLog(0, "The file of a recording not made cannot be removed: " + m_path + ": " + ec.message());
    m_lock.Release();
    DeleteRow(m_ecgId);
    mv::AppLog(1, "Recording not made; row and file removed: " + m_path);
    Forget();
}

void NewRecording::LetGo()
{
    Forget();
}

// m_fail and m_reason are left alone, so they keep describing the last Begin.
void NewRecording::Forget()
{
    m_lock.Release();
    m_ecgId = -1;
    m_path.clear();
}

int StoreRecordingSize(const std::string& path, int64_t ecgId)
{
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec))
    {
        mv::AppLog(0, "Failed to open file: " + path + " Write file size to database");
        return -1;
    }
    const uintmax_t size = fs::file_size(path, ec);
    if (ec)
    {
        mv::AppLog(0, "Failed to open file: " + path + " Write file size to database");
        return -1;
    }
    std::optional<Database> db;
    try
    {
        db.emplace(Database::Open(RepositoryFiles::DatabaseFile()));
    }
    catch (const DbException&)
    {
        mv::AppLog(0, "Failed to open Database EcgView: Write file size to database");
        return -1;
    }
    try
    {
        db->Execute("UPDATE Ecg SET ecg_size= ? WHERE ecg_ID = ?", {int64_t(size), ecgId});
        // An UPDATE that matches no row succeeds in SQL, so only the change count reveals a
        // missing recording: 0 changes gives -1.
        if (db->Changes() != 1)
        {
            mv::AppLog(0, "Failed to write file size to database: no row " + std::to_string(ecgId));
            return -1;
        }
    }
    catch (const DbException& e)
    {
        mv::AppLog(0, std::string("Failed to write file size to database: ") + e.what());
        return -1;
    }
    return 0;
}

} // namespace repository
