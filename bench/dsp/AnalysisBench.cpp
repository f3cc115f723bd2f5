// The long-term beat analysis over a stored recording of 1 and 24 hours: detection, classification and
// write-back of the beat codes, in samples a second, and the resident memory it adds.
#include "analysis/HolterAnalysis.h"
#include "recording/Fclass.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{

// Ten seconds at 120 beats a minute, every eighth beat early and wide, with noise and wander; the
// recording repeats it.
std::vector<float> Block()
{
    // 5000 samples at 500 a second; a beat each 250 samples gives 20 of them, with p from 100 to
    // 4850.
    const int n = 5000;
    std::vector<double> s(n, 0.0);
    // Adds a Gaussian cut off at five widths and clipped to the block. The last beat's final wave
    // is centred on 4850 + 150 = 5000, just past the end, so only its rising side is written.
    auto wave = [&](int centre, double width, double amplitude)
    {
        for (int i = std::max(0, centre - int(5 * width)); i < std::min(n, centre + int(5 * width)); ++i)
            s[size_t(i)] += amplitude * std::exp(-0.5 * std::pow((i - centre) / width, 2));
    };
    int beat = 0;
    for (int p = 100; p < n; p += 250, ++beat)
    {
        // Beat 7 has p = 1850 but its main wave peaks at 1790, which is 190 samples after the
        // previous peak instead of 250; the next follows 310 later.
        if (beat % 8 == 7)
        {
            wave(p - 60, 14, 1200);
            wave(p - 30, 12, -600);
        }
        else
        {
            wave(p - 80, 10, 120);
            wave(p, 4, 1000);
            wave(p + 12, 3, -200);
            wave(p + 150, 22, 250);
        }
    }
    // The fixed seed gives both benchmarks the same signal.
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0, 15);
    std::vector<float> out(n);
    // The 0.3 Hz wander completes exactly three cycles in 5000 samples, so it joins without a step
    // where the block repeats.
    for (int i = 0; i < n; ++i)
        out[size_t(i)] =
            static_cast<float>((s[size_t(i)] + 150 * std::sin(2 * M_PI * 0.3 * i / 500) + noise(rng)) / 5.6);
    return out;
}

std::filesystem::path MakeRecording(int hours)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path path = std::filesystem::path(tmp ? tmp : "/tmp") /
                                       ("mirovanta-analysis-bench-" + std::to_string(hours) + "h.ecg");
    const long long records = 1800000LL * hours;
    // Written afresh each run, so that every beat code is written back.
    const std::vector<float> block = Block();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::vector<unsigned char> header(110000, 0);
    // The length is explicit because the bytes include a zero, where a string copy would stop.
    std::memcpy(header.data(), "\xAA\xAA\xAA\xAA\x55\x55\x55\x55\x00\x02", 10);
    std::fwrite(header.data(), 1, header.size(), f);
    std::vector<unsigned char> chunk(16 * block.size(), 0);
    for (size_t i = 0; i < block.size(); ++i)
    {
        std::memcpy(&chunk[16 * i], &block[i], 4);     // lead II
        std::memcpy(&chunk[16 * i + 4], &block[i], 4); // lead I
    }
    for (long long done = 0; done < records; done += static_cast<long long>(block.size()))
        std::fwrite(chunk.data(), 16, std::min<size_t>(block.size(), size_t(records - done)), f);
    std::fclose(f);
    return path;
}

long MaxRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_AnalyzeRecording(benchmark::State& state)
{
    const int hours = static_cast<int>(state.range(0));
    const auto path = MakeRecording(hours);
    // Read after the recording is built, so that work is already in the peak. The peak never
    // falls, so the 24-hour run reports only growth beyond whatever ran before it in the process.
    const long before = MaxRssKb();
    long long samples = 0;
    int beats = 0;
    for (auto _ : state)
    {
        Fclass f;
        if (!f.OpenForUpdate(path, 1))
        {
            state.SkipWithError("cannot open the recording");
            return;
        }
        CHolterAnalysis analysis;
        HolterStatistics stats;
        analysis.AnalyzeRecording({}, 1, &f, nullptr, &stats, false);
        samples += f.GetRecordCount();
        beats = stats.beatCount;
        f.Close();
    }
    std::filesystem::remove(path);
    state.counters["samples_per_s"] = benchmark::Counter(double(samples), benchmark::Counter::kIsRate);
    state.counters["beats"] = beats;
    state.counters["added_max_rss_kb"] = double(MaxRssKb() - before);
}
// One iteration, because the file is built once before the loop and a second pass would find it
// already analysed. Real time counts waiting for the disk too.
BENCHMARK(BM_AnalyzeRecording)->Arg(1)->Arg(24)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The same work without the file: detector and classifier alone.
void BM_DetectAndClassify(benchmark::State& state)
{
    const std::vector<float> block = Block();
    // Kept across iterations, so the detector meets the repeated block as one continuous signal.
    CHolterAnalysis analysis;
    long long n = 0;
    for (auto _ : state)
    {
        // Multiplying by 5.6 undoes the division in Block().
        int code, type;
        BeatInfo info;
        for (float v : block)
            benchmark::DoNotOptimize(
                analysis.BeatDetectAndClassify(int(v * 5.6f + 0.5f), &code, &type, &info));
        n += static_cast<long long>(block.size());
    }
    state.counters["samples_per_s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DetectAndClassify);

} // namespace
