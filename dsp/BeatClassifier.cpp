// Beat classifier: beat measures, template matching and learning, dominance, post-classification, rules.
#include "dsp/BeatClassifier.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr int N = CBeatClassifier::kBeatLength;

// max - min of beat[i .. i+n-1] below 20; a stretch that leaves the picture is not flat.
bool Flat(const int* beat, int i, int n)
{
    if (i < 0 || i + n > N)
        return false;
    const auto [lo, hi] = std::minmax_element(beat + i, beat + i + n);
    return *hi - *lo < 20;
}

// Index 0 is the newest entry; running downwards keeps an entry from being overwritten before it
// is copied.
template <class T, int L> void ShiftIn(T (&h)[L], T v)
{
    for (int i = L - 1; i > 0; --i)
        h[i] = h[i - 1];
    h[0] = v;
}
} // namespace

// The stages build on each other: flat stretches on both sides, the steepest slopes, onset and
// offset walked outwards from those slopes, the isoelectric level, and last the limits of the
// whole beat. Single beats and templates both pass through here, so their widths are comparable.
void CBeatClassifier::AnalyzeBeat(const int* beat, int* onsetOut, int* offsetOut, int* isoLevel,
                                  int* beatBegin, int* beatEnd, int* amplitude)
{
    // The slope into sample i; 0 at both ends, so the walks below may test i = 0 or i = N without
    // reading outside the picture.
    auto D = [beat](int i) { return i > 0 && i < N ? beat[i] - beat[i - 1] : 0; };

    // Searching from late to early finds the flat stretch nearest the complex. isoStart is its
    // last sample, 39 for a stretch at 32; if no eight flat samples turn up, five will do.
    int isoStart = -1;
    for (int n = 32; n >= 1; --n)
        if (Flat(beat, n, 8))
        {
            isoStart = n + 7;
            break;
        }
    if (isoStart < 0)
    {
        // 4 can only mean that no stretch was found, as the search below gives at least 1 + 4 = 5.
        // The choice of the level relies on this.
        isoStart = 4;
        for (int n = 35; n >= 1; --n)
            if (Flat(beat, n, 5))
            {
                isoStart = n + 4;
                break;
            }
    }
    int isoEnd = N;
    for (int i = 40; i < N; ++i)
        if (Flat(beat, i, 5))
        {
            isoEnd = i;
            break;
        }

    int maxSlope = beat[25] - beat[24], maxPos = 25;
    int minSlope = 0, minPos = 25;
    for (int i = 25; i < 55; ++i)
    {
        const int s = D(i);
        if (s > maxSlope)
        {
            maxSlope = s;
            maxPos = i;
        }
        if (s < minSlope)
        {
            minSlope = s;
            minPos = i;
        }
    }
    // Slopes steeper than a quarter of the weaker extreme count as part of the complex: extremes
    // of 80 and -48 give d = 12 and c = -12.
    const int d = std::min(std::abs(minSlope), maxSlope) >> 2;
    const int c = -d;

    // First position from p going down (or up), at most n of them, that meets the test; -1 when none.
    auto lookBack = [](int p, int n, auto test)
    {
        for (int k = 0; k < n && p - k > 0; ++k)
            if (test(p - k))
                return p - k;
        return -1;
    };
    auto lookAhead = [](int p, int n, auto test)
    {
        for (int k = 0; k < n && p + k < N; ++k)
            if (test(p + k))
                return p + k;
        return -1;
    };
    auto back = [](int p, auto test)
    {
        while (p > 0 && test(p))
            --p;
        return p;
    };
    auto forward = [](int p, auto test)
    {
        while (p < N && test(p))
            ++p;
        return p;
    };

    int onset, offset;
    auto rising = [&](int i) { return D(i) > d; };
    auto falling = [&](int i) { return D(i) < c; };
    // With the rise first, the onset is sought from the steepest rise and the offset from the
    // steepest fall. Each edge may then jump a few samples to another slope, so that a notch or a
    // small opposite wave still belongs to the complex.
    if (maxPos < minPos)
    {
        int k = back(maxPos, rising);
        onset = k - 1;
        if (int l = lookBack(k, 5, rising); l >= 0)
            onset = back(l, rising) - 1;
        if (int m = lookBack(onset + 1, 4, [&](int i) { return -D(i) >= d; }); m >= 0)
            onset = back(m, [&](int i) { return -D(i) > d; }) - 1;
        int j = forward(minPos, falling);
        offset = j;
        if (int g = lookAhead(j, 4, falling); g >= 0)
            offset = forward(g, falling);
        if (int o = lookAhead(offset, 4, [&](int i) { return -D(i) <= c; }); o >= 0)
        {
            offset = forward(o, [&](int i) { return -D(i) < c; });
            if (int t = lookAhead(offset, 6, [&](int i) { return D(i) <= c; }); t >= 0)
                offset = forward(t, falling);
        }
    }
    else
    {
        int j = back(minPos, falling);
        onset = j - 1;
        if (int l = lookBack(j, 5, falling); l >= 0)
            onset = back(l, falling) - 1;
        if (int m = lookBack(onset + 1, 4, [&](int i) { return -D(i) <= c; }); m >= 0)
            onset = back(m, [&](int i) { return -D(i) < c; }) - 1;
        int k = forward(maxPos, rising);
        offset = k;
        if (int g = lookAhead(k, 4, rising); g >= 0)
            offset = forward(g, rising);
        if (int o = lookAhead(offset, 4, [&](int i) { return -D(i) >= d; }); o >= 0)
            offset = forward(o, [&](int i) { return -D(i) > d; });
    }
    // The walks can leave onset at -1 and offset at N, and both index beat from here on.
    onset = std::clamp(onset, 0, N - 1);
    offset = std::clamp(offset, 0, N - 1);

    int iso;
    // Without a flat stretch the level is read at the onset, if that lies past sample 4. Otherwise
    // it is read at isoStart, and an onset less than 5 samples after it, or before it, moves
    // there: with isoStart 30, 33 becomes 30 and 36 stays.
    if (isoStart == 4 && isoStart < onset)
        iso = beat[onset];
    else
    {
        if (onset - isoStart < 5)
            onset = isoStart;
        iso = beat[isoStart];
    }
    if (isoEnd - offset < 5)
        offset = std::min(isoEnd, N - 1);
    if (offset < onset)
        offset = onset;

    int lo = beat[onset], hi = beat[onset];
    for (int i = onset; i < offset; ++i)
    {
        lo = std::min(lo, beat[i]);
        hi = std::max(hi, beat[i]);
    }
    const int range = hi - lo;
    // An offset more than about 3/8 of the range below the onset is treated as still in a trough:
    // for a range of 200 the limit is 50 + 25 = 75. The steepest rise in the next 10 samples then
    // leads to the new offset, but the reported amplitude keeps the range measured before.
    if ((range >> 2) + (range >> 3) < beat[onset] - beat[offset])
    {
        int best = 0, bestPos = offset;
        for (int i = offset + 1; i <= offset + 10 && i < N; ++i)
            if (D(i) > best)
            {
                best = D(i);
                bestPos = i;
            }
        // The offset ends on the first sample whose rise is no longer above half the largest.
        offset = bestPos;
        while (offset < N - 1 && D(offset) > best / 2)
            ++offset;
    }

    int begin = -1;
    for (int m = 15; m >= 8; --m)
        if (Flat(beat, m - 8, 8))
        {
            begin = m;
            break;
        }
    // A stretch found at the first try may go on, so begin follows it up to 5 samples before the
    // onset. If none was found, begin moves right until eight flat samples end on it or it reaches
    // the onset.
    if (begin == 15)
        while (begin < onset - 5 && Flat(beat, begin - 7, 8))
            ++begin;
    else if (begin < 0)
    {
        begin = 7;
        while (begin < onset && !Flat(beat, begin - 7, 8))
            ++begin;
    }
    int end = N;
    for (int h = 70; h < N; ++h)
        if (Flat(beat, h, 8))
        {
            end = h;
            break;
        }

    *onsetOut = onset;
    *offsetOut = offset;
    *isoLevel = iso;
    *beatBegin = begin;
    *beatEnd = end;
    *amplitude = range;
}

