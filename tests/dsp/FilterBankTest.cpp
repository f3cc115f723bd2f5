// Filter bank, display channel filter and range factors.
#include "Reference.h"
#include "Sections.h"

#include "dsp/DSP_ChannelFilter.h"
#include "dsp/DSP_FilterBank.h"
#include "dsp/RangeFactorTable.h"

#include <gtest/gtest.h>

using namespace dsptest;

namespace
{

// Runs 500 pseudo-random samples between -1000 and 1000, constants and sines through the filter
// bank and the channel filter. Results are compared bit for bit with cascades built by hand from
// the single sections, or within a tolerance with SciPy's values. Where history matters, filter
// and model advance sample by sample together, and a model section is stepped only while the
// filter should be using it. The last test checks the range factor table on its own.
std::vector<double> Noise()
{
    std::vector<double> noise = Lcg(500);
    for (double& v : noise)
        v *= 1000.0;
    return noise;
}

TEST(FilterBank, ReturnsExactlyTheBaselineHighPassWhateverItsSettings)
{
    const std::vector<double> noise = Noise();
    const std::vector<double> want = Filtered<DSP_HighPass0p05Hz>(noise);
    // Ties the section itself to SciPy, so the exact comparisons in the loop rest on an outside
    // reference.
    EXPECT_LT(RelativeError(want, Values("noise HighPass0p05Hz")), 1e-11);

    const struct
    {
        bool artifact;
        int mains;
    } settings[] = {{false, 50}, {true, 50}, {true, 60}, {false, 0}, {true, 7}};
    for (const auto& s : settings)
    {
        // A new bank for each setting, because history left by the previous run would change the
        // first outputs.
        DSP_FilterBank bank;
        EXPECT_FALSE(bank.m_bArtifact);
        EXPECT_EQ(bank.m_nMains, 50);
        bank.m_bArtifact = s.artifact;
        bank.m_nMains = s.mains;
        EXPECT_EQ(Through(bank, noise), want) << s.artifact << " " << s.mains;
    }
}

TEST(ChannelFilter, StartsWithArtefactOffAndMains50)
{
    DSP_ChannelFilter f;
    EXPECT_FALSE(f.m_bArtifact);
    EXPECT_EQ(f.m_nMains, 50);
}

TEST(ChannelFilter, WithEverythingOffReturnsItsInput)
{
    const std::vector<double> noise = Noise();
    // The neighbours 49, 51, 59 and 61 show that only an exact 50 or 60 selects a mains pair, and
    // -50 that the sign counts.
    for (int mains : {0, 1, 49, 51, 59, 61, 100, -50})
    {
        DSP_ChannelFilter f;
        f.m_nMains = mains;
        EXPECT_EQ(Through(f, noise), noise) << mains;
    }
}

TEST(ChannelFilter, CascadesMatchScipy)
{
    const std::vector<double> noise = Noise();
    for (int mains : {50, 60})
    {
        DSP_ChannelFilter f;
        f.m_bArtifact = true;
        f.m_nMains = mains;
        const std::string key = mains == 50 ? "noise ChannelFilterNotch50Hz" : "noise ChannelFilterNotch60Hz";
        EXPECT_LT(RelativeError(Through(f, noise), Values(key)), 1e-12) << mains;
    }
    DSP_ChannelFilter lowPassOnly;
    lowPassOnly.m_bArtifact = true;
    lowPassOnly.m_nMains = 0;
    // The innermost call runs first, so s[0] takes the raw sample and s[3] gives the output. Exact
    // equality also needs the same order of rounding.
    DSP_LowPass35Hz s[4];
    for (double x : noise)
        EXPECT_EQ(lowPassOnly.Step(x), s[3].Step(s[2].Step(s[1].Step(s[0].Step(x)))));
}

TEST(ChannelFilter, ConstantInputKeepsItsSizeWithEitherMainsFilter)
{
    // The 50 Hz pair has unity gain at 0 Hz (its sections carry a gain divisor), like the 60 Hz pair.
    for (int mains : {50, 60})
    {
        DSP_ChannelFilter f;
        f.m_nMains = mains;
        f.m_bArtifact = true;
        // At 500 samples per second this is ten seconds, long enough for the start transient to
        // fade before the last value is read.
        const std::vector<double> y = Through(f, std::vector<double>(5000, 250.0));
        EXPECT_NEAR(y.back(), 250.0, 1e-6) << mains;
    }
}

TEST(ChannelFilter, MainsPairsRemoveTheirFrequency)
{
    // Relies on the defaults, artefact off and mains 50, so only the notch pair acts on the sine.
    DSP_ChannelFilter f50;
    EXPECT_LT(Amplitude(Through(f50, Sine(50.0, 3000, 100.0)), 50.0, 500), 100.0 * 1e-6);
    DSP_ChannelFilter f60;
    f60.m_nMains = 60;
    // One 60 Hz section leaves 0.033 of a 60 Hz sine, since its null lies at 59.83 Hz. Two in
    // series leave 0.033 * 0.033 = 0.0011, about 0.11 of the amplitude 100.
    EXPECT_NEAR(Amplitude(Through(f60, Sine(60.0, 3000, 100.0)), 60.0, 500), 100.0 * 0.0011, 100.0 * 0.0001);
}

TEST(ChannelFilter, SwitchingOffAndOnKeepsTheLowPassHistory)
{
    const std::vector<double> noise = Noise();
    DSP_ChannelFilter f;
    f.m_nMains = 0;
    f.m_bArtifact = true;
    DSP_LowPass35Hz s[4];
    auto cascade = [&](double x) { return s[3].Step(s[2].Step(s[1].Step(s[0].Step(x)))); };
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ(f.Step(noise[n]), cascade(noise[n]));
    f.m_bArtifact = false;
    // The model is not stepped here, so these samples must not enter the low-pass history: sample
    // 200 has to continue from the state after sample 99.
    for (int n = 100; n < 200; ++n)
        EXPECT_EQ(f.Step(noise[n]), noise[n]);
    f.m_bArtifact = true;
    for (int n = 200; n < 300; ++n)
        EXPECT_EQ(f.Step(noise[n]), cascade(noise[n])) << n;
}

TEST(ChannelFilter, ResetLowPassClearsOnlyTheLowPass)
{
    const std::vector<double> noise = Noise();
    DSP_ChannelFilter f;
    f.m_bArtifact = true;
    f.m_nMains = 50;
    DSP_LowPass35Hz lp[4];
    DSP_Notch50Hz notch[2];
    auto cascade = [&](double x)
    { return notch[1].Step(notch[0].Step(lp[3].Step(lp[2].Step(lp[1].Step(lp[0].Step(x)))))); };
    for (int n = 0; n < 200; ++n)
        ASSERT_EQ(f.Step(noise[n]), cascade(noise[n]));

    f.ResetLowPass();
    // Only the low-pass half of the model is cleared. The notches keep the history of 200 samples,
    // so a reset that reached them too would show up from sample 200 on.
    for (DSP_LowPass35Hz& s : lp)
        s.Reset();
    for (int n = 200; n < 400; ++n)
        EXPECT_EQ(f.Step(noise[n]), cascade(noise[n])) << n;
}

TEST(ChannelFilter, SwitchedOffMainsSectionsKeepTheirState)
{
    const std::vector<double> noise = Noise();
    DSP_ChannelFilter f;
    DSP_Notch50Hz n50[2];
    DSP_Notch60Hz n60[2];
    for (int n = 0; n < 500; ++n)
    {
        // Blocks of 50 samples take turns: 0-49 use 50 Hz, 50-99 use 60 Hz, 100-149 neither, and
        // 150 starts again with 50 Hz. Each pair must resume with the state it had when last
        // selected.
        const int mains = (n / 50) % 3 == 0 ? 50 : (n / 50) % 3 == 1 ? 60 : 0;
        f.m_nMains = mains;
        double want = noise[n];
        if (mains == 50)
            want = n50[1].Step(n50[0].Step(want));
        else if (mains == 60)
            want = n60[1].Step(n60[0].Step(want));
        EXPECT_EQ(f.Step(noise[n]), want) << n;
    }
}

TEST(RangeFactors, TableAsTheDeviceRangesDefineIt)
{
    // Compared exactly, so the last factor must be the rounded 0.421053; a fuller quotient such as
    // 8/19 would fail.
    const double want[5] = {1.0, 1.6, 1.25, 0.8, 0.421053};
    ASSERT_EQ(RangeFactorTable.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(RangeFactorTable[i], want[i]) << i;
    // Compiles only while the table is usable in constant expressions.
    static_assert(RangeFactorTable[2] == 1.25);
}

} // namespace
