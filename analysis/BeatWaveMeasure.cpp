// Single-beat delineation.
#include "analysis/BeatWaveMeasure.h"

#include "recording/Fclass.h"

#include <algorithm>
#include <cmath>
#include <vector>

CBeatWaveMeasure::CBeatWaveMeasure() = default;

// Puts the wanted sample in the middle of the window where the recording allows it. Sample 5000
// starts the window at record 3976 with the centre at 1024; sample 500 starts it at record 1 with
// the centre at 499.
bool CBeatWaveMeasure::LoadWindow(int sample, Fclass* recording)
{
    m_sample = sample;
    m_windowStart = 0;
    m_windowEnd = kWindow - 1;
    for (Entry& e : m_window)
        e = Entry{};
    m_loaded = 0;
    const int count = recording ? recording->GetRecordCount() : 0;
    const int first = std::max(sample - kWindow / 2, 1);
    // Near the end of the recording fewer records remain: with 4000 records and first at 2476, n
    // is 1525.
    const int n = std::clamp(count - first + 1, 0, kWindow);
    m_centre = std::clamp(sample - first, 0, std::max(n - 1, 0));
    if (n <= 0)
    {
        // m_loaded is still 0 here, which makes a later Measure return before it looks for any
        // wave.
        m_windowEnd = 0;
        return false;
    }
    m_loaded = n;
    m_windowEnd = n - 1;
    // The filter keeps state between steps, so without the reset the previous window would run
    // into this one.
    m_lowPass.Reset();
    for (int k = 0; k < n; ++k)
    {
        EcgRecord r;
        recording->GetRecord(r, static_cast<uint32_t>(first + k));
        // Markers carry integers in their channel fields; they count as no signal.
        const float v = r.code < 0 ? 0.0f : r.Channel(0);
        m_window[k].filtered = std::isfinite(v) ? v : 0.0f;
    }
    // The first and last entries are left out of the filtering and keep their raw values.
    for (int k = 1; k < n - 1; ++k)
        m_window[k].filtered = static_cast<float>(m_lowPass.Step(m_window[k].filtered));
    return true;
}

// True when the n entries from i are flat: their values span less than 20 units, about 112
// microvolts at the scale Measure uses, and no slope after the first entry reaches 2. A stretch
// that leaves the loaded entries is never flat.
bool CBeatWaveMeasure::Isoelectric(int i, int n) const
{
    if (i < 0 || i + n > m_loaded || n <= 0)
        return false;
    float lo = m_window[i].filtered, hi = lo, diff = 0;
    for (int k = i; k < i + n; ++k)
    {
        lo = std::min(lo, m_window[k].filtered);
        hi = std::max(hi, m_window[k].filtered);
        if (k > i)
            diff = std::max(diff, m_window[k].absDiff);
    }
    return hi - lo < 20 && diff < 2;
}

float CBeatWaveMeasure::Median(int i, int n) const
{
    // A negative start is moved to 0 without shortening n, so a stretch near the window's start
    // reaches further right instead.
    i = std::max(i, 0);
    n = std::min(n, m_loaded - i);
    if (n <= 0)
        return 0;
    std::vector<float> v;
    for (int k = i; k < i + std::max(n, 2) && k < m_loaded; ++k)
        v.push_back(m_window[k].filtered);
    std::sort(v.begin(), v.end());
    // The averaging below needs two values, so a single one is returned as it is. For 250 entries
    // it takes the 125th and 126th in sorted order.
    if (v.size() == 1)
        return v[0];
    const size_t m = std::max<size_t>(v.size() / 2, 1);
    return (v[m - 1] + v[m]) / 2;
}

void CBeatWaveMeasure::Mark(int pos, int16_t mark)
{
    // Positions of -1, meaning not found, are ignored here, so callers need not test them. An
    // entry holds one mark, and a later one replaces it.
    if (pos >= 0 && pos < kWindow)
        m_window[pos].mark = mark;
}

