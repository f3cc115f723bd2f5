// Fixed filter sections: responses against SciPy, stated gains, delays, means and the dead helpers.
#include "Reference.h"
#include "Sections.h"

#include "dsp/DSP_Correlation.h"
#include "dsp/DSP_HighPass.h"
#include "dsp/DSP_IntBandFilter.h"
#include "dsp/DSP_LowPass.h"
#include "dsp/DSP_Notch.h"
#include "dsp/DSP_SmallSections.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dsptest;

namespace
{

struct Family
{
    const char* name;
    std::function<std::vector<double>(const std::vector<double>&)> run;
    double dcGain;          // steady state of a constant input, as a fraction of it
    double designTolerance; // relative difference allowed to the coefficients SciPy designs
};

const Family kFamilies[] = {
    {"LowPass2Hz", Filtered<DSP_LowPass2Hz>, 1.0, 1e-9},
    {"LowPass11Hz", Filtered<DSP_LowPass11Hz>, 1.0, 1e-9},
    {"LowPass25Hz", Filtered<DSP_LowPass25Hz>, 1.0, 1e-9},
    {"LowPass35Hz", Filtered<DSP_LowPass35Hz>, 1.0, 1e-9},
    {"HighPass0p05Hz", Filtered<DSP_HighPass0p05Hz>, 0.0, 1e-9},
    {"HighPass0p8Hz", Filtered<DSP_HighPass0p8Hz>, 0.0, 1e-9},
    {"HighPass4Hz", Filtered<DSP_HighPass4Hz>, 0.0, 1e-9},
    // Given a gain divisor, so unity at 0 Hz rather than the bare equation's 1.05554.
    {"Notch50Hz", Filtered<DSP_Notch50Hz>, 1.0, 5e-4}, // coefficients given to four places
    {"Notch60Hz", Filtered<DSP_Notch60Hz>, 1.0, 1e-9},
    {"Notch100Hz", Filtered<DSP_Notch100Hz>, 1.0, 1e-9},
    {"LowPass100Hz", Filtered<DSP_LowPass100Hz>, 0.99929, 2e-3},
};

void PrintTo(const Family& f, std::ostream* os)
{
    *os << f.name;
}

class SecondOrderFamily : public ::testing::TestWithParam<Family>
{
};

TEST_P(SecondOrderFamily, ImpulseAndNoiseResponsesMatchScipyLfilter)
{
    const Family& f = GetParam();
    std::vector<double> impulse(300, 0.0);
    impulse[0] = 1.0;
    EXPECT_LT(RelativeError(f.run(impulse), Values(std::string("impulse ") + f.name)), 1e-11);

    std::vector<double> noise = Lcg(500);
    for (double& v : noise)
        v *= 1000.0;
    EXPECT_LT(RelativeError(f.run(noise), Values(std::string("noise ") + f.name)), 1e-11);
}

TEST_P(SecondOrderFamily, CoefficientsAreTheirDesign)
{
    const Family& f = GetParam();
    const std::vector<double>& err = Values(std::string("design ") + f.name);
    ASSERT_EQ(err.size(), 1u);
    EXPECT_LT(err[0], f.designTolerance);
}

TEST_P(SecondOrderFamily, ConstantInputSettlesAtTheZeroFrequencyGain)
{
    const Family& f = GetParam();
    // The 0.05 Hz high-pass has a time constant of about 1600 samples.
    const double c = 437.5;
    const std::vector<double> y = f.run(std::vector<double>(100000, c));
    EXPECT_NEAR(y.back(), f.dcGain * c, 1e-5 * c) << f.name;
}

INSTANTIATE_TEST_SUITE_P(Sections, SecondOrderFamily, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

// The gains each section is designed for, on the response SciPy computes from the same equations.
TEST(SectionResponse, StatedGainsHoldAtCornersAndNulls)
{
    struct Case
    {
        const char* key;
        double gain;
        double tolerance;
    };
    const double corner = std::sqrt(0.5);
    const Case cases[] = {
        {"LowPass2Hz@2.0", corner, 1e-6},
        {"LowPass11Hz@11.0", corner, 1e-6},
        {"LowPass25Hz@25.0", corner, 1e-6},
        {"LowPass35Hz@35.0", corner, 1e-6},
        {"HighPass0p05Hz@0.05", corner, 1e-6},
        {"HighPass0p05Hz@250.0", 1.0, 1e-6},
        {"HighPass0p8Hz@0.8", corner, 1e-6},
        {"HighPass4Hz@4.0", corner, 1e-6},
        {"Notch50Hz@0.0", 1.0, 1e-9},
        {"Notch50Hz@50.0", 0.0, 5e-4},
        {"Notch50Hz@44.9", corner, 5e-3},
        {"Notch50Hz@55.1", corner, 5e-3},
        {"Notch50Hz@250.0", 1.06578 / 1.05554, 1e-4},
        {"Notch60Hz@0.0", 1.0, 1e-6},
        {"Notch60Hz@55.0", corner, 1e-6},
        {"Notch60Hz@65.0", corner, 1e-6},
        {"Notch60Hz@59.83", 0.0, 1e-3},
        {"Notch60Hz@60.0", 0.033, 1e-3},
        {"Notch100Hz@96.0", corner, 1e-6},
        {"Notch100Hz@104.0", corner, 1e-6},
        {"Notch100Hz@99.97", 0.0, 1e-3},
        {"LowPass100Hz@0.5", 0.99929, 1e-4},
        {"LowPass100Hz@100.0", corner, 1e-3},
        // Four 35 Hz sections: -3 dB at 23.3 Hz and 12.04 dB down at 35 Hz.
        {"ArtefactLowPass@23.3", corner, 1e-3},
        {"ArtefactLowPass@35.0", 0.25, 1e-6},
    };
    for (const Case& c : cases)
    {
        const std::vector<double>& g = Values(std::string("gain ") + c.key);
        ASSERT_EQ(g.size(), 1u) << c.key;
        EXPECT_NEAR(g[0], c.gain, c.tolerance) << c.key;
    }
}

TEST(SectionResponse, MainsSinesSettleAtTheirResidue)
{
    // 500 samples hold a whole number of periods of both 50 and 60 Hz.
    const double a50 = Amplitude(Filtered<DSP_Notch50Hz>(Sine(50.0, 3000, 100.0)), 50.0, 500) / 100.0;
    EXPECT_LT(a50, 0.0005);
    const double a60 = Amplitude(Filtered<DSP_Notch60Hz>(Sine(60.0, 3000, 100.0)), 60.0, 500) / 100.0;
    EXPECT_NEAR(a60, 0.033, 0.001);
    const double pass = Amplitude(Filtered<DSP_Notch50Hz>(Sine(5.0, 3000, 100.0)), 5.0, 500) / 100.0;
    EXPECT_NEAR(pass, 1.0, 0.001);
}

TEST(SectionReset, ResetClearsTheHistory)
{
    DSP_LowPass35Hz s;
    const std::vector<double> input = Lcg(50);
    const std::vector<double> first = Through(s, input);
    s.Reset();
    EXPECT_EQ(Through(s, input), first);
}

TEST(Delay, Delay33ReturnsTheInputOf31CallsEarlier)
{
    DSP_Delay33 d;
    for (int n = 1; n <= 100; ++n)
        EXPECT_EQ(d.Step(n), n <= 31 ? 0.0 : n - 31.0) << n;
    d.Reset();
    EXPECT_EQ(d.Step(5.0), 0.0);
}

TEST(Delay, IntDelay33StartsWithOnes)
{
    DSP_IntDelay33 d;
    for (int n = 1; n <= 40; ++n)
        EXPECT_EQ(d.Step(100 + n), n <= 31 ? 1.0 : 100.0 + n - 31) << n;
}

TEST(SmallSections, DifferenceAndMeans)
{
    DSP_Difference diff;
    EXPECT_EQ(diff.Step(3.0), 3.0);
    EXPECT_EQ(diff.Step(-1.5), -4.5);

    DSP_Mean4 m4;
    EXPECT_EQ(m4.Step(8.0), 2.0);
    EXPECT_EQ(m4.Step(4.0), 3.0);
    EXPECT_EQ(m4.Step(0.0), 3.0);
    EXPECT_EQ(m4.Step(4.0), 4.0);
    EXPECT_EQ(m4.Step(4.0), 3.0);

    DSP_Mean10 m10;
    EXPECT_EQ(m10.Step(7.0), 0.7);
    for (int i = 0; i < 9; ++i)
        m10.Step(7.0);
    EXPECT_DOUBLE_EQ(m10.Step(17.0), 8.0);
}

TEST(SmallSections, FrameCounterCheckFollowsThe12BitCounter)
{
    struct Case
    {
        int first, second;
        bool result;
    };
    const Case cases[] = {{4095, 0, true}, {7, 8, true},  {7, 9, false},
                          {0, 0, false},   {8, 7, false}, {4094, 4095, true}};
    for (const Case& c : cases)
    {
        DSP_FrameCounterCheck check;
        check.Step(c.first);
        EXPECT_EQ(check.Step(c.second), c.result) << c.first << " then " << c.second;
    }
    DSP_FrameCounterCheck fresh;
    EXPECT_TRUE(fresh.Step(1));
    DSP_FrameCounterCheck top;
    EXPECT_FALSE(top.Step(2147483647));
    EXPECT_FALSE(top.Step(-2147483647 - 1));
}

TEST(Correlation, LagProduct9IsZeroForNineCallsThenTheLagSum)
{
    DSP_LagProduct9 lag;
    std::vector<double> x = Lcg(40);
    for (int n = 0; n < 40; ++n)
    {
        const double got = lag.Step(x[n]);
        double want = 0.0;
        for (int i = 0; i < 9; ++i)
            if (n - 9 - i >= 0)
                want += x[n - i] * x[n - 9 - i];
        if (n < 9)
            EXPECT_EQ(got, 0.0) << n;
        else
            EXPECT_NEAR(got, want / 900, 1e-15) << n;
    }
}

TEST(Correlation, TemplateFir32MatchesScipy)
{
    std::vector<double> noise = Lcg(500);
    for (double& v : noise)
        v *= 1000.0;
    EXPECT_LT(RelativeError(Filtered<DSP_TemplateFir32>(noise), Values("noise TemplateFir32")), 1e-12);
    const std::vector<double> y = Filtered<DSP_TemplateFir32>(std::vector<double>(40, 480.0));
    EXPECT_NEAR(y.back(), 581.236, 1e-3);
}

TEST(Correlation, AutoCorrelationFramesAndLags)
{
    DSP_AutoCorrelation ac;
    std::vector<double> frame = Lcg(119);
    for (double& v : frame)
        v *= 1000.0;

    for (int i = 0; i < 118; ++i)
        EXPECT_FALSE(ac.Push(frame[i]));
    EXPECT_TRUE(ac.Push(frame[118]));
    // The first frame lands in the newer half; the older half is still zero, so every lag is 0.
    ac.Compute();
    double v = -1.0;
    for (int i = 0; i < 119; ++i)
    {
        ASSERT_FALSE(ac.Pop(v));
        EXPECT_EQ(v, 0.0);
    }
    EXPECT_TRUE(ac.Pop(v));

    for (int i = 0; i < 119; ++i)
        EXPECT_EQ(ac.Push(0.0), i == 118);
    ac.Compute();
    std::vector<double> lags;
    while (!ac.Pop(v))
        lags.push_back(v);
    EXPECT_LT(RelativeError(lags, Values("autocorr frame")), 1e-12);
}

TEST(IntBandFilter, ShiftsFloorSoMinusOneStaysMinusOne)
{
    DSP_IntBandFilter f;
    EXPECT_EQ(f.Step(-1), -1);
    DSP_IntBandFilter g;
    EXPECT_EQ(g.Step(1), 0);
}

TEST(IntBandFilter, ConstantInputSettles)
{
    // The floor of each shift leaves every band-pass stage with fixed points at all negative values
    // down to -4095 (floor(4095 y / 4096) = y for them), so a constant does not settle at 0: the
    // transient of a step parks the cascade on a negative value. Only tiny positive inputs reach 0.
    // Values as this integer arithmetic gives them (checked with an independent floor-division run);
    // -1000 ends in a limit cycle of four values.
    struct Case
    {
        int input;
        int low, high;
    };
    const Case cases[] = {{1000, -2722, -2722}, {1, 0, 0}, {-1, -731, -731}, {-1000, -1130, -1127}};
    for (const Case& c : cases)
    {
        DSP_IntBandFilter f;
        for (int n = 0; n < 50000; ++n)
            f.Step(c.input);
        for (int n = 0; n < 2000; ++n)
        {
            const int y = f.Step(c.input);
            ASSERT_GE(y, c.low) << c.input;
            ASSERT_LE(y, c.high) << c.input;
        }
    }
}

TEST(IntBandFilter, PassesTheBandAndRemovesMains)
{
    DSP_IntBandFilter f;
    std::vector<double> y;
    for (int n = 0; n < 4000; ++n)
        y.push_back(f.Step(
            static_cast<int>(std::lround(2000.0 * std::sin(2 * std::numbers::pi * 10.0 * n / 500.0)))));
    EXPECT_GT(Amplitude(y, 10.0, 500), 1500.0);
    DSP_IntBandFilter g;
    y.clear();
    for (int n = 0; n < 4000; ++n)
        y.push_back(g.Step(
            static_cast<int>(std::lround(2000.0 * std::sin(2 * std::numbers::pi * 50.0 * n / 500.0)))));
    EXPECT_LT(Amplitude(y, 50.0, 500), 20.0);
}

} // namespace
