// Local date and time values as the database and the file names use them.
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace mv
{

struct DateTime
{
    int year = 1900;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // The local time now, whole seconds.
    static DateTime Now();
    static DateTime FromTime(std::time_t t);
    // "YYYY-MM-DD HH:MM:SS" (a date alone reads as midnight); nullopt for anything else.
    static std::optional<DateTime> Parse(const std::string& iso);
    std::string Iso() const;
    // The value as local time; -1 when it names no valid moment.
    std::time_t ToTime() const;
    bool IsValid() const;
    std::tm ToTm() const;

    bool operator==(const DateTime&) const = default;
};

} // namespace mv
