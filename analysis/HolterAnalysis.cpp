// Long-term beat analysis driver.
#include "analysis/HolterAnalysis.h"

#include "recording/Fclass.h"
#include "recording/ResultFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// 5000 entries are 10 seconds at 500 records a second. A beat is reported some 300 samples late or
// more, and its entry must still be held then.
constexpr int kHistory = 5000;
// One hour at 500 records a second: 3600 * 500.
constexpr int kHourRecords = 1800000;
constexpr int kCodeRow[][2] = {
    {1, HolterStatistics::kNormal},          {5, HolterStatistics::kVentricular},
    {8, HolterStatistics::kAtrialPremature}, {10, HolterStatistics::kVentricularEscape},
    {6, HolterStatistics::kFusion},          {13, HolterStatistics::kUnclassified}};

int RowOf(int code)
{
    for (const auto& c : kCodeRow)
        if (c[0] == code)
            return c[1];
    // A code without a row gives -1, and HourlyStatistics leaves such a list out.
    return -1;
}

int SampleOf(float value)
{
    // Stored units become whole microvolts: 100 gives 560.5 and so 560.
    const double v = static_cast<double>(value) * 5.6 + 0.5;
    // Converting a double that does not fit an int is undefined, and the negated test also catches
    // NaN, for which both comparisons are false.
    if (!(v > -2e9 && v < 2e9)) // NaN or out of range
        return 0;
    return static_cast<int>(v);
}
} // namespace

CHolterAnalysis::CHolterAnalysis()
{
    Reset();
}

void CHolterAnalysis::Reset()
{
    // The detector and the classifier are reset through a flag in their ordinary calls; the
    // results are ignored.
    m_detector.Detect(0, true);
    m_rrCounter = 0;
    int type, fid;
    m_classifier.Classify(m_picture, 0, 0, &type, &fid, true, nullptr);
    m_firstBeat = true;
    m_queueCount = 0;
    m_noise.Reset();
    std::fill(std::begin(m_ring), std::end(m_ring), 0);
    m_ringIndex = 0;
}

int CHolterAnalysis::BeatDetectAndClassify(int sample, int* beatType, int* beatMatch, BeatInfo* info)
{
    m_ring[m_ringIndex] = sample;
    m_ringIndex = (m_ringIndex + 1) % 1000;
    ++m_rrCounter;
    // Each waiting delay counts how far back its R wave lies, so all of them grow by one with each
    // sample.
    for (int i = 0; i < m_queueCount; ++i)
        ++m_queueDelay[i];
    if (const int d = m_detector.Detect(sample, false); d != 0 && m_queueCount < 10)
        m_queueDelay[m_queueCount++] = d;

    // A beat waits until its R wave is 300 samples back, by which time the 200 samples after it
    // that the picture needs are in the ring. 0 means that no beat is reported for this sample.
    if (m_queueCount == 0 || m_queueDelay[0] <= 299)
    {
        m_noise.Check(sample, 0, 0, 0, 0);
        return 0;
    }
    const int delay = m_queueDelay[0];
    // The counter also holds the samples that came after this R wave. With the counter at 1000 and
    // a delay of 300, the interval is 700 samples, and counting goes on from 300 for the next
    // beat.
    const int rr = m_rrCounter - delay;
    m_rrCounter = delay;
    int begin = 125, end = 150;
    if (const int dom = m_classifier.GetDominantType(); dom >= 0)
    {
        // The classifier counts in steps of five samples with R at step 40, or sample 200. A begin
        // of 25 means 75 samples before R, an end of 60 means 100 after it.
        begin = 200 - m_classifier.GetBeatBegin(dom) * 5;
        end = m_classifier.GetBeatEnd(dom) * 5 - 200;
    }
    const int noise = m_noise.Check(sample, delay, rr, begin, end);

    // The 500 samples from delay + 200 back (the newest sample is 0 back), averaged in fives: the R
    // wave lands at index 40.
    const int first = ((m_ringIndex - 1 - delay - 200) % 1000 + 1000) % 1000;
    // The start index was brought into 0 to 999 because a remainder can be negative in C++: with
    // m_ringIndex at 100 and a delay of 300, -401 becomes 599.
    for (int k = 0; k < 100; ++k)
    {
        int sum = 0;
        for (int j = 0; j < 5; ++j)
            sum += m_ring[(first + 5 * k + j) % 1000];
        m_picture[k] = sum / 5;
    }
    // The oldest beat leaves the queue and the others move up, so index 0 stays the next one due.
    for (int i = 1; i < m_queueCount; ++i)
        m_queueDelay[i - 1] = m_queueDelay[i];
    --m_queueCount;

    BeatInfo local;
    BeatInfo& bi = info ? *info : local;
    if (m_firstBeat)
    {
        // Not classified: it is still marked, as unclassified without a template.
        m_firstBeat = false;
        bi = BeatInfo{}; // no RR interval before it
        bi.type = CBeatClassifier::kNoType;
        *beatType = 13;
        *beatMatch = CBeatClassifier::kNoType;
        return delay;
    }
    int type, fid;
    *beatType = m_classifier.Classify(m_picture, rr, noise, &type, &fid, false, &bi);
    *beatMatch = type;
    // The result is a distance back from the newest sample; a positive fid moves the beat towards
    // that sample.
    return delay - fid;
}

