// Pulse-rate detector.
#include "dsp/DSP_PulseRate.h"

#include <cmath>

// Rectifies each sample into a ring and, after a hold-off, looks for a peak with a lower minimum
// on either side, turning the samples counted since the last pulse into a rate.
DSP_PulseRate::DSP_PulseRate() : m_index(0), m_count(0)
{
    for (double& v : m_ring)
        v = 0.0;
}

int DSP_PulseRate::Step(double x)
{
    m_ring[m_index] = std::fabs(x);
    if (++m_index == kWindow)
        m_index = 0;
    const int oldest = m_index;
    const double o = m_ring[oldest];

    if (m_count <= 120)
    {
        ++m_count;
        return 0;
    }

    // The running extremes are held in single precision and each candidate is compared with them as
    // a double, as the detector was tuned.
    float top = static_cast<float>(o);
    // Stays -1 when nothing exceeds the oldest value; the pulse test below then cannot succeed.
    int topPos = -1;
    for (int p = 0; p < kWindow; ++p)
    {
        const double v = m_ring[(oldest + p) % kWindow];
        if (v > static_cast<double>(top))
        {
            top = static_cast<float>(v);
            topPos = p;
        }
    }

    float minBefore = static_cast<float>(o);
    float minAfter = static_cast<float>(o);
    int minBeforePos = -1;
    int minAfterPos = -1;
    for (int p = 0; p < kWindow; ++p)
    {
        const double v = m_ring[(oldest + p) % kWindow];
        if (p < topPos)
        {
            if (v < static_cast<double>(minBefore))
            {
                minBefore = static_cast<float>(v);
                minBeforePos = p;
            }
        }
        else if (v < static_cast<double>(minAfter))
        {
            minAfter = static_cast<float>(v);
            minAfterPos = p;
        }
    }

    // minBeforePos may be -1, the oldest sample itself being lowest, but after the top the signal
    // must have dropped below that oldest value.
    const bool pulse = minBeforePos < topPos && topPos < minAfterPos && minAfterPos - minBeforePos >= 5 &&
                       static_cast<float>(top - minBefore) > 750.0f;
    int result = 0;
    if (pulse)
    {
        // A count of 250 gives 60 / 0.5 = 120.
        result = static_cast<int>(60 / (m_count * 0.002));
        m_count = 0;
    }
    else
        ++m_count;
    return result;
}
