// Sample ring, envelope beat detector, smoothing rings, fourth-order filters and event queue.
#include "dsp/SampleRing.h"

#include <algorithm>
#include <cmath>

// Buffers samples in a ring, marks beats among them, and offers filters that keep their history in
// the object. Push adds at the head, DetectEnvelopeBeats walks on from the oldest unexamined
// entry, and Pop removes at the tail, so an entry carries a beat mark only if it was examined
// before being popped. The filters do not touch the ring; the caller passes values through them.
// The event queue is independent and holds back its newest entries.
void CFourthOrder::Reset()
{
    std::fill(std::begin(x), std::end(x), 0.0);
    std::fill(std::begin(y), std::end(y), 0.0);
}

CSampleRing::CSampleRing() : m_ring(kCapacity)
{
    Reset();
}

void CSampleRing::Reset()
{
    m_tail = m_head = m_count = m_examined = 0;
    m_position = 0;
    m_threshold = m_lastEnvelope = m_candidateEnvelope = 0;
    m_candidate = -1;
    // Far enough back for the first candidate to pass the distance test.
    m_lastBeat = -100000;
    m_sinceBeat = m_lastInterval = 0;
    std::fill(std::begin(m_ring20), std::end(m_ring20), 0.0f);
    std::fill(std::begin(m_ring5), std::end(m_ring5), 0.0f);
    std::fill(std::begin(m_ring100), std::end(m_ring100), 0.0f);
    m_i20 = m_i5 = m_i100 = 0;
    m_sum20 = m_sum100 = 0;
    m_mean.Step(0, 0, true);
    m_high.Reset();
    m_low.Reset();
}

int CSampleRing::Push(float first, float second, int tag, float sign)
{
    if (m_count >= kCapacity)
        return -1;
    m_ring[m_head] = Entry{first, second, 0, tag, sign};
    m_head = (m_head + 1) % kCapacity;
    return ++m_count;
}

int CSampleRing::Pop(Entry& out)
{
    if (m_count <= 0)
        return -1;
    out = m_ring[m_tail];
    m_tail = (m_tail + 1) % kCapacity;
    // m_examined counts from the tail and so shrinks with it, while m_position is absolute and
    // stays.
    if (m_examined > 0)
        --m_examined;
    return --m_count;
}

int CSampleRing::DetectEnvelopeBeats(bool negative)
{
    if (m_count <= 2000)
        return 0;
    // The newest 2000 entries wait, which keeps the look-ahead of 34 within the held ones: with
    // 2500 held, the first 500 are examined.
    const int limit = std::min(m_count - 2000, 8000);
    int beats = 0;
    for (; m_examined < limit; ++m_examined, ++m_position)
    {
        Entry& e = m_ring[(m_tail + m_examined) % kCapacity];
        const Entry& ahead = m_ring[(m_tail + m_examined + 34) % kCapacity];
        // The entry ahead still has the second value it was pushed with, as that is overwritten
        // only on examination. Examining an entry twice would feed envelope values back into the
        // product.
        const float envelope = std::fabs(e.first) * ahead.second / 100;
        e.second = envelope;
        if (envelope > m_lastEnvelope)
        {
            // A rise moves the candidate to the top of the slope and the threshold up to it.
            m_threshold = std::max(m_threshold, envelope);
            m_candidate = m_position;
            m_candidateEnvelope = envelope;
        }
        else if (envelope < m_lastEnvelope && m_candidate >= 0)
        {
            // A last interval of 500 asks for more than 200 entries between beats, one of 250 for
            // more than the minimum of 110.
            const int gap = (m_lastInterval >= 110 && m_lastInterval <= 1000)
                                ? std::max(110, static_cast<int>(m_lastInterval / 2.5))
                                : 110;
            const long long back = m_position - m_candidate;
            Entry& c = m_ring[(m_tail + m_examined - static_cast<int>(back) + kCapacity) % kCapacity];
            const bool signOk = negative ? c.sign < 0 : c.sign > 0;
            // The fall must exceed a quarter of the threshold less than 40 entries after the top,
            // and the top must still be in the ring. A failed test keeps the candidate for the
            // next falling entry.
            if (m_candidateEnvelope - envelope > m_threshold / 4 && m_candidate - m_lastBeat > gap &&
                back < 40 && back <= m_examined && signOk)
            {
                c.beat = 1;
                ++beats;
                m_lastInterval = static_cast<int>(std::min<long long>(m_candidate - m_lastBeat, 1000000));
                m_lastBeat = m_candidate;
                m_sinceBeat = 0;
                m_threshold = (m_threshold + m_candidateEnvelope) / 2;
                m_candidate = -1;
            }
        }
        // Every 1000 entries without a beat halve the threshold, and with it the fall that a beat
        // needs.
        if (++m_sinceBeat >= 1000)
        {
            m_threshold /= 2;
            m_sinceBeat = 0;
        }
        m_lastEnvelope = envelope;
    }
    return beats;
}

