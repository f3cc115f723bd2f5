// Adaptive least-mean-squares filter.
#include "dsp/DSP_LmsFilter.h"

#include <cstring>

DSP_LmsFilter::DSP_LmsFilter()
{
    Reset();
}

void DSP_LmsFilter::Reset()
{
    for (int i = 0; i < kTaps; ++i)
        m_x[i] = m_w[i] = m_d[i] = 0.0;
    for (DSP_HighPass0p8Hz& s : m_highPass0p8)
        s.Reset();
    for (DSP_LowPass35Hz& s : m_lowPass35)
        s.Reset();
}

double DSP_LmsFilter::Step(double desired, double input)
{
    m_x[0] = input;
    double y = 0.0;
    for (int i = 0; i < kTaps; ++i)
        y += m_w[i] * m_x[i];
    const double e = desired - y;
    // Every weight is updated with its history value before the history moves on by one.
    const double g = m_mu * e;
    for (int i = 0; i < kTaps; ++i)
        m_w[i] = m_w[i] + g * m_x[i];
    std::memmove(m_x + 1, m_x, (kTaps - 1) * sizeof(double));
    return e;
}

double DSP_LmsFilter::DelayStep(double input)
{
    m_d[0] = input;
    std::memmove(m_d + 1, m_d, (kTaps - 1) * sizeof(double));
    return m_d[kTaps - 1];
}
