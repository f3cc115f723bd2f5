// One acquisition tick of a monitoring view (read the words of 50 ms from a real loopback socket,
// decode, filter, heart rate, nine traces and, while recording, the records appended to the file),
// a second of monitoring with the window's paints, and the resident memory of a monitoring view. Settings,
// repository and recordings live in a temporary home that is removed at exit.
#include "platform/ui/WinApp.h"
#include "repodata/RepositoryDatabase.h"
#include "view/EcgAppState.h"
#include "view/EcgView.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Private settings and repository for the whole run.
struct Environment
{
    Environment()
    {
        std::string tmpl = (fs::temp_directory_path() / "mvbench-view-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data()))
            std::abort();
        root = buf.data();
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "home/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "home/.local/share").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root / "home/.local/state").c_str(), 1);
        ::unsetenv("ALLUSERSPROFILE");
        fs::create_directories(root / "home");
        fs::create_directories(root / "repo");
        app = std::make_unique<ui::CWinApp>("Mirovanta-Ecg");
        app->SetRegistryKey("Talvo-Telemedicine");
        app->WriteProfileString("Options", "Repository Path", (root / "repo").string());
        const fs::path db = repository::DatabaseFile((root / "repo").string());
        if (!repository::CreateRepositoryDatabase(db) || !repository::UpgradeRepositoryDatabase(db))
            std::abort();
        state = std::make_unique<CEcgAppState>();
        state->m_nComMode = 1;
        state->m_nComByName = 0;
        state->m_strServerIP = "127.0.0.1";
    }
    ~Environment()
    {
        state.reset();
        app.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    fs::path root;
    std::unique_ptr<ui::CWinApp> app;
    std::unique_ptr<CEcgAppState> state;
};

Environment& Env()
{
    static Environment env;
    return env;
}

// The recording never reaches its time limit, and pauses do not sleep.
class BenchView : public CEcgView
{
public:
    std::chrono::steady_clock::time_point SteadyNow() const override { return m_start; }
    void Pause(int) override {}

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// 4096 frames of the device, so that the frame counter and the channel order run on seamlessly
// when the stream is played again from its start. Channel 1 carries a beat every 250 samples.
struct DeviceStream
{
    DeviceStream()
    {
        int channel = 0;
        long samples[2] = {0, 0};
        for (int counter = 0; counter < 4096; ++counter)
        {
            std::string frame;
            int ch1 = 0;
            auto put = [&frame](uint16_t w)
            {
                for (uint8_t b : {uint8_t(w >> 8), uint8_t(w & 0xFF)})
                {
                    if (b == 0xC0)
                        frame += "\xDB\xDC";
                    else if (b == 0xDB)
                        frame += "\xDB\xDD";
                    else if (b == 0x2B)
                        frame += "\xDB\xDE";
                    else
                        frame += char(b);
                }
            };
            for (int i = 0; i < 63; ++i)
            {
                const long n = samples[channel]++;
                int value = 2048 + int(n % 97) - 48;
                if (channel == 0 && n % 250 < 8)
                    value += 1200;
                put(uint16_t((channel << 14) | (value & 0x0FFF)));
                if (channel == 0)
                    ++ch1;
                channel = 1 - channel;
            }
            put(uint16_t((3 << 14) | (1 << 12) | counter));
            frame += '\xC0';
            frames.push_back(frame);
            channel1.push_back(ch1);
        }
    }
    std::vector<std::string> frames;
    std::vector<int> channel1;
};

// A monitoring view connected to a loopback socket that plays the device.
class LiveView
{
public:
    explicit LiveView(bool record)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            std::abort();
        Env().state->m_strServerPort = std::to_string(ntohs(a.sin_port));
        view = std::make_unique<BenchView>();
        view->OnMonitorEcg();
        m_device = ::accept(m_listener, nullptr, nullptr);
        for (int i = 0; i < 200 && !view->m_bConnected; ++i)
            view->OnTimer(CEcgView::kMonitorTimer);
        if (!view->m_bConnected || m_device < 0)
            std::abort();
        if (record)
        {
            view->OnRecordEcg();
            if (!view->m_bRecording)
                std::abort();
        }
    }
    ~LiveView()
    {
        view.reset();
        ::close(m_device);
        ::close(m_listener);
    }

    // Sends the frames that fall due within the next 50 ms (25 channel-1 samples).
    void SendTick()
    {
        m_due += 25;
        while (m_sent < m_due)
        {
            const std::string& f = m_stream.frames[m_next];
            if (::send(m_device, f.data(), f.size(), MSG_NOSIGNAL) != ssize_t(f.size()))
                std::abort();
            m_sent += m_stream.channel1[m_next];
            m_next = (m_next + 1) % m_stream.frames.size();
        }
    }

    std::unique_ptr<BenchView> view;

private:
    DeviceStream m_stream;
    int m_listener = -1;
    int m_device = -1;
    size_t m_next = 0;
    long long m_due = 0;
    long long m_sent = 0;
};

// Wall time per tick holds the link's 5 ms readiness wait for the next byte; the work is the CPU
// time. The idle tick (no data) is the cost of that wait's poll alone; the other two minus it are
// the decoding, filters, heart rate, traces and the file.
void Tick(benchmark::State& state, bool record, bool data = true)
{
    Env();
    LiveView live(record);
    for (auto _ : state)
    {
        if (data)
        {
            state.PauseTiming();
            live.SendTick();
            state.ResumeTiming();
        }
        live.view->OnTimer(CEcgView::kMonitorTimer);
    }
    state.counters["samples"] = benchmark::Counter(double(live.view->m_nSampleCounter));
    state.counters["heart_rate"] = live.view->m_dHeartRate;
    state.counters["records"] = benchmark::Counter(double(live.view->m_nRecordsWritten));
}

// A tick that finds no data: the link's poll alone, to set the others against.
void BM_IdleTick(benchmark::State& state)
{
    Tick(state, false, false);
}
void BM_MonitorTick(benchmark::State& state)
{
    Tick(state, false);
}
void BM_RecordTick(benchmark::State& state)
{
    Tick(state, true);
}

// The window of the view at 1920 x 1080: keeps its pixels, and each paint copies what was invalidated.
class BenchWindow
{
public:
    explicit BenchWindow(CEcgView& v) : m_view(v), m_dc(1920, 1080)
    {
        v.SetWindowInvalidator([this] { m_invalid = {{0, 0, 1920, 1080}}; });
        v.SetWindowRectInvalidator([this](int l, int t, int r, int b) { m_invalid.push_back({l, t, r, b}); });
    }
    ~BenchWindow()
    {
        m_view.SetWindowInvalidator(nullptr);
        m_view.SetWindowRectInvalidator(nullptr);
    }
    // Returns the pixels copied.
    long long Paint()
    {
        long long area = 0;
        for (const ui::CRect& r : m_invalid)
            area += (long long)r.Width() * r.Height();
        if (!m_invalid.empty())
        {
            m_dc.SetUpdateRects(m_invalid);
            m_invalid.clear();
            m_view.OnDraw(&m_dc);
        }
        return area;
    }

private:
    CEcgView& m_view;
    ui::CImageDC m_dc;
    std::vector<ui::CRect> m_invalid;
};

double ProcessSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU of one second of monitoring a device, in percent of a core: 20 ticks of the device's words
// (sent outside the measure), each decoded, painted and copied to the window. The full repaint
// paints and copies the whole window at every tick, as the view did before it kept its picture.
double g_fullRepaintPercent = 0;

void MonitorSecond(benchmark::State& state, bool full)
{
    Env();
    LiveView live(false);
    CEcgView& v = *live.view;
    BenchWindow window(v);
    v.Invalidate(true);
    window.Paint();
    // The sweep runs over the screen once before measuring.
    for (int tick = 0; tick < 200; ++tick)
    {
        live.SendTick();
        v.OnTimer(CEcgView::kMonitorTimer);
        window.Paint();
    }
    double cpu = 0;
    long long pixels = 0;
    for (auto _ : state)
    {
        for (int tick = 0; tick < 20; ++tick)
        {
            state.PauseTiming();
            live.SendTick();
            state.ResumeTiming();
            const double before = ProcessSeconds();
            if (full)
                v.Invalidate(true);
            v.OnTimer(CEcgView::kMonitorTimer);
            pixels += window.Paint();
            cpu += ProcessSeconds() - before;
        }
    }
    const double percent = 100.0 * cpu / double(state.iterations());
    state.counters["core_percent"] = percent;
    state.counters["pixels_per_tick"] = double(pixels) / double(state.iterations() * 20);
    if (full)
        g_fullRepaintPercent = percent;
    else if (g_fullRepaintPercent > 0)
        state.counters["full_repaint_ratio"] = g_fullRepaintPercent / percent;
}

void BM_MonitorSecondFullRepaint(benchmark::State& state)
{
    MonitorSecond(state, true);
}
void BM_MonitorSecond(benchmark::State& state)
{
    MonitorSecond(state, false);
}

long ResidentKiB()
{
    long size = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// A view that has monitored a minute of data, so every trace window is full.
void BM_MonitoringViewMemory(benchmark::State& state)
{
    Env();
    for (auto _ : state)
    {
        const long before = ResidentKiB();
        LiveView live(false);
        for (int tick = 0; tick < 1200; ++tick)
        {
            live.SendTick();
            live.view->OnTimer(CEcgView::kMonitorTimer);
        }
        const long after = ResidentKiB();
        state.counters["process_rss_MiB"] = double(after) / 1024.0;
        state.counters["view_rss_MiB"] = double(after - before) / 1024.0;
    }
}

} // namespace

// The memory first, before other views have grown the heap.
BENCHMARK(BM_MonitoringViewMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonitorTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordTick)->Unit(benchmark::kMicrosecond);
// The full repaint first, so the second can report how many times cheaper it is.
BENCHMARK(BM_MonitorSecondFullRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MonitorSecond)->Unit(benchmark::kMillisecond)->MinTime(2.0);
