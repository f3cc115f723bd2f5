// Synthetic ECG at 500 samples per second for the beat-analysis tests: beats placed by the test, each a
// sum of Gaussian waves, with optional noise and baseline wander. Values are integer sample units.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace synth
{

struct Wave
{
    double offset; // samples from the R wave
    double width;  // Gaussian sigma in samples
    double amplitude;
};

// A beat shape: its waves relative to the R wave.
struct Shape
{
    std::vector<Wave> waves;
};

// A narrow normal beat: P, Q, R, S and T.
inline Shape Normal(double r = 1000)
{
    return {{{-80, 10, 0.12 * r}, {-12, 3, -0.1 * r}, {0, 4, r}, {12, 3, -0.2 * r}, {150, 22, 0.25 * r}}};
}

// A wide ventricular beat: no P, a broad R and a deep, broad opposite T.
inline Shape Wide(double r = 1200)
{
    return {{{0, 14, r}, {30, 12, -0.5 * r}, {150, 30, -0.35 * r}}};
}

struct Beat
{
    int position; // sample of the R wave
    Shape shape;
};

struct Options
{
    double noise = 0;  // standard deviation of white noise
    double wander = 0; // amplitude of a 0.3 Hz baseline wander
    unsigned seed = 1;
};

inline std::vector<int> Render(int length, const std::vector<Beat>& beats, const Options& o = {})
{
    std::vector<double> s(static_cast<size_t>(length), 0.0);
    for (const Beat& b : beats)
        for (const Wave& w : b.shape.waves)
        {
            const int centre = b.position + static_cast<int>(w.offset);
            const int reach = static_cast<int>(5 * w.width) + 1;
            for (int i = std::max(0, centre - reach); i < std::min(length, centre + reach); ++i)
            {
                const double t = (i - b.position - w.offset) / w.width;
                s[size_t(i)] += w.amplitude * std::exp(-0.5 * t * t);
            }
        }
    std::mt19937 rng(o.seed);
    std::normal_distribution<double> n(0, 1);
    std::vector<int> out(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
    {
        double v = s[size_t(i)] + o.wander * std::sin(2 * M_PI * 0.3 * i / 500.0);
        if (o.noise > 0)
            v += o.noise * n(rng);
        out[size_t(i)] = static_cast<int>(std::lround(v));
    }
    return out;
}

// Beats every interval samples from first up to length.
inline std::vector<Beat> Regular(int length, int interval, int first, const Shape& shape)
{
    std::vector<Beat> beats;
    for (int p = first; p < length - 200; p += interval)
        beats.push_back({p, shape});
    return beats;
}

// The k-th member of a family of two-wave complexes: an R wave of some width and sign and a second
// wave before it, of either sign or none. Members differ enough for the classifier to tell most apart.
inline Shape FamilyShape(int k)
{
    const double sign = k % 2 ? -1 : 1;
    return {{{0, 2.0 + (k / 2) % 7 * 3, sign * 1000}, {-60.0 + (k / 14) % 9 * 15, 6, (k % 3 - 1) * 900.0}}};
}

} // namespace synth
