// Date values: the calendar rules the database dates and file names rely on.
#include "platform/DateTime.h"

#include <cstdio>
#include <gtest/gtest.h>

TEST(DateTime, LeapDaysFollowTheCenturyRule)
{
    struct Case
    {
        const char* iso;
        bool valid;
    };
    const Case cases[] = {
        {"1900-02-29 00:00:00", false}, {"2100-02-29 12:00:00", false}, {"2000-02-29 00:00:00", true},
        {"2024-02-29 23:59:59", true},  {"2023-02-29 00:00:00", false}, {"1900-02-28 00:00:00", true},
        {"2000-02-30 00:00:00", false}, {"2400-02-29", true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(mv::DateTime::Parse(c.iso).has_value(), c.valid) << c.iso;
        mv::DateTime d;
        std::sscanf(c.iso, "%d-%d-%d", &d.year, &d.month, &d.day);
        EXPECT_EQ(d.IsValid(), c.valid) << c.iso;
        if (!c.valid)
        {
            EXPECT_EQ(d.ToTime(), -1) << c.iso;
        }
    }
}
