// Repository folder, database file and recording file names.
#include "repodata/RepositoryFiles.h"

#include "platform/ui/WinApp.h"

#include <cstdio>

namespace RepositoryFiles
{

std::string RepositoryPath()
{
    ui::CWinApp* app = ui::AfxGetApp();
    return app ? app->GetProfileString("Options", "Repository Path", "") : std::string();
}

std::filesystem::path DatabaseFile()
{
    return std::filesystem::path(RepositoryPath()) / "Ecg.db";
}

std::string CleanName(const std::string& name, bool questionAndStar)
{
    std::string out = name;
    for (char& c : out)
    {
        unsigned char u = static_cast<unsigned char>(c);
        bool bad = u < 0x20 || u == 0x7f || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' ||
                   c == '\\' || c == '|';
        if (questionAndStar)
            bad = bad || c == '?' || c == '*';
        if (bad)
            c = ' ';
    }
    return out;
}

std::string CaretsToUnderscores(std::string name)
{
    for (char& c : name)
        if (c == '^')
            c = '_';
    return name;
}

std::string RecordingPath(const std::string& patientName, int patientId, int64_t ecgId,
                          const mv::DateTime& date)
{
    std::string name = CaretsToUnderscores(CleanName(patientName));
    // A name of up to 100 characters can take 400 bytes in UTF-8: keep the file name inside the file
    // system's 255 bytes, cut at a character boundary. Shorter names are unchanged.
    constexpr size_t kMaxNameBytes = 255 - 40;
    if (name.size() > kMaxNameBytes)
    {
        size_t n = kMaxNameBytes;
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            --n;
        name.resize(n);
    }
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "_%04d_%05lld_%04d%02d%02d_%02d%02d%02d.ecg", patientId,
                  (long long)ecgId, date.year, date.month, date.day, date.hour, date.minute, date.second);
    return RepositoryPath() + "/" + name + numbers;
}

} // namespace RepositoryFiles
