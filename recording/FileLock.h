// An exclusive advisory lock (flock) on a recording file, held while one program writes it.
#pragma once

#include "platform/UniqueFd.h"

#include <filesystem>

namespace mv
{

// A program that records holds the lock of its file from creation until the file is finished and its
// size stored; whoever repairs a file left unfinished takes only files whose lock it can get.
class CFileLock
{
public:
    enum class Result
    {
        Locked,  // the lock is held
        Busy,    // another open file holds it
        Missing, // no file of that name
        Failed,  // not a regular file, or the lock could not be asked for
    };

    CFileLock() = default;
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    // Makes path as an empty file that is locked before its name appears: a temporary file of the same
    // folder is locked and put in place. False, with nothing left behind and errno set, when either step
    // fails or a file of that name is there (it stays as it is).
    bool CreateLocked(const std::filesystem::path& path);
    // Takes the lock of an existing regular file without waiting; the file stays open for reading and
    // writing through Fd().
    Result TryLock(const std::filesystem::path& path);
    void Release() { m_fd.Reset(); }
    bool IsHeld() const { return m_fd.IsOpen(); }
    int Fd() const { return m_fd.Get(); }

private:
    UniqueFd m_fd;
};

} // namespace mv
