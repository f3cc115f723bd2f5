// Sample-rate change of one signal: a windowed-sinc low-pass below the lower Nyquist frequency, then
// the new samples are taken from it.
#pragma once

#include <cstddef>
#include <vector>

namespace dicom
{

// Samples of a signal of fromRate at toRate: round(n * toRate / fromRate) values, unit gain at DC.
std::vector<double> Resample(const std::vector<double>& in, double fromRate, double toRate);

// The output count Resample gives for n input samples.
size_t ResampledCount(size_t n, double fromRate, double toRate);

} // namespace dicom
