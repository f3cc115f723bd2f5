// Long-term QRS detector and noise check.
#include "dsp/QrsDetector.h"

#include "platform/ui/WinApp.h"

#include <algorithm>
#include <functional>

// Detects QRS complexes in a stream of integer samples, one per call, and estimates the noise
// between beats. Detect passes each sample through Filter, which forms a moving mean of absolute
// slope, and Peak, which reduces each hump of that mean to one height. A blanking period keeps the
// largest height, and a threshold built from the medians of past beats and noise decides whether
// it is a beat. The first eight spans of 500 samples only teach the beat level. The noise check
// keeps its own ring and is told by its caller where the beat lies.
int CQrsFilter::Filter(int x, bool reset)
{
    if (reset)
    {
        m_low1.Reset();
        m_low2.Reset();
        m_delay1.Reset();
        m_delay2.Reset();
        m_delay1.Step(0);
        m_delay2.Step(0);
        m_sum = 0;
        m_windowIndex = m_derIndex = m_rawIndex = 0;
        std::fill(std::begin(m_window), std::end(m_window), 0);
        std::fill(std::begin(m_derRing), std::end(m_derRing), 0);
        std::fill(std::begin(m_rawRing), std::end(m_rawRing), 0);
        return 0;
    }
    const double delayed = m_delay2.Step(m_delay1.Step(x));
    const double low = m_low2.Step(m_low1.Step(x));
    const int b = static_cast<int>(delayed - low);
    // The cell about to be overwritten holds the value of five calls earlier, so d is a slope over
    // five samples.
    const int d = b - m_derRing[m_derIndex];
    m_derRing[m_derIndex] = b;
    m_derIndex = (m_derIndex + 1) % 5;
    const int a = d < 0 ? -d : d;
    // The sum equals the window's total only while every change to a cell is also made here, which
    // is why a reset clears both.
    m_sum += a - m_window[m_windowIndex];
    m_window[m_windowIndex] = a;
    m_windowIndex = (m_windowIndex + 1) % 40;
    return std::min(m_sum / 40, 32000);
}

int CQrsFilter::RawDerivative(int x)
{
    const int d = x - m_rawRing[m_rawIndex];
    m_rawRing[m_rawIndex] = x;
    m_rawIndex = (m_rawIndex + 1) % 5;
    return d;
}

// Recursive form of two cascaded 13-sample sums, so the gain is 13 * 13 = 169: a steady input of
// 100 settles at 16900 and returns 100. The undivided y is fed back, which keeps rounding out of
// the recursion.
int CQrsFilter::LowPassBlock(int x)
{
    const int x13 = m_lpRing[(m_lpIndex + 13) % 26];
    const int x26 = m_lpRing[m_lpIndex];
    const int y = 2 * m_lpY1 - m_lpY2 + x - 2 * x13 + x26;
    m_lpRing[m_lpIndex] = x;
    m_lpIndex = (m_lpIndex + 1) % 26;
    m_lpY2 = m_lpY1;
    m_lpY1 = y;
    return y / 169;
}

// Subtracts the 63-sample mean from the sample at the middle of the same window, so both have the
// same delay and a constant input gives 0 once the ring is full.
int CQrsFilter::HighPassBlock(int x)
{
    m_hpSum += x - m_hpRing[m_hpIndex];
    m_hpRing[m_hpIndex] = x;
    m_hpIndex = (m_hpIndex + 1) % 63;
    // The newest value sits just before the index, so x[n-31] is 32 cells back.
    const int x31 = m_hpRing[(m_hpIndex + 63 - 32) % 63];
    return x31 - m_hpSum / 63;
}

void CNoiseCheck::Reset()
{
    std::fill(std::begin(m_ring), std::end(m_ring), 0);
    m_index = 0;
    m_estimate = 0;
}

// Measures the peak-to-peak range over the samples from start to end - 1 calls back, at most 125
// of them, and returns ten times the range per sample. A range of 40 over 125 samples gives 3. An
// empty stretch, one too old for the ring or a delay of 0 gives 0.
int CNoiseCheck::Check(int x, int delay, int rr, int beatBegin, int beatEnd)
{
    m_ring[m_index] = x;
    m_index = (m_index + 1) % kLength;
    const int start = delay + beatBegin;
    const int end = std::min(delay + rr - beatEnd, start + 125);
    if (delay != 0 && end < kLength && start < end)
    {
        // The remainder of a negative number is negative in C++, hence the added kLength.
        int first = ((m_index - end) % kLength + kLength) % kLength;
        int max = m_ring[first], min = max;
        for (int k = 0; k < end - start; ++k)
        {
            const int v = m_ring[(first + k) % kLength];
            max = std::max(max, v);
            min = std::min(min, v);
        }
        m_estimate = static_cast<int>(static_cast<double>(max - min) / (end - start) * 10);
    }
    else
        m_estimate = 0;
    return m_estimate;
}