bool CHolterAnalysis::WriteBack(Fclass* recording, const History& h, int& sinceBeat)
{
    // sinceBeat is -1 until the first beat: that beat has no interval before it.
    if (sinceBeat >= 0)
        ++sinceBeat;
    int16_t code = 0;
    uint16_t value = 0;
    // An entry without a beat is written as code 0 and value 0, which clears what an earlier
    // analysis left there.
    if (h.code != 0)
    {
        code = h.code;
        // Records are 2 ms apart, so 400 records give 800. For the first beat sinceBeat is -1, and
        // the clamp turns -2 into 0. Entries must arrive in recording order for the count to be
        // right.
        value = static_cast<uint16_t>(std::clamp(2 * sinceBeat, 0, 65535));
        sinceBeat = 0;
    }
    // Only changed records are written, so a pass over a day costs writes per beat, not per sample.
    if (code == h.storedCode && value == h.storedValue)
        return true;
    return recording->PatchCode(h.index, code, value) == 0;
}

bool CHolterAnalysis::AnalyzeRecording(const Progress& progress, int channel, Fclass* recording,
                                       BeatInfo* info, HolterStatistics* statistics, bool negative)
{
    if (channel < 0 || channel > 2 || !recording || !recording->IsOpen() || !statistics)
        return false;
    Reset();
    CBeatList& lists = m_classifier.Beats();
    lists.Clear();
    m_classifier.ClearVentricularCounts();
    statistics->ClearResults();
    m_pauses.clear();
    // The channel stays -1 unless the run reaches its end.
    m_channel = -1;
    DSP_RunningMean mean4;
    mean4.Step(0, 0, true);

    // The field of each channel choice: lead I is stored second, lead II first.
    static constexpr int kField[3] = {1, 0, 2};
    const int field = kField[channel];
    const int32_t count = recording->GetRecordCount();
    std::vector<History> history(kHistory);
    int held = 0, head = 0; // head: the next cell to fill
    int sinceBeat = -1;
    int beatNumber = 0;
    int lastPercent = 0;
    bool ok = true;
    int hour = -1;
    long long hourSum = 0;
    int hourBeats = 0;
    BeatInfo localInfo;
    BeatInfo& bi = info ? *info : localInfo;

    for (int32_t i = 1; i <= count && ok; ++i)
    {
        EcgRecord r;
        recording->GetRecord(r, static_cast<uint32_t>(i));
        // Markers enter neither the detector nor the history, so distances in the history count
        // signal records only; h.index keeps the true record number.
        if (r.code < 0)
            continue;
        const float v = r.Channel(field);
        int code = 0, templ = 0;
        const int g = BeatDetectAndClassify(SampleOf(v), &code, &templ, &bi);

        // Once the history is full, head is its oldest cell, which has to be written back before
        // the new record takes its place.
        if (held == kHistory)
            ok = WriteBack(recording, history[size_t(head)], sinceBeat);
        else
            ++held;
        history[size_t(head)] = History{0, r.code, r.value, 0, static_cast<uint32_t>(i), v};
        const int newest = head;
        head = (head + 1) % kHistory;

        // g counts back from the newest entry, so it has to point at an entry that is still held.
        if (g >= 1 && g < held)
        {
            int pos = (newest - g + kHistory) % kHistory;
            if (code == 1)
            {
                // The R wave is the extreme of the 48 entries from 12 before the found position,
                // never past the newest entry.
                const int from = std::min(12, held - 1 - g);
                // With g at 300 the search covers 12 entries before the found position to 35 after
                // it. Early in the recording, from shrinks to the number of older entries held.
                const int span = std::min(48, from + g + 1);
                int best = (pos - from + kHistory) % kHistory;
                for (int k = 0; k < span; ++k)
                {
                    const int c = (pos - from + k + kHistory) % kHistory;
                    const float a = history[size_t(c)].value, b = history[size_t(best)].value;
                    if (negative ? a < b : a > b)
                        best = c;
                }
                pos = best;
            }
            History& h = history[size_t(pos)];
            h.code = static_cast<int16_t>(code);
            h.templ = static_cast<int8_t>(templ);
            ++beatNumber;
            BeatRecord rec;
            rec.index = static_cast<int32_t>(h.index);
            rec.width = bi.width;
            rec.width2 = bi.beatWidth;
            rec.intervalType = static_cast<uint8_t>(bi.rhythm);
            rec.rrMs = bi.rrMs;
            rec.number = beatNumber;
            lists.Add(templ, rec, code);

            // The first beat has no interval before it and enters no figure.
            if (bi.rrMs > 0)
            {
                // The hour follows from the record number: record 3600000 opens hour 2. The sums
                // start again with each new hour.
                if (const int h0 = i / kHourRecords; h0 != hour)
                {
                    hour = h0;
                    hourSum = 0;
                    hourBeats = 0;
                }
                // The mean is stepped for hours past the table too, so it runs on without a gap.
                const int m4 = mean4.Step(bi.rrMs, 4, false);
                if (hour < HolterStatistics::kHours)
                {
                    // The first and last 5000 records, 10 seconds each, do not count towards the
                    // extremes, though they do enter the hourly mean.
                    if (i > 5000 && count - i > 5000)
                    {
                        statistics->maxRR[hour] = std::max(statistics->maxRR[hour], bi.rrMs);
                        // 0 stands for no value yet, so the first mean always replaces it.
                        if (statistics->minMeanRR[hour] == 0 || m4 < statistics->minMeanRR[hour])
                            statistics->minMeanRR[hour] = m4;
                    }
                    hourSum += bi.rrMs;
                    ++hourBeats;
                    statistics->meanRR[hour] = static_cast<int32_t>(hourSum / hourBeats);
                }
            }
        }

        // The product needs 64 bits: a day has 43.2 million records, and 100 times that overflows
        // an int.
        const int percent = static_cast<int>(std::min<long long>(100LL * i / count + 1, 100));
        if (percent > lastPercent)
        {
            lastPercent = percent;
            // A callback that returns false ends the run as a failure.
            if (progress && !progress(percent))
                ok = false;
        }
    }
    // The last entries get their codes too.
    const int oldest = (head - held + kHistory) % kHistory;
    for (int k = 0; k < held && ok; ++k)
        ok = WriteBack(recording, history[size_t((oldest + k) % kHistory)], sinceBeat);
    if (!ok)
    {
        // The lists are dropped, but codes already written back stay in the recording.
        lists.Clear();
        return false;
    }

    lists.MoveToArrays();
    for (int t = 0; t < CBeatClassifier::kMaxTypes; ++t)
    {
        auto& array = lists.Array(t);
        if (array.empty())
            continue;
        int normal = 0;
        for (const BeatRecord& b : array)
            normal += b.intervalType == 1;
        const int marked = lists.CodedUnclassified(t);
        const int ventricular = m_classifier.GetVentricularCount(t);
        // The largest count decides the template's class, and a tie keeps the earlier choice.
        // Counts of 40 normal, 50 marked and 45 ventricular give 13; with 60 ventricular the class
        // is 5.
        int cls = 1, best = normal;
        if (marked > best)
        {
            cls = 13;
            best = marked;
        }
        if (ventricular > best)
            cls = 5;
        m_classifier.SetBeatClass(t, cls);
        m_classifier.SetTypeCount(t, static_cast<int>(array.size()));
        if (cls == 13)
            for (BeatRecord& b : array)
                b.intervalType = 13;
    }
    statistics->beatCount = beatNumber;
    lists.FreeAll();
    m_channel = channel;
    if (progress)
        progress(0);
    return true;
}

