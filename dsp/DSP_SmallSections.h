// Small per-sample helpers: first difference, means of four and ten, 31-sample delays, frame-counter check.
#pragma once

// First difference: x[n] - x[n-1].
class DSP_Difference
{
public:
    DSP_Difference() { Reset(); }
    ~DSP_Difference() = default;

    void Reset() { m_previous = m_current = 0.0; }

    double Step(double input)
    {
        m_previous = m_current;
        m_current = input;
        return m_current - m_previous;
    }

private:
    double m_previous;
    double m_current;
};

// Mean of the last four inputs, summed oldest first.
class DSP_Mean4
{
public:
    DSP_Mean4() { Reset(); }
    ~DSP_Mean4() = default;

    void Reset()
    {
        m_x[0] = m_x[1] = m_x[2] = m_x[3] = 0.0;
        m_last = 0.0;
    }

    double Step(double input)
    {
        m_x[0] = m_x[1];
        m_x[1] = m_x[2];
        m_x[2] = m_x[3];
        m_x[3] = input;
        m_last = (((m_x[0] + m_x[1]) + m_x[2]) + m_x[3]) / 4;
        return m_last;
    }

private:
    double m_x[4]; // oldest first
    double m_last;
};

// Mean of the last ten inputs, summed newest first.
class DSP_Mean10
{
public:
    DSP_Mean10() { Reset(); }
    ~DSP_Mean10() = default;

    void Reset()
    {
        for (double& q : m_q)
            q = 0.0;
    }

    double Step(double input)
    {
        m_q[0] = input;
        double sum = 0.0;
        for (int i = 0; i < 10; ++i)
            sum += m_q[i];
        for (int i = 9; i > 0; --i)
            m_q[i] = m_q[i - 1];
        return sum / 10;
    }

private:
    double m_q[10];
};

// Delay line that returns the input of 31 calls earlier (62 ms), 0 before that. Kept as a ring, so a
// step moves no cells.
class DSP_Delay33
{
public:
    DSP_Delay33() { Reset(); }
    ~DSP_Delay33() = default;

    void Reset()
    {
        for (double& c : m_ring)
            c = 0.0;
        m_index = 0;
    }

    double Step(double input)
    {
        m_ring[m_index] = input;
        m_index = (m_index + 1) % kLength;
        return m_ring[m_index];
    }

private:
    static constexpr int kLength = 32; // the current input and the 31 before it
    double m_ring[kLength];
    int m_index;
};

// The same 31-sample delay on integers; its cells start at 1, so it returns 1 for the first 31 calls.
class DSP_IntDelay33
{
public:
    DSP_IntDelay33() { Reset(); }
    ~DSP_IntDelay33() = default;

    void Reset()
    {
        for (int& c : m_cell)
            c = 1;
    }

    double Step(int input)
    {
        m_cell[0] = input;
        for (int i = 32; i > 0; --i)
            m_cell[i] = m_cell[i - 1];
        return static_cast<double>(m_cell[32]);
    }

private:
    int m_cell[33];
};

// Checks that a 12-bit frame counter advanced by one, wrapping from 4095 to 0.
class DSP_FrameCounterCheck
{
public:
    DSP_FrameCounterCheck() { Reset(); }
    ~DSP_FrameCounterCheck() = default;

    void Reset() { m_previous = m_current = 0; }

    bool Step(int input)
    {
        m_previous = m_current;
        m_current = input;
        // Compared in 64 bits so that a counter of INT_MAX cannot overflow.
        return static_cast<long long>(input) == static_cast<long long>(m_previous) + 1 ||
               (input == 0 && m_previous == 4095);
    }

private:
    int m_previous;
    int m_current;
};
