// Known folders of the user's session, in place of the shell's folder lookups.
#pragma once

#include <filesystem>
#include <string>

namespace mv::paths
{

// Shared documents of the user: $XDG_DATA_HOME, default ~/.local/share.
std::filesystem::path CommonDocuments();
// The all-users profile: $ALLUSERSPROFILE when set, else $XDG_STATE_HOME, default ~/.local/state.
std::filesystem::path AllUsersProfile();
// The desktop: $XDG_DESKTOP_DIR, the user-dirs file's entry, else ~/Desktop.
std::filesystem::path Desktop();
// Temporary files: $TMPDIR, else /tmp.
std::filesystem::path Temp();
// Folder of the running program.
std::filesystem::path ProgramFolder();
// The user's home: $HOME, else the password database's entry.
std::filesystem::path Home();

// Creates the folder and its parents (mode 0700 for new ones); true when it exists afterwards.
bool EnsureFolder(const std::filesystem::path& folder);

} // namespace mv::paths
