// Import of a day's recording: the .ecg copy beside cp of the same file, and an SD card's day of .dat.
#include "recording/Fclass.h"
#include "recording/SDCard.h"

#include "support/FrameBuilder.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

constexpr long kDayRecords = 24L * 3600 * 500; // 43.2 million

fs::path Folder()
{
    // Never destroyed: the clean-up at exit still needs it.
    static const fs::path* folder = []
    {
        // The process id keeps runs at the same time out of each other's folder.
        auto* f = new fs::path(fs::temp_directory_path() / ("mv-import-bench-" + std::to_string(::getpid())));
        fs::create_directories(*f);
        // A day's files are large: they go when the run ends, however it ends normally.
        std::atexit(
            []
            {
                // The error_code form reports file errors without throwing; an exception leaving
                // an exit handler would terminate the program.
                std::error_code ec;
                fs::remove_all(Folder(), ec);
            });
        return f;
    }();
    return *folder;
}

const fs::path& DayEcg()
{
    // Built on the first call and shared by the copy and cp benchmarks, so both read the same
    // file. Each calls this before its timed loop, which keeps generation out of the result.
    static const fs::path path = []
    {
        fs::path p = Folder() / "day.ecg";
        Fclass f;
        f.Create(p);
        // 432 blocks of 100000 make the day exactly, so no short last block is needed; the ramp of
        // 500 steps also divides the block evenly.
        std::vector<EcgRecord> block(100000);
        for (size_t i = 0; i < block.size(); ++i)
            block[i].SetChannel(0, float(i % 500));
        for (long done = 0; done < kDayRecords; done += long(block.size()))
            f.AppendRecords(block.data(), block.size());
        f.FinishCreate();
        return p;
    }();
    return path;
}

const fs::path& DayCard()
{
    static const fs::path path = []
    {
        fs::path p = Folder() / "day.dat";
        std::ofstream out(p, std::ios::binary);
        mvtest::FrameBuilder fb;
        // 32 records a frame.
        for (long frames = 0; frames < kDayRecords / 32; frames += 1000)
            out << fb.DataFrames(1000);
        // The stream is flushed and closed as the lambda returns, before any caller can read the
        // file.
        return p;
    }();
    return path;
}

void BM_ImportCopyDay(benchmark::State& state)
{
    const fs::path& src = DayEcg();
    const fs::path dst = Folder() / "copy.ecg";
    Fclass f;
    for (auto _ : state)
    {
        f.OpenForImport(src, 1);
        if (!f.SaveAll(dst, false))
            state.SkipWithError("copy failed");
        f.Close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(src)));
}

void BM_CpDay(benchmark::State& state)
{
    const fs::path& src = DayEcg();
    // The quotes keep a folder name with spaces as one argument.
    const std::string cmd = "cp '" + src.string() + "' '" + (Folder() / "cp.ecg").string() + "'";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("cp failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(src)));
}

void BM_ImportCardDay(benchmark::State& state)
{
    const fs::path& src = DayCard();
    const fs::path dst = Folder() / "card.ecg";
    TSDCard card;
    for (auto _ : state)
    {
        if (card.OpenSource(src, dst, 0, 50) != 0)
            state.SkipWithError("open failed");
        card.ConvertRawStream();
        card.CloseBoth();
    }
    // Counts the card bytes read, not the .ecg bytes written, so the rate is not directly
    // comparable with the two copies.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(src)));
}

} // namespace

BENCHMARK(BM_ImportCopyDay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// cp works in a child process, whose time the benchmark's own CPU clock does not include, so real
// time is needed.
BENCHMARK(BM_CpDay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportCardDay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
