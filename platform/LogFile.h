// The daily log writer and the process-wide route to it.
#pragma once

#include <filesystem>
#include <string>

// One file a day in the log folder, one line per message stamped with the local time.
class CLogFile
{
public:
    // Opens <folder>/YYYY-MM-DD-MirovantaLog.txt (today's local date) for appending and writes the
    // first line; a file that cannot be opened leaves the writer silent for the whole run.
    explicit CLogFile(const std::filesystem::path& folder);
    ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    void Log(std::string text);
    void WriteLine();

    bool IsOpen() const { return m_fd >= 0; }
    const std::filesystem::path& FileName() const { return m_file; }
    static std::string FileNameFor(int year, int month, int day);

private:
    std::filesystem::path m_file;
    std::string m_line;
    int m_fd = -1;
};

namespace mv
{

// The log of the running program and its level; set by the application object, read everywhere.
void SetAppLog(CLogFile* log, int level);
int AppLogLevel();
bool AppLogIsSet();
// Writes the text when a log is open and its level is at least minLevel (0 = always).
void AppLog(int minLevel, const std::string& text);

} // namespace mv
