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
        m_w[i] = m_d[i] = 0.0;
    for (double& v : m_history)
        v = 0.0;
    m_newest = 0;
    for (DSP_HighPass0p8Hz& s : m_highPass0p8)
        s.Reset();
    for (DSP_LowPass35Hz& s : m_lowPass35)
        s.Reset();
}

double DSP_LmsFilter::Step(double desired, double input)
{
    // The history moves on by one before the input is stored, which is the same as moving it after
    // the weight update as long as the oldest value has been used.
    m_newest = m_newest == 0 ? kTaps - 1 : m_newest - 1;
    m_history[m_newest] = input;
    m_history[m_newest + kTaps] = input;
    const double* x = m_history + m_newest;

    // Summed in index order from 0, so that the prediction is reproducible bit for bit.
    double y = 0.0;
    for (int i = 0; i < kTaps; ++i)
        y += m_w[i] * x[i];
    const double e = desired - y;
    const double g = m_mu * e;
    for (int i = 0; i < kTaps; ++i)
        m_w[i] = m_w[i] + g * x[i];
    return e;
}

double DSP_LmsFilter::DelayStep(double input)
{
    m_d[0] = input;
    std::memmove(m_d + 1, m_d, (kTaps - 1) * sizeof(double));
    return m_d[kTaps - 1];
}