// The R wave of the largest slope lobe within from .. to: the extreme farther from the baseline.
int CBeatWaveMeasure::MainPeak(int from, int to)
{
    from = std::clamp(from, m_windowStart, m_windowEnd);
    to = std::clamp(to, m_windowStart, m_windowEnd);
    if (from > to)
        return -1;
    int p = from;
    for (int k = from; k <= to; ++k)
        if (m_window[k].smoothAbsDiff > m_window[p].smoothAbsDiff)
            p = k;
    // The median over 250 entries around the steepest point stands for the baseline, because a
    // short, tall QRS hardly moves it.
    const float baseline = Median(p - 125, 250);
    const float half = m_window[p].smoothAbsDiff / 2;
    // The lobe is widened on both sides while the smoothed slope stays over half its maximum; only
    // the extremes inside it can become the peak.
    int a = p, b = p;
    while (a > m_windowStart && m_window[a - 1].smoothAbsDiff > half)
        --a;
    while (b < m_windowEnd && m_window[b + 1].smoothAbsDiff > half)
        ++b;
    int hi = a, lo = a;
    for (int k = a; k <= b; ++k)
    {
        if (m_window[k].filtered > m_window[hi].filtered)
            hi = k;
        if (m_window[k].filtered < m_window[lo].filtered)
            lo = k;
    }
    return std::fabs(m_window[lo].filtered - baseline) > std::fabs(m_window[hi].filtered - baseline) ? lo
                                                                                                     : hi;
}

void CBeatWaveMeasure::FindR()
{
    m_difference.Reset();
    m_mean10.Reset();
    m_lowPass.Reset();
    // The slope found at entry i is stored at i - 1, so the last two entries of the window receive
    // none.
    for (int i = m_windowStart + 1; i < m_windowEnd; ++i)
    {
        const float d = static_cast<float>(std::fabs(m_difference.Step(m_window[i].filtered)));
        m_window[i - 1].absDiff = d;
        m_window[i - 1].smoothAbsDiff = static_cast<float>(m_mean10.Step(d));
    }
    // At 2 ms an entry, the beat is looked for within 250 ms on either side of the requested
    // sample.
    const int r = MainPeak(m_centre - 125, m_centre + 125);
    if (r < 0)
        return;
    m_rPeak = r;
    m_rValue = m_window[r].filtered;
    m_centre = r;
    Mark(r, kR);
    const float atR = m_window[r].smoothAbsDiff;

    // A neighbouring beat: the slope lobe beyond 125 samples that rises over half of R's and falls again.
    auto neighbour = [&](int step) -> int
    {
        const int startAt = r + step * 125;
        const int limit = step < 0 ? m_windowStart : m_windowEnd;
        if ((step < 0 && startAt <= limit) || (step > 0 && startAt >= limit))
            return -1;
        float running = m_window[startAt].smoothAbsDiff;
        int candidate = -1;
        bool armed = false;
        for (int j = startAt + step; step < 0 ? j >= limit : j <= limit; j += step)
        {
            const float v = m_window[j].smoothAbsDiff;
            // With a slope of 40 at R, a lobe has to pass 20 to arm the search. If it then peaks
            // at 30, the first slope under 15 ends the scan, and MainPeak picks the wave between
            // there and the starting point.
            if (v > running)
            {
                running = v;
                candidate = j;
                armed = armed || running > atR / 2;
            }
            else if (armed && v < running / 2)
                return step < 0 ? MainPeak(j, startAt) : MainPeak(startAt, j);
        }
        return candidate; // no stop: the last candidate stands
    };
    const int previous = neighbour(-1);
    const int next = neighbour(+1);
    // The window spans at least 125 entries on each side and widens to the midpoint towards a more
    // distant neighbour. With R at 1024 and the next beat at 1624, the end becomes 1324 instead of
    // 1149.
    int start = r - 125, end = r + 125;
    if (previous >= 0 && (previous + r) / 2 < r - 125)
        start = (previous + r) / 2;
    if (next >= 0 && (next + r) / 2 > r + 125)
        end = (next + r) / 2;
    // The window stays inside what was loaded.
    m_windowStart = std::clamp(start, 0, std::max(m_loaded - 1, 0));
    m_windowEnd = std::clamp(end, m_windowStart, std::max(m_loaded - 1, 0));
}

