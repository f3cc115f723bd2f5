// Update check, service-agent properties file and log clean-up.
#include "telemed/ServiceChores.h"

#include "platform/AtomicFile.h"
#include "platform/DateTime.h"
#include "platform/LogFile.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/UniqueFd.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace telemed
{
namespace
{

constexpr size_t kMaxFolderPath = 257;
constexpr int64_t kWordLimit = 999999999; // larger words count as 0, so no sum can overflow

std::vector<std::string> Words(std::string name, size_t limit)
{
    std::replace(name.begin(), name.end(), '.', ' ');
    std::replace(name.begin(), name.end(), '-', ' ');
    std::vector<std::string> words;
    std::istringstream in(name);
    for (std::string w; words.size() < limit && in >> w;)
        words.push_back(w);
    words.resize(limit);
    return words;
}

int64_t Decimal(const std::string& word)
{
    if (word.empty() || word.size() > 9 || !std::all_of(word.begin(), word.end(), ::isdigit))
        return 0;
    int64_t v = std::stoll(word);
    return v > kWordLimit ? 0 : v;
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

ui::CWinApp* App()
{
    return ui::AfxGetApp();
}

std::string Setting(const char* name)
{
    return App() ? App()->GetProfileString("Options", name, "") : std::string();
}

// A folder that only its owner, this user, can change.
bool IsOwnFolder(const std::filesystem::path& folder)
{
    struct stat st
    {
    };
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Days from the civil date (proleptic Gregorian) to 1970-01-01.
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool ValidDate(int y, int m, int d)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Whole days from the local midnight of the date to now.
int64_t DaysSince(int y, int m, int d, std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    int64_t today = DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return today - DaysFromCivil(y, m, d);
}

} // namespace

int64_t SetupVersionNumber(const std::string& fileName)
{
    std::vector<std::string> w = Words(fileName, 6);
    if (Lower(w[0]) != "mirovantasetup")
        return 0;
    return Decimal(w[1]) * 100000 + Decimal(w[2]) * 10000 + Decimal(w[3]) * 1000 + Decimal(w[5]);
}

int64_t VersionNumber(const std::string& versionText)
{
    std::vector<std::string> w = Words(versionText, 5);
    return Decimal(w[0]) * 100000 + Decimal(w[1]) * 10000 + Decimal(w[2]) * 1000 + Decimal(w[4]);
}

std::filesystem::path UpdateFolder()
{
    std::string set = Setting("Update Folder");
    std::filesystem::path folder =
        set.empty() ? mv::paths::CommonDocuments() / "Mirovanta" / "Update" : std::filesystem::path(set);
    mv::paths::EnsureFolder(folder);
    return folder;
}

bool CheckForUpdate(const std::filesystem::path& folder, const UpdateActions& actions)
{
    if (folder.native().size() > kMaxFolderPath)
    {
        ui::AfxMessageBox("Directory path is too long.\n");
        return false;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
    {
        mv::AppLog(1, "FindFirstFile Error.\n");
        return false;
    }
    int64_t best = 0;
    std::string bestName;
    bool found = false;
    errno = 0;
    while (dirent* e = ::readdir(dir))
    {
        std::string name = e->d_name;
        if (Lower(name).rfind("mirovantasetup", 0) != 0)
            continue;
        found = true;
        struct stat st
        {
        };
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            continue;
        int64_t number = SetupVersionNumber(name);
        if (number > best)
        {
            best = number;
            bestName = name;
        }
        errno = 0;
    }
    int err = errno;
    ::closedir(dir);
    if (err != 0)
    {
        ui::AfxMessageBox("FindFirstFile Error.\n");
        return false;
    }
    if (!found)
    {
        mv::AppLog(1, "FindFirstFile Error.\n");
        return false;
    }
    if (VersionNumber(kOwnVersionText) >= best)
        return false;

    if (ui::AfxMessageBox("A new version of Mirovanta is available.\nDo you want to install it now ?",
                          ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
    {
        std::filesystem::path setup = folder / bestName;
        struct stat st
        {
        };
        std::string refusal;
        if (!IsOwnFolder(folder))
            refusal = "The setup is not started: the folder " + folder.string() +
                      " must belong to you, and nobody else may be able to change it.";
        else if (::lstat(setup.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
                 ::access(setup.c_str(), X_OK) != 0)
            refusal = "The setup is not started: " + setup.string() + " is not an executable file.";
        if (!refusal.empty())
        {
            // Refused, so the program stays open: closing it would start nothing in its place.
            mv::AppLog(1, refusal);
            ui::AfxMessageBox(refusal, ui::MB_OK | ui::MB_ICONWARNING);
            if (actions.refused)
                actions.refused();
            return true;
        }
        if (!mv::shell::StartProgram({setup.string()}))
            mv::AppLog(1, "The setup could not be started: " + setup.string());
        if (actions.exitProgram)
            actions.exitProgram();
        return true;
    }

    if (actions.postponed)
        actions.postponed();
    mv::DateTime now = mv::DateTime::Now();
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", now.month, now.day, now.year, now.hour,
                  now.minute, now.second);
    if (App())
    {
        App()->WriteProfileString("Options", "UpdatePostponedDate", text);
        App()->WriteProfileInt("Options", "UpdatePostponedCount",
                               App()->GetProfileInt("Options", "UpdatePostponedCount", 0) + 1);
    }
    return true;
}

bool UpdateCheckDue(std::time_t now)
{
    std::string stored = Setting("UpdatePostponedDate");
    std::replace(stored.begin(), stored.end(), '/', ' ');
    std::replace(stored.begin(), stored.end(), ':', ' ');
    std::istringstream in(stored);
    std::string f[6];
    for (auto& field : f)
        in >> field;
    static constexpr size_t kWidths[] = {2, 2, 4, 2, 2, 2};
    int v[6];
    for (int i = 0; i < 6; ++i)
    {
        if (f[i].empty() || f[i].size() > kWidths[i] || !std::all_of(f[i].begin(), f[i].end(), ::isdigit))
            return true;
        v[i] = std::stoi(f[i]);
    }
    mv::DateTime when{v[2], v[0], v[1], v[3], v[4], v[5]};
    std::time_t t = when.IsValid() ? when.ToTime() : -1;
    if (t == -1)
        return true;
    return now - t >= 7 * 86400;
}

void WriteServiceProperties(const std::filesystem::path& dataFolder)
{
    std::string count =
        std::to_string(App() ? App()->GetProfileInt("Options", "UpdatePostponedCount", 0) : 0);
    std::string text = "ApplicationVersion=" + Setting("Application Version") + "\r\n" +
                       "TALVO_SAP_ID=" + Setting("TALVO_SAP_ID") + "\r\n" +
                       "SerialNumber=" + Setting("SerialNumber") + "\r\n" + "QLRUser=" + Setting("QLRUser") +
                       "\r\n" + "LastUpgradeAttempt=" + Setting("UpdatePostponedDate") + "\r\n" +
                       "UpgradeAttemptCount=" + count + "\r\n";
    // The service agent reads this file whenever it likes: it sees the old one or the new one whole.
    std::string error;
    mv::WriteFileAtomically(dataFolder / "corvane.properties", text, error, 0600);
}

void CleanupLogFiles(const std::filesystem::path& logFolder, std::time_t now)
{
    if (logFolder.native().size() >= kMaxFolderPath + 1)
    {
        ui::AfxMessageBox("Directory path is too long.\n");
        return;
    }
    mv::UniqueFd dirFd(::open(logFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    DIR* dir = dirFd.IsOpen() ? ::fdopendir(::dup(dirFd.Get())) : nullptr;
    if (!dir)
    {
        mv::AppLog(1, "FindFirstFile Error.\n");
        return;
    }
    errno = 0;
    while (dirent* e = ::readdir(dir))
    {
        std::string name = e->d_name;
        int y = 0, m = 0, d = 0;
        char tail[32] = {};
        // Only the daily log's own name: "YYYY-MM-DD-MirovantaLog.txt".
        bool digits = name.size() == 27;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
            digits = digits && std::isdigit(static_cast<unsigned char>(name[i]));
        if (!digits || name[4] != '-' || name[7] != '-' || name[10] != '-' ||
            std::sscanf(name.c_str(), "%4d-%2d-%2d-%16s", &y, &m, &d, tail) != 4 ||
            Lower(tail) != "mirovantalog.txt")
        {
            errno = 0;
            continue;
        }
        struct stat st
        {
        };
        if (::fstatat(dirFd.Get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        {
            errno = 0;
            continue;
        }
        if (ValidDate(y, m, d) && DaysSince(y, m, d, now) >= 30)
            ::unlinkat(dirFd.Get(), e->d_name, 0);
        errno = 0;
    }
    int err = errno;
    ::closedir(dir);
    if (err != 0)
        ui::AfxMessageBox("FindFirstFile Error.\n");
}

} // namespace telemed