CQrsDetector::CQrsDetector()
{
    ReadParameters();
    Detect(0, true);
}

// Runs again on each reset of Detect, so changed options take effect there and not in mid-stream.
void CQrsDetector::ReadParameters()
{
    if (ui::CWinApp* app = ui::AfxGetApp())
    {
        m_preBlank = app->GetProfileInt("Options", "BlankingTime", 98);
        m_minPeak = app->GetProfileInt("Options", "DetectionLimit", 30);
        m_coupletLimit = app->GetProfileInt("Options", "CoupletDetLimit", 400);
    }
    else
    {
        m_preBlank = 98;
        m_minPeak = 30;
        m_coupletLimit = 400;
    }
    // A blanking of 0 or less would never release a held peak.
    m_preBlank = std::max(m_preBlank, 1);
}

int CQrsDetector::Peak(int datum, bool reset)
{
    if (reset)
    {
        m_max = m_timeSinceMax = m_lastDatum = m_delayFlag = 0;
        return 0;
    }
    int peak = 0;
    // Counts calls since the maximum, which itself counts as 1, so a hump that never falls to less
    // than half is reported 48 calls after its top.
    if (m_timeSinceMax > 0)
        ++m_timeSinceMax;
    // Requiring a rise over the previous value keeps the falling tail of a reported hump from
    // starting a new one.
    if (datum > m_lastDatum && datum > m_max)
    {
        m_max = datum;
        if (m_max > 2)
            m_timeSinceMax = 1;
    }
    else if (datum < m_max / 2)
    {
        peak = m_max;
        m_max = m_timeSinceMax = 0;
        m_delayFlag = 0;
    }
    else if (m_timeSinceMax >= 49)
    {
        peak = m_max;
        m_max = m_timeSinceMax = 0;
        m_delayFlag = 3;
    }
    m_lastDatum = datum;
    return peak;
}

int CQrsDetector::Median(const int (&values)[8])
{
    int sorted[8];
    std::copy(std::begin(values), std::end(values), sorted);
    std::sort(std::begin(sorted), std::end(sorted), std::greater<int>());
    // In descending order this is the fifth largest, the lower of the two middle values. The noise
    // median therefore stays 0 until five noise peaks have been stored.
    return sorted[4];
}

template <int N> static void ShiftIn(int (&buffer)[N], int value)
{
    for (int i = N - 1; i > 0; --i)
        buffer[i] = buffer[i - 1];
    buffer[0] = value;
}

// Shared by direct detection and search-back. The medians must be renewed before the threshold and
// search-back limit that use them.
void CQrsDetector::AcceptQrs(int peak, int rr)
{
    ShiftIn(m_qrsbuf, peak);
    ShiftIn(m_rrbuf, rr);
    m_qmedian = Median(m_qrsbuf);
    m_threshold = Thresh(m_qmedian, m_nmedian);
    m_rrmedian = Median(m_rrbuf);
    // One and a half median intervals; kWindowWidth is added because m_count restarts from that
    // value at a beat, not from 0.
    m_sbcount = m_rrmedian + m_rrmedian / 2 + kWindowWidth;
    m_sbpeak = 0;
    m_lastmax = m_maxder;
    m_maxder = 0;
    m_secondCounter = m_secondMax = m_relearnCount = 0;
}

