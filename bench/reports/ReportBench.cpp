// Benchmark: a PDF report of 10 strips (six leads, 25 mm/s) from a 60-second recording with a beat a
// second and a little noise. Aim: under 100 ms a report and under 1 MB a file (counter "bytes"). The last
// report is kept as $TMPDIR/mirovanta-report-bench.pdf to look at.
#include "recording/Fclass.h"
#include "reports/PdfEcgReport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// A beat: P, QRS and T as Gaussian bumps, in mV, t in seconds from the beat's start.
double Beat(double t)
{
    auto bump = [&](double at, double width, double height)
    { return height * std::exp(-0.5 * std::pow((t - at) / width, 2)); };
    return bump(0.10, 0.02, 0.15) + bump(0.22, 0.008, -0.1) + bump(0.24, 0.01, 1.2) +
           bump(0.26, 0.008, -0.25) + bump(0.45, 0.04, 0.3);
}

fs::path MakeRecording(const fs::path& path)
{
    const int count = 60 * 500;
    std::vector<EcgRecord> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        // Beats with a little noise (about 0.02 mV), as a filtered recording has.
        double t = std::fmod(i * 0.002, 1.0);
        double noise = 0.02 * std::sin(i * 1.7) * std::sin(i * 0.31);
        double ii = (Beat(t) + noise) * 190.87, one = (0.6 * Beat(t) - noise) * 190.87;
        records[size_t(i)].SetChannel(0, float(ii));
        records[size_t(i)].SetChannel(1, float(one));
        records[size_t(i)].SetChannel(2, float(ii - one));
        if (i % 5000 == 2500)
            records[size_t(i)].code = -102;
    }
    Fclass f;
    f.Create(path);
    f.AppendRecords(records.data(), records.size());
    f.FinishCreate();
    return path;
}

void BM_TenStripReport(benchmark::State& state)
{
    fs::path folder = fs::temp_directory_path();
    fs::path ecgPath = MakeRecording(folder / ("report-bench-" + std::to_string(getpid()) + ".ecg"));
    Fclass ecg;
    ecg.OpenForUpdate(ecgPath, 1);
    ReportInfo info;
    for (int k = 0; k < 10; ++k)
        info.bookmarks.push_back({3000 + k * 2500, {2024, 3, 2, 14, 5, 9 + 5 * k}});
    PatientInfo patient;
    std::snprintf(patient.pname, sizeof patient.pname, "Bello");
    fs::path out = folder / "mirovanta-report-bench.pdf";
    std::string error;
    for (auto _ : state)
    {
        PdfEcgReport report;
        report.SetPaperSpeed(5);
        report.SetAmplitude(2);
        report.SetLeadMode(6);
        report.SetLogoFile(MV_REPORT_LOGO);
        if (!report.WritePdf(info, patient, &ecg, out.string(), " 02. Mar 2024, 14:05:09", "Praxis", error))
            state.SkipWithError(error.c_str());
    }
    state.counters["bytes"] = double(fs::file_size(out));
    ecg.Close();
    fs::remove(ecgPath);
}
BENCHMARK(BM_TenStripReport)->Unit(benchmark::kMillisecond);

} // namespace
