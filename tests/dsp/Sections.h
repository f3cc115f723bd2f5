// Helpers that push a whole signal through one per-sample section.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

namespace dsptest
{

template <class Section> std::vector<double> Through(Section& s, const std::vector<double>& input)
{
    std::vector<double> out;
    out.reserve(input.size());
    for (double x : input)
        out.push_back(s.Step(x));
    return out;
}

template <class Section> std::vector<double> Filtered(const std::vector<double>& input)
{
    Section s;
    return Through(s, input);
}

inline std::vector<double> Sine(double hz, int count, double amplitude = 1.0)
{
    std::vector<double> out(count);
    for (int n = 0; n < count; ++n)
        out[n] = amplitude * std::sin(2 * std::numbers::pi * hz * n / 500.0);
    return out;
}

// Amplitude of the hz component over the last 'window' samples (a whole number of periods).
inline double Amplitude(const std::vector<double>& y, double hz, int window)
{
    double s = 0.0, c = 0.0;
    const int first = static_cast<int>(y.size()) - window;
    for (int n = first; n < static_cast<int>(y.size()); ++n)
    {
        const double phase = 2 * std::numbers::pi * hz * n / 500.0;
        s += y[n] * std::sin(phase);
        c += y[n] * std::cos(phase);
    }
    return 2.0 * std::hypot(s, c) / window;
}

} // namespace dsptest
