// Foetal-ECG separator.
#include "dsp/DSP_FECG.h"

// Removes the baseline from both channels, adapts a prediction of the primary from the reference
// and passes the prediction error through a lag product.
void DSP_FECG::Reset()
{
    m_lms.Reset();
    m_template.Reset();
    for (DSP_LagProduct9& s : m_lagProduct)
        s.Reset();
    m_autoCorrelation.Reset();
    for (int i = 0; i < 2; ++i)
    {
        m_lowPass2[i].Reset();
        m_delay[i].Reset();
        m_difference[i].Reset();
    }
}

void DSP_FECG::Step(double* reference, double* primary, double* result)
{
    const double r = *reference;
    double a = m_lowPass2[0].Step(r);
    double b = m_delay[0].Step(r);
    *reference = b - a;

    const double p = *primary;
    a = m_lowPass2[1].Step(p);
    b = m_delay[1].Step(p);
    *primary = b - a;

    // Both differences read the values just rewritten in place, so the subtractions must come
    // first; index 0 is the primary here.
    const double desired = 10 * m_difference[0].Step(*primary);
    const double input = 10 * m_difference[1].Step(*reference);
    const double e = m_lms.Step(desired, input);
    *result = m_lagProduct[0].Step(10 * e);
}
