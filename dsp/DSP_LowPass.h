// Fixed low-pass sections for 500 samples per second: Butterworth 2, 11, 25 and 35 Hz, first-order 100 Hz.
#pragma once

#include "dsp/DSP_SectionHistory.h"

// Each Step sums its difference equation strictly left to right, so that results are reproducible
// bit for bit; the gain divisor scales the input before it enters the history.

// Butterworth, 2nd order, corner 2.0 Hz, unity gain at 0 Hz.
class DSP_LowPass2Hz
{
public:
    DSP_LowPass2Hz() { Reset(); }
    ~DSP_LowPass2Hz() = default;

    void Reset() { m_h.Reset(); }

    double Step(double input)
    {
        m_h.Shift(input / 6445.440937);
        const double* x = m_h.x;
        const double* y = m_h.y;
        return m_h.Store(x[0] + x[2] + 2 * x[1] - 0.9650811739 * y[0] + 1.9644605802 * y[1]);
    }

private:
    DSP_SectionHistory m_h;
};

// Butterworth, 2nd order, corner 11.0 Hz.
class DSP_LowPass11Hz
{
public:
    DSP_LowPass11Hz() { Reset(); }
    ~DSP_LowPass11Hz() = default;

    void Reset() { m_h.Reset(); }

    double Step(double input)
    {
        m_h.Shift(input / 230.1040835);
        const double* x = m_h.x;
        const double* y = m_h.y;
        return m_h.Store(x[0] + x[2] + 2 * x[1] - 0.8224356333 * y[0] + 1.8050521955 * y[1]);
    }

private:
    DSP_SectionHistory m_h;
};

// Butterworth, 2nd order, corner 25.0 Hz.
class DSP_LowPass25Hz
{
public:
    DSP_LowPass25Hz() { Reset(); }
    ~DSP_LowPass25Hz() = default;

    void Reset() { m_h.Reset(); }

    double Step(double input)
    {
        m_h.Shift(input / 49.79245121);
        const double* x = m_h.x;
        const double* y = m_h.y;
        return m_h.Store(x[0] + x[2] + 2 * x[1] - 0.6413515381 * y[0] + 1.5610180758 * y[1]);
    }

private:
    DSP_SectionHistory m_h;
};

// Butterworth, 2nd order, corner 35.0 Hz; four in a row make the artefact filter.
class DSP_LowPass35Hz
{
public:
    DSP_LowPass35Hz() { Reset(); }
    ~DSP_LowPass35Hz() = default;

    void Reset() { m_h.Reset(); }

    double Step(double input)
    {
        m_h.Shift(input / 27.34120269);
        const double* x = m_h.x;
        const double* y = m_h.y;
        return m_h.Store(x[0] + x[2] + 2 * x[1] - 0.5371946248 * y[0] + 1.3908952814 * y[1]);
    }

private:
    DSP_SectionHistory m_h;
};

// First-order low-pass, corner 100 Hz, gain 0.99929 at 0 Hz. It is written as a second-order
// equation whose extra pole and zero at z = 1 cancel.
class DSP_LowPass100Hz
{
public:
    DSP_LowPass100Hz() { Reset(); }
    ~DSP_LowPass100Hz() = default;

    void Reset() { m_h.Reset(); }

    double Step(double input)
    {
        m_h.Shift(input);
        const double* x = m_h.x;
        const double* y = m_h.y;
        return m_h.Store(0.4206 * x[2] - 0.4206 * x[0] - 0.1582 * y[0] + 1.1582 * y[1]);
    }

private:
    DSP_SectionHistory m_h;
};