namespace
{
int Magnitude(const int* x)
{
    const auto [lo, hi] = std::minmax_element(x + 25, x + 55);
    return *hi - *lo;
}

// The smallest summed difference over the shifts -4 .. 4 (the first on ties) and its shift.
int BestShift(const int* a, const int* b, double scale, int* shift)
{
    int best = 0, bestShift = 0;
    for (int s = -4; s <= 4; ++s)
    {
        // The mean difference is taken out first, so equal shapes on different baselines still
        // match; 30 is the number of samples from 25 to 54. With the shifts, b is read from 21 to
        // 58.
        int sum = 0;
        for (int i = 25; i < 55; ++i)
            sum = static_cast<int>(sum + a[i] - b[i + s] * scale);
        const int mean = sum / 30;
        int diff = 0;
        for (int i = 25; i < 55; ++i)
            diff = static_cast<int>(diff + std::fabs(a[i] - mean - b[i + s] * scale));
        if (s == -4 || diff < best)
        {
            best = diff;
            bestShift = s;
        }
    }
    if (shift)
        *shift = bestShift;
    return best;
}

// A flat picture matches another flat one exactly and nothing else.
double Ratio(int diff, double divisor)
{
    if (divisor <= 0)
        return diff == 0 ? 0.0 : 1000.0;
    return diff / divisor;
}
} // namespace

double CBeatClassifier::CompareBeats(const int* a, const int* b, int* shift)
{
    // b is scaled to the height of a, so only shape counts: the same shape at half the height
    // gives 0. The order of the arguments matters, as the divisor comes from a and the shift
    // places b against a.
    const int ma = Magnitude(a), mb = Magnitude(b);
    const double scale = mb != 0 ? static_cast<double>(ma) / mb : 1.0;
    return Ratio(BestShift(a, b, scale, shift), 2.0 * ma);
}

