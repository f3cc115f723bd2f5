// Fixed Butterworth high-pass sections for 500 samples per second: 0.05 Hz (the baseline filter), 0.8 and 4
// Hz.
#pragma once

#include "dsp/DSP_SectionHistory.h"

// Butterworth, 2nd order, corner 0.05 Hz, unity gain at 250 Hz.
class DSP_HighPass0p05Hz
{
public:
    DSP_HighPass0p05Hz() { Reset(); }
    ~DSP_HighPass0p05Hz() = default;

    void Reset() { m_h.Reset(); }

    double Step(double input)
    {
        m_h.Shift(input / 1.000444387);
        const double* x = m_h.x;
        const double* y = m_h.y;
        return m_h.Store(x[0] + x[2] - 2 * x[1] - 0.9991118181 * y[0] + 1.9991114235 * y[1]);
    }

private:
    DSP_SectionHistory m_h;
};

// Butterworth, 2nd order, corner 0.8 Hz.
class DSP_HighPass0p8Hz
{
public:
    DSP_HighPass0p8Hz() { Reset(); }
    ~DSP_HighPass0p8Hz() = default;

    void Reset() { m_h.Reset(); }

    double Step(double input)
    {
        m_h.Shift(input / 1.007133939);
        const double* x = m_h.x;
        const double* y = m_h.y;
        return m_h.Store(x[0] + x[2] - 2 * x[1] - 0.9858833621 * y[0] + 1.9857830115 * y[1]);
    }

private:
    DSP_SectionHistory m_h;
};

// Butterworth, 2nd order, corner 4.0 Hz.
class DSP_HighPass4Hz
{
public:
    DSP_HighPass4Hz() { Reset(); }
    ~DSP_HighPass4Hz() = default;

    void Reset() { m_h.Reset(); }

    double Step(double input)
    {
        m_h.Shift(input / 1.03618247);
        const double* x = m_h.x;
        const double* y = m_h.y;
        return m_h.Store(x[0] + x[2] - 2 * x[1] - 0.9313816821 * y[0] + 1.9289422633 * y[1]);
    }

private:
    DSP_SectionHistory m_h;
};
