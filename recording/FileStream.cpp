// Buffered binary file stream.
#include "recording/FileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv
{

namespace
{
// Buffers reads and writes of a regular file around one shared position, m_pos. Seek only moves
// that position; data travels later through ReadFullAt and WriteFullAt. The read buffer caches the
// block at m_readStart, while the write buffer gathers one unbroken run from m_writeStart. Reading
// flushes pending writes first, and writing drops the read cache, so neither side sees stale
// bytes. Failures collect in m_failed, which Close reports.
constexpr size_t kReadBuffer = 128 * 1024;
constexpr size_t kWriteBuffer = 256 * 1024;
} // namespace

CFileStream::~CFileStream()
{
    // The result is lost here, so a caller that must know whether the last bytes were written has
    // to call Close itself.
    Close();
}

bool CFileStream::Open(const std::filesystem::path& path, Mode mode)
{
    Close();
    // Comes after Close, because closing the previous file can itself set the failure flag.
    ClearError();
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode)
    {
    case Mode::Read:
        flags |= O_RDONLY;
        break;
    case Mode::ReadWrite:
        flags |= O_RDWR;
        break;
    case Mode::CreateTruncate:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
    }
    // O_NONBLOCK keeps a FIFO from hanging the open; it is cleared once the file is known to be regular.
    int fd;
    do
        fd = ::open(path.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    // Owns the descriptor during the checks; members change only after they pass, so a failed Open
    // leaves the stream closed.
    UniqueFd owner(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
        return false;
    m_fd = std::move(owner);
    m_mode = mode;
    m_pos = 0;
    m_readLen = 0;
    m_writeLen = 0;
    if (mode != Mode::CreateTruncate && m_readBuf.size() != kReadBuffer)
        m_readBuf.resize(kReadBuffer);
    if (mode != Mode::Read && m_writeBuf.size() != kWriteBuffer)
        m_writeBuf.resize(kWriteBuffer);
    return true;
}

bool CFileStream::Close(bool sync)
{
    // Closing again repeats the earlier outcome.
    if (!m_fd.IsOpen())
        return !m_failed;
    // Must precede the fsync and the close, or the buffered tail would miss the file. Its result
    // shows up through m_failed.
    FlushWrite();
    if (sync && m_mode != Mode::Read && Fsync(m_fd.Get()) != 0)
        m_failed = true;
    if (!m_fd.Close())
        m_failed = true;
    m_readLen = 0;
    m_writeLen = 0;
    m_pos = 0;
    return !m_failed;
}

// Compares device and inode rather than names, so a link to the open file matches, while a new
// file put under the old name does not.
bool CFileStream::IsFile(const std::filesystem::path& path) const
{
    struct stat open
    {
    }, named{};
    return m_fd.IsOpen() && ::fstat(m_fd.Get(), &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void CFileStream::Seek(int64_t pos)
{
    m_pos = pos < 0 ? 0 : pos;
}

int64_t CFileStream::Tell() const
{
    return (!m_fd.IsOpen() || m_failed) ? -1 : m_pos;
}

size_t CFileStream::Read(void* dst, size_t n)
{
    if (!m_fd.IsOpen() || m_mode == Mode::CreateTruncate)
    {
        m_failed = true;
        return 0;
    }
    // Pending bytes must reach the file first, or the read could return what was there before
    // them.
    if (m_writeLen > 0 && !FlushWrite())
        return 0;
    auto* out = static_cast<unsigned char*>(dst);
    size_t done = 0;
    while (done < n)
    {
        // With 16000-byte reads from 110000 in a long file, the first fills the cache up to 241072
        // and seven more are served from it. The ninth takes the last 3072 bytes, then refills for
        // the other 12928.
        if (m_readLen > 0 && m_pos >= m_readStart && m_pos < m_readStart + static_cast<int64_t>(m_readLen))
        {
            size_t at = static_cast<size_t>(m_pos - m_readStart);
            size_t take = std::min(n - done, m_readLen - at);
            std::memcpy(out + done, m_readBuf.data() + at, take);
            done += take;
            m_pos += static_cast<int64_t>(take);
            continue;
        }
        size_t want = n - done;
        if (want >= m_readBuf.size())
        {
            // Large transfers go straight into the caller's memory.
            ssize_t r = ReadFullAt(m_fd.Get(), out + done, want, m_pos);
            if (r < 0)
            {
                m_failed = true;
                return done;
            }
            done += static_cast<size_t>(r);
            m_pos += r;
            // ReadFullAt already retries short reads, so a shortfall here means the end of the
            // file.
            if (static_cast<size_t>(r) < want)
                m_eof = true;
            return done;
        }
        ssize_t r = ReadFullAt(m_fd.Get(), m_readBuf.data(), m_readBuf.size(), m_pos);
        if (r < 0)
        {
            m_failed = true;
            return done;
        }
        m_readStart = m_pos;
        m_readLen = static_cast<size_t>(r);
        if (r == 0)
        {
            m_eof = true;
            return done;
        }
    }
    return done;
}

// Gives 0 to 255, or -1 both at the end and on failure; a failed read also sets m_failed.
int CFileStream::ReadByte()
{
    if (m_readLen > 0 && m_writeLen == 0 && m_pos >= m_readStart &&
        m_pos < m_readStart + static_cast<int64_t>(m_readLen))
    {
        return m_readBuf[static_cast<size_t>(m_pos++ - m_readStart)];
    }
    unsigned char b;
    if (Read(&b, 1) != 1)
    {
        m_eof = true;
        return -1;
    }
    return b;
}

bool CFileStream::Write(const void* src, size_t n)
{
    if (!m_fd.IsOpen() || m_mode == Mode::Read)
    {
        m_failed = true;
        return false;
    }
    DropReadCache();
    const auto* in = static_cast<const unsigned char*>(src);
    // The buffer can hold only adjoining bytes. With 50 bytes pending from 100, a write at 150
    // joins them, but one at 10 flushes them first.
    if (m_writeLen > 0 && m_pos != m_writeStart + static_cast<int64_t>(m_writeLen) && !FlushWrite())
        return false;
    if (m_writeLen == 0)
        m_writeStart = m_pos;
    while (n > 0)
    {
        // Bypasses the buffer only when it is empty, so that earlier bytes are not overtaken. With
        // 100 bytes pending, a 300000-byte write first tops up the buffer with 262044 bytes and
        // flushes, then buffers the remaining 37956.
        if (m_writeLen == 0 && n >= m_writeBuf.size())
        {
            if (!WriteFullAt(m_fd.Get(), in, n, m_pos))
            {
                m_failed = true;
                return false;
            }
            m_pos += static_cast<int64_t>(n);
            return true;
        }
        size_t take = std::min(n, m_writeBuf.size() - m_writeLen);
        std::memcpy(m_writeBuf.data() + m_writeLen, in, take);
        m_writeLen += take;
        in += take;
        n -= take;
        m_pos += static_cast<int64_t>(take);
        if (m_writeLen == m_writeBuf.size() && !FlushWrite())
            return false;
        // After a flush the next run starts at the current position; keeping the old start would
        // write later bytes over earlier ones.
        if (m_writeLen == 0)
            m_writeStart = m_pos;
    }
    return true;
}

bool CFileStream::FlushWrite()
{
    if (m_writeLen == 0)
        return !m_failed;
    bool ok = WriteFullAt(m_fd.Get(), m_writeBuf.data(), m_writeLen, m_writeStart);
    // Emptied even on failure: the bytes are dropped, not retried, and m_failed keeps the loss
    // visible to later flushes and to Close.
    m_writeLen = 0;
    if (!ok)
        m_failed = true;
    return ok;
}

bool CFileStream::Flush()
{
    if (!m_fd.IsOpen())
        return false;
    return FlushWrite();
}

bool CFileStream::Sync()
{
    if (!m_fd.IsOpen() || !FlushWrite())
        return false;
    if (m_mode != Mode::Read && Fsync(m_fd.Get()) != 0)
    {
        m_failed = true;
        return false;
    }
    return true;
}

int64_t CFileStream::Length()
{
    if (!m_fd.IsOpen())
        return -1;
    struct stat st;
    if (::fstat(m_fd.Get(), &st) != 0)
        return -1;
    int64_t len = st.st_size;
    // Counts bytes not yet flushed: 160 pending at the end of a 110000-byte file give 110160. The
    // maximum keeps a pending overwrite inside the file from shortening the result.
    if (m_writeLen > 0)
        len = std::max(len, m_writeStart + static_cast<int64_t>(m_writeLen));
    return len;
}

} // namespace mv