double CBeatClassifier::CompareBeats2(const int* a, const int* b, int* shift)
{
    // Without scaling, a difference in height counts too, which lets Classify separate beats of
    // one shape but different size.
    const int ma = Magnitude(a), mb = Magnitude(b);
    return Ratio(BestShift(a, b, 1.0, shift), static_cast<double>(ma) + mb);
}

int CBeatClassifier::HFNoiseCheck(const int* beat)
{
    int max = 0, min = 0;
    for (int i = 33; i <= 47; ++i)
    {
        max = std::max(max, beat[i]);
        min = std::min(min, beat[i]);
    }
    int ring[5] = {}, sum = 0, largest = 0;
    for (int j = 12; j <= 67; ++j)
    {
        // The second difference is small on smooth curves and large on jitter. sum holds the last
        // five, the ring giving back the one that drops out; sums ending at 35 to 51 are passed
        // over so that the complex itself does not count as noise.
        const int v = std::abs(beat[j] + beat[j - 2] - 2 * beat[j - 1]);
        sum += v - ring[j % 5];
        ring[j % 5] = v;
        if ((j < 35 || j > 51) && sum > largest)
            largest = sum;
    }
    // Below 4 the shifted divisor would be 0. Otherwise the noise is set against the height: a
    // largest sum of 100 on a range of 400 gives 1000 / 100 = 10.
    if (max - min < 4)
        return 0;
    return largest * 10 / ((max - min) >> 2);
}

CBeatClassifier::CBeatClassifier()
{
    Reset();
}

void CBeatClassifier::ClearVentricularCounts()
{
    std::fill(std::begin(m_vCount), std::end(m_vCount), 0);
}

void CBeatClassifier::Reset()
{
    // 13 stands for an undecided class, -1 for no type in the ring and no dominant type, and
    // kNoType for an empty place in the recent types. m_beats is not touched; Classify frees it
    // separately on a reset.
    std::memset(m_postClass, 0, sizeof m_postClass);
    std::memset(m_postRhythm, 0, sizeof m_postRhythm);
    m_postCalls = 0;
    m_lastWidth = 0;
    m_lastDomMatch = 0;
    m_lastPostRhythm = 0;
    m_domType = -1;
    std::fill(std::begin(m_recentRR), std::end(m_recentRR), 0);
    std::fill(std::begin(m_recentTypes), std::end(m_recentTypes), kNoType);
    m_runCount = 0;
    m_lastIso = 0;
    m_lastRhythmClass = 13;
    m_newTemplate = false;
    std::fill(std::begin(m_ringType), std::end(m_ringType), -1);
    std::fill(std::begin(m_ringNormal), std::end(m_ringNormal), 0);
    std::fill(std::begin(m_ringRhythm), std::end(m_ringRhythm), 0);
    std::fill(std::begin(m_domCount), std::end(m_domCount), 0);
    std::fill(std::begin(m_normalCount), std::end(m_normalCount), 0);
    m_rhythm13 = 0;
    m_ringIndex = 0;
    std::memset(m_templates, 0, sizeof m_templates);
    std::fill(std::begin(m_count), std::end(m_count), 0);
    std::fill(std::begin(m_vMerge), std::end(m_vMerge), 0);
    std::fill(std::begin(m_width), std::end(m_width), 0);
    std::fill(std::begin(m_class), std::end(m_class), 13);
    std::fill(std::begin(m_beatBegin), std::end(m_beatBegin), 0);
    std::fill(std::begin(m_beatEnd), std::end(m_beatEnd), 0);
    std::fill(std::begin(m_age), std::end(m_age), 0);
    std::fill(std::begin(m_amplitude), std::end(m_amplitude), 0);
    std::fill(std::begin(m_centre), std::end(m_centre), 0);
    std::fill(std::begin(m_vCount), std::end(m_vCount), 0);
    std::memset(m_matches, 0, sizeof m_matches);
    m_typeCount = 0;
    m_noise.Reset();
    m_rhythm.Reset();
}

void CBeatClassifier::MeasureType(int type)
{
    int onset, offset, iso, begin, end, amplitude;
    AnalyzeBeat(m_templates[type], &onset, &offset, &iso, &begin, &end, &amplitude);
    m_width[type] = offset - onset;
    m_centre[type] = (onset + offset) / 2;
    m_beatBegin[type] = begin;
    m_beatEnd[type] = end;
    m_amplitude[type] = amplitude;
}

