// Local date and time values.
#include "platform/DateTime.h"

#include <cstdio>

namespace mv
{

DateTime DateTime::FromTime(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

DateTime DateTime::Now()
{
    return FromTime(std::time(nullptr));
}

std::tm DateTime::ToTm() const
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return tm;
}

bool DateTime::IsValid() const
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return false;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int limit = days[month - 1] + (month == 2 && leap ? 1 : 0);
    return day >= 1 && day <= limit;
}

std::time_t DateTime::ToTime() const
{
    if (!IsValid())
        return -1;
    std::tm tm = ToTm();
    return std::mktime(&tm);
}

std::optional<DateTime> DateTime::Parse(const std::string& iso)
{
    DateTime d;
    int n = 0;
    if (std::sscanf(iso.c_str(), "%4d-%2d-%2d%n", &d.year, &d.month, &d.day, &n) != 3)
        return std::nullopt;
    if (size_t(n) != iso.size())
    {
        int m = 0;
        if (std::sscanf(iso.c_str() + n, " %2d:%2d:%2d%n", &d.hour, &d.minute, &d.second, &m) != 3 ||
            size_t(n + m) != iso.size())
            return std::nullopt;
    }
    if (!d.IsValid())
        return std::nullopt;
    return d;
}

std::string DateTime::Iso() const
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

} // namespace mv
