// A buffered binary file stream over a POSIX descriptor, with one shared read/write position.
#pragma once

#include "recording/FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace mv
{

// Stands where the recording classes need a binary file stream: absolute positioning, reads and
// writes at the position, an error state that stays set until cleared. Writes are gathered in a
// buffer and reads come through a read-ahead buffer, so record-sized transfers cost no system call.
class CFileStream
{
public:
    enum class Mode
    {
        Read,           // an existing regular file, read-only
        ReadWrite,      // an existing regular file, read and write
        CreateTruncate, // created or emptied, write-only
    };

    CFileStream() = default;
    ~CFileStream();
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;

    // Opens path; a directory, FIFO or device is refused. Closes a file still open first.
    bool Open(const std::filesystem::path& path, Mode mode);
    bool IsOpen() const { return m_fd.IsOpen(); }
    // True when path names the open file (by any name: a link, another spelling).
    bool IsFile(const std::filesystem::path& path) const;
    // Writes what is buffered, optionally forces it to the disk, and closes; false when any
    // write since the last ClearError failed.
    bool Close(bool sync = false);
    void ClearError()
    {
        m_failed = false;
        m_eof = false;
    }
    bool Failed() const { return m_failed; }
    bool AtEnd() const { return m_eof; }

    void Seek(int64_t pos);
    // The position, or -1 when the stream is closed or has failed.
    int64_t Tell() const;
    // Reads up to n bytes at the position and advances; fewer bytes mean the end was reached.
    size_t Read(void* dst, size_t n);
    // The next byte 0..255, or -1 at the end (the end state is then set).
    int ReadByte();
    bool Write(const void* src, size_t n);
    bool Flush();
    // Writes what is buffered and forces the file's data to the disk.
    bool Sync();
    // Length of the file including what is still buffered; -1 on an error.
    int64_t Length();

private:
    bool FlushWrite();
    void DropReadCache() { m_readLen = 0; }

    UniqueFd m_fd;
    Mode m_mode = Mode::Read;
    int64_t m_pos = 0;
    bool m_failed = false;
    bool m_eof = false;

    std::vector<unsigned char> m_readBuf;
    int64_t m_readStart = 0;
    size_t m_readLen = 0;

    std::vector<unsigned char> m_writeBuf;
    int64_t m_writeStart = 0;
    size_t m_writeLen = 0;
};

} // namespace mv
