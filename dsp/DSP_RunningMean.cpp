// Integer running mean.
#include "dsp/DSP_RunningMean.h"

#include <algorithm>

int DSP_RunningMean::Step(int value, int n, bool reset)
{
    if (reset)
    {
        m_count = 0;
        m_index = 0;
        m_sum = 0;
        std::fill(m_ring, m_ring + kMaxWindow, 0);
        return 0;
    }
    n = std::clamp(n, 1, kMaxWindow);

    int d;
    if (m_count < n)
        d = ++m_count;
    else
        d = n;

    // The dropped cell is the one about to be overwritten: it holds the value of n calls earlier once
    // the ring has wrapped, and 0 while it ramps up.
    int k = m_index - d;
    if (k < 0)
        k = m_index;
    m_sum = m_sum + value - m_ring[k];
    m_ring[m_index] = value;

    ++m_index;
    if (m_index >= n)
        m_index = 0;
    return m_sum / d;
}
