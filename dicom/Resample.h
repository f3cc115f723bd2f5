// Sample-rate change of one signal: a windowed-sinc low-pass below the lower Nyquist frequency, then
// the new samples are taken from it.
#pragma once

#include <cstddef>
#include <vector>

namespace dicom
{

// Rates further apart than this factor (either way) are not resampled: the output and the kernel would
// be bounded by the ratio, not by what the input holds.
constexpr double kMaxRateRatio = 1000.0;

// Samples of a signal of fromRate at toRate: round(n * toRate / fromRate) values, unit gain at DC; no
// values when a rate is not a positive finite number or the rates are more than kMaxRateRatio apart.
// The kernel reaches at most the input's length beyond each sample.
std::vector<double> Resample(const std::vector<double>& in, double fromRate, double toRate);

// The output count Resample gives for n input samples (at most n * kMaxRateRatio).
size_t ResampledCount(size_t n, double fromRate, double toRate);

} // namespace dicom
