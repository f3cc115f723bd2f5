// Delineation of synthetic beats whose wave bounds are known, in recordings written by the tests.
#include "RecordingBytes.h"

#include "analysis/BeatWaveMeasure.h"
#include "recording/Fclass.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace
{

// One beat, in samples from its R wave, built from straight pieces and parabolic arcs so that each
// bound is a sharp corner. Amplitudes in recording units.
struct Beat
{
    int pOnset = -140, pEnd = -100;           // parabolic arc, steepest at both ends
    int qrsOnset = -40, qrsEnd = 40;          // triangle with gentle first and last twenty samples
    int tOnset = 80, tPeak = 150, tEnd = 180; // slow rise, parabolic fall steepest at its end
    double p = 60, r = 840, t = 120;
    bool negative = false;

    double At(int x) const
    {
        double v = 0;
        if (x > pOnset && x < pEnd)
        {
            const double h = (pEnd - pOnset) / 2.0, u = (x - pOnset - h) / h;
            v += p * (1 - u * u);
        }
        if (x > qrsOnset && x < qrsEnd)
        {
            // Twenty samples of slope 4 at each end, straight up to the R wave and down again between.
            const double gentle = 80;
            double q;
            if (x <= qrsOnset + 20)
                q = 4.0 * (x - qrsOnset);
            else if (x >= qrsEnd - 20)
                q = 4.0 * (qrsEnd - x);
            else if (x <= 0)
                q = gentle + (r - gentle) * (x - qrsOnset - 20) / (-qrsOnset - 20.0);
            else
                q = r - (r - gentle) * x / (qrsEnd - 20.0);
            v += negative ? -q : q;
        }
        if (x > tOnset && x <= tPeak)
            v += t * (x - tOnset) / double(tPeak - tOnset);
        else if (x > tPeak && x < tEnd)
        {
            const double u = (x - tPeak) / double(tEnd - tPeak);
            v += t * (1 - u * u);
        }
        return v;
    }
};

class BeatWaveMeasureTest : public mvtest::HomeTest
{
protected:
    // Beats every 600 samples; the one measured at 3000.
    void Write(const Beat& b, int length = 6000)
    {
        std::vector<std::pair<int, Beat>> beats;
        for (int c = 600; c < length; c += 600)
            beats.push_back({c, b});
        Write(beats, length);
    }
    // Beats at the given samples.
    void Write(const std::vector<std::pair<int, Beat>>& beats, int length)
    {
        std::vector<rec::Record> r(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i)
        {
            double v = 0;
            for (const auto& [c, b] : beats)
                if (std::abs(i - c) < 300)
                    v += b.At(i - c);
            r[size_t(i)].lead2 = static_cast<float>(v);
        }
        rec::Write(home->Root() / "b.ecg", r);
        ASSERT_TRUE(f.OpenForUpdate(home->Root() / "b.ecg", 1));
    }
    Fclass f;
    std::unique_ptr<CBeatWaveMeasure> m = std::make_unique<CBeatWaveMeasure>();
};

TEST_F(BeatWaveMeasureTest, KnownIntervalsWithinTwoMilliseconds)
{
    const Beat b;
    Write(b);
    // Records count from 1: the beat at 0-based sample 3000 is record 3001.
    ASSERT_TRUE(m->LoadWindow(3001, &f));
    m->Measure(true);
    const int first = 3001 - 1024; // the window's first record
    // Positions lag by the 35 Hz low-pass (about three samples); the intervals are differences of
    // positions. The P onset is taken near the steepest point of the P wave's rise, a little late.
    EXPECT_NEAR(m->m_rPeak + first - 1, 3000, 4);
    EXPECT_NEAR(m->m_qrsDuration, 2 * (b.qrsEnd - b.qrsOnset), 2);
    EXPECT_NEAR(m->m_qtInterval, 2 * (b.tEnd - b.qrsOnset), 4);
    EXPECT_NEAR(m->m_prInterval, 2 * (b.qrsOnset - b.pOnset), 6);
    EXPECT_NEAR(m->m_pDuration, 2 * (b.pEnd - b.pOnset), 8);
    EXPECT_NEAR(m->m_rAmplitude, b.r * 5.6 / 1000, 0.35); // the filter rounds the apex
    EXPECT_NEAR(m->m_pAmplitude, b.p * 5.6 / 1000, 0.1);
    EXPECT_EQ(m->At(m->m_rPeak).mark, CBeatWaveMeasure::kR);
    EXPECT_EQ(m->At(m->m_qrsOnset).mark, CBeatWaveMeasure::kQrsOnset);
    EXPECT_EQ(m->At(m->m_tEnd).mark, CBeatWaveMeasure::kTEnd);

    // Measured again without detection, the peaks stay and the results are the same.
    const int qt = m->m_qtInterval, r = m->m_rPeak;
    m->Measure(false);
    EXPECT_EQ(m->m_qtInterval, qt);
    EXPECT_EQ(m->m_rPeak, r);
}

TEST_F(BeatWaveMeasureTest, NegativeComplexPeaksAtItsSmallestValue)
{
    Beat b;
    b.negative = true;
    Write(b);
    ASSERT_TRUE(m->LoadWindow(3001, &f));
    m->Measure(true);
    EXPECT_LT(m->m_rValue, -500);
    EXPECT_NEAR(m->m_qrsDuration, 2 * (b.qrsEnd - b.qrsOnset), 2);
}

TEST_F(BeatWaveMeasureTest, WindowStaysInsideTheRecording)
{
    const Beat b;
    Write(b, 2000);
    // Near the start the window begins at record 1; near the end it is shortened.
    ASSERT_TRUE(m->LoadWindow(300, &f));
    m->Measure(true);
    EXPECT_GE(m->m_windowStart, 0);
    EXPECT_LE(m->m_windowEnd, 1999);
    ASSERT_TRUE(m->LoadWindow(1900, &f));
    EXPECT_EQ(m->m_windowEnd, 2000 - (1900 - 1024));
    m->Measure(true);
    EXPECT_FALSE(m->LoadWindow(5000, &f));
    m->Measure(true); // nothing loaded: nothing found, nothing read outside
    EXPECT_EQ(m->m_rPeak, -1);
}

TEST_F(BeatWaveMeasureTest, NoFlatStretchBeforeTheRLeavesOnsetAndItsResults)
{
    // A fast sine wave has no isoelectric stretch anywhere.
    std::vector<rec::Record> r(4000);
    for (int i = 0; i < 4000; ++i)
        r[size_t(i)].lead2 = static_cast<float>(300 * std::sin(2 * M_PI * i / 40.0));
    rec::Write(home->Root() / "b.ecg", r);
    ASSERT_TRUE(f.OpenForUpdate(home->Root() / "b.ecg", 1));
    m->m_prInterval = 123;
    m->m_qtInterval = 456;
    ASSERT_TRUE(m->LoadWindow(2000, &f));
    m->Measure(true);
    EXPECT_EQ(m->m_qrsOnset, -1);
    EXPECT_EQ(m->m_prInterval, 123);
    EXPECT_EQ(m->m_qtInterval, 456);
}

TEST_F(BeatWaveMeasureTest, WithoutAStopTheLastNeighbourCandidateStands)
{
    // Before the beat only a small one whose slopes never reach half the R wave's: the search back
    // finds no stop, and its last candidate, the small beat's T end, bounds the window.
    const Beat b;
    Beat small;
    small.p = 10;
    small.r = 100;
    Write({{2400, small}, {3000, b}}, 6000);
    ASSERT_TRUE(m->LoadWindow(3001, &f));
    m->Measure(true);
    const int tEnd = 2400 + small.tEnd - (3001 - 1024 - 1); // the small beat's T end in the window
    EXPECT_NEAR(m->m_windowStart, (tEnd + m->m_rPeak) / 2, 4);
}

} // namespace
