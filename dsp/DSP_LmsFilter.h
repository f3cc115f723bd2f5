// Adaptive least-mean-squares filter of 65 taps, the adaptive part of the foetal-ECG separator.
#pragma once

#include "dsp/DSP_HighPass.h"
#include "dsp/DSP_LowPass.h"

class DSP_LmsFilter
{
public:
    static constexpr int kTaps = 65;

    DSP_LmsFilter();
    ~DSP_LmsFilter() = default;

    // Clears the history, the weights, the delay line and the eight sections; mu is kept.
    void Reset();
    void SetStepSize(double mu) { m_mu = mu; }
    double StepSize() const { return m_mu; }
    const double* Weights() const { return m_w; }

    // One LMS update: predicts desired from the last 65 inputs, adapts the weights and returns the error.
    double Step(double desired, double input);

    // Returns the input of 63 calls earlier (0 before that).
    double DelayStep(double input);
    // 35 Hz low-pass cascades of sections 1 and 3, and of sections 2 and 4.
    double LowPassPair1(double x) { return m_lowPass35[2].Step(m_lowPass35[0].Step(x)); }
    double LowPassPair2(double x) { return m_lowPass35[3].Step(m_lowPass35[1].Step(x)); }

private:
    // Input history x[0..64], x[0] newest, kept twice kTaps apart so that it is always the
    // contiguous run starting at m_newest and a step moves no cells.
    double m_history[2 * kTaps];
    int m_newest;
    double m_w[kTaps];
    double m_d[kTaps];
    // Zero until the owner sets it, so an instance that was never configured does not adapt.
    double m_mu = 0.0;
    DSP_HighPass0p8Hz m_highPass0p8[4];
    DSP_LowPass35Hz m_lowPass35[4];
};
