// RR-interval rhythm check of the beat classifier.
#include "dsp/BeatClassifier.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Labels each new interval by comparing it with up to seven earlier ones, kept newest first in
// m_rr with their labels in m_t. Check shifts both arrays, then branches on the label of the
// previous interval, which it may also change. Label 0 is undecided, 1 normal, 2 early, 3 follows
// a short one and 4 continues a short run; the results are 1, 5 or 13. Intervals must arrive in
// order, since each label steers the next decision.
bool Match(int a, int b)
{
    // The tolerance is a quarter of the mean of the two: 400 and 500 match (100 < 112), 400 and
    // 520 do not (120 against 115). Two zeros do not match.
    return std::abs(a - b) < ((a + b) >> 3);
}
bool Short(int a, int b)
{
    return a < b - (b >> 2);
}
// rr[0] is short against the mean of the first four normal-normal intervals among rr[1..6].
bool Short2(const int* rr, const int* t)
{
    int s = 0, n = 0;
    for (int j = 1; j <= 6 && n < 4; ++j)
        if (t[j] == 1)
        {
            s += rr[j];
            ++n;
        }
    if (n < 4)
        return false;
    for (int j = 1, k = 0; j <= 6 && k < 4; ++j)
        if (t[j] == 1)
        {
            ++k;
            // All four must lie within a sixteenth of their mean, and rr[0] more than an eighth
            // below it: with four of 400 the spread may be 25, and 349 is short while 350 is not.
            if (std::abs(rr[j] - (s >> 2)) > (s >> 6))
                return false;
        }
    return rr[0] < (s >> 2) - (s >> 5);
}
} // namespace

void CRhythmCheck::Reset()
{
    std::fill(m_rr, m_rr + 8, 0);
    std::fill(m_t, m_t + 8, 0);
    m_counter = 0;
    m_ready = false;
    m_bigeminy = false;
}

int CRhythmCheck::Check(int rr, char* newType, char* previousType)
{
    m_bigeminy = false;
    // The sixth call is the first to be judged, because the pattern tests read r[0] to r[5].
    if (m_counter < 6)
    {
        ++m_counter;
        if (m_counter == 6)
            m_ready = true;
    }
    for (int i = 7; i > 0; --i)
    {
        m_rr[i] = m_rr[i - 1];
        m_t[i] = m_t[i - 1];
    }
    m_rr[0] = rr;
    int* r = m_rr;
    int* t = m_t;
    int result = 13;
    if (!m_ready)
    {
        t[0] = 0;
        result = 13;
    }
    else if (t[1] == 0)
    {
        bool bigeminy = true;
        for (int i = 0; i <= 3 && bigeminy; ++i)
            bigeminy = Match(r[i], r[i + 2]) && !Match(r[i], r[i + 1]);
        if (Match(r[0], r[1]) && Match(r[1], r[2]))
        {
            t[0] = 1;
            result = 1;
        }
        else if (bigeminy)
        {
            m_bigeminy = true;
            if (r[0] < r[1])
            {
                t[0] = 2;
                t[1] = 3;
                result = 5;
            }
            else
            {
                t[0] = 3;
                t[1] = 2;
                result = 1;
            }
        }
        else if (Short(r[0], r[1]) && Match(r[1], r[2]) && Match(2 * r[2], r[3] + r[4]) &&
                 Match(r[4], r[0]) && Match(r[5], r[2]))
        {
            // Reached for example by 300, 500, 500, 700, 300, 500, newest first: the earlier short
            // interval and the long one after it add up to two normal ones.
            t[0] = 2;
            t[1] = 1;
            result = 5;
        }
        else
        {
            t[0] = 0;
            result = 13;
        }
    }
    else if (t[1] == 1)
    {
        bool done = false;
        // The mean test comes first because Match is looser: after a steady 400, 340 still matches
        // but lies below the limit of 350, so it goes on to the early case.
        if (!Short2(r, t))
        {
            if (Match(r[0], r[1]))
            {
                t[0] = 1;
                result = 1;
                done = true;
            }
            else if (!Short(r[0], r[1]))
            {
                t[0] = 0;
                result = 1;
                done = true;
            }
            else if (Match(r[0], r[2]) && t[2] == 1)
            {
                t[0] = 1;
                result = 1;
                done = true;
            }
        }
        if (!done)
        {
            if (r[1] < 750)
            {
                t[0] = 2;
                result = 5;
            }
            else
            {
                t[0] = 0;
                result = 13;
            }
        }
    }
    else if (t[1] == 2)
    {
        // Asks whether the previous interval was short against steady ones before it. This changes
        // only what a matching new interval means, 1 here and 4 below. The offset makes Short2
        // read up to index 7, the last element.
        if (Short2(r + 1, t + 1))
        {
            if (Match(r[0], r[1]))
            {
                t[0] = 1;
                result = 1;
            }
            else if (r[1] >= r[0])
            {
                t[0] = 0;
                result = 13;
            }
            else
            {
                t[0] = 3;
                result = 1;
            }
        }
        else if (Match(r[0], r[1]))
        {
            t[0] = 4;
            result = 5;
        }
        else if (r[1] >= r[0])
        {
            t[0] = 0;
            result = 13;
        }
        else
        {
            t[0] = 3;
            result = 1;
        }
    }
    else if (t[1] == 3)
    {
        int d = 0, e = 0;
        for (int i = 2; i <= 7; ++i)
            if (t[i] == 1)
            {
                d = r[i];
                break;
            }
        if (d && Match(r[0], d))
        {
            t[0] = 1;
            result = 1;
        }
        else
        {
            for (int j = 2; j <= 7; ++j)
                if (t[j] == 2)
                {
                    e = r[j];
                    break;
                }
            // With no normal interval in the history, the mean of the early and the following one
            // stands in: 300 and 500 give 400, so a new 310 is nearer to 300 and becomes 2.
            if (d == 0 && e != 0)
                d = (e + r[1]) >> 1;
            if (e && std::abs(d - r[0]) < std::abs(e - r[0]) && Match(d, r[0]))
            {
                t[0] = 1;
                result = 1;
            }
            else if (e && std::abs(e - r[0]) < std::abs(d - r[0]) && Match(e, r[0]))
            {
                t[0] = 2;
                result = 5;
            }
            else
            {
                t[0] = 0;
                result = 13;
            }
        }
    }
    else
    {
        if (Match(r[0], r[1]))
        {
            t[0] = 4;
            result = 5;
        }
        else if (Short(r[0], r[1]))
        {
            t[0] = 0;
            result = 13;
        }
        else
        {
            t[0] = 3;
            result = 1;
        }
    }
    if (newType)
        *newType = static_cast<char>(t[0]);
    // Read after the branches, so the caller also learns of a changed previous label.
    if (previousType)
        *previousType = static_cast<char>(t[1]);
    return result;
}
