// Benchmark: writing and reading back the waveform object of a 60-second six-lead recording, beside dcmconv.
#include "WaveTestData.h"

#include <benchmark/benchmark.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Times three jobs on a 60-second recording: building a dataset and saving it, loading a file and
// reading the waveform out of it, and a dcmconv process converting that file. The last two share
// one file, written on first use into a folder named after the process id. If writing it fails,
// its path is empty and both skip with an error instead of reporting a time.
extern char** environ;

namespace
{

namespace fs = std::filesystem;

// 500 samples a second for 60 seconds, 30,000 in all.
const unsigned long SAMPLES_60_SECONDS = 60 * 500;

// A folder of the run's own, removed when the benchmark ends.
struct BenchFolderOwner
{
    fs::path path;
    BenchFolderOwner() : path(fs::temp_directory_path() / ("dcmwave-bench-" + std::to_string(getpid())))
    {
        fs::create_directories(path);
    }
    ~BenchFolderOwner()
    {
        // With an error code, a failed removal does not throw, which in a destructor would end the
        // program.
        std::error_code error;
        fs::remove_all(path, error);
    }
};

fs::path BenchFolder()
{
    // Made at the first call and destroyed at normal program exit, so the folder outlasts every
    // benchmark that uses it.
    static const BenchFolderOwner folder;
    return folder.path;
}

OFCondition Save(DcmDataset& dataset, const fs::path& file)
{
    // DCMTK copies the dataset here by default, so the caller keeps its own object and the copy is
    // part of the measured time.
    DcmFileFormat fileFormat(&dataset);
    return fileFormat.saveFile(file.c_str(), EXS_LittleEndianExplicit, EET_UndefinedLength, EGL_recalcGL,
                               EPD_noChange, 0, 0, EWM_fileformat);
}

// The .dce file of the recording, written once for the reading benchmarks.
fs::path RecordingFile()
{
    // The lambda runs once. Both callers ask for the file before their loop starts, so writing it
    // is not timed.
    static const fs::path file = []
    {
        fs::path path = BenchFolder() / "recording.dce";
        std::unique_ptr<EcgWaveForm> waveform = mvtest::MakeEcgWaveform(SAMPLES_60_SECONDS);
        mvtest::SetExportValues(*waveform);
        DcmDataset dataset;
        if (waveform->write(&dataset, true, true).bad() || Save(dataset, path).bad())
            path.clear();
        return path;
    }();
    return file;
}

void BM_WriteAndSave(benchmark::State& state)
{
    std::unique_ptr<EcgWaveForm> waveform = mvtest::MakeEcgWaveform(SAMPLES_60_SECONDS);
    mvtest::SetExportValues(*waveform);
    const fs::path file = BenchFolder() / "written.dce";
    for (auto _ : state)
    {
        // A new dataset each round, so that no write finds elements of the round before.
        DcmDataset dataset;
        if (waveform->write(&dataset, true, true).bad() || Save(dataset, file).bad())
        {
            state.SkipWithError("write failed");
            break;
        }
    }
}
BENCHMARK(BM_WriteAndSave)->Unit(benchmark::kMillisecond);

void BM_LoadAndRead(benchmark::State& state)
{
    const fs::path file = RecordingFile();
    for (auto _ : state)
    {
        DcmFileFormat loaded;
        EcgWaveForm waveform;
        if (file.empty() || loaded.loadFile(file.c_str()).bad() || waveform.read(loaded.getDataset()).bad())
        {
            state.SkipWithError("read failed");
            break;
        }
        // Uses the result, so the compiler cannot drop the work that leads to it.
        benchmark::DoNotOptimize(waveform.getMultiplexGroup(1));
    }
}
BENCHMARK(BM_LoadAndRead)->Unit(benchmark::kMillisecond);

// DCMTK's own tool converting the same file, for comparison: a whole process that loads and saves it.
void BM_DcmconvSameFile(benchmark::State& state)
{
    const fs::path file = RecordingFile();
    const std::string in = file.string();
    const std::string out = (BenchFolder() / "dcmconv.dce").string();
    for (auto _ : state)
    {
        char* argv[] = {const_cast<char*>("dcmconv"), const_cast<char*>(in.c_str()),
                        const_cast<char*>(out.c_str()), NULL};
        pid_t pid = 0;
        int status = 0;
        // The order counts: waiting needs a process that was started, and an exit status exists
        // only for one that ended normally.
        if (file.empty() || posix_spawnp(&pid, "dcmconv", NULL, NULL, argv, environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("dcmconv failed");
            break;
        }
    }
}
// The work is done in a child process, whose CPU time is not charged to this one, so wall-clock
// time is measured.
BENCHMARK(BM_DcmconvSameFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
