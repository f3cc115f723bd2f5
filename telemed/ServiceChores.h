// Chores the view runs at its start: the check for a newer setup in the update folder, the
// service agent's properties file and the clean-up of old daily logs.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

namespace telemed
{

// The program's own version text, as InitiateCase sends it.
inline constexpr const char* kOwnVersionText = "6.3.0  Build: 022";

// The number of a setup's file name, 0 when the name is no setup's ("." and "-" split it into
// words: MirovantaSetup, major, minor, patch, any word, build).
int64_t SetupVersionNumber(const std::string& fileName);
// The number of a version text "major.minor.patch  Build: build".
int64_t VersionNumber(const std::string& versionText);

// The update folder: the setting "Update Folder" (section "Options"), else a folder of the
// user's own; created mode 0700 when missing.
std::filesystem::path UpdateFolder();

struct UpdateActions
{
    // Yes: the setup has been started; the program closes.
    std::function<void()> exitProgram;
    // Yes, but the setup was refused for safety (and the user told why); the program stays.
    std::function<void()> refused;
    // No: the answer has been stored; the view restarts its recording clock.
    std::function<void()> postponed;
};

// True when a setup of a newer version lies in the folder, whatever the user answered. A setup is
// started only from a folder that belongs to the user and that nobody else can write to, and only
// when it is a regular executable file.
bool CheckForUpdate(const std::filesystem::path& folder, const UpdateActions& actions);

// True when the stored postponement ("UpdatePostponedDate") is missing, unreadable or at least
// seven whole days before now.
bool UpdateCheckDue(std::time_t now);

// Rewrites <dataFolder>/corvane.properties from the settings; failures are silent.
void WriteServiceProperties(const std::filesystem::path& dataFolder);

// Deletes the daily logs of the folder ("YYYY-MM-DD-MirovantaLog.txt") dated 30 or more days
// before now; nothing else, no links, no other folder.
void CleanupLogFiles(const std::filesystem::path& logFolder, std::time_t now);

} // namespace telemed