float CSampleRing::Mean20(float x)
{
    // The slot holds the value of 20 calls ago, zero at first: a 40 right after a reset gives 2.
    m_sum20 += x - m_ring20[m_i20];
    m_ring20[m_i20] = x;
    m_i20 = (m_i20 + 1) % 20;
    return m_sum20 / 20;
}

float CSampleRing::Difference5(float x)
{
    const float d = x - m_ring5[m_i5];
    m_ring5[m_i5] = x;
    m_i5 = (m_i5 + 1) % 5;
    return d;
}

float CSampleRing::Mean100(float x)
{
    m_sum100 += x - m_ring100[m_i100];
    m_ring100[m_i100] = x;
    m_i100 = (m_i100 + 1) % 100;
    return m_sum100 / 100;
}

static void Shift(CFourthOrder& f, double input)
{
    for (int i = 0; i < 4; ++i)
    {
        // Index 4 is the newest. After the shift y[3] is the previous output, and the caller must
        // still write y[4].
        f.x[i] = f.x[i + 1];
        f.y[i] = f.y[i + 1];
    }
    f.x[4] = input;
}

double CSampleRing::HighPass20Hz(double input)
{
    CFourthOrder& f = m_high;
    Shift(f, input / 1.390125419);
    const double* x = f.x;
    const double* y = f.y;
    // The input weights 1, -4, 6, -4, 1 add up to 0, so a constant input cancels. Later steps feed
    // back the truncated output.
    f.y[4] = std::trunc(x[0] + x[4] - 4 * (x[1] + x[3]) + 6 * x[2] - 0.5174781998 * y[0] +
                        2.4093428566 * y[1] - 4.2388639509 * y[2] + 3.3440678377 * y[3]);
    return f.y[4];
}

double CSampleRing::LowPass28Hz(double input)
{
    CFourthOrder& f = m_low;
    Shift(f, std::trunc(input) / 1590.277156);
    const double* x = f.x;
    const double* y = f.y;
    f.y[4] = std::trunc(x[0] + x[4] + 4 * (x[1] + x[3]) + 6 * x[2] - 0.3965020428 * y[0] +
                        1.9496958208 * y[1] - 3.6459986689 * y[2] + 3.0827437517 * y[3]);
    return f.y[4];
}

int CEventQueue::Push(const Event& e)
{
    if (m_count >= 134)
        return -1;
    m_entries[m_head] = e;
    m_head = (m_head + 1) % kEntries;
    return ++m_count;
}

int CEventQueue::Pop(Event& out)
{
    if (m_count <= 34)
        return -1;
    out = m_entries[m_tail];
    m_tail = (m_tail + 1) % kEntries;
    --m_count;
    // Ranges from -191 (35 held before the pop) to -92 (134 held), so success is negative too and
    // only -1 means refusal.
    return m_count - 225;
}
