// Speed of a full paint of a 1920 x 1080 view with six traces at 50 mm/s, and of loading a page of a
// stored recording with its filter warm-up.
#include "platform/ui/WinApp.h"
#include "recording/Fclass.h"
#include "support/TempHome.h"
#include "view/EcgAppState.h"
#include "view/EcgView.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace
{

// Times two jobs of CEcgView: painting six filled traces into an image of 1920 x 1080, and loading
// one page of a recording written just before. Each benchmark builds its own Setup, so no view
// passes from one to the other, and the preparation stays outside the timed loop. Setup's members
// are built in declaration order, home first, and destroyed in reverse, so the view goes before
// the app, the state and the home.
struct Setup
{
    Setup() : app("Mirovanta-Ecg")
    {
        app.SetRegistryKey("Talvo-Telemedicine");
        view = std::make_unique<CEcgView>();
    }
    mvtest::TempHome home;
    CEcgAppState state;
    ui::CWinApp app;
    std::unique_ptr<CEcgView> view;
};

void BM_FullPaint1920x1080SixTraces(benchmark::State& st)
{
    Setup s;
    CEcgView& v = *s.view;
    v.SetPaperFeed(5);
    // Sines of height 60, shifted by t radians per trace, plus 120 on the first 8 of every 400
    // samples: sample 400 of trace 0 gets 60 * sin(16) + 120.
    for (int t = 0; t < 6; ++t)
        for (int i = 0; i < v.m_nSamplesPerScreen; ++i)
            v.m_traces[size_t(t)]->Add(60.0 * std::sin(i / 25.0 + t) + ((i % 400) < 8 ? 120.0 : 0.0), 0,
                                       false);
    ui::CImageDC dc(1920, 1080);
    for (auto _ : st)
    {
        v.OnDraw(&dc);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullPaint1920x1080SixTraces)->Unit(benchmark::kMillisecond);

void BM_LoadPageWithWarmUp(benchmark::State& st)
{
    Setup s;
    const auto path = s.home.Root() / "bench.ecg";
    {
        // The inner scope destroys the writer before ShowStoredFile opens the same path.
        Fclass f;
        f.Create(path);
        std::vector<EcgRecord> records(60000);
        for (size_t i = 0; i < records.size(); ++i)
        {
            records[i].SetChannel(0, float(100 * std::sin(i * 0.05)));
            records[i].SetChannel(1, float(50 * std::sin(i * 0.05)));
            records[i].SetChannel(2, float(50 * std::sin(i * 0.05)));
            // Marks records 0, 400, 800 and so on, 150 of the 60,000.
            if (i % 400 == 0)
            {
                records[i].code = 1;
                records[i].value = 800;
            }
        }
        f.AppendRecords(records.data(), records.size());
        f.FinishCreate();
    }
    CEcgView& v = *s.view;
    v.SetArtifactFilter(1);
    v.SetNotchFilter(50);
    if (!v.ShowStoredFile(path.string()))
    {
        st.SkipWithError("recording not shown");
        return;
    }
    // Page 10 starts at sample 20,000: 15,000 records of warm-up, then one screen.
    for (auto _ : st)
    {
        v.ResetTraces();
        v.LoadPage(10, 0);
        benchmark::DoNotOptimize(v.m_traces[1]->m_nCount);
    }
}
BENCHMARK(BM_LoadPageWithWarmUp)->Unit(benchmark::kMillisecond);

} // namespace
