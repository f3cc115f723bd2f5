// Daily log file.
#include "LogFile.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace
{

std::tm LocalNow()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

CLogFile* g_log = nullptr;
// Network work logs from a thread of its own.
std::mutex g_lineMutex;
int g_level = 1;

} // namespace

std::string CLogFile::FileNameFor(int year, int month, int day)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d-MirovantaLog.txt", year, month, day);
    return buf;
}

CLogFile::CLogFile(const std::filesystem::path& folder)
{
    std::tm tm = LocalNow();
    m_file = folder / FileNameFor(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    // Append-only, so a second instance of the program can write into the same file. A link
    // planted in a shared log folder is not followed.
    m_fd = ::open(m_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (m_fd >= 0)
        Log("---- starting app ----");
}

CLogFile::~CLogFile()
{
    if (m_fd >= 0)
    {
        Log("---- terminating app ----");
        ::close(m_fd);
    }
}

void CLogFile::Log(std::string text)
{
    const std::lock_guard<std::mutex> lock(g_lineMutex);
    std::tm tm = LocalNow();
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", tm.tm_hour, tm.tm_min, tm.tm_sec);
    m_line = stamp + std::move(text);
    WriteLine();
}

void CLogFile::WriteLine()
{
    if (m_fd < 0)
        return;
    std::string out = m_line + "\r\n";
    // One write per line; a failed write is ignored.
    ssize_t n;
    do
        n = ::write(m_fd, out.data(), out.size());
    while (n < 0 && errno == EINTR);
}

namespace mv
{

void SetAppLog(CLogFile* log, int level)
{
    g_log = log;
    g_level = level;
}

int AppLogLevel()
{
    return g_level;
}

bool AppLogIsSet()
{
    return g_log != nullptr;
}

void AppLog(int minLevel, const std::string& text)
{
    if (g_log && (minLevel <= 0 || g_level >= minLevel))
        g_log->Log(text);
}

} // namespace mv
