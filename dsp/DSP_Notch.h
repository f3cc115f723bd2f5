// Fixed mains sections for 500 samples per second: 50 Hz notch, 55 to 65 Hz and 96 to 104 Hz band-stops.
#pragma once

#include "dsp/DSP_SectionHistory.h"

// 50 Hz notch: zeros on the unit circle at 50 Hz, poles of radius 0.9372 at 50 Hz; -3 dB stop band
// 44.9 to 55.1 Hz. The bare equation has a gain of 1.05554 at 0 Hz, so the input is divided by that
// gain: the pass band then has unity gain at 0 Hz like the other mains sections, and a lead is not
// shown larger while the 50 Hz filter is on.
class DSP_Notch50Hz
{
public:
    static constexpr double kGainDivisor = (1.0 + 1.0 - 1.618) / (1.0 + 0.8783 - 1.5164);

    DSP_Notch50Hz() { Reset(); }
    ~DSP_Notch50Hz() = default;

    void Reset() { m_h.Reset(); }

    double Step(double input)
    {
        m_h.Shift(input / kGainDivisor);
        const double* x = m_h.x;
        const double* y = m_h.y;
        return m_h.Store(x[0] + x[2] - 1.618 * x[1] - 0.8783 * y[0] + 1.5164 * y[1]);
    }

private:
    DSP_SectionHistory m_h;
};

// Butterworth band-stop from a 1st-order prototype, 55 to 65 Hz at -3 dB, null at 59.83 Hz.
class DSP_Notch60Hz
{
public:
    DSP_Notch60Hz() { Reset(); }
    ~DSP_Notch60Hz() = default;

    void Reset() { m_h.Reset(); }

    double Step(double input)
    {
        m_h.Shift(input / 1.062914667);
        const double* x = m_h.x;
        const double* y = m_h.y;
        return m_h.Store(x[0] + x[2] - 1.4608198491 * x[1] - 0.8816185924 * y[0] + 1.3743528941 * y[1]);
    }

private:
    DSP_SectionHistory m_h;
};

// Butterworth band-stop 96 to 104 Hz, null at 99.97 Hz.
class DSP_Notch100Hz
{
public:
    DSP_Notch100Hz() { Reset(); }
    ~DSP_Notch100Hz() = default;

    void Reset() { m_h.Reset(); }

    double Step(double input)
    {
        m_h.Shift(input / 1.050307859);
        const double* x = m_h.x;
        const double* y = m_h.y;
        return m_h.Store(x[0] + x[2] - 0.6188155797 * x[1] - 0.9042035937 * y[0] + 0.5891754253 * y[1]);
    }

private:
    DSP_SectionHistory m_h;
};