int CQrsDetector::Detect(int x, bool reset)
{
    if (reset)
    {
        for (int i = 0; i < 8; ++i)
        {
            m_noise[i] = 0;
            m_rrbuf[i] = 500;
            m_qrsbuf[i] = 0;
            m_relearn[i] = 0;
        }
        ReadParameters();
        m_initCount = m_relearnCount = 0;
        m_nmedian = m_qmedian = m_rrmedian = m_count = m_sbpeak = m_sbloc = 0;
        m_maxder = m_lastmax = m_secondCounter = m_secondMax = m_blankCount = m_heldPeak = 0;
        m_threshold = 0;
        m_sbcount = 750;
        std::fill(std::begin(m_ddBuffer), std::end(m_ddBuffer), 0);
        m_ddIndex = 0;
        m_filter.Filter(0, true);
        Peak(0, true);
        return 0;
    }

    int p = Peak(m_filter.Filter(x, false), false);
    if (p < m_minPeak)
        p = 0;

    int newPeak = 0;
    // Holds a peak until m_preBlank calls pass without a larger one, so close peaks yield one
    // result. With 98, a peak of 60 followed 40 calls later by 90 releases only the 90, 98 calls
    // after it arrived.
    if (p > 0 && m_blankCount == 0)
    {
        m_heldPeak = p;
        m_blankCount = m_preBlank;
    }
    else if (p == 0 && m_blankCount > 0)
    {
        if (--m_blankCount == 0)
            newPeak = m_heldPeak;
    }
    else if (p > 0)
    {
        if (p > m_heldPeak)
        {
            m_heldPeak = p;
            m_blankCount = m_preBlank;
        }
        else if (--m_blankCount == 0)
            newPeak = m_heldPeak;
    }

    m_ddBuffer[m_ddIndex] = m_filter.RawDerivative(x);
    m_ddIndex = (m_ddIndex + 1) % kDerivativeLength;

    if (m_initCount < 8)
    {
        ++m_count;
        if (newPeak > 0)
            m_count = kWindowWidth;
        // The span is closed before newPeak is compared, so a peak on the 500th call counts
        // towards the next span.
        if (++m_secondCounter == 500)
        {
            m_secondCounter = 0;
            m_qrsbuf[m_initCount++] = m_secondMax;
            m_secondMax = 0;
            if (m_initCount == 8)
            {
                m_qmedian = Median(m_qrsbuf);
                m_nmedian = 0;
                m_rrmedian = 500;
                m_sbcount = 825;
                m_threshold = Thresh(m_qmedian, m_nmedian);
            }
        }
        if (newPeak > m_secondMax)
            m_secondMax = newPeak;
        return 0;
    }

    int result = 0;
    ++m_count;
    if (newPeak > 0)
    {
        // The baseline-shift test answers no shift.
        if (newPeak > m_threshold)
        {
            AcceptQrs(newPeak, m_count - kWindowWidth);
            m_count = kWindowWidth;
            result = kDelayAtDetection;
        }
        else
        {
            ShiftIn(m_noise, newPeak);
            m_nmedian = Median(m_noise);
            m_threshold = Thresh(m_qmedian, m_nmedian);
            // A rejected peak at least 180 samples after the last beat may still be a missed beat;
            // the largest is kept with its distance.
            if (newPeak > m_sbpeak && m_count - kWindowWidth >= 180)
            {
                m_sbpeak = newPeak;
                m_sbloc = m_count - kWindowWidth;
            }
        }
    }

    // No beat came in the expected time, so the best rejected peak is accepted at half the
    // threshold. The count is set as if it had been accepted on arrival: with m_count 700 and
    // m_sbloc 300 it becomes 400, and the returned delay is 599.
    if (m_count > m_sbcount && m_sbpeak > m_threshold / 2)
    {
        const int old = m_count;
        AcceptQrs(m_sbpeak, m_sbloc);
        m_count = old - m_sbloc;
        result = old - m_sbloc + 199;
    }

    if (++m_secondCounter == 500)
    {
        m_secondCounter = 0;
        m_relearn[m_relearnCount++] = m_secondMax;
        m_secondMax = 0;
        // AcceptQrs clears this count, so eight spans here mean 4000 samples without a beat. The
        // levels are then relearned from the largest recent peaks, since a signal that has become
        // smaller might never pass the old threshold.
        if (m_relearnCount == 8)
        {
            for (int i = 0; i < 8; ++i)
            {
                m_qrsbuf[i] = m_relearn[i];
                m_noise[i] = 0;
            }
            m_qmedian = Median(m_qrsbuf);
            m_nmedian = 0;
            m_rrmedian = 500;
            m_sbcount = 825;
            m_threshold = Thresh(m_qmedian, m_nmedian);
            m_relearnCount = 0;
            m_sbpeak = 0;
        }
    }
    // AcceptQrs has zeroed the maximum, so an accepted direct peak becomes the first entry of the
    // new span.
    if (newPeak > m_secondMax)
        m_secondMax = newPeak;
    return result;
}
