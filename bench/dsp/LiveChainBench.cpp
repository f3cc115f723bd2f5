// Per-sample cost of one device's live signal path, with and without the foetal-ECG separator.
#include "dsp/DSP_ChannelFilter.h"
#include "dsp/DSP_FECG.h"
#include "dsp/DSP_FilterBank.h"
#include "dsp/DSP_LowPass.h"
#include "dsp/DSP_SmallSections.h"
#include "dsp/RangeFactorTable.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{
std::atomic<long long> g_allocations{0};
}

// Counts every allocation in the process, so that the benchmark shows none happen per sample.
// GCC takes the free() of a replaced operator delete for a mismatch with operator new; it is not one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace
{

// The filter objects a view owns for one device, wired as the acquisition steps them.
struct Device
{
    DSP_FilterBank bank[4];    // channel 1, channel 2, derived channel 3, heart-rate detector
    DSP_ChannelFilter lead[3]; // II, I, III
    DSP_LowPass35Hz heartLowPass;
    DSP_Difference heartDifference;
    DSP_FECG fecg;
    double k = RangeFactorTable[2];
    double display[3] = {0, 0, 0};
    double record[3] = {0, 0, 0};
    double heart = 0;

    Device()
    {
        for (DSP_ChannelFilter& f : lead)
        {
            f.m_bArtifact = true; // the most expensive setting: all six sections stepped
            f.m_nMains = 50;
        }
        fecg.SetStepSize(DSP_FECG::StepSizeForConvergence(1));
    }

    void Instant(int raw1, int raw2)
    {
        const double ch1 = raw1 / 2.0;
        const double ch2 = raw2 / 2.0;
        const double ch3 = -ch1 - ch2;

        const double x = bank[0].Step(ch1);
        display[1] = lead[0].Step(-x) * k;
        record[0] = -x * k;

        const double y = bank[3].Step(raw1);
        const double z = heartLowPass.Step(-y);
        heart = std::fabs(heartDifference.Step(z * k) * 10);

        const double v = bank[1].Step(ch2);
        display[0] = lead[1].Step(v) * k;
        record[1] = v * k;

        const double w = bank[2].Step(ch3);
        display[2] = lead[2].Step(w) * k;
        record[2] = w * k;
    }
};

// Two seconds of a device's 12-bit channel values: an ECG-like pulse on a wandering baseline with mains hum.
struct Signal
{
    std::vector<int> ch1, ch2;
    Signal()
    {
        for (int n = 0; n < 1000; ++n)
        {
            const double t = n / 500.0;
            const double beat = 600.0 * std::exp(-0.5 * std::pow((n % 400 - 100) / 8.0, 2));
            const double base = 2048 + 100 * std::sin(2 * M_PI * 0.3 * t) + 20 * std::sin(2 * M_PI * 50 * t);
            ch1.push_back(static_cast<int>(base + beat));
            ch2.push_back(static_cast<int>(base + 0.7 * beat));
        }
    }
};

template <bool Foetal> void LiveChain(benchmark::State& state)
{
    static const Signal signal;
    Device device;
    const size_t size = signal.ch1.size();
    size_t i = 0;
    long long instants = 0;
    const long long allocationsBefore = g_allocations.load();
    for (auto _ : state)
    {
        device.Instant(signal.ch1[i], signal.ch2[i]);
        if constexpr (Foetal)
            device.fecg.Step(&device.record[0], &device.record[1], &device.record[2]);
        benchmark::DoNotOptimize(device.display);
        benchmark::DoNotOptimize(device.record);
        benchmark::DoNotOptimize(device.heart);
        if (++i == size)
            i = 0;
        ++instants;
    }
    const long long allocations = g_allocations.load() - allocationsBefore;
    state.SetItemsProcessed(instants);
    state.counters["allocations_per_instant"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(instants ? instants : 1));
}

BENCHMARK_TEMPLATE(LiveChain, false)->Name("LiveChain/TwoChannelsAndHeartRate");
BENCHMARK_TEMPLATE(LiveChain, true)->Name("LiveChain/WithFoetalSeparator");

void FoetalSeparatorAlone(benchmark::State& state)
{
    static const Signal signal;
    DSP_FECG fecg;
    fecg.SetStepSize(DSP_FECG::StepSizeForConvergence(1));
    const size_t size = signal.ch1.size();
    size_t i = 0;
    for (auto _ : state)
    {
        double r = signal.ch1[i] - 2048.0, p = signal.ch2[i] - 2048.0, out;
        fecg.Step(&r, &p, &out);
        benchmark::DoNotOptimize(out);
        if (++i == size)
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FoetalSeparatorAlone);

} // namespace
