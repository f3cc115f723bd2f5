// Scale factors of the device's measuring ranges 0 to 4, applied to the baseline-filtered samples.
#pragma once

#include <array>

inline constexpr std::array<double, 5> RangeFactorTable = {1.0, 1.6, 1.25, 0.8, 0.421053};
