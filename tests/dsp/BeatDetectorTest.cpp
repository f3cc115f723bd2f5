// Windowed-sinc batch detector, the long-term QRS detector and its building blocks, on synthetic ECGs.
#include "SyntheticEcg.h"

#include "dsp/DSP_ECG.h"
#include "dsp/QrsDetector.h"
#include "dsp/SampleRing.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>

namespace
{

std::vector<double> Doubles(const std::vector<int>& v)
{
    return {v.begin(), v.end()};
}

struct Boxes
{
    ui::ScriptedMessageBoxes boxes;
    Boxes() { ui::SetMessageBoxBackend(&boxes); }
    ~Boxes() { ui::SetMessageBoxBackend(nullptr); }
};

TEST(WindowedSincDetectorTest, TwelveBeatsInTenSecondsGiveSeventyTwo)
{
    const int length = 5000;
    const auto beats = synth::Regular(length, 415, 200, synth::Normal(1000));
    ASSERT_EQ(beats.size(), 12u);
    auto signal = Doubles(synth::Render(length, beats, {5, 0, 3}));
    auto ecg = std::make_unique<DSP_ECG>();
    std::vector<double> out(length, -1);
    int rate = 0, rise = 0, pre = 0, post = 0;
    EXPECT_EQ(ecg->Calculate(signal.data(), length, out.data(), &rate, &rise, &pre, &post, 0), 0);
    EXPECT_EQ(rate, 72);
    EXPECT_GT(rise, 0);
    // Every onset precedes its R wave and every peak follows it closely.
    int onsets = 0, peaks = 0;
    for (int i = 0; i < length; ++i)
    {
        if (ecg->Track(4)[i] == -200)
        {
            ++peaks;
            bool near = false;
            for (const auto& b : beats)
                near = near || (i >= b.position && i <= b.position + 30);
            EXPECT_TRUE(near) << i;
        }
        onsets += out[size_t(i)] == 200;
    }
    EXPECT_EQ(peaks, 12);
    EXPECT_GT(onsets, 0);
}

TEST(WindowedSincDetectorTest, FlatOrOverlongBlocks)
{
    Boxes b;
    auto ecg = std::make_unique<DSP_ECG>();
    std::vector<double> flat(3000, 7.0), out(3000, -1);
    int rate = -1, rise = -1, pre = -1, post = -1;
    // type 5 answers the post-peak span and leaves out alone.
    EXPECT_EQ(ecg->Calculate(flat.data(), 3000, out.data(), &rate, &rise, &pre, &post, 5), 0);
    EXPECT_EQ(rate, 0);
    EXPECT_EQ(rise, 0);
    EXPECT_EQ(pre, 0);
    EXPECT_EQ(out[0], -1);

    b.boxes.Expect("This ECG DSP program can't calculate lenght>5000smpl");
    std::vector<double> longer(6000, 0.0), out2(6000, 5.0);
    ecg->Calculate(longer.data(), 6000, out2.data(), &rate, &rise, &pre, &post, 3);
    EXPECT_TRUE(b.boxes.Unexpected().empty());
    EXPECT_EQ(out2[4999], 0.0);
    EXPECT_EQ(out2[5000], 5.0); // only the first 5000 are processed
}

TEST(DspFilterTest, ArrayOperations)
{
    DSP_Filter f;
    const double x[] = {1, 4, 9, 16};
    double y[4];
    f.FirstDifference(x, y, 4);
    EXPECT_EQ(std::vector<double>(y, y + 4), (std::vector<double>{3, 5, 7, -16}));
    f.SecondDifference(x, y, 4);
    EXPECT_EQ(std::vector<double>(y, y + 4), (std::vector<double>{2, 2, -23, 16}));
    f.RunningSum(x, y, 4);
    EXPECT_EQ(std::vector<double>(y, y + 4), (std::vector<double>{0, 4, 13, 29}));
    double z[4] = {1, 4, 9, 16};
    f.RunningSumTwice(z, z, 4); // in place
    EXPECT_EQ(std::vector<double>(z, z + 4), (std::vector<double>{0, 4, 13, 29}));
    EXPECT_DOUBLE_EQ(f.Mean(x, 4), 7.5);
    EXPECT_NEAR(f.StandardDeviation(x, 4), std::sqrt(129.0 / 3), 1e-12);
    EXPECT_EQ(f.StandardDeviation(x, 1), 0.0); // one value has no spread, and no division by zero
    EXPECT_EQ(f.Minimum(x, 4), 1);
    EXPECT_EQ(f.Maximum(x, 4), 16);
}

TEST(DspFilterTest, KernelsPassAndStopWhatTheyAreNamedFor)
{
    Boxes b;
    DSP_Filter f;
    ASSERT_TRUE(f.MakeKernels(500));
    const double* k = f.Kernels();
    auto gain = [&](const double* h, int taps, double hz)
    {
        double re = 0, im = 0;
        for (int i = 0; i < taps; ++i)
        {
            re += h[i] * std::cos(2 * M_PI * hz / 500 * i);
            im += h[i] * std::sin(2 * M_PI * hz / 500 * i);
        }
        return std::hypot(re, im);
    };
    EXPECT_NEAR(gain(k, 100, 0), 1, 1e-9);
    EXPECT_NEAR(gain(k, 100, 10), 1, 0.01);
    EXPECT_LT(gain(k, 100, 80), 0.01);
    EXPECT_NEAR(gain(k + 100, 200, 0), 0, 0.01);
    EXPECT_NEAR(gain(k + 100, 200, 10), 1, 0.02);
    // 100 taps give a wide transition: the notch is shallow but there.
    EXPECT_LT(gain(k + 400, 100, 50), 0.2);
    EXPECT_NEAR(gain(k + 400, 100, 10), 1, 0.02);

    // At 250 samples per second every corner doubles in units of the sampling rate.
    DSP_Filter g;
    g.MakeKernels(250);
    EXPECT_NEAR(gain(g.Kernels(), 100, 2 * 60), gain(k, 100, 60), 1e-3);
    DSP_Filter h;
    h.MakeKernels(300); // m is 1
    EXPECT_EQ(std::vector<double>(h.Kernels(), h.Kernels() + 600), std::vector<double>(k, k + 600));
    EXPECT_TRUE(b.boxes.Shown().empty());

    b.boxes.Expect("Sampling rate<500Hz");
    DSP_Filter fast;
    fast.MakeKernels(1000);
    EXPECT_TRUE(b.boxes.Unexpected().empty());
    EXPECT_FALSE(std::isnan(fast.Kernels()[50]));
    EXPECT_FALSE(fast.MakeKernels(0));

    // Zero phase: a centred impulse stays centred through the 41 Hz low-pass.
    std::vector<double> impulse(400, 0.0), out(400);
    impulse[200] = 1;
    f.LowPass41Hz(impulse.data(), out.data(), 400);
    EXPECT_EQ(std::max_element(out.begin(), out.end()) - out.begin(), 200);
}

// ---- long-term QRS detector ----

struct Detection
{
    int at;  // sample at which the detector reported
    int pos; // at - delay
};

std::vector<Detection> Detections(CQrsDetector& d, const std::vector<int>& s)
{
    d.Detect(0, true);
    std::vector<Detection> found;
    for (int i = 0; i < static_cast<int>(s.size()); ++i)
        if (int g = d.Detect(s[size_t(i)], false))
            found.push_back({i, i - g});
    return found;
}

// The reported position lies at most 40 samples before the R wave: the detection delay of 239 counts
// from the integrator's peak, a little before the R wave.
void ExpectMatches(const std::vector<Detection>& found, const std::vector<synth::Beat>& beats, int from)
{
    size_t k = 0;
    for (const synth::Beat& b : beats)
    {
        if (b.position < from)
            continue;
        while (k < found.size() && found[k].pos < b.position - 40)
        {
            ADD_FAILURE() << "false detection at " << found[k].pos;
            ++k;
        }
        ASSERT_LT(k, found.size()) << "missed beat at " << b.position;
        EXPECT_LE(found[k].pos, b.position) << b.position;
        EXPECT_GE(found[k].pos, b.position - 40) << b.position;
        ++k;
    }
}

TEST(QrsDetectorTest, PacedBeatsWithNoiseAndWander)
{
    for (int bpm : {60, 120, 180})
    {
        SCOPED_TRACE(bpm);
        const int length = 500 * 40;
        const auto beats = synth::Regular(length, 30000 / bpm, 300, synth::Normal());
        const auto s = synth::Render(length, beats, {30, 300, unsigned(bpm)});
        CQrsDetector d;
        const auto found = Detections(d, s);
        // Nothing during the eight seconds of learning.
        ASSERT_FALSE(found.empty());
        EXPECT_GE(found.front().at, 4000);
        ExpectMatches(found, beats, found.front().pos);
        EXPECT_GE(found.size() + 10 * bpm / 60, beats.size());
    }
}

TEST(QrsDetectorTest, BlankingKeepsOnlyTheLargerOfTwoClosePeaks)
{
    const int length = 500 * 30;
    auto beats = synth::Regular(length, 400, 300, synth::Normal());
    // After learning, one beat is followed by a small echo 60 samples (120 ms) later.
    std::vector<synth::Beat> all = beats;
    for (const auto& b : beats)
        if (b.position > 6000 && b.position < 6400)
            all.push_back({b.position + 60, synth::Normal(500)});
    const auto s = synth::Render(length, all, {10, 0, 4});
    CQrsDetector d;
    const auto found = Detections(d, s);
    ExpectMatches(found, beats, found.front().pos);
}

TEST(QrsDetectorTest, SearchBackFindsASmallBeat)
{
    const int length = 500 * 30;
    auto beats = synth::Regular(length, 400, 300, synth::Normal());
    for (auto& b : beats)
        if (b.position > 8000 && b.position < 8400)
            b.shape = synth::Normal(400); // 40 % of the others
    const auto s = synth::Render(length, beats, {10, 0, 5});
    CQrsDetector d;
    d.Detect(0, true);
    int small = -1;
    for (const auto& b : beats)
        if (b.position > 8000 && b.position < 8400)
            small = b.position;
    bool viaSearchBack = false, found = false;
    for (int i = 0; i < length; ++i)
        if (int g = d.Detect(s[size_t(i)], false); g && std::abs(i - g - small) <= 40)
        {
            found = true;
            viaSearchBack = g != CQrsDetector::kDelayAtDetection;
        }
    EXPECT_TRUE(found);
    EXPECT_TRUE(viaSearchBack);
}

TEST(QrsDetectorTest, PeaksBelowTheLimitAndSilenceRelearn)
{
    // Tiny beats never pass the detection limit.
    const int length = 500 * 20;
    const auto tiny = synth::Render(length, synth::Regular(length, 400, 300, synth::Normal(40)));
    CQrsDetector d;
    EXPECT_TRUE(Detections(d, tiny).empty());

    // Large beats, then eight seconds of much smaller ones: the threshold re-learns and finds them.
    const int total = 500 * 40;
    std::vector<synth::Beat> beats;
    for (int p = 300; p < total - 200; p += 400)
        beats.push_back({p, synth::Normal(p < 500 * 15 ? 4000 : 400)});
    const auto s = synth::Render(total, beats, {5, 0, 6});
    const auto found = Detections(d, s);
    int late = 0, expected = 0;
    for (const auto& f : found)
        late += f.pos > 500 * 24;
    for (const auto& b : beats)
        expected += b.position > 500 * 24;
    EXPECT_GE(late, expected - 1);
}

// The largest integrated value of one beat of amplitude r, alone in a quiet stretch.
int IntegratedPeak(double r)
{
    CQrsFilter f;
    int peak = 0;
    for (int v : synth::Render(800, {{300, synth::Normal(r)}}))
        peak = std::max(peak, f.Filter(v, false));
    return peak;
}

// One signal each, with the figure that tells a sound detector from a slightly wrong one.
struct DetectorCase
{
    const char* what;
    int (*run)();
    int expected;
};

const DetectorCase kDetectorCases[] = {
    {"beats of growing height: the threshold follows the median at index 4 of the descending eight",
     []
     {
         std::vector<synth::Beat> beats;
         for (int k = 0; k < 8; ++k)
             beats.push_back({250 + 500 * k, synth::Normal(600 + 100 * k)});
         const auto s = synth::Render(4000, beats);
         CQrsDetector d;
         d.Detect(0, true);
         for (int v : s)
             d.Detect(v, false);
         return d.Learning() ? -1 : d.Threshold();
     },
     125},
    {"beats whose integrated peak equals DetectionLimit are found",
     []
     {
         CQrsDetector d;
         double r = 1;
         while (r < 5000 && IntegratedPeak(r) < d.DetectionLimit())
             r += 1;
         if (IntegratedPeak(r) != d.DetectionLimit())
             return -1;
         const int length = 500 * 20;
         const auto s = synth::Render(length, synth::Regular(length, 400, 300, synth::Normal(r)));
         return static_cast<int>(Detections(d, s).size());
     },
     15},
};

TEST(QrsDetectorTest, EdgeFigures)
{
    for (const DetectorCase& c : kDetectorCases)
        EXPECT_EQ(c.run(), c.expected) << c.what;
}

TEST(NoiseCheckTest, EstimatesTheSpreadBetweenBeats)
{
    CNoiseCheck n;
    n.Reset();
    for (int i = 0; i < 749; ++i)
        n.Check(i % 2 ? 50 : 0, 0, 0, 0, 0);
    // 100 samples between the beat's end and the next: a spread of 50 over 100 samples gives 5.
    EXPECT_EQ(n.Check(0, 300, 400, 100, 200), 50 * 10 / 100);
    EXPECT_EQ(n.Check(0, 0, 400, 100, 200), 0);           // no beat
    EXPECT_EQ(n.Check(0, 300, 900, 0, 0), 50 * 10 / 125); // the stretch is limited to 125 samples
    EXPECT_EQ(n.Check(0, 700, 400, 0, 0), 0);             // would leave the ring
}

TEST(SampleRingTest, PushPopAndEventQueueBounds)
{
    auto ring = std::make_unique<CSampleRing>();
    for (int i = 0; i < CSampleRing::kCapacity; ++i)
        ASSERT_EQ(ring->Push(float(i), 1, i, 1), i + 1);
    EXPECT_EQ(ring->Push(0, 0, 0, 0), -1);
    CSampleRing::Entry e;
    EXPECT_EQ(ring->Pop(e), CSampleRing::kCapacity - 1);
    EXPECT_EQ(e.tag, 0);
    EXPECT_EQ(e.beat, 0);

    CEventQueue q;
    CEventQueue::Event ev;
    EXPECT_EQ(q.Pop(ev), -1);
    // Many rounds through the queue never leave its 359 entries.
    int in = 0, out = 0;
    for (int round = 0; round < 2000; ++round)
    {
        while (q.Push({float(in), 0, in, 0}) > 0)
            ++in;
        while (q.Pop(ev) != -1)
        {
            ASSERT_EQ(ev.a, out);
            ++out;
        }
    }
    EXPECT_EQ(q.Count(), 34);
    EXPECT_EQ(q.Query(), 0);
}

TEST(SampleRingTest, EnvelopeBeatsFollowPositivePeaks)
{
    auto ring = std::make_unique<CSampleRing>();
    const int length = 9000;
    const auto s = synth::Render(length, synth::Regular(length, 400, 300, synth::Normal()));
    for (int i = 0; i < length; ++i)
        ring->Push(float(s[size_t(i)]), 100, i, float(s[size_t(i)]));
    const int beats = ring->DetectEnvelopeBeats(false);
    EXPECT_GE(beats, 10);
    for (int i = 0; i < ring->Count(); ++i)
    {
        // Once the threshold has learnt the first R wave, only R waves are marked.
        if (ring->At(i).beat && ring->At(i).tag > 600)
            EXPECT_GT(s[size_t(ring->At(i).tag)], 500);
    }
    EXPECT_EQ(ring->DetectEnvelopeBeats(false), 0); // nothing new to examine
}

} // namespace
