// The one way a recording comes into the repository, for every road that makes one (live recording,
// import, Cut & Save, the PACS retrieve).
#pragma once

#include "platform/DateTime.h"
#include "recording/FileLock.h"

#include <cstdint>
#include <string>

namespace repository
{

// A row of table Ecg without size and the file the repository's rule names, created empty and locked and
// never over a file that is there. The lock is held until the size is stored, so that a start-up repair
// treats a crash in between like one mid-recording and another instance leaves the file alone.
class NewRecording
{
public:
    enum class Failure
    {
        None,
        Database,     // the row could not be added
        NameTaken,    // a file of that name is in the repository folder
        SourceItself, // the file of that name is the source the recording is made from
        File,         // the file could not be created
    };

    NewRecording() = default;
    NewRecording(const NewRecording&) = delete;
    NewRecording& operator=(const NewRecording&) = delete;

    // Adds the row (patient, date, accession number) and creates the file. False, with no row and no file
    // left, when either cannot be made; Fail() and Reason() tell why (the database's text, or why the file
    // could not be made). source, when given, is the file the recording is made from.
    bool Begin(int patientId, const std::string& patientName, const mv::DateTime& date,
               const std::string& accession, const std::string& source = std::string());
    // The file is written (and flushed by its writer): the folder is flushed, the size goes into the row
    // and the lock is let go. False, with both kept as
    // they are, when the size cannot be stored.
    bool Commit();
    // Removes the file this one made and still holds, and the row; a row that cannot be removed stays for
    // the start-up repair (it has no size and no file).
    void Abandon();
    // Lets go of the file without storing its size: row and file stay for the start-up repair.
    void LetGo();

    bool IsHeld() const { return m_lock.IsHeld(); }
    int64_t EcgId() const { return m_ecgId; }
    // After a failed Begin, the name the file could not be made under.
    const std::string& Path() const { return m_path; }
    Failure Fail() const { return m_fail; }
    const std::string& Reason() const { return m_reason; }

private:
    void Forget();

    mv::CFileLock m_lock;
    int64_t m_ecgId = -1;
    std::string m_path;
    Failure m_fail = Failure::None;
    std::string m_reason;
};

// Stores the length of the file at path as the size of recording ecgId. 0, or -1 (logged) when the file or
// the database cannot be read or there is no such row.
int StoreRecordingSize(const std::string& path, int64_t ecgId);

} // namespace repository
