// QRS template filter, lag product and frame autocorrelation used around the foetal-ECG separator.
#pragma once

// 32-tap FIR with a QRS-shaped kernel; the sum over the kernel is divided by 480.
class DSP_TemplateFir32
{
public:
    DSP_TemplateFir32() { Reset(); }
    ~DSP_TemplateFir32() = default;

    void Reset();
    double Step(double input);

private:
    double m_cell[32];
};

// Lag product: (sum over i = 0..8 of x[n-i] x[n-9-i]) / 900, zero for the first nine calls.
class DSP_LagProduct9
{
public:
    DSP_LagProduct9() { Reset(); }
    ~DSP_LagProduct9() = default;

    void Reset()
    {
        for (double& c : m_s)
            c = 0.0;
        for (double& c : m_l)
            c = 0.0;
    }

    double Step(double input)
    {
        m_s[0] = input;
        m_l[0] = input;
        double p = 0.0;
        for (int i = 0; i < 9; ++i)
            p += m_l[9 + i] * m_s[i];
        for (int i = 8; i > 0; --i)
            m_s[i] = m_s[i - 1];
        for (int i = 17; i > 0; --i)
            m_l[i] = m_l[i - 1];
        return p / 900;
    }

private:
    double m_s[9];  // short line: s[i] = x[n-i]
    double m_l[18]; // long line: l[i] = x[n-i]
};

// Autocorrelation over frames of 119 new values: Push fills the newer half of a 238-value frame,
// Compute correlates the older half and moves the newer half down, Pop hands out the 119 lags.
class DSP_AutoCorrelation
{
public:
    static constexpr int kHalf = 119;
    static constexpr int kFrame = 2 * kHalf;

    DSP_AutoCorrelation() { Reset(); }
    ~DSP_AutoCorrelation() = default;

    void Reset();
    // True when a frame of 119 new values is complete.
    bool Push(double value);
    void Compute();
    // True (and no value) once all 119 lags have been delivered; the next call starts again at lag 0.
    bool Pop(double& value);

private:
    double m_f[kFrame];
    double m_r[kHalf];
    int m_read;
    int m_write;
};
