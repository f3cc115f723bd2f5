// Further building blocks of the long-term analysis: a sample ring with an envelope beat detector, its
// smoothing rings and fourth-order filters, and a bounded event queue.
#pragma once

#include "dsp/DSP_RunningMean.h"

#include <vector>

// Fourth-order recursive section in direct form, its coefficients as designed for 500 samples per second.
struct CFourthOrder
{
    double x[5] = {}, y[5] = {};
    void Reset();
};

class CSampleRing
{
public:
    static constexpr int kCapacity = 10000;

    struct Entry
    {
        float first = 0;
        float second = 0;
        int beat = 0;
        int tag = 0;
        float sign = 0;
    };

    CSampleRing();

    // Both return the count afterwards; push refuses when full, pop when empty (returning -1).
    int Push(float first, float second, int tag, float sign);
    int Pop(Entry& out);
    int Count() const { return m_count; }
    // The entry at offset i from the oldest.
    const Entry& At(int i) const { return m_ring[(m_tail + i) % kCapacity]; }

    // Marks beats (flag 1) on the envelope of the held entries not yet examined; returns the beats marked.
    int DetectEnvelopeBeats(bool negative);

    float Mean20(float x);
    float Difference5(float x);
    float Mean100(float x);
    // 20 Hz high-pass and 28 Hz low-pass, fourth order, results truncated to integer values.
    double HighPass20Hz(double x);
    double LowPass28Hz(double x);
    void Reset();

private:
    std::vector<Entry> m_ring;
    int m_tail = 0, m_head = 0, m_count = 0;
    int m_examined = 0;       // entries from the tail already examined by the envelope detector
    long long m_position = 0; // absolute number of the next entry to examine
    float m_threshold = 0, m_lastEnvelope = 0, m_candidateEnvelope = 0;
    long long m_candidate = -1, m_lastBeat = -100000;
    int m_sinceBeat = 0, m_lastInterval = 0;
    float m_ring20[20] = {}, m_ring5[5] = {}, m_ring100[100] = {};
    int m_i20 = 0, m_i5 = 0, m_i100 = 0;
    float m_sum20 = 0, m_sum100 = 0;
    DSP_RunningMean m_mean;
    CFourthOrder m_high, m_low; // per object, so two analyses never share filter state
};

// A queue of at most 134 events; it gives them back only while more than 34 are held.
class CEventQueue
{
public:
    static constexpr int kEntries = 359;

    struct Event
    {
        float time = 0;
        float value = 0;
        int a = 0;
        int b = 0;
    };

    // The count afterwards, or -1 when refused.
    int Push(const Event& e);
    // count - 225 after a pop, or -1 when refused.
    int Pop(Event& out);
    int Count() const { return m_count; }
    int Query() const { return 0; }

private:
    Event m_entries[kEntries];
    int m_head = 0, m_tail = 0, m_count = 0;
};
