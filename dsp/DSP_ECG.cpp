// Batch beat detector and array filters.
#include "dsp/DSP_ECG.h"

#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Finds the beats in a block of samples and measures spans around them, with a set of array
// filters as tools. Calculate puts the signal in track 3 and its differences in tracks 5 and 6,
// then DetectBeats writes 200 at each beat's start and -200 at its end into track 4. The span
// methods read those marks and rewrite shared tracks, so their order matters. The FIR filters
// depend on kernels that are all zero until MakeKernels has run, and they return zeros before
// that.
DSP_Filter::DSP_Filter() : m_pi(3.141592)
{
    std::fill(m_k, m_k + kKernelStore, 0.0);
}

DSP_Filter::~DSP_Filter() = default;

void DSP_Filter::FirstDifference(const double* in, double* out, int count)
{
    if (count <= 0)
        return;
    // Working from a copy lets in and out be the same array. The appended zero makes the last
    // output the negated last sample: 3, 5, 4 gives 2, -1, -4.
    std::vector<double> u(in, in + count);
    u.push_back(0.0);
    for (int i = 0; i < count; ++i)
        out[i] = u[i + 1] - u[i];
}

void DSP_Filter::SecondDifference(const double* in, double* out, int count)
{
    if (count <= 0)
        return;
    std::vector<double> u(in, in + count);
    // Two zeros pad the end, so 3, 5, 4 gives -3, -3, 4.
    u.resize(size_t(count) + 2, 0.0);
    for (int i = 0; i < count; ++i)
        out[i] = u[i + 2] - 2 * u[i + 1] + u[i];
}

void DSP_Filter::RunningSum(const double* in, double* out, int count)
{
    if (count <= 0)
        return;
    std::vector<double> u(in, in + count);
    // The sum starts at 0 and leaves the first sample out: 3, 5, 4 gives 0, 5, 9.
    out[0] = 0.0;
    for (int i = 0; i + 1 < count; ++i)
        out[i + 1] = out[i] + u[i + 1];
}

void DSP_Filter::RunningSumTwice(const double* in, double* out, int count)
{
    // Both passes start from the same input, so the second gives the same sum as the first.
    std::vector<double> u(in, in + std::max(count, 0));
    RunningSum(u.data(), out, count);
    RunningSum(u.data(), out, count);
}

void DSP_Filter::Scale(const double* in, double* out, int count, double factor)
{
    for (int i = 0; i < count; ++i)
        out[i] = factor * in[i];
}

void DSP_Filter::Negate(const double* in, double* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = -in[i];
}

double DSP_Filter::Minimum(const double* in, int count) const
{
    return count > 0 ? *std::min_element(in, in + count) : 0.0;
}

double DSP_Filter::Maximum(const double* in, int count) const
{
    return count > 0 ? *std::max_element(in, in + count) : 0.0;
}

