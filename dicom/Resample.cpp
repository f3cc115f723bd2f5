// Windowed-sinc resampling with a tabulated Blackman-windowed kernel.
#include "dicom/Resample.h"

#include <algorithm>
#include <cmath>

namespace dicom
{

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr int kTableSteps = 256; // kernel values per input sample

} // namespace

size_t ResampledCount(size_t n, double fromRate, double toRate)
{
    if (n == 0 || !std::isfinite(fromRate) || !std::isfinite(toRate) || !(fromRate > 0) || !(toRate > 0))
        return 0;
    const double ratio = toRate / fromRate;
    if (!(ratio <= kMaxRateRatio && ratio >= 1.0 / kMaxRateRatio))
        return 0;
    const double m = std::floor(double(n) * toRate / fromRate + 0.5);
    return std::max<size_t>(1, size_t(m));
}

std::vector<double> Resample(const std::vector<double>& in, double fromRate, double toRate)
{
    const size_t n = in.size();
    const size_t m = ResampledCount(n, fromRate, toRate);
    std::vector<double> out(m, 0.0);
    if (m == 0)
        return out;
    // Cut-off at 90 % of the lower Nyquist frequency, in cycles per input sample.
    const double ratio = std::min(1.0, toRate / fromRate);
    const double cutoff = 0.45 * ratio;
    // Eight zero crossings of the sinc on each side, but no wider than the input: beyond it there are
    // only copies of its edge values, and the table would grow with the rate ratio alone.
    const int half = int(std::min(std::ceil(8.0 / (2.0 * cutoff)), double(n) + 8.0));
    std::vector<double> table(size_t(half) * kTableSteps + 2, 0.0);
    for (size_t i = 0; i < table.size(); ++i)
    {
        const double x = double(i) / kTableSteps;
        if (x > half)
            break;
        const double u = x / half;
        const double window = 0.42 + 0.5 * std::cos(kPi * u) + 0.08 * std::cos(2.0 * kPi * u);
        const double arg = 2.0 * cutoff * x;
        const double sinc = arg == 0.0 ? 1.0 : std::sin(kPi * arg) / (kPi * arg);
        table[i] = window * sinc;
    }
    const double step = fromRate / toRate;
    const long last = long(n) - 1;
    for (size_t j = 0; j < m; ++j)
    {
        const double t = double(j) * step;
        const long first = long(std::ceil(t - half));
        const long end = long(std::floor(t + half));
        double sum = 0.0, weights = 0.0;
        for (long k = first; k <= end; ++k)
        {
            const double pos = std::fabs(t - double(k)) * kTableSteps;
            const size_t i = size_t(pos);
            const double frac = pos - double(i);
            if (i + 1 >= table.size())
                continue;
            const double w = table[i] + (table[i + 1] - table[i]) * frac;
            // The signal's edge values stand in for samples beyond its ends.
            sum += w * in[size_t(std::clamp(k, 0L, last))];
            weights += w;
        }
        out[j] = weights != 0.0 ? sum / weights : in[size_t(std::clamp(long(t), 0L, last))];
    }
    return out;
}

} // namespace dicom
