// Date values: the calendar rules the database dates and file names rely on.
#include "platform/DateTime.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

TEST(DateTime, LeapDaysFollowTheCenturyRule)
{
    struct Case
    {
        const char* iso;
        bool valid;
    };
    const Case cases[] = {
        {"1900-02-29 00:00:00", false},
        {"2100-02-29 12:00:00", false},
        {"2000-02-29 00:00:00", true},
        {"2024-02-29 23:59:59", true},
        {"2023-02-29 00:00:00", false},
        {"1900-02-28 00:00:00", true},
        {"2000-02-30 00:00:00", false},
        {"2400-02-29", true},
        // Times keep to the clock: minute 60, hour 24 and second 60 are no times.
        {"2024-03-02 14:60:00", false},
        {"2024-03-02 24:00:00", false},
        {"2024-03-02 14:05:60", false},
        {"2024-03-02 23:59:59", true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(mv::DateTime::Parse(c.iso).has_value(), c.valid) << c.iso;
        mv::DateTime d;
        std::sscanf(c.iso, "%d-%d-%d %d:%d:%d", &d.year, &d.month, &d.day, &d.hour, &d.minute, &d.second);
        EXPECT_EQ(d.IsValid(), c.valid) << c.iso;
        if (!c.valid)
        {
            EXPECT_EQ(d.ToTime(), -1) << c.iso;
        }
    }
}

TEST(DateTime, FromTimeGivesTheCalendarMonth)
{
    // Under UTC a moment names one date everywhere: 2024-03-02 14:05:09 and the last second of a year.
    const char* before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(mv::DateTime::FromTime(1709388309), (mv::DateTime{2024, 3, 2, 14, 5, 9}));
    EXPECT_EQ(mv::DateTime::FromTime(1704067199), (mv::DateTime{2023, 12, 31, 23, 59, 59}));
    EXPECT_EQ(mv::DateTime::FromTime(0), (mv::DateTime{1970, 1, 1, 0, 0, 0}));
    if (before)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}