void CBeatWaveMeasure::QrsBounds()
{
    if (m_rPeak < 0)
        return;
    // The scan runs back from R to the nearest flat stretch of 10 entries, and the onset is the
    // entry just after it: flat from 980 to 989 gives 990. A stretch found only at the window
    // start leaves no room for a baseline, so the onset stays -1.
    for (int a = m_rPeak - 10; a >= m_windowStart; --a)
        if (Isoelectric(a, 10))
        {
            if (a > m_windowStart)
            {
                m_qrsOnset = a + 10;
                m_baseBeforeQrs = Median(m_windowStart, m_qrsOnset - m_windowStart);
                Mark(m_qrsOnset, kQrsOnset);
            }
            break;
        }
    // Forward, the stretch has to be flat for 25 entries, or 50 ms, and its first entry is the end
    // of the QRS.
    for (int i = m_rPeak; i < m_windowEnd; ++i)
        if (Isoelectric(i, 25))
        {
            if (i + 25 < m_windowEnd)
            {
                m_qrsEnd = i;
                m_baseAfterQrs = Median(i, m_windowEnd - i);
                Mark(i, kQrsEnd);
            }
            break;
        }
}

void CBeatWaveMeasure::FindP()
{
    if (m_qrsOnset < 0)
        return;
    // The flat stretch before the QRS is skipped first. If it reaches the window start there is no
    // P wave; otherwise the highest value left of it is taken.
    int i = m_qrsOnset - 10;
    while (i > m_windowStart && Isoelectric(i, 10))
        --i;
    if (i <= m_windowStart)
        return;
    int p = m_windowStart;
    for (int k = m_windowStart; k <= i; ++k)
        if (m_window[k].filtered > m_window[p].filtered)
            p = k;
    m_pPeak = p;
    m_pValue = m_window[p].filtered;
    Mark(p, kP);
}

void CBeatWaveMeasure::PBounds()
{
    if (m_pPeak < 0 || m_qrsOnset < 0)
        return;
    int b = m_qrsOnset - 10;
    while (b > m_pPeak && Isoelectric(b, 10))
        --b;
    m_pEnd = b;
    Mark(b, kPEnd);

    // Going left from the peak, the slope first grows; this stops at the entry where it has begun
    // to shrink again.
    int o = m_pPeak;
    while (o > m_windowStart && !(m_window[o].absDiff < m_window[o + 1].absDiff))
        --o;
    m_pOnset = o;
    // The first comparison is with the slope at the peak, each later one with the entry to the
    // right.
    float compared = m_window[m_pPeak].absDiff;
    for (int k = o - 1; k >= m_windowStart; --k)
    {
        if (m_window[k].absDiff < compared)
        {
            m_pOnset = k;
            break;
        }
        compared = m_window[k].absDiff;
    }
    // An onset at the window start has no entries before it for a median, so that single value
    // serves as the base.
    if (m_pOnset > m_windowStart)
    {
        Mark(m_pOnset, kPOnset);
        m_pBase = Median(m_windowStart, m_pOnset - m_windowStart);
    }
    else
        m_pBase = m_window[m_windowStart].filtered;
}

void CBeatWaveMeasure::FindT()
{
    if (m_qrsEnd < 0)
        return;
    int hi = m_qrsEnd, lo = m_qrsEnd;
    for (int k = m_qrsEnd; k <= m_windowEnd; ++k)
    {
        if (m_window[k].filtered > m_window[hi].filtered)
            hi = k;
        if (m_window[k].filtered < m_window[lo].filtered)
            lo = k;
    }
    // The extreme farther from the baseline wins, so an inverted T wave is found too; a tie goes
    // to the upper one.
    m_tPeak =
        std::fabs(m_window[lo].filtered - m_baseAfterQrs) > std::fabs(m_window[hi].filtered - m_baseAfterQrs)
            ? lo
            : hi;
    m_tValue = m_window[m_tPeak].filtered;
    Mark(m_tPeak, kT);
}

