// Foetal-ECG separator: closed form at step size 0, the LMS against a NumPy run, and a synthetic mother.
#include "Reference.h"

#include "dsp/DSP_FECG.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace dsptest;

namespace
{

struct Pair
{
    std::vector<double> reference, primary;
};

// The same pseudo-random pair the reference script separates.
Pair RandomPair()
{
    const std::vector<double> v = Lcg(1000, 7);
    Pair p;
    for (int i = 0; i < 500; ++i)
    {
        p.reference.push_back(800.0 * v[i]);
        p.primary.push_back(600.0 * v[500 + i]);
    }
    return p;
}

std::vector<double> Separate(DSP_FECG& f, Pair& p)
{
    std::vector<double> out(p.reference.size());
    for (size_t i = 0; i < out.size(); ++i)
        f.Step(&p.reference[i], &p.primary[i], &out[i]);
    return out;
}

bool AllZero(const DSP_LmsFilter& lms)
{
    return std::all_of(lms.Weights(), lms.Weights() + DSP_LmsFilter::kTaps,
                       [](double w) { return w == 0.0; });
}

TEST(Fecg, StepSizeZeroGivesTheLagProductOfThePrimaryDifference)
{
    DSP_FECG f;
    f.SetStepSize(0.0);
    Pair p = RandomPair();
    const Pair raw = p;
    const std::vector<double> out = Separate(f, p);
    EXPECT_LT(RelativeError(out, Values("fecg0 mu0")), 1e-12);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], 0.0) << i;
    EXPECT_NE(out[9], 0.0);
    EXPECT_TRUE(AllZero(f.Lms()));

    // Both channels come back baseline-free: the input of 31 calls earlier minus its 2 Hz low-pass.
    DSP_LowPass2Hz lpr, lpp;
    DSP_Delay33 dr, dp;
    for (size_t i = 0; i < raw.reference.size(); ++i)
    {
        const double a = lpr.Step(raw.reference[i]);
        const double b = dr.Step(raw.reference[i]);
        const double c = lpp.Step(raw.primary[i]);
        const double d = dp.Step(raw.primary[i]);
        ASSERT_EQ(p.reference[i], b - a) << i;
        ASSERT_EQ(p.primary[i], d - c) << i;
        if (i < 31)
        {
            ASSERT_EQ(p.primary[i], -c) << i;
        }
    }
}

TEST(Fecg, AdaptingFilterMatchesAnIndependentLmsRun)
{
    DSP_FECG f;
    f.SetStepSize(1e-10);
    Pair p = RandomPair();
    const std::vector<double> out = Separate(f, p);
    EXPECT_LT(RelativeError(out, Values("fecg mu1e-10")), 1e-9);
    EXPECT_FALSE(AllZero(f.Lms()));
}

TEST(Fecg, StepSizeAndResetAreIndependent)
{
    DSP_FECG f;
    EXPECT_EQ(f.Lms().StepSize(), 0.0);
    // Not configured yet: the weights do not move.
    Pair p = RandomPair();
    Separate(f, p);
    EXPECT_TRUE(AllZero(f.Lms()));

    f.SetStepSize(1e-10);
    p = RandomPair();
    Separate(f, p);
    ASSERT_FALSE(AllZero(f.Lms()));
    const std::vector<double> weights(f.Lms().Weights(), f.Lms().Weights() + DSP_LmsFilter::kTaps);
    f.SetStepSize(2e-10);
    EXPECT_EQ(std::vector<double>(f.Lms().Weights(), f.Lms().Weights() + DSP_LmsFilter::kTaps), weights);

    f.Reset();
    EXPECT_TRUE(AllZero(f.Lms()));
    EXPECT_EQ(f.Lms().StepSize(), 2e-10);
    // After a reset the separator starts again from scratch.
    f.SetStepSize(1e-10);
    p = RandomPair();
    EXPECT_LT(RelativeError(Separate(f, p), Values("fecg mu1e-10")), 1e-9);
}

TEST(Fecg, StepSizeFollowsTheConvergenceSetting)
{
    EXPECT_EQ(DSP_FECG::StepSizeForConvergence(1), 1e-7);
    EXPECT_EQ(DSP_FECG::StepSizeForConvergence(-3), 1e-7);
    EXPECT_EQ(DSP_FECG::StepSizeForConvergence(0), 1e-8);
}