int CBeatClassifier::NewBeatType(const int* beat)
{
    for (int t = 0; t < m_typeCount; ++t)
        ++m_age[t];
    int type;
    if (m_typeCount < kMaxTypes)
        type = m_typeCount++;
    else
    {
        // With all places taken, the type with the fewest beats is replaced, and among equal
        // counts the one matched longest ago. Its ring entries become -1, otherwise DomMonitor
        // would later subtract them from the counts of the new type.
        type = 0;
        for (int t = 1; t < kMaxTypes; ++t)
            if (m_count[t] < m_count[type] || (m_count[t] == m_count[type] && m_age[t] > m_age[type]))
                type = t;
        for (int i = 0; i < kDomLength; ++i)
            if (m_ringType[i] == type)
                m_ringType[i] = -1;
        m_domCount[type] = m_normalCount[type] = 0;
        m_beats.MoveToUnassigned(type);
    }
    std::copy(beat, beat + N, m_templates[type]);
    m_count[type] = 1;
    m_vMerge[type] = 0;
    m_class[type] = 13;
    m_age[type] = 0;
    m_vCount[type] = 0;
    // Zeros in the match history count as perfect matches, so a new type passes UniformMatches
    // until a value above 0.5 comes in.
    std::fill(std::begin(m_matches[type]), std::end(m_matches[type]), 0.0);
    std::fill(std::begin(m_postClass[type]), std::end(m_postClass[type]), 0);
    std::fill(std::begin(m_postRhythm[type]), std::end(m_postRhythm[type]), 0);
    MeasureType(type);
    return type;
}

void CBeatClassifier::UpdateBeatType(int type, const int* beat, double match, int shift)
{
    for (int t = 0; t < m_typeCount; ++t)
        m_age[t] = t == type ? 0 : m_age[t] + 1;
    int* tp = m_templates[type];
    for (int i = 0; i < N; ++i)
    {
        const int k = i + shift;
        if (k < 0 || k >= N)
            continue;
        // The second beat is averaged half and half, later ones with weight 1/8: a template sample
        // of 80 and a beat sample of 160 give 120 the first time and 90 afterwards. From a million
        // beats on the template stays fixed. The count is raised after the loop because the weight
        // depends on its old value.
        if (m_count[type] == 1)
            tp[i] = (tp[i] + beat[k]) >> 1;
        else if (m_count[type] < 1000000)
            tp[i] = (7 * tp[i] + beat[k]) >> 3;
    }
    MeasureType(type);
    ++m_count[type];
    ShiftIn(m_matches[type], match);
}

bool CBeatClassifier::UniformMatches(int type) const
{
    if (!Valid(type))
        return false;
    for (double m : m_matches[type])
        if (m > 0.5)
            return false;
    return true;
}

double CBeatClassifier::MeanMatch(int type) const
{
    if (!Valid(type))
        return 0;
    double s = 0;
    for (double m : m_matches[type])
        s += m;
    return s / 8;
}

// Joins type b into type a (the lower number); the types above b move down by one.
void CBeatClassifier::CombineTypes(int a, int b)
{
    // a must be below b, because a keeps its number while everything above b moves down. With a =
    // 1 and b = 3, references to 3 become 1 and those to 4 become 3, in the ring, the recent types
    // and m_domType alike. A new per-type array must join the copying loop below.
    int shift = 0;
    CompareBeats(m_templates[a], m_templates[b], &shift);
    const long long ca = m_count[a], cb = m_count[b];
    int merged[N];
    for (int i = 0; i < N; ++i)
    {
        // b is laid over a with the best shift and both are weighted by their beats: 80 from 6
        // beats and 40 from 2 give (480 + 80) / 8 = 70. The 64-bit counts keep the products from
        // overflowing.
        const int k = i + shift;
        const int vb = k >= 0 && k < N ? m_templates[b][k] : m_templates[a][i];
        merged[i] = ca + cb > 0 ? static_cast<int>((m_templates[a][i] * ca + vb * cb) / (ca + cb))
                                : m_templates[a][i];
    }
    std::copy(merged, merged + N, m_templates[a]);
    if (m_class[a] == 1 || m_class[b] == 1)
        m_class[a] = 1;
    else if (m_class[a] == 5 || m_class[b] == 5)
    {
        m_class[a] = 5;
        ++m_vMerge[a];
    }
    m_count[a] = static_cast<int>(std::min<long long>(ca + cb, 2000000000));
    m_vCount[a] += m_vCount[b];
    m_age[a] = std::min(m_age[a], m_age[b]);
    m_beats.Merge(a, b, m_typeCount);
    MeasureType(a);

    for (int i = 0; i < kDomLength; ++i)
    {
        if (m_ringType[i] == b)
            m_ringType[i] = a;
        else if (m_ringType[i] > b)
            --m_ringType[i];
    }
    m_domCount[a] += m_domCount[b];
    m_normalCount[a] += m_normalCount[b];
    for (int t = b; t + 1 < kMaxTypes; ++t)
    {
        std::copy(m_templates[t + 1], m_templates[t + 1] + N, m_templates[t]);
        m_count[t] = m_count[t + 1];
        m_vMerge[t] = m_vMerge[t + 1];
        m_width[t] = m_width[t + 1];
        m_class[t] = m_class[t + 1];
        m_beatBegin[t] = m_beatBegin[t + 1];
        m_beatEnd[t] = m_beatEnd[t + 1];
        m_age[t] = m_age[t + 1];
        m_amplitude[t] = m_amplitude[t + 1];
        m_centre[t] = m_centre[t + 1];
        m_vCount[t] = m_vCount[t + 1];
        std::copy(std::begin(m_matches[t + 1]), std::end(m_matches[t + 1]), m_matches[t]);
        std::copy(std::begin(m_postClass[t + 1]), std::end(m_postClass[t + 1]), m_postClass[t]);
        std::copy(std::begin(m_postRhythm[t + 1]), std::end(m_postRhythm[t + 1]), m_postRhythm[t]);
        m_domCount[t] = m_domCount[t + 1];
        m_normalCount[t] = m_normalCount[t + 1];
    }
    const int last = kMaxTypes - 1;
    // DomMonitor scans all kMaxTypes places, so counts left in the vacated last one could be taken
    // for a live type.
    m_count[last] = m_domCount[last] = m_normalCount[last] = m_vCount[last] = 0;
    m_class[last] = 13;
    for (int& t : m_recentTypes)
        if (t == b)
            t = a;
        else if (t > b && t < kNoType)
            --t;
    if (m_domType == b)
        m_domType = a;
    else if (m_domType > b)
        --m_domType;
    --m_typeCount;
}

