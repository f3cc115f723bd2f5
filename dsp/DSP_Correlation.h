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
        for (double& c : m_line)
            c = 0.0;
        m_newest = kLength;
    }

    double Step(double input)
    {
        // Each value is kept twice, kLength apart, so that x[n-j] = v[j] is one contiguous run.
        m_newest = m_newest == 0 ? kLength - 1 : m_newest - 1;
        m_line[m_newest] = input;
        m_line[m_newest + kLength] = input;
        const double* v = m_line + m_newest;
        double p = 0.0;
        for (int i = 0; i < 9; ++i)
            p += v[9 + i] * v[i];
        return p / 900;
    }

private:
    static constexpr int kLength = 18;
    double m_line[2 * kLength];
    int m_newest;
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