TEST(LmsFilter, DelayLineAndLowPassPairs)
{
    DSP_LmsFilter lms;
    for (int n = 1; n <= 80; ++n)
        EXPECT_EQ(lms.DelayStep(n), n <= 63 ? 0.0 : n - 63.0) << n;

    DSP_LowPass35Hz a, b;
    for (double x : Lcg(50))
        EXPECT_EQ(lms.LowPassPair1(x), b.Step(a.Step(x)));
    DSP_LowPass35Hz c, d;
    for (double x : Lcg(50, 3))
        EXPECT_EQ(lms.LowPassPair2(x), d.Step(c.Step(x)));
}

// A mother's ECG on the chest (reference) and the abdomen (primary), the abdomen also carrying a
// small, faster foetal ECG; units as the device delivers them (about 5.6 uV each).
class FoetalMixture : public ::testing::Test
{
protected:
    static constexpr int kSamples = 30000; // 60 s
    static constexpr int kJudgedFrom = 20000;
    static constexpr double kFoetalPeriod = 211.0; // 142 per minute
    static constexpr int kMaternalPeriod = 375;    // 80 per minute

    static double Beats(int n, double period, double phase, double sigma, double amplitude)
    {
        double s = 0.0;
        for (double c = phase; c < kSamples + 50; c += period)
            s += amplitude * std::exp(-0.5 * ((n - c) / sigma) * ((n - c) / sigma));
        return s;
    }

    static double Maternal(int n)
    {
        return Beats(n, kMaternalPeriod, 100, 8.0, 200.0) - Beats(n, kMaternalPeriod, 120, 10.0, 60.0);
    }

    std::vector<double> Simulate(double mu)
    {
        DSP_FECG f;
        f.SetStepSize(mu);
        f.Reset();
        std::vector<double> out(kSamples);
        for (int n = 0; n < kSamples; ++n)
        {
            const double wander = 50.0 * std::sin(2 * M_PI * 0.3 * n / 500.0);
            double reference = Maternal(n) + wander;
            double primary = 0.6 * Maternal(n - 3) - 0.25 * Maternal(n - 12) +
                             Beats(n, kFoetalPeriod, 37, 5.0, 15.0) + 0.5 * wander;
            f.Step(&reference, &primary, &out[n]);
        }
        return out;
    }

    struct Verdict
    {
        int beats = 0;  // foetal beats judged
        int found = 0;  // with an output peak in their window
        int strays = 0; // output peaks outside every foetal window
    };

    // The output of a foetal beat at b peaks between b + 25 and b + 55: the 31-sample delay of both
    // channels plus the span of the lag product.
    static Verdict Judge(const std::vector<double>& out, double threshold)
    {
        std::vector<bool> window(kSamples, false);
        Verdict v;
        for (double b = 37; b < kSamples; b += kFoetalPeriod)
        {
            const int lo = static_cast<int>(std::lround(b)) + 25, hi = lo + 30;
            if (lo < kJudgedFrom || hi >= kSamples)
                continue;
            ++v.beats;
            if (*std::max_element(out.begin() + lo, out.begin() + hi + 1) > threshold)
                ++v.found;
            for (int i = lo; i <= hi; ++i)
                window[i] = true;
        }
        for (int i = kJudgedFrom; i + 1 < kSamples; ++i)
            if (out[i] > threshold && out[i] >= out[i - 1] && out[i] > out[i + 1] && !window[i])
                ++v.strays;
        return v;
    }
};

TEST_F(FoetalMixture, OutputPeaksAtTheFoetalBeatsOnceConverged)
{
    const std::vector<double> out = Simulate(DSP_FECG::StepSizeForConvergence(1));
    // Half the typical height of a foetal peak.
    std::vector<double> heights;
    for (double b = 37; b + 60 < kSamples; b += kFoetalPeriod)
        if (b > kJudgedFrom)
        {
            const int lo = static_cast<int>(std::lround(b)) + 25;
            heights.push_back(*std::max_element(out.begin() + lo, out.begin() + lo + 31));
        }
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const double threshold = 0.5 * heights[heights.size() / 2];
    ASSERT_GT(threshold, 5.0);

    const Verdict v = Judge(out, threshold);
    EXPECT_EQ(v.strays, 0);
    EXPECT_GE(v.found, v.beats * 8 / 10) << v.found << " of " << v.beats;

    // Without adaptation the mother's beats dominate the output.
    const Verdict still = Judge(Simulate(0.0), threshold);
    EXPECT_GT(still.strays, 20);
}

} // namespace