void CBeatClassifier::BestMorphMatch(const int* beat, int* typeOut, double* matchOut, double* match2Out,
                                     int* shiftOut)
{
    // 1000 lies above the match limits in Classify, so with no types learned a beat cannot pass as
    // a known shape.
    if (m_typeCount == 0)
    {
        *typeOut = 0;
        *matchOut = 1000;
        *match2Out = 1000;
        *shiftOut = 0;
        return;
    }
    int best = -1, next = -1, bestShift = 0, nextShift = 0;
    double bestDiff = 1e30, nextDiff = 1e30;
    for (int t = 0; t < m_typeCount; ++t)
    {
        int s;
        const double v = CompareBeats(m_templates[t], beat, &s);
        if (v < bestDiff)
        {
            next = best;
            nextDiff = bestDiff;
            nextShift = bestShift;
            best = t;
            bestDiff = v;
            bestShift = s;
        }
        else if (v < nextDiff)
        {
            next = t;
            nextDiff = v;
            nextShift = s;
        }
    }
    // When two templates are close in shape, height decides between them. If they also resemble
    // each other, they are joined, provided the beat fits both in height or the second type has
    // had a poor match lately.
    if (bestDiff < 1.3 && nextDiff < 1.3 && m_typeCount >= 2 && next >= 0)
    {
        const double b2 = CompareBeats2(m_templates[best], beat, nullptr);
        const double n2 = CompareBeats2(m_templates[next], beat, nullptr);
        if (n2 < b2)
        {
            std::swap(best, next);
            std::swap(bestDiff, nextDiff);
            std::swap(bestShift, nextShift);
        }
        if (CompareBeats(m_templates[best], m_templates[next], nullptr) < 0.7 &&
            (std::max(b2, n2) < 1 || !UniformMatches(next)))
        {
            // The beat keeps the match value and shift of its choice; only its number may move down.
            const int lower = std::min(best, next), higher = std::max(best, next);
            CombineTypes(lower, higher);
            best = lower;
        }
    }
    *typeOut = best;
    *matchOut = bestDiff;
    *shiftOut = bestShift;
    *match2Out = CompareBeats2(m_templates[best], beat, nullptr);
}

int CBeatClassifier::GetDominantType() const
{
    // The most frequent type of class 1 wins. Only if there is none and the types hold more than
    // 300 beats together does the most frequent type of whatever class step in; until then callers
    // must cope with -1.
    int best = -1, total = 0;
    for (int t = 0; t < m_typeCount; ++t)
    {
        total += m_count[t];
        if (m_class[t] == 1 && (best < 0 || m_count[t] > m_count[best]))
            best = t;
    }
    if (best >= 0)
        return best;
    if (total > 300)
    {
        best = 0;
        for (int t = 1; t < m_typeCount; ++t)
            if (m_count[t] > m_count[best])
                best = t;
        return best;
    }
    return -1;
}

int CBeatClassifier::DomMonitor(int type, int rhythmClass, int width, int rr)
{
    // m_ringIndex points to the oldest of the last kDomLength beats, which leaves the counts
    // before the new one enters. Unused slots carry type -1 and rhythm 0, so nothing is subtracted
    // for them.
    const int i = m_ringIndex;
    if (m_ringType[i] >= 0)
    {
        --m_domCount[m_ringType[i]];
        if (m_ringNormal[i])
            --m_normalCount[m_ringType[i]];
    }
    if (m_ringRhythm[i] == 13)
        --m_rhythm13;
    const int previous = m_ringType[(i + kDomLength - 1) % kDomLength];
    const int twoBack = m_ringType[(i + kDomLength - 2) % kDomLength];
    m_ringRhythm[i] = rhythmClass;
    if (rhythmClass == 13)
        ++m_rhythm13;
    if (!Valid(type))
    {
        m_ringType[i] = -1;
        m_ringNormal[i] = 0;
    }
    else
    {
        m_ringType[i] = type;
        ++m_domCount[type];
        // A beat counts as normal if it is narrow, in rhythm class 1 and of the same type as the
        // one before, or if it comes very early but repeats the type two beats back. The factor
        // 500 / 100 turns picture samples into rr units: a template beginning at 10 gives 30 * 5 =
        // 150, or 300 ms.
        const bool normal = (rhythmClass == 1 && width < 13 && previous == type) ||
                            (rr < (40 - m_beatBegin[type]) * 500 / 100 && type == twoBack);
        m_ringNormal[i] = normal ? 1 : 0;
        if (normal)
            ++m_normalCount[type];
    }
    m_ringIndex = (i + 1) % kDomLength;

    int dom = -1, most = 0, mostTotal = 0;
    for (int t = 0; t < kMaxTypes; ++t)
    {
        if (m_normalCount[t] > most)
        {
            most = m_normalCount[t];
            dom = t;
        }
        mostTotal = std::max(mostTotal, m_domCount[t]);
    }
    // The type with the most normal beats stands only if no type has twice its beats in the ring
    // and more than half of its own are normal: 40 beats with 20 normal fail, with 21 they pass.
    // Testing most first matters, as dom is still -1 when most is 0.
    if (most == 0 || mostTotal / m_domCount[dom] > 1 || m_domCount[dom] / m_normalCount[dom] > 1)
        dom = GetDominantType();
    // Losing class 1 makes the type undecided again, so Classify can class it anew.
    for (int t = 0; t < kMaxTypes; ++t)
        if (m_domCount[t] > 10 && m_normalCount[t] == 0 && t != dom && m_class[t] == 1)
            m_class[t] = 13;
    m_domType = dom;
    return dom;
}

