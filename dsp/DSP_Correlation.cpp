// QRS template filter and frame autocorrelation.
#include "dsp/DSP_Correlation.h"

namespace
{
// The QRS-shaped template, newest input first; kept in single precision as designed.
constexpr float kTemplate[32] = {-2.74636f, -12.7027f, -25.8131f, -41.4258f, -59.7439f, -82.064f,  -109.55f,
                                 -141.152f, -172.24f,  -195.21f,  -202.146f, -188.229f, -153.672f, -102.966f,
                                 -42.3262f, 22.5981f,  87.4297f,  148.262f,  200.51f,   238.85f,   258.641f,
                                 257.764f,  237.606f,  202.899f,  160.568f,  117.882f,  80.5244f,  51.3536f,
                                 30.2298f,  14.7888f,  1.9171f,   1.4f};
} // namespace

void DSP_TemplateFir32::Reset()
{
    for (double& c : m_cell)
        c = 0.0;
}

double DSP_TemplateFir32::Step(double input)
{
    m_cell[0] = input;
    double sum = 0.0;
    for (int i = 0; i < 32; ++i)
        sum += static_cast<double>(kTemplate[i]) * m_cell[i];
    // The shift runs from the oldest cell down, so no value is overwritten before it has moved. It
    // follows the sum, so the current input already counts in the output.
    for (int i = 31; i > 0; --i)
        m_cell[i] = m_cell[i - 1];
    return sum / 480;
}

void DSP_AutoCorrelation::Reset()
{
    for (double& v : m_f)
        v = 0.0;
    for (double& v : m_r)
        v = 0.0;
    m_read = 0;
    // Writing starts in the newer half while the older one holds zeros, so the first Compute after
    // a reset yields only zero lags.
    m_write = kHalf;
}

bool DSP_AutoCorrelation::Push(double value)
{
    if (m_write > kFrame - 1)
        m_write = kHalf;
    m_f[m_write] = value;
    ++m_write;
    if (m_write == kFrame)
    {
        m_read = 0;
        m_write = kHalf;
        return true;
    }
    return false;
}

// Call it after Push returns true and before the next Push, which starts overwriting the newer
// half.
void DSP_AutoCorrelation::Compute()
{
    for (int i = 0; i < kHalf; ++i)
    {
        double sum = 0.0;
        for (int j = 0; j <= kHalf - 1 - i; ++j)
            sum += m_f[j] * m_f[i + j];
        // The divisor is 119 for each lag, although lag i sums only 119 - i products, so long lags
        // are weighted down; lag 118 has a single product.
        m_r[i] = sum / kHalf;
    }
    for (int j = 0; j < kHalf; ++j)
        m_f[j] = m_f[kHalf + j];
}

bool DSP_AutoCorrelation::Pop(double& value)
{
    if (m_read > kHalf - 1)
    {
        // The caller's value is left untouched on this path.
        m_read = 0;
        return true;
    }
    value = m_r[m_read];
    ++m_read;
    return false;
}
