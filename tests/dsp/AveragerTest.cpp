// Running mean and pulse rate.
#include "dsp/DSP_PulseRate.h"
#include "dsp/DSP_RunningMean.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct MeanCase
{
    const char* name;
    int window;
    std::vector<int> values;
    std::vector<int> means;
};

void PrintTo(const MeanCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunningMeanTable : public ::testing::TestWithParam<MeanCase>
{
};

TEST_P(RunningMeanTable, GivesTheTruncatedMeanOfTheWindow)
{
    const MeanCase& c = GetParam();
    DSP_RunningMean m;
    ASSERT_EQ(c.values.size(), c.means.size());
    for (size_t i = 0; i < c.values.size(); ++i)
        EXPECT_EQ(m.Step(c.values[i], c.window, false), c.means[i]) << "value " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunningMeanTable,
    ::testing::Values(MeanCase{"RampThenSlide", 2, {10, 20, 30}, {10, 15, 25}},
                      MeanCase{"TruncatesPositive", 4, {1, 2}, {1, 1}},
                      MeanCase{"SingleNegative", 4, {-3}, {-3}},
                      MeanCase{"TruncatesTowardsZero", 2, {-3, 0}, {-3, -1}},
                      MeanCase{"SlidesAfterWrap", 3, {3, 6, 9, 12, 0, 0, 0}, {3, 4, 6, 9, 7, 4, 0}},
                      MeanCase{"WindowOfOne", 1, {5, -7, 9}, {5, -7, 9}},
                      // The window is held in 1..500: 0 and negative windows average the last value.
                      MeanCase{"ZeroWindowIsOne", 0, {1000, 20}, {1000, 20}},
                      MeanCase{"NegativeWindowIsOne", -4, {1000, -20}, {1000, -20}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunningMean, ResetReturnsZeroAndClearsTheRing)
{
    DSP_RunningMean m;
    for (int v : {100, 200, 300, 400, 500})
        m.Step(v, 5, false);
    EXPECT_EQ(m.Step(12345, 5, true), 0);
    EXPECT_EQ(m.Step(7, 5, false), 7);
    EXPECT_EQ(m.Step(9, 5, false), 8);
}

TEST(RunningMean, OversizedWindowIsHeldAt500)
{
    DSP_RunningMean big, capped;
    for (int i = 0; i < 1700; ++i)
    {
        const int v = (i * 37) % 1001 - 500;
        ASSERT_EQ(big.Step(v, 100000, false), capped.Step(v, 500, false)) << i;
    }
    DSP_RunningMean m;
    for (int i = 0; i < 500; ++i)
        m.Step(1, 501, false);
    EXPECT_EQ(m.Step(501, 501, false), 2); // (499 + 501) / 500
}

TEST(RunningMean, ConstantWindowOverManyWraps)
{
    DSP_RunningMean m;
    std::vector<int> history;
    for (int i = 0; i < 2000; ++i)
    {
        const int v = (i * 7919) % 301;
        history.push_back(v);
        long sum = 0;
        const int d = std::min<int>(history.size(), 60);
        for (int k = 0; k < d; ++k)
            sum += history[history.size() - 1 - k];
        ASSERT_EQ(m.Step(v, 60, false), sum / d) << i;
    }
}

// A train of pulses of the given height every 'period' samples, the rest at 'floor'.
int FeedPulses(DSP_PulseRate& p, int samples, int period, double height, std::vector<int>* rates,
               std::vector<int>* at = nullptr)
{
    int first = -1;
    for (int n = 0; n < samples; ++n)
    {
        const int phase = n % period;
        // A triangular pulse of 7 samples, so that a minimum lies on both sides of its top.
        const double x = phase < 7 ? height * (1.0 - std::abs(phase - 3) / 4.0) : 10.0;
        const int r = p.Step(n % 2 ? x : -x);
        if (r != 0)
        {
            rates->push_back(r);
            if (at)
                at->push_back(n);
            if (first < 0)
                first = n;
        }
    }
    return first;
}

TEST(PulseRate, SilentForTheFirst121Calls)
{
    DSP_PulseRate p;
    for (int n = 0; n < 121; ++n)
        ASSERT_EQ(p.Step(n % 7 == 3 ? 5000.0 : 0.0), 0) << n;
}

TEST(PulseRate, MeasuresTheDistanceBetweenPulses)
{
    struct Case
    {
        int period;
        int rate;
    };
    // 60 / (count x 2 ms), truncated, where count is one less than the distance in calls: the call
    // that recognises a pulse is not counted. A count of 250 gives 120, 149 gives 201, and the
    // earliest possible, 121, gives 247.
    // A count of 230 gives 130, exactly the default upper alarm limit.
    const Case cases[] = {{251, 120}, {250, 120}, {300, 100}, {400, 75},
                          {231, 130}, {200, 150}, {150, 201}, {122, 247}};
    for (const Case& c : cases)
    {
        DSP_PulseRate p;
        std::vector<int> rates, at;
        FeedPulses(p, 20 * c.period, c.period, 2000.0, &rates, &at);
        ASSERT_GE(rates.size(), 5u) << c.period;
        for (size_t i = 2; i < rates.size(); ++i)
        {
            EXPECT_EQ(rates[i], c.rate) << c.period << " pulse " << i;
            EXPECT_EQ(at[i] - at[i - 1], c.period) << c.period << " pulse " << i;
        }
    }
}

// Pulses of the given shape every 'period' samples on a floor of 300, which the oldest value of the
// window always holds, so that the dips of the shape are the only minima.
std::vector<int> FeedShape(DSP_PulseRate& p, int samples, int period, const std::vector<double>& shape)
{
    std::vector<int> rates;
    for (int n = 0; n < samples; ++n)
    {
        const size_t phase = size_t(n % period);
        const double x = phase < shape.size() ? shape[phase] : 300.0;
        if (int r = p.Step(n % 2 ? x : -x))
            rates.push_back(r);
    }
    return rates;
}

TEST(PulseRate, PulseWidthFromMinimumToMinimum)
{
    struct Case
    {
        const char* what;
        std::vector<double> shape;
        bool counts;
    };
    const Case cases[] = {
        {"4 samples from dip to dip", {0, 1000, 2000, 1000, 0}, false},
        {"exactly 5 samples", {0, 1000, 2000, 1500, 1000, 0}, true},
        {"6 samples", {0, 1000, 2000, 1500, 1200, 1000, 0}, true},
    };
    for (const Case& c : cases)
    {
        DSP_PulseRate p;
        // A pulse that stays in the window past the dead time is seen again, so only whether
        // pulses count is checked here, not their rate.
        std::vector<int> rates = FeedShape(p, 20 * 250, 250, c.shape);
        EXPECT_EQ(rates.empty(), !c.counts) << c.what;
    }
}

TEST(PulseRate, IgnoresPulsesTooSmallOrTooClose)
{
    DSP_PulseRate small;
    std::vector<int> rates;
    FeedPulses(small, 5000, 250, 755.0, &rates); // top only 745 above the floor of 10
    EXPECT_TRUE(rates.empty());

    // Pulses every 100 samples come faster than the 121-sample dead time: every other one counts.
    DSP_PulseRate fast;
    FeedPulses(fast, 5000, 100, 2000.0, &rates);
    ASSERT_FALSE(rates.empty());
    for (size_t i = 1; i < rates.size(); ++i)
        EXPECT_EQ(rates[i], 150) << i;
}

TEST(PulseRate, NeverAbove247)
{
    // However close the pulses come, the dead time keeps the rate at 247 or below.
    for (int period = 100; period <= 130; ++period)
    {
        DSP_PulseRate p;
        std::vector<int> rates;
        FeedPulses(p, 40 * period, period, 2000.0, &rates);
        ASSERT_FALSE(rates.empty()) << period;
        for (int r : rates)
            EXPECT_LE(r, 247) << period;
    }
}

TEST(PulseRate, TheTopIsTheFirstOfEqualLargestValues)
{
    // Two equal peaks with a dip between them. Seen from the first peak, the next dip lies only two
    // positions on, too close for a pulse; only once the first peak has left the window does the
    // second one count. With the top at the last of the equal values it would count at once.
    std::vector<double> shape(13, 300.0);
    shape[0] = 0;
    shape[1] = 2000;
    shape[3] = 0;
    shape[7] = 2000;
    shape[12] = 0;
    DSP_PulseRate p;
    const int start = 300;
    int recognised = -1;
    for (int n = 0; n < start + 400 && recognised < 0; ++n)
    {
        const int k = n - start;
        const double x = k >= 0 && k < int(shape.size()) ? shape[size_t(k)] : 300.0;
        if (p.Step(x) != 0)
            recognised = n;
    }
    // The window holds 128 values: the first peak (shape position 1) leaves it when the value of
    // shape position 1 + 128 comes in.
    EXPECT_EQ(recognised, start + 1 + 128);
}

} // namespace