int CBeatClassifier::CheckPCRhythm(int type) const
{
    if (!Valid(type))
        return 13;
    // PostClassify files a beat's rhythm one beat late, so the newest beat of the type has no
    // entry yet; hence the count less one, up to 8.
    const int n = m_count[type] > 8 ? 8 : std::max(m_count[type] - 1, 0);
    int ones = 0;
    for (int k = 0; k < n; ++k)
        if (m_postRhythm[type][k] == 1)
            ++ones;
    if (ones > 6)
        return 1;
    // The number of ones allowed grows with the history: none in up to 3 entries, one in 4 to 6,
    // two in 7 or 8. A type with a single beat has n = 0 and also gives 5.
    if ((ones == 0 && n < 4) || (ones <= 1 && n > 3 && n < 7) || (ones <= 2 && n > 6))
        return 5;
    return 13;
}

int CBeatClassifier::CheckPostClass(int type) const
{
    if (!Valid(type))
        return 13;
    int first4 = 0, all = 0;
    for (int k = 0; k < 8; ++k)
        if (m_postClass[type][k] == 5)
        {
            ++all;
            if (k < 4)
                ++first4;
        }
    return first4 > 2 || all > 5 ? 5 : 13;
}

void CBeatClassifier::PostClassify(int domType, int width, double domMatch, int rhythmClass)
{
    // The beat judged here is the previous one, types[1], because the interval that follows it is
    // known only now; its own match and rhythm wait in m_lastDomMatch and m_lastPostRhythm. The
    // first three calls pass no judgement.
    if (m_postCalls < 3)
    {
        ++m_postCalls;
        m_lastWidth = width;
        m_lastDomMatch = 0;
        m_lastPostRhythm = 0;
        return;
    }
    const int* types = m_recentTypes;
    int dom = domType;
    if (types[0] == types[2] && types[1] != types[0] && Valid(types[0]) && types[0] != dom && Valid(dom) &&
        CompareBeats2(m_templates[types[0]], m_templates[dom], nullptr) < 2)
    {
        int ones = 0;
        for (int v : m_postRhythm[types[0]])
            ones += v == 1;
        if (ones > 6)
            dom = types[0];
    }
    const int d = types[1];
    if (Valid(d))
    {
        // r1 is the interval before the judged beat and r0 the one after it. e is the reference,
        // the latest interval between two neighbours of one type among the older beats; it stays 0
        // if there is none, and positive intervals then fail the timing tests.
        const int r0 = m_recentRR[0], r1 = m_recentRR[1];
        int e = 0;
        for (int i = 2; i <= 6; ++i)
            if (types[i] == types[i + 1])
            {
                e = m_recentRR[i];
                break;
            }
        int fives = 0;
        for (int v : m_postClass[d])
            fives += v == 5;
        // The 0 holds the place of the new entry, so indexes 1 and 2 below are the two entries
        // before it.
        ShiftIn(m_postClass[d], 0);
        ShiftIn(m_postRhythm[d], 0);
        const bool around = types[0] == dom && types[2] == dom;
        int h;
        // An early beat followed by a pause, between two dominant ones, gets 5: with e = 400, r1
        // up to 350 and r0 from 457. If the type was marked 5 often enough before, r1 below 375
        // and r0 above 425 suffice; a match value above 2.5 needs no timing at all.
        if (r1 <= e - (e >> 3) && r0 - (r0 >> 3) >= e && around && types[1] != dom)
            h = 5;
        else if ((r1 < e - (e >> 4) && e + (e >> 4) < r0 &&
                  ((m_postClass[d][1] == 5 && m_postClass[d][2] == 5) || fives > 5) && around && d != dom) ||
                 (around && m_lastDomMatch > 2.5))
            h = 5;
        else
            h = 13;
        m_postClass[d][0] = h;
        m_postRhythm[d][0] = (r1 < e - (e >> 3) && e < r0 - (r0 >> 3)) ? 5 : m_lastPostRhythm;
    }
    m_lastWidth = width;
    m_lastDomMatch = domMatch;
    m_lastPostRhythm = rhythmClass;
}

