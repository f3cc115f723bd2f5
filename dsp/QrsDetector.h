// Long-term QRS detector at 500 samples per second: band-limiting filter, adaptive-threshold peak
// classification with pre-blanking, search back and re-learning; and the noise check between beats.
#pragma once

#include "dsp/DSP_LowPass.h"
#include "dsp/DSP_SmallSections.h"

// Baseline removal, derivative, absolute value and a 40-sample moving-window integrator.
class CQrsFilter
{
public:
    CQrsFilter() { Filter(0, true); }

    // reset clears every stage and returns 0; otherwise the integrated value for x (0 .. 32000).
    int Filter(int x, bool reset);
    // x - x[n-5] of the raw input, for the detector's derivative buffer.
    int RawDerivative(int x);

    // Further integer filters that the detector does not step.
    int LowPassBlock(int x);
    int HighPassBlock(int x);

private:
    int m_lpY1 = 0, m_lpY2 = 0, m_lpRing[26] = {}, m_lpIndex = 0;
    int m_hpSum = 0, m_hpRing[63] = {}, m_hpIndex = 0;
    int m_derRing[5] = {}, m_derIndex = 0;
    int m_rawRing[5] = {}, m_rawIndex = 0;
    int m_sum = 0, m_window[40] = {}, m_windowIndex = 0;
    DSP_LowPass2Hz m_low1, m_low2;
    DSP_Delay33 m_delay1, m_delay2;
    DSP_LowPass25Hz m_low25;
};

// Noise between beats, for the classifier.
class CNoiseCheck
{
public:
    static constexpr int kLength = 750; // 1.5 s

    // Stores x and returns the noise estimate over the stretch between this beat and the next.
    int Check(int x, int delay, int rr, int beatBegin, int beatEnd);
    void Reset();

private:
    int m_ring[kLength] = {};
    int m_index = 0;
    int m_estimate = 0;
};

class CQrsDetector
{
public:
    static constexpr int kWindowWidth = 40;
    static constexpr int kDelayAtDetection = 239; // R wave to the moment a QRS is accepted
    static constexpr int kDerivativeLength = 289;

    // Reads "BlankingTime", "DetectionLimit" and "CoupletDetLimit" (section "Options").
    CQrsDetector();
    ~CQrsDetector() = default;

    // reset initialises the detector and returns 0; otherwise 0 or the delay back to the R wave.
    int Detect(int x, bool reset);

    void ReadParameters();
    int BlankingTime() const { return m_preBlank; }
    int DetectionLimit() const { return m_minPeak; }
    int CoupletLimit() const { return m_coupletLimit; }
    int Threshold() const { return m_threshold; }
    bool Learning() const { return m_initCount < 8; }

private:
    int Peak(int datum, bool reset);
    static int Median(const int (&values)[8]);
    int Thresh(int q, int n) const { return n + static_cast<int>((q - n) * m_th); }
    void AcceptQrs(int peak, int rr);

    int m_ddBuffer[kDerivativeLength] = {};
    int m_ddIndex = 0;
    int m_delayFlag = 0, m_max = 0, m_timeSinceMax = 0, m_lastDatum = 0;
    double m_th = 0.475;
    int m_threshold = 0;
    int m_initCount = 0;
    int m_qrsbuf[8] = {}, m_noise[8] = {}, m_rrbuf[8] = {};
    int m_relearn[8] = {}, m_relearnCount = 0;
    int m_preBlank = 98, m_minPeak = 30, m_coupletLimit = 400;
    int m_nmedian = 0, m_qmedian = 0, m_rrmedian = 0, m_count = 0, m_sbpeak = 0, m_sbloc = 0, m_sbcount = 0;
    int m_maxder = 0, m_lastmax = 0, m_secondCounter = 0, m_secondMax = 0, m_blankCount = 0, m_heldPeak = 0;
    CQrsFilter m_filter;
};
