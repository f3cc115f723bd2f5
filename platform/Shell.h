// Opening web pages and starting programs: always an argument vector, never a command shell.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace mv::shell
{

// The setting that names the program web pages are opened with (section "Options").
inline constexpr const char* kOpenerSection = "Options";
inline constexpr const char* kOpenerEntry = "Url Opener";
inline constexpr const char* kDefaultOpener = "xdg-open";

// True for an https URL with a host and no blanks or control characters.
bool IsAllowedUrl(const std::string& url);

// Starts argv[0] (looked up in PATH) with the arguments; the child is reaped in the background.
// False when argv is empty or the program cannot be started.
bool StartProgram(const std::vector<std::string>& argv);

// Opens the URL with the given opener; false for a refused URL or an opener that does not start.
bool OpenUrl(const std::string& url, const std::string& opener);
// Opens the URL with the opener of the settings ("xdg-open" when none is set).
bool OpenUrl(const std::string& url);

} // namespace mv::shell
