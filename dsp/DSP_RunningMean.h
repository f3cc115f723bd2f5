// Integer running mean over the last N values, with a ramp-up while fewer than N have been seen.
#pragma once

class DSP_RunningMean
{
public:
    static constexpr int kMaxWindow = 500;

    DSP_RunningMean() { Step(0, 0, true); }
    ~DSP_RunningMean() = default;

    // With reset true clears the object and returns 0; otherwise adds value and returns the mean of
    // the last min(count, n) values, truncated towards zero. The window is held inside 1..500, since
    // the ring has 500 cells and settings reach n unchecked.
    int Step(int value, int n, bool reset);

private:
    int m_count;
    int m_sum;
    int m_ring[kMaxWindow];
    int m_index;
};