void CHolterAnalysis::SortByRR(std::vector<BeatRecord>& records)
{
    // The stable sort keeps beats with equal intervals in their previous order.
    std::stable_sort(records.begin(), records.end(),
                     [](const BeatRecord& a, const BeatRecord& b) { return a.rrMs < b.rrMs; });
}

void CHolterAnalysis::HourlyStatistics(HolterStatistics* s)
{
    // This relies on the classes and arrays that AnalyzeRecording leaves behind, so it has to run
    // after it.
    std::memset(s->counts, 0, sizeof s->counts);
    const CBeatList& lists = m_classifier.Beats();
    for (int t = 0; t < CBeatList::kLists; ++t)
    {
        // The last list has no template class to ask for and counts as unclassified.
        const int cls = t == CBeatList::kLists - 1 ? 13 : m_classifier.GetBeatClass(t);
        const int row = RowOf(cls);
        if (row < 0)
            continue;
        for (const BeatRecord& b : lists.Array(t))
            if (b.index >= 0 && b.index / kHourRecords < HolterStatistics::kHours)
                ++s->counts[row][b.index / kHourRecords];
    }

    const int limit = m_detector.CoupletLimit();
    auto runs = [&](int cls, int coupletRow)
    {
        std::vector<BeatRecord> beats;
        for (int t = 0; t < CBeatClassifier::kMaxTypes; ++t)
            if (m_classifier.GetBeatClass(t) == cls)
                beats.insert(beats.end(), lists.Array(t).begin(), lists.Array(t).end());
        // The beats come template by template, so they are put back in time order before
        // neighbours are compared.
        std::stable_sort(beats.begin(), beats.end(),
                         [](const BeatRecord& a, const BeatRecord& b) { return a.index < b.index; });
        auto close = [&](int length, const BeatRecord& at)
        {
            const int h = at.index / kHourRecords;
            if (length < 2 || h < 0 || h >= HolterStatistics::kHours)
                return;
            // Three rows follow each other for runs of 2, 3 and 4 or more beats: a run of 7 goes
            // to the third.
            ++s->counts[coupletRow + std::min(length, 4) - 2][h];
        };
        int length = 0;
        for (size_t k = 0; k < beats.size(); ++k)
        {
            // Numbers that follow directly mean no beat of another class lies between. Numbers 10,
            // 11, 12 and 20 give a run of 3 if the intervals keep to the limit, then a new run of
            // 1.
            if (k > 0 && beats[k].number == beats[k - 1].number + 1 && beats[k].rrMs <= limit)
                ++length;
            else
            {
                if (k > 0)
                    close(length, beats[k]);
                length = 1;
            }
        }
        // The loop closes a run only when another begins, so the last one is closed here.
        if (!beats.empty())
            close(length, beats.back());
    };
    runs(5, HolterStatistics::kVentricularCouplets);
    runs(8, HolterStatistics::kAtrialCouplets);

    m_pauses.clear();
    for (int t = 0; t < CBeatList::kLists && m_pauses.size() < 10000; ++t)
        for (const BeatRecord& b : lists.Array(t))
        {
            // A pause is an interval of 2 seconds or more.
            if (b.rrMs < 2000)
                continue;
            m_pauses.push_back({b.rrMs, b.index, 0});
            if (m_pauses.size() >= 10000)
                break;
        }
    // The longest pauses come first, because only the first five go into the statistics.
    std::stable_sort(m_pauses.begin(), m_pauses.end(),
                     [](const HolterPause& a, const HolterPause& b) { return a.rrMs > b.rrMs; });
    for (int k = 0; k < 5; ++k)
    {
        if (k < static_cast<int>(m_pauses.size()))
        {
            s->pauses[k] = m_pauses[size_t(k)];
            // The record number becomes seconds from the start: index 1800000 adds 3600. startTime
            // is read here, so it must already be set.
            s->pauses[k].time = s->startTime + m_pauses[size_t(k)].index / 500;
        }
        else
            s->pauses[k] = HolterPause{};
    }
}
