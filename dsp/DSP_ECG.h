// Batch beat detector for one block of at most 10 s at 500 samples per second, with its array filters.
#pragma once

#include <vector>

// Array filters: differences, sums, a four-pole smoother, a recursive notch and windowed-sinc FIRs.
// Every operation reads count values of in and writes count values of out; in and out may be the same.
class DSP_Filter
{
public:
    DSP_Filter();
    virtual ~DSP_Filter();

    void FirstDifference(const double* in, double* out, int count);
    void SecondDifference(const double* in, double* out, int count);
    void RunningSum(const double* in, double* out, int count);
    void RunningSumTwice(const double* in, double* out, int count);
    void Scale(const double* in, double* out, int count, double factor);
    void Negate(const double* in, double* out, int count);
    double Minimum(const double* in, int count) const;
    double Maximum(const double* in, int count) const;
    double Mean(const double* in, int count) const;
    // 0 for fewer than two values.
    double StandardDeviation(const double* in, int count) const;
    void RemoveMean(double* data, int count);
    void ShowValue(double value) const;

    void Smooth4Pole(const double* in, double* out, int count, double decay);
    void Notch(const double* in, double* out, int count, double frequency, double rate, double bandwidth);
    void LowPass41Hz(const double* in, double* out, int count);
    void LowPass100Hz(const double* in, double* out, int count);
    void BandStop50Hz(const double* in, double* out, int count);
    void HighPass0p67Hz(const double* in, double* out, int count, int rate);
    // false (and no design) for a rate of 0 or below.
    bool MakeKernels(int rate);

    const double* Kernels() const { return m_k; }

    static constexpr int kKernelStore = 601;

private:
    void Fir(const double* in, double* out, int count, const double* kernel, int taps, int shiftIn,
             int shiftOut);
    void DesignLowPass(double* h, int taps, double fc) const;

    // Scratch arrays live for one operation.
    double m_k[kKernelStore];
    double m_pi;
};

// Smooths a block, finds the R-wave upstrokes in its first difference and reports rate and mean spans.
class DSP_ECG
{
public:
    static constexpr int kMaxCount = 5000;

    DSP_ECG();
    virtual ~DSP_ECG();

    // type 0..3 copies the beat marks, the pre-onset track, the post-peak track or the first
    // difference into out (count values) and returns 0; any other type returns the post-peak span.
    int Calculate(const double* signal, int count, double* out, int* rate, int* riseSpan, int* preSpan,
                  int* postSpan, int type);

    const double* Track(int i) const { return m_a[i]; }

    DSP_Filter m_filter;

private:
    int DetectBeats();
    int MarkPreOnsetSpans();
    int MeasureRiseSpans();
    int MarkPostPeakSpans();
    int SpanPass(double* track, double high, double low);

    double m_a[7][kMaxCount];
    int m_count = 0;
};
