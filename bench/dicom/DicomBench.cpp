// Benchmark: a 60-minute recording exported to a .dce file and read back into a recording, beside
// DCMTK's dcmconv copying the same file. Bytes processed are those of the .dce file.
#include "bench/BenchRecording.h"
#include "dicom/DicomFile.h"
#include "dicom/WvfExportPluginPandrel.h"
#include "dicom/WvfImportPluginPandrel.h"
#include "recording/Fclass.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Measures a one-hour recording on its way into a .dce file and back, with a dcmconv process
// copying the same file as the yardstick. The inputs are made on first use, one pulling in the
// next: the .dce file needs the recording, and the recording needs the folder. Each is then kept
// for the rest of the run, so later benchmarks work on the same data.
extern char** environ;

namespace
{

namespace fs = std::filesystem;

// 1,800,000 records, 500 a second; a multiple of 1,000, as WriteSineRecording requires.
const uint32_t RECORDS_60_MINUTES = 60 * 60 * 500;

struct BenchFolderOwner
{
    fs::path path;
    BenchFolderOwner() : path(fs::temp_directory_path() / ("dicom-bench-" + std::to_string(getpid())))
    {
        fs::create_directories(path);
    }
    ~BenchFolderOwner()
    {
        // The error code keeps a failed removal from throwing out of the destructor.
        std::error_code error;
        fs::remove_all(path, error);
    }
};

fs::path Folder()
{
    // Lives until normal program exit, so the files in it stay available to all benchmarks.
    static const BenchFolderOwner folder;
    return folder.path;
}

fs::path Recording()
{
    static const fs::path file = []
    {
        fs::path path = Folder() / "hour.ecg";
        benchrec::WriteSineRecording(path, RECORDS_60_MINUTES);
        return path;
    }();
    return file;
}

bool Export(const fs::path& dce)
{
    DcmDataset dataset;
    std::string error;
    // Nothing is saved unless the whole recording went into the dataset first.
    return benchrec::RecordingToDataset(Recording(), dataset) &&
           dicom::SaveDicomFileAtomically(dataset, dce, error);
}

fs::path DceFile()
{
    static const fs::path file = []
    {
        fs::path path = Folder() / "hour.dce";
        // The empty path of a failed export is kept as well, so the export is not tried again.
        return Export(path) ? path : fs::path();
    }();
    return file;
}

void BM_ExportRecordingToDce(benchmark::State& state)
{
    // A file of its own, so the timed exports do not overwrite the one that the reading benchmarks
    // share.
    const fs::path out = Folder() / "export.dce";
    for (auto _ : state)
        if (!Export(out))
        {
            state.SkipWithError("export failed");
            break;
        }
    // Only the size of the shared file is needed. If no benchmark has asked for it yet, it is
    // exported here, after the timed loop.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(DceFile())));
}
BENCHMARK(BM_ExportRecordingToDce)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadDceIntoRecording(benchmark::State& state)
{
    const fs::path in = DceFile();
    const fs::path out = Folder() / "back.ecg";
    for (auto _ : state)
    {
        // Made anew each round, so setting up and tearing down these objects counts as part of the
        // time.
        DcmFileFormat loaded;
        EcgWaveForm waveform;
        Fclass target;
        WvfExportPluginPandrel plugin;
        // The steps follow the data: load the file, read the waveform, create the recording, fill
        // it. The first failure stops the chain; Create reports success as 1.
        if (in.empty() || dicom::LoadDicomFile(loaded, in).bad() ||
            waveform.read(loaded.getDataset()).bad() || target.Create(out) != 1 ||
            waveform.exportWaveform(&plugin, &target).bad())
        {
            state.SkipWithError("read failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(in)));
}
BENCHMARK(BM_ReadDceIntoRecording)->Unit(benchmark::kMillisecond)->UseRealTime();

// DCMTK's own tool copying the same file in the same run: a whole process that loads and saves it.
void BM_DcmconvSameFile(benchmark::State& state)
{
    const std::string in = DceFile().string();
    const std::string out = (Folder() / "dcmconv.dce").string();
    for (auto _ : state)
    {
        char* argv[] = {const_cast<char*>("dcmconv"), const_cast<char*>(in.c_str()),
                        const_cast<char*>(out.c_str()), NULL};
        pid_t pid = 0;
        int status = 0;
        // Waits only for a process that was started, and takes the exit code only from one that
        // ended normally.
        if (in.empty() || posix_spawnp(&pid, "dcmconv", NULL, NULL, argv, environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("dcmconv failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(DceFile())));
}
// Wall-clock time, because the child's CPU time would not show up in this process.
BENCHMARK(BM_DcmconvSameFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