double DSP_Filter::Mean(const double* in, int count) const
{
    if (count <= 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += in[i];
    return sum / count;
}

double DSP_Filter::StandardDeviation(const double* in, int count) const
{
    // The n - 1 divisor needs at least two values; fewer give 0.
    if (count < 2)
        return 0.0;
    const double mean = Mean(in, count);
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (in[i] - mean) * (in[i] - mean);
    return std::sqrt(sum / (count - 1));
}

void DSP_Filter::RemoveMean(double* data, int count)
{
    const double mean = Mean(data, count);
    for (int i = 0; i < count; ++i)
        data[i] -= mean;
}

void DSP_Filter::ShowValue(double value) const
{
    char text[64];
    std::snprintf(text, sizeof text, "%lf", value);
    ui::MessageBox(text, "Message");
}

void DSP_Filter::Smooth4Pole(const double* in, double* out, int count, double x)
{
    if (count <= 0)
        return;
    const size_t n = size_t(count) + 100;
    std::vector<double> u(n, 0.0), y(n, 0.0);
    std::copy(in, in + count, u.begin());
    // Four equal poles lie at x, and (1 - x)^4 would give a constant input a gain of 1. The factor
    // 1.005 also scales the fed-back terms, so a constant settles at about 1.008 times its value
    // for x = 0.1 and 1.03 times for x = 0.36.
    const double a = std::pow(1 - x, 4);
    // Starts at 4 because the recursion looks back four outputs; the first four results therefore
    // stay 0.
    for (size_t i = 4; i < n; ++i)
        y[i] = (a * u[i] + 4 * x * y[i - 1] - 6 * x * x * y[i - 2] + 4 * x * x * x * y[i - 3] -
                x * x * x * x * y[i - 4]) *
               1.005;
    std::copy(y.begin(), y.begin() + count, out);
}

void DSP_Filter::Notch(const double* in, double* out, int count, double f, double rate, double w)
{
    if (count <= 0 || rate == 0)
        return;
    const size_t n = size_t(count) + 100;
    std::vector<double> u(n, 0.0), y(n, 0.0);
    std::copy(in, in + count, u.begin());
    const double b = f / rate;
    // The zeros sit on the unit circle at the angle of f, and the poles at the same angle with
    // radius r, so a smaller w gives a narrower notch. The filter is stable only while r lies
    // between -1 and 1, that is for w above 0 and below 2/3.
    const double r = 1 - 3 * w;
    const double c = std::cos(2 * m_pi * b);
    const double denominator = 2 - 2 * c;
    // Scales the gain for a constant input to 1. With f = 0 the denominator vanishes, and k falls
    // back to 1.
    const double k = denominator != 0 ? (1 - 2 * r * c + r * r) / denominator : 1.0;
    for (size_t i = 2; i < n; ++i)
        y[i] = k * u[i] - 2 * k * c * u[i - 1] + k * u[i - 2] + 2 * r * c * y[i - 1] - r * r * y[i - 2];
    std::copy(y.begin(), y.begin() + count, out);
}

// Zero-padded convolution: the input enters shiftIn cells late, the output is read shiftOut cells on,
// so a centred kernel has no phase delay.
void DSP_Filter::Fir(const double* in, double* out, int count, const double* kernel, int taps, int shiftIn,
                     int shiftOut)
{
    if (count <= 0)
        return;
    const size_t n = size_t(count) + 2 * size_t(taps);
    std::vector<double> u(n, 0.0), y(n, 0.0);
    std::copy(in, in + count, u.begin() + shiftIn);
    // Starting at taps keeps i - j from going below 0. With 100 taps and shifts of 50 and 100,
    // out[k] sums kernel[j] * in[k + 50 - j], so the centre tap 50 meets in[k].
    for (size_t i = size_t(taps); i < size_t(count) + size_t(taps); ++i)
    {
        double sum = 0.0;
        for (int j = 0; j < taps; ++j)
            sum += kernel[j] * u[i - size_t(j)];
        y[i] = sum;
    }
    std::copy(y.begin() + shiftOut, y.begin() + shiftOut + count, out);
}

void DSP_Filter::LowPass41Hz(const double* in, double* out, int count)
{
    Fir(in, out, count, m_k, 100, 50, 100);
}

void DSP_Filter::LowPass100Hz(const double* in, double* out, int count)
{
    Fir(in, out, count, m_k + 300, 100, 50, 100);
}

void DSP_Filter::BandStop50Hz(const double* in, double* out, int count)
{
    Fir(in, out, count, m_k + 400, 100, 50, 100);
}

void DSP_Filter::HighPass0p67Hz(const double* in, double* out, int count, int rate)
{
    Fir(in, out, count, m_k + 100, 200, 100, rate == 500 ? 190 : 200);
}

// Windowed-sinc design with a Hamming window; fc is a fraction of the sampling rate. Dividing by
// the sum gives a constant input a gain of 1.
void DSP_Filter::DesignLowPass(double* h, int taps, double fc) const
{
    double sum = 0.0;
    for (int i = 0; i < taps; ++i)
    {
        const int d = i - taps / 2;
        // At the centre the quotient would be 0 / 0, so its limit 2 * pi * fc is used.
        h[i] = d == 0 ? 2 * m_pi * fc : std::sin(2 * m_pi * fc * d) / d;
        h[i] *= 0.54 - 0.46 * std::cos(2 * m_pi * i / taps);
        sum += h[i];
    }
    if (sum != 0)
        for (int i = 0; i < taps; ++i)
            h[i] /= sum;
}

// Must run before the FIR filters are used. A rate of 0 or less returns false and leaves the
// kernels as they were, while one above 500 shows the message and still designs them.
bool DSP_Filter::MakeKernels(int rate)
{
    if (rate <= 0)
        return false;
    if (rate > 500)
        ui::MessageBox("Sampling rate<500Hz", "Stop");
    // Above 500 samples per second the integer ratio would be 0 and every kernel empty; the design
    // then stays at the 500 Hz frequencies.
    const int m = std::max(500 / rate, 1);
    // The fractions are meant for 500 samples per second, where 0.2 is 100 Hz. At 250, m is 2 and
    // the fraction 0.4 is again 100 Hz.
    DesignLowPass(m_k + 300, 100, 0.2 * m);
    DesignLowPass(m_k + 100, 200, 0.00134 * m);
    // Negating a low-pass and adding 1 at its centre tap turns it into the matching high-pass. The
    // 1 must sit at taps / 2, here tap 100 of 200.
    for (int i = 0; i < 200; ++i)
        m_k[100 + i] = -m_k[100 + i];
    m_k[100 + 100] += 1;
    // The band-stop is the sum of a low-pass at 45 Hz and a high-pass at 55 Hz (at 500 samples per
    // second). The cells from 500 on only hold the high-pass until it is added.
    DesignLowPass(m_k + 400, 100, 0.09 * m);
    DesignLowPass(m_k + 500, 100, 0.11 * m);
    for (int i = 0; i < 100; ++i)
        m_k[500 + i] = -m_k[500 + i];
    m_k[500 + 50] += 1;
    for (int i = 0; i < 100; ++i)
        m_k[400 + i] += m_k[500 + i];
    DesignLowPass(m_k, 100, 0.082 * m);
    return true;
}

DSP_ECG::DSP_ECG()
{
    std::memset(m_a, 0, sizeof m_a);
}

DSP_ECG::~DSP_ECG() = default;

int DSP_ECG::Calculate(const double* signal, int count, double* out, int* rate, int* riseSpan, int* preSpan,
                       int* postSpan, int type)
{
    // A longer block is cut to kMaxCount after the message, and samples of out beyond that are not
    // written.
    if (count > kMaxCount)
    {
        ui::MessageBox("This ECG DSP program can't calculate lenght>5000smpl", "Error");
        count = kMaxCount;
    }
    m_count = std::max(count, 0);
    // The detection steps only write marks at certain samples, so marks left from the previous
    // call would be counted again.
    std::memset(m_a, 0, sizeof m_a);
    std::copy(signal, signal + m_count, m_a[3]);
    // Both differences are taken before track 3 is smoothed in place, so beats are found on the
    // unsmoothed signal.
    m_filter.FirstDifference(m_a[3], m_a[5], m_count);
    m_filter.SecondDifference(m_a[3], m_a[6], m_count);
    m_filter.Smooth4Pole(m_a[3], m_a[3], m_count, 0.1);
    *rate = DetectBeats();
    *preSpan = MarkPreOnsetSpans();
    *riseSpan = MeasureRiseSpans();
    *postSpan = MarkPostPeakSpans();
    // Which track type 3 delivers is ours: the first difference, from which the beats are found.
    static constexpr int kTrackOf[4] = {4, 1, 2, 5};
    // An unknown type leaves out untouched and returns the post-peak span; types 0 to 3 fill out
    // and return 0.
    if (type < 0 || type > 3)
        return *postSpan;
    std::copy(m_a[kTrackOf[type]], m_a[kTrackOf[type]] + m_count, out);
    return 0;
}

int DSP_ECG::DetectBeats()
{
    const int n = m_count;
    double* a0 = m_a[0];
    double* a4 = m_a[4];
    const double* a5 = m_a[5];
    // The threshold follows the block's own spread, 1.2 standard deviations of the first
    // difference, so it adapts to the signal's amplitude.
    const double thr = 1.2 * m_filter.StandardDeviation(a5, n);
    std::vector<int> mark(size_t(std::max(n, 1)), 0);
    for (int i = 0; i + 1 < n; ++i)
    {
        // The difference is truncated before the comparison: with a threshold of 3.5, a value of
        // 3.9 becomes 3 and is not marked.
        const int v = static_cast<int>(a5[i]);
        mark[i] = v > thr ? 2 : v < -thr ? -2 : 0;
    }
    const int last = n - 1;
    // To advance is to move one sample and then keep moving while the test holds; no search leaves
    // the block.
    auto advance = [&](int p, auto holds)
    {
        if (p < last)
            ++p;
        while (p < last && holds(p))
            ++p;
        return p;
    };
    auto retreat = [&](int p, auto holds)
    {
        if (p > 0)
            --p;
        while (p > 0 && holds(p))
            --p;
        return p;
    };
    int beats = 0;
    for (int i = 0; i + 1 < n; ++i)
    {
        if (mark[i] != 2)
            continue;
        int end = i;
        while (end < n && mark[end] == 2)
            ++end;
        const int run = end - i;
        i = std::min(end, last);
        // A steep rise must last at least four samples to count as a beat, which drops short
        // spikes.
        if (run <= 3)
            continue;
        // From the end of the rise, the search passes the steep fall and then the recovery, where
        // the difference is positive. Each advance steps before it tests, so the end mark lies at
        // least three samples on unless the block ends first.
        int p = advance(i, [&](int k) { return mark[k] == 2; });
        p = advance(p, [&](int k) { return mark[k] == -2; });
        p = advance(p, [&](int k) { return a5[k] > 0; });
        a4[p] = -200;
        // Going back, the search crosses the rise, where the truncated difference is 1 or more,
        // and then any falling stretch before it; the start mark goes where that ends.
        int q = retreat(i, [&](int k) { return static_cast<int>(a5[k]) > 0; });
        q = retreat(q, [&](int k) { return a5[k] < 0; });
        a4[q] = 200;
        ++beats;
    }
    for (int i = 0; i < n; ++i)
    {
        if (a4[i] != 200)
            continue;
        // Track 0 becomes a block wave: 200 from the start mark up to the end mark and -200 on it.
        // A beat with no end mark after it is filled to the end of the block.
        int j = i;
        while (j < n && a4[j] > -200)
            a0[j++] = 200;
        if (j < n)
            a0[j] = -200;
    }
    // Six times the count is a per-minute figure for a ten-second block: 12 beats give 72.
    return beats * 6;
}

// Fills the track with high from each high mark up to the cell before the first value at or below
// low, and returns the mean span length times 4. The mean is truncated first: 25 samples in 2
// spans give 12, then 48. With no span the result is 0.
int DSP_ECG::SpanPass(double* track, double high, double low)
{
    const int n = m_count;
    int counted = 0, spans = 0;
    for (int i = 0; i < n; ++i)
    {
        if (track[i] != high)
            continue;
        ++spans;
        int j = i;
        for (;;)
        {
            track[j] = high;
            ++counted;
            if (j + 1 >= n || track[j + 1] <= low)
                break;
            ++j;
        }
        // Resuming at the span's last cell keeps the cells just filled from being counted as new
        // spans.
        i = j;
    }
    return counted / std::max(spans, 1) * 4;
}

int DSP_ECG::MarkPreOnsetSpans()
{
    const int n = m_count;
    double* a1 = m_a[1];
    const double* a4 = m_a[4];
    const double* a5 = m_a[5];
    // This second, stronger smoothing of track 3 stays in place, and MarkPostPeakSpans later
    // searches the result for its peaks.
    m_filter.Smooth4Pole(m_a[3], m_a[3], n, 0.36);
    for (int i = 0; i < n; ++i)
    {
        if (a4[i] != 200)
            continue;
        // The span's end goes to the first rising sample after the start mark, and its beginning
        // to the nearest rising sample before it. If there is none on one side, no mark is written
        // there.
        for (int j = i + 1; j < n; ++j)
            if (a5[j] > 0)
            {
                a1[j] = -100;
                break;
            }
        for (int j = i - 1; j >= 0; --j)
            if (a5[j] > 0)
            {
                a1[j] = 100;
                break;
            }
    }
    return SpanPass(a1, 100, -100);
}

// SpanPass fills track 4 itself with 200 between the marks. It therefore has to follow
// MarkPreOnsetSpans, which would otherwise take each filled sample for a beat start.
int DSP_ECG::MeasureRiseSpans()
{
    return SpanPass(m_a[4], 200, -200);
}

int DSP_ECG::MarkPostPeakSpans()
{
    const int n = m_count;
    double* a2 = m_a[2];
    const double* a3 = m_a[3];
    const double* a4 = m_a[4];
    const double* a5 = m_a[5];
    for (int i = 0; i < n; ++i)
    {
        if (a4[i] != -200)
            continue;
        a2[i] = a3[i];
        int e = i + 1;
        // The search for the peak ends at the next beat's start mark, or at the end of the block
        // after the last beat.
        while (e < n && a4[e] < 200)
            ++e;
        if (e < n)
            a2[e] = 100;
        int b = 0;
        int running = static_cast<int>(a3[i]);
        // Using >= moves b to the later of equal peaks. The running maximum keeps only its whole
        // part, so after 10.7 a later 10.2 is still accepted.
        for (int j = i; j < e; ++j)
            if (a3[j] >= running)
            {
                b = j;
                running = static_cast<int>(a3[j]);
            }
        a2[b] = a3[b];
        int j = b + 1;
        // The span runs on from the peak while the signal does not rise and has not dropped below
        // zero; the -100 after it is where SpanPass stops.
        while (j < n && a5[j] <= 0 && a3[j] >= 0)
            a2[j++] = 100;
        if (j < n)
            a2[j] = -100;
    }
    return SpanPass(a2, 100, -100);
}
