// What the view hands to the PDF report: the bookmarks of a shown recording and the report block.
#pragma once

#include "platform/DateTime.h"

#include <array>
#include <ctime>
#include <string>
#include <vector>

// A marked sample of a shown recording; the bookmarks become the strips of the PDF report.
struct Bookmark
{
    int sample = 0;
    mv::DateTime time;
};

// The block handed to the report writer: a date text, five time entries and the bookmarks.
struct ReportInfo
{
    std::string date;
    std::array<std::time_t, 5> times{};
    std::vector<Bookmark> bookmarks;
};