int CBeatClassifier::TempClass(int rhythmClass, int type, int width, int domWidth, int domType, int hf,
                               int noise, int blShift, double domMatch, int* rule) const
{
    struct Rule
    {
        int number;
        int code;
    };
    auto pick = [rule](int number, int code)
    {
        *rule = number;
        return code;
    };
    // The first rule that holds decides, so moving one changes the reach of those after it. Past
    // this line domType is a usable index and the answer is 1 or 5.
    if (domType < 0)
        return pick(1, 13);
    if (UniformMatches(domType) && rhythmClass == 5 && domMatch > 1 && Quiet())
        return pick(2, 5);
    if (width <= 6)
        return pick(3, 1);
    if (type == kNoType && rhythmClass != 5)
        return pick(5, 1);
    if (m_typeCount == kMaxTypes && Valid(type) && m_count[type] == 1 && rhythmClass == 13)
        return pick(6, 1);
    if (domMatch < 1.2 && rhythmClass == 1)
        return pick(7, 1);
    if (domMatch < 1.5 && CheckPCRhythm(type) == 1)
        return pick(8, 1);
    if (domMatch < 2 && rhythmClass != 5 && MeanMatch(domType) > 0.5)
        return pick(9, 1);
    if (domMatch > 2.5 && Valid(type) && m_count[type] > 2 && CheckPCRhythm(type) == 5 && Quiet())
        return pick(10, 5);
    // Width speaks for 5 only with low noise, a steady baseline and a type seen more than once.
    // Against a dominant width of 9 a width of 12 is enough; against 12 it takes 17.
    if (width > 8 && ((width - domWidth > 2 && domWidth < 11) || width - domWidth > 4) && hf < 45 &&
        noise < 14 && blShift < 100 && Valid(type) && m_count[type] > 1)
        return pick(11, 5);
    if (rhythmClass == 5 && Quiet())
        return pick(12, 5);
    if (rhythmClass == 1 && Quiet())
        return pick(14, 1);
    if (domWidth < width && domMatch > 3.5 && width > 7)
        return pick(15, 5);
    if (width <= 7)
        return pick(16, 1);
    if (width < domWidth + 2)
        return pick(17, 1);
    if (domMatch < 1.5)
        return pick(18, 1);
    if (hf < 76)
        return pick(20, 1);
    return pick(19, 1);
}

