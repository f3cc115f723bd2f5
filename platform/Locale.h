// The program's C runtime locale, and number texts that never depend on it.
#pragma once

#include <string>

namespace mv
{

// English (en_US.UTF-8), or German (de_DE.UTF-8) for language 1, for the whole C runtime. When that
// locale is not installed the C locale stays and the daily log says so. Returns the name in force.
std::string SetProgramLocale(int language);

// printf and strtod in the C locale, whatever locale the program runs in: for the numbers of files,
// settings, databases and peers, which must read back the same everywhere.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
double StrtodC(const char* text, char** end = nullptr);

} // namespace mv
