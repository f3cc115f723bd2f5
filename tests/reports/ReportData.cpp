// Test recordings and the outside tools' readers.
#include "ReportData.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace rtest
{

// Makes recordings from functions of the record number, runs the outside tools and turns their
// pictures into positions. Record numbers count from 1, both for the functions and for events, and
// an event replaces the record at its number, so the total stays as asked. The third channel is
// the second lead minus the first. The writer is closed before the file is opened again, so tests
// read what was really stored.
std::unique_ptr<Fclass> MakeRecording(const fs::path& path, int count,
                                      const std::function<double(int)>& leadII,
                                      const std::function<double(int)>& leadI, const std::vector<int>& events)
{
    std::vector<EcgRecord> records(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i)
    {
        EcgRecord& r = records[size_t(i - 1)];
        double ii = leadII ? leadII(i) : 0, one = leadI ? leadI(i) : 0;
        r.SetChannel(0, float(ii * kRecordUnitsPerMv));
        r.SetChannel(1, float(one * kRecordUnitsPerMv));
        r.SetChannel(2, float((ii - one) * kRecordUnitsPerMv));
    }
    for (int e : events)
    {
        EcgRecord& r = records[size_t(e - 1)];
        r = EcgRecord{};
        r.code = -102;
    }
    {
        Fclass f;
        EXPECT_EQ(f.Create(path), 1);
        EXPECT_TRUE(f.AppendRecords(records.data(), records.size()));
        EXPECT_TRUE(f.FinishCreate());
    }
    auto f = std::make_unique<Fclass>();
    EXPECT_TRUE(f->OpenForUpdate(path, 1));
    EXPECT_EQ(f->GetRecordCount(), count);
    return f;
}

std::string Shell(const std::string& command, int* status)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    // Status -1 stands for a shell that could not be started, and further down for a command ended
    // by a signal.
    if (!p)
    {
        if (status)
            *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = ::pclose(p);
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

std::string Quote(const std::string& text)
{
    std::string q = "'";
    // A quote cannot be escaped inside single quotes, so it closes them, adds an escaped quote and
    // opens them again: a'b becomes 'a'\''b'.
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

Render RenderArea(const fs::path& pdf, double dpi, const PdfEcgReport::Rect& area, int margin, int page)
{
    Render r;
    r.dpi = dpi;
    // Page units are quarter points: 288 of them are 72 points, one inch, and so 254 pixels at 254
    // dpi.
    auto px = [&](double units) { return int(units / 4 / 72 * dpi); };
    // Near the page's edge the margin shrinks, as the origin cannot be negative.
    r.originX = std::max(0, px(area.left) - margin);
    r.originY = std::max(0, px(area.top) - margin);
    int w = px(area.right) - r.originX + margin, h = px(area.bottom) - r.originY + margin;
    fs::path out = pdf.parent_path() / (pdf.stem().string() + "-render");
    char cmd[2048];
    std::snprintf(cmd, sizeof cmd,
                  "pdftoppm -r %g -f %d -l %d -x %d -y %d -W %d -H %d -singlefile %s %s 2>/dev/null", dpi,
                  page, page, r.originX, r.originY, w, h, Quote(pdf.string()).c_str(),
                  Quote(out.string()).c_str());
    int status = 0;
    Shell(cmd, &status);
    EXPECT_EQ(status, 0) << cmd;
    std::ifstream in(out.string() + ".ppm", std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> r.picture.width >> r.picture.height >> maxval;
    // Exactly one byte separates the header from the pixels; left unread, it would shift all the
    // colours.
    in.get();
    EXPECT_EQ(magic, "P6");
    r.picture.rgb.resize(size_t(r.picture.width) * size_t(r.picture.height) * 3);
    in.read(reinterpret_cast<char*>(r.picture.rgb.data()), std::streamsize(r.picture.rgb.size()));
    EXPECT_TRUE(bool(in));
    return r;
}

bool IsTrace(const unsigned char* p)
{
    // The trace's 69, 69, 255 passes, and the grid's grey fails for want of blue.
    return p[2] > 200 && p[0] < 190 && p[1] < 190 && p[2] - p[0] > 60;
}

bool IsGrid(const unsigned char* p)
{
    // Grey has nearly equal channels; the upper limit keeps white paper out.
    return std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 12 && p[0] < 235 && p[0] > 90;
}

bool IsMarker(const unsigned char* p)
{
    // The limit on green tells the marker's 255, 181, 181 from white.
    return p[0] > 235 && p[1] > 130 && p[1] < 225 && std::abs(p[1] - p[2]) < 12;
}

std::vector<double> Runs(int from, int to, const std::function<bool(int)>& hit, int minLength)
{
    std::vector<double> centres;
    int start = -1;
    for (int i = from; i <= to; ++i)
    {
        // The end counts as a miss without a call to hit, which closes a run reaching it.
        bool h = i < to && hit(i);
        if (h && start < 0)
            start = i;
        else if (!h && start >= 0)
        {
            // A run of 10, 11 and 12 ends at i = 13, and its centre is (10 + 13 - 1) / 2 = 11.
            if (i - start >= minLength)
                centres.push_back((start + i - 1) / 2.0);
            start = -1;
        }
    }
    return centres;
}

} // namespace rtest