int CBeatClassifier::Classify(int* beat, int rr, int noise, int* typeOut, int* fidAdjust, bool reset,
                              BeatInfo* info)
{
    if (reset)
    {
        // This path returns before typeOut, fidAdjust and info are written, so they keep what the
        // caller had.
        Reset();
        m_beats.FreeAll();
        return 0;
    }
    int hf = HFNoiseCheck(beat);
    char rhythmNew = 0, rhythmPrevious = 0;
    const int rhythm = m_rhythm.Check(rr, &rhythmNew, &rhythmPrevious);
    int onset, offset, iso, begin, end, amplitude;
    AnalyzeBeat(beat, &onset, &offset, &iso, &begin, &end, &amplitude);
    BeatInfo local;
    BeatInfo& bi = info ? *info : local;
    bi.width = (end - begin) / 2 + 20;
    int blShift = std::abs(m_lastIso - iso);
    // The caller's samples are changed in place. Templates are built from such levelled beats, so
    // this has to come before the matching.
    for (int i = 0; i < N; ++i)
        beat[i] -= iso;

    int morph, shift;
    double match, match2;
    BestMorphMatch(beat, &morph, &match, &match2, &shift);
    // A very good match overrules the noise measures; rule 11 and the reported noise then see 0
    // too.
    if (match < 0.7)
        blShift = hf = noise = 0;

    int type;
    m_newTemplate = false;
    // The shape is known, but the rhythm is 5 and the size does not fit a type that has matched
    // evenly so far. Such a beat gets its own type instead of blurring the template.
    if (match < 1.3 && rhythm == 5 && UniformMatches(morph) && match2 > 0.9)
    {
        type = NewBeatType(beat);
        m_newTemplate = true;
        bi.pass = 1;
    }
    else if (match < 1.3 && match2 <= 2.5)
    {
        UpdateBeatType(morph, beat, match, shift);
        type = morph;
        bi.pass = 2;
    }
    else if (blShift > 99 || noise > 17 || hf > 74)
    {
        // With rhythm class 1 twice running, a noisy beat stays without a type, so it neither
        // alters a template nor takes up a place.
        if (m_lastRhythmClass == 1 && rhythm == 1)
        {
            type = kNoType;
            bi.pass = -1;
        }
        else
        {
            type = NewBeatType(beat);
            m_newTemplate = true;
            bi.pass = 4;
        }
    }
    else
    {
        type = NewBeatType(beat);
        m_newTemplate = true;
        bi.pass = 3;
    }

    // Merging, which renumbers types, happens only in BestMorphMatch above, so the number stored
    // here stays valid for the rest of the call. PostClassify expects the current beat at index 0,
    // so the shifts must come before it.
    ShiftIn(m_recentRR, rr);
    ShiftIn(m_recentTypes, type);
    m_lastRhythmClass = rhythm;
    m_lastIso = iso;

    int width, fid;
    if (type == kNoType)
    {
        width = offset - onset;
        fid = (offset + onset) / 2 - kFiducial;
    }
    else
    {
        width = m_width[type];
        fid = m_centre[type] - kFiducial;
        if (offset - onset < width && m_count[type] <= 4)
        {
            width = offset - onset;
            fid = (offset + onset) / 2 - kFiducial;
        }
    }
    // One picture sample is 5 units of the result: a centre 6 samples late gives 30, and 8 or more
    // reach the limit.
    fid = std::clamp(fid * 5, -40, 40);

    const int dom = DomMonitor(type, rhythm, width, rr);
    const int domWidth = dom >= 0 ? m_width[dom] : 0;
    double domMatch = 0;
    if (dom >= 0)
    {
        // match was computed before a new template existed, so for one the comparison is made
        // afresh.
        if (type == dom || type == kNoType)
            domMatch = m_newTemplate ? CompareBeats2(m_templates[dom], beat, nullptr) : match;
        else
            domMatch = CompareBeats2(m_templates[type], m_templates[dom], nullptr);
    }

    // This must run before TempClass and CheckPostClass, which read the histories it fills for the
    // previous beat.
    PostClassify(dom, width, domMatch, rhythm);
    int rule = 0;
    const int temp = TempClass(rhythm, type, width, domWidth, dom, hf, noise, blShift, domMatch, &rule);

    // An undecided type gets class 1 after three beats in a row that are not clearly wider than
    // the dominant type, or after six in a row while there is none. Failing that, a wide beat in
    // bigeminy gives 5 and rhythm class 1 gives 1; otherwise the type stays 13 and is tried again
    // with its next beat.
    if (Valid(type) && m_class[type] == 13)
    {
        m_runCount = 1;
        while (m_runCount < 8 && m_recentTypes[m_runCount] == m_recentTypes[0])
            ++m_runCount;
        if ((m_runCount > 2 && dom >= 0 && width < domWidth + 2) || (m_runCount > 5 && dom < 0))
            m_class[type] = 1;
        else if (m_rhythm.IsBigeminy() && rhythm == 5 && width > 7)
            m_class[type] = 5;
        else if (rhythm == 1)
            m_class[type] = 1;
    }

    // The class of the type goes first, then the vote of its post-classification history, and only
    // then the rule result for this single beat.
    int result = Valid(type) ? m_class[type] : 13;
    if (result == 13)
        result = CheckPostClass(type) == 5 ? 5 : temp;
    if (result == 5 && Valid(type))
        ++m_vCount[type];

    bi.noise = noise;
    bi.rrMs = rr * 2;
    bi.rhythm = rhythmNew;
    bi.previousRhythm = rhythmPrevious;
    bi.type = type;
    bi.beatWidth = width;
    bi.pass = rule;
    *typeOut = type;
    *fidAdjust = fid;
    return result;
}

void CBeatClassifier::SaveStore(Store& s) const
{
    // The store takes the templates with their counts, classes and measures, not the match, rhythm
    // or dominance histories. The size comes from m_templates, so Store must declare the same
    // dimensions.
    std::memcpy(s.templates, m_templates, sizeof m_templates);
    std::copy(std::begin(m_count), std::end(m_count), s.counts);
    std::copy(std::begin(m_width), std::end(m_width), s.widths);
    std::copy(std::begin(m_class), std::end(m_class), s.classes);
    std::copy(std::begin(m_beatBegin), std::end(m_beatBegin), s.beatBegin);
    std::copy(std::begin(m_beatEnd), std::end(m_beatEnd), s.beatEnd);
    std::copy(std::begin(m_age), std::end(m_age), s.age);
    std::copy(std::begin(m_amplitude), std::end(m_amplitude), s.amplitude);
    std::copy(std::begin(m_centre), std::end(m_centre), s.centre);
}

void CBeatClassifier::LoadStore(const Store& s)
{
    // State outside the store, such as the ring and the recent types, stays as it is.
    std::memcpy(m_templates, s.templates, sizeof m_templates);
    std::copy(std::begin(s.counts), std::end(s.counts), m_count);
    std::copy(std::begin(s.widths), std::end(s.widths), m_width);
    std::copy(std::begin(s.classes), std::end(s.classes), m_class);
    std::copy(std::begin(s.beatBegin), std::end(s.beatBegin), m_beatBegin);
    std::copy(std::begin(s.beatEnd), std::end(s.beatEnd), m_beatEnd);
    std::copy(std::begin(s.age), std::end(s.age), m_age);
    std::copy(std::begin(s.amplitude), std::end(s.amplitude), m_amplitude);
    std::copy(std::begin(s.centre), std::end(s.centre), m_centre);
}
