// Reading a 24-hour recording through the record window, beside a plain sequential read of the
// same file, and appending a 30-second recording. The file is generated in a temporary folder and
// removed at exit; MV_BENCH_RECORDS sets its length (default 43.2 million records, 24 h at 500/s).
#include "recording/Fclass.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

class GeneratedRecording
{
public:
    GeneratedRecording()
    {
        std::string tmpl = (fs::temp_directory_path() / "mvbench-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data()))
            std::abort();
        m_dir = buf.data();
        m_path = m_dir / "day.ecg";
        const char* env = std::getenv("MV_BENCH_RECORDS");
        m_records = env ? std::strtoll(env, nullptr, 10) : 43200000LL;
        Fclass f;
        if (!f.Create(m_path))
            std::abort();
        std::vector<EcgRecord> block(1000);
        for (int64_t i = 0; i < m_records; i += 1000)
        {
            size_t n = static_cast<size_t>(std::min<int64_t>(1000, m_records - i));
            for (size_t k = 0; k < n; ++k)
            {
                float v = static_cast<float>((i + static_cast<int64_t>(k)) % 977);
                block[k].SetChannel(0, v);
                block[k].SetChannel(1, -v);
                block[k].SetChannel(2, v * 0.5f);
                block[k].code = (i + k) % 400 == 0 ? 1 : 0;
                block[k].value = block[k].code ? 800 : 0;
            }
            if (!f.AppendRecords(block.data(), n))
                std::abort();
        }
        if (!f.FinishCreate())
            std::abort();
        m_bytes = static_cast<int64_t>(fs::file_size(m_path));
    }
    ~GeneratedRecording()
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    const fs::path& Path() const { return m_path; }
    const fs::path& Dir() const { return m_dir; }
    int64_t Records() const { return m_records; }
    int64_t Bytes() const { return m_bytes; }

private:
    fs::path m_dir;
    fs::path m_path;
    int64_t m_records = 0;
    int64_t m_bytes = 0;
};

GeneratedRecording& Recording()
{
    static GeneratedRecording r;
    return r;
}

// What `cat file > /dev/null` does: 128 KiB reads until the end.
void BM_PlainSequentialRead(benchmark::State& state)
{
    const GeneratedRecording& rec = Recording();
    std::vector<char> buf(128 * 1024);
    for (auto _ : state)
    {
        int fd = ::open(rec.Path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
        {
            state.SkipWithError("open failed");
            return;
        }
        ssize_t n;
        int64_t total = 0;
        while ((n = ::read(fd, buf.data(), buf.size())) > 0)
            total += n;
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * rec.Bytes());
}

// Every record, front to back, as the view's pages and the copies read them.
void BM_WindowRead(benchmark::State& state)
{
    const GeneratedRecording& rec = Recording();
    // A member object, as the view holds its recording.
    static Fclass file;
    for (auto _ : state)
    {
        if (!file.OpenForUpdate(rec.Path(), 1))
        {
            state.SkipWithError("open failed");
            return;
        }
        const uint32_t n = static_cast<uint32_t>(file.GetRecordCount());
        EcgRecord r;
        uint32_t mix = 0;
        int beats = 0;
        for (uint32_t i = 1; i <= n; ++i)
        {
            file.GetRecord(r, i);
            mix ^= r.channel[0];
            beats += r.code == 1;
        }
        benchmark::DoNotOptimize(mix);
        benchmark::DoNotOptimize(beats);
        file.Close();
    }
    state.SetBytesProcessed(state.iterations() * rec.Bytes());
    state.counters["records"] = static_cast<double>(rec.Records());
}

// A live recording of 30 s: 15000 records in blocks of 1000, finished (header blocks, flush to disk).
void BM_Append30s(benchmark::State& state)
{
    const fs::path path = Recording().Dir() / "live.ecg";
    std::vector<EcgRecord> block(1000);
    for (size_t k = 0; k < block.size(); ++k)
        block[k].SetChannel(0, static_cast<float>(k));
    auto f = std::make_unique<Fclass>();
    for (auto _ : state)
    {
        if (!f->Create(path))
        {
            state.SkipWithError("create failed");
            return;
        }
        f->GetRecordingInfo().ecgMode = 1;
        for (int b = 0; b < 15; ++b)
            f->AppendRecords(block.data(), block.size());
        if (!f->FinishCreate())
        {
            state.SkipWithError("finish failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * (110000 + 15000 * 16));
}

} // namespace

BENCHMARK(BM_PlainSequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Append30s)->Unit(benchmark::kMillisecond)->UseRealTime();
