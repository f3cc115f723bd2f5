// Delineation of one beat of a stored recording: R wave, QRS bounds, P and T waves, and the intervals.
#pragma once

#include "dsp/DSP_LowPass.h"
#include "dsp/DSP_SmallSections.h"

#include <cstdint>

class Fclass;

class CBeatWaveMeasure
{
public:
    static constexpr int kWindow = 2048;

    struct Entry
    {
        float filtered = 0;
        float smoothAbsDiff = 0;
        float absDiff = 0;
        int16_t mark = 0;
    };
    enum Mark : int16_t
    {
        kR = 2,
        kP = 3,
        kT = 4,
        kPOnset = 5,
        kPEnd = 6,
        kQrsOnset = 7,
        kQrsEnd = 8,
        kTEnd = 9
    };

    CBeatWaveMeasure();
    ~CBeatWaveMeasure() = default;

    // Fills the window with the records around sample (first record 1; a window reaching past the
    // last record is shortened). false when the recording holds no record there.
    bool LoadWindow(int sample, Fclass* recording);
    // With detect false the R, P and T peaks of an earlier call stay.
    void Measure(bool detect);

    const Entry& At(int i) const { return m_window[i]; }

    // Results in ms and mV; a result whose condition fails keeps its earlier value.
    int m_pDuration = 0, m_prInterval = 0, m_qrsDuration = 0, m_qtInterval = 0;
    float m_rAmplitude = 0, m_pAmplitude = 0;
    // Window positions; -1 is not found.
    int m_qrsOnset = -1, m_qrsEnd = -1, m_pOnset = -1, m_pEnd = -1, m_stPoint = -1, m_tEnd = -1;
    int m_windowStart = 0, m_windowEnd = kWindow - 1;
    int m_rPeak = -1, m_pPeak = -1, m_tPeak = -1, m_centre = -1, m_sample = -1;
    float m_baseBeforeQrs = 0, m_baseAfterQrs = 0, m_pBase = 0, m_baseAfterT = 0, m_rValue = 0, m_pValue = 0,
          m_tValue = 0;
    double m_displayLength = 0, m_displayPeakToPeak = 0, m_smallest = 0, m_largest = 0;

private:
    bool Isoelectric(int i, int n) const;
    float Median(int i, int n) const;
    int MainPeak(int from, int to);
    void FindR();
    void QrsBounds();
    void FindP();
    void PBounds();
    void FindT();
    void TEnd();
    void Mark(int pos, int16_t mark);

    DSP_Difference m_difference;
    DSP_Mean10 m_mean10;
    DSP_LowPass35Hz m_lowPass;
    Entry m_window[kWindow];
    int m_loaded = 0; // entries holding records
};
