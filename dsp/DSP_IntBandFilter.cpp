// Fixed-point band-pass and notch cascade.
#include "dsp/DSP_IntBandFilter.h"

#include <cstdint>

namespace
{
// Sums are formed in 64 bits so that no input can overflow them; the shifted result is narrowed back.
int Scale(std::int64_t sum)
{
    return static_cast<int>(sum >> 12);
}
} // namespace

void DSP_IntBandFilter::Reset()
{
    m_in[0] = m_in[1] = 0;
    for (auto& stage : m_out)
        stage[0] = stage[1] = stage[2] = 0;
}

int DSP_IntBandFilter::Step(int input)
{
    std::int64_t u0 = input;
    std::int64_t u1 = m_in[0];
    std::int64_t u2 = m_in[1];
    m_in[1] = m_in[0];
    m_in[0] = input;

    for (int s = 0; s < kStages; ++s)
    {
        int* y = m_out[s];
        y[2] = y[1];
        y[1] = y[0];
        const std::int64_t y1 = y[1];
        const std::int64_t y2 = y[2];
        if (s < 4)
            y[0] = Scale(1723 * u0 - 1723 * u2 + 4745 * y1 - 650 * y2);
        else
            y[0] = Scale(4096 * u0 - 6627 * u1 + 4096 * u2 + 6211 * y1 - 3598 * y2);
        u0 = y[0];
        u1 = y[1];
        u2 = y[2];
    }
    return m_out[kStages - 1][0];
}
