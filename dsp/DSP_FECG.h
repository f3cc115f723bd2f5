// Foetal-ECG separator: predicts the abdominal channel from the maternal one and keeps what is left.
#pragma once

#include "dsp/DSP_Correlation.h"
#include "dsp/DSP_LmsFilter.h"
#include "dsp/DSP_LowPass.h"
#include "dsp/DSP_SmallSections.h"

// Both channels lose their baseline (31-sample delay minus the 2 Hz low-pass); the LMS filter works on
// their first differences scaled by 10, and its error goes through a lag product that emphasises peaks.
class DSP_FECG
{
public:
    DSP_FECG() { Reset(); }
    ~DSP_FECG() = default;

    // Step size the view uses for its "Convergence" setting: 1e-7 when non-zero, 1e-8 when 0.
    static double StepSizeForConvergence(int convergence) { return convergence != 0 ? 1e-7 : 1e-8; }

    // Rewrites both channels in place with their baseline-free, delayed form and writes the separated sample.
    void Step(double* reference, double* primary, double* result);
    // Clears all history and the weights; the step size is kept.
    void Reset();
    // Changes the step size; the weights are kept.
    void SetStepSize(double mu) { m_lms.SetStepSize(mu); }

    const DSP_LmsFilter& Lms() const { return m_lms; }

private:
    DSP_LmsFilter m_lms;
    DSP_TemplateFir32 m_template;
    DSP_LagProduct9 m_lagProduct[3];
    DSP_AutoCorrelation m_autoCorrelation;
    DSP_LowPass2Hz m_lowPass2[2];   // reference, primary
    DSP_Delay33 m_delay[2];         // reference, primary
    DSP_Difference m_difference[2]; // primary, reference
};