void CBeatWaveMeasure::TEnd()
{
    if (m_tPeak < 0)
        return;
    // From the peak the slope is followed up to its maximum, and the end is the first smaller
    // slope after the entry that broke the rise. Slopes of 0.1, 0.5, 0.9, 0.7 and 0.6 from the
    // peak put the end at the fifth.
    float a = m_window[m_tPeak].absDiff;
    int k = m_tPeak + 1;
    while (k < m_windowEnd && m_window[k].absDiff >= a)
        a = m_window[k++].absDiff;
    for (++k; k < m_windowEnd; ++k)
    {
        if (m_window[k].absDiff < a)
        {
            m_tEnd = k;
            Mark(k, kTEnd);
            m_baseAfterT = Median(k, m_windowEnd - k);
            break;
        }
        a = m_window[k].absDiff;
    }
    if (m_qrsEnd >= 0)
    {
        // The midpoint is only the fallback; the last entry before the T peak within 3 units of
        // the baseline replaces it.
        m_stPoint = (m_qrsEnd + m_tPeak) / 2;
        for (int s = m_qrsEnd; s < m_tPeak; ++s)
            if (std::fabs(m_window[s].filtered - m_baseAfterQrs) <= 3)
                m_stPoint = s;
    }
}

// The order is fixed: FindR computes the slopes and narrows the window, FindP and PBounds need the
// QRS onset, and FindT and TEnd need its end and baseline. With detect false the slopes are not
// computed again, so the same window must have been measured with detect true before.
void CBeatWaveMeasure::Measure(bool detect)
{
    for (Entry& e : m_window)
        e.mark = 0;
    m_qrsOnset = m_qrsEnd = m_pOnset = m_pEnd = m_stPoint = m_tEnd = -1;
    if (detect)
        m_rPeak = m_pPeak = m_tPeak = -1;
    if (m_loaded <= 0)
        return;
    if (detect)
        FindR();
    else
    {
        Mark(m_rPeak, kR);
        Mark(m_pPeak, kP);
        Mark(m_tPeak, kT);
    }
    QrsBounds();
    if (detect)
        FindP();
    PBounds();
    if (detect)
        FindT();
    TEnd();

    m_displayLength = (m_windowEnd - m_windowStart) * 1.3;
    int hi = m_windowStart, lo = m_windowStart;
    for (int k = m_windowStart; k <= m_windowEnd; ++k)
    {
        if (m_window[k].filtered > m_window[hi].filtered)
            hi = k;
        if (m_window[k].filtered < m_window[lo].filtered)
            lo = k;
    }
    m_largest = m_window[hi].filtered;
    m_smallest = m_window[lo].filtered;
    m_displayPeakToPeak = std::fabs(m_largest - m_smallest) * 1.2;

    // An entry lasts 2 ms, so a QRS from 990 to 1035 takes 90 ms.
    if (m_qrsOnset >= 0 && m_qrsEnd >= 0)
        m_qrsDuration = (m_qrsEnd - m_qrsOnset) * 2;
    // A unit is 5.6 microvolts: a height of 200 units gives 1.12 mV.
    if (m_qrsOnset >= 0)
        m_rAmplitude = std::fabs(m_rValue - m_baseBeforeQrs) * 5.6f / 1000;
    if (m_pOnset >= 0)
        m_pAmplitude = std::fabs(m_pValue - m_pBase) * 5.6f / 1000;
    if (m_pEnd >= 0 && m_pOnset >= 0)
        m_pDuration = (m_pEnd - m_pOnset) * 2;
    if (m_pEnd >= 0 && m_qrsOnset >= 0 && m_pOnset >= 0)
        m_prInterval = (m_qrsOnset - m_pOnset) * 2;
    if (m_tEnd >= 0 && m_qrsOnset >= 0)
        m_qtInterval = (m_tEnd - m_qrsOnset) * 2;
}
