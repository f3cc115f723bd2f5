// Test recordings for the report and the outside tools that read its PDFs.
#pragma once

#include "recording/EcgFormat.h"
#include "recording/Fclass.h"
#include "reports/PdfEcgReport.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rtest
{

constexpr double kRecordUnitsPerMv = 381.74 / 2;

// One recording of `count` records; value(i) gives lead II and lead I in mV for record i (1-based);
// the records listed in events are event records (code -102) in place of samples.
std::unique_ptr<Fclass> MakeRecording(const std::filesystem::path& path, int count,
                                      const std::function<double(int)>& leadII,
                                      const std::function<double(int)>& leadI = {},
                                      const std::vector<int>& events = {});

// Runs a shell command; its standard output, and the exit status in status.
std::string Shell(const std::string& command, int* status = nullptr);
std::string Quote(const std::string& text);

// An RGB picture read from a binary PPM.
struct Picture
{
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

// Page 1 of the PDF rendered at dpi, cut to the given page-unit rectangle (quarter points from the top
// left of the page) widened by margin pixels.
struct Render
{
    Picture picture;
    double dpi = 0;
    int originX = 0, originY = 0; // pixel of the picture's top left on the whole page
    // Page units (from the page's top left) as pixels of the picture.
    double PxX(double units) const { return units / 4 / 72 * dpi - originX; }
    double PxY(double units) const { return units / 4 / 72 * dpi - originY; }
    double PxPerMm() const { return dpi / 25.4; }
};
Render RenderArea(const std::filesystem::path& pdf, double dpi, const PdfEcgReport::Rect& area, int margin,
                  int page = 1);

bool IsTrace(const unsigned char* p);
bool IsGrid(const unsigned char* p);
bool IsMarker(const unsigned char* p);

// Centres of the runs of pixel indices for which hit is true, runs at least minLength long.
std::vector<double> Runs(int from, int to, const std::function<bool(int)>& hit, int minLength = 1);

} // namespace rtest
