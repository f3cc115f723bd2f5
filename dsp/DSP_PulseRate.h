// Pulse-rate detector: one pulse per window of 128 absolute values, reported in beats per minute.
#pragma once

class DSP_PulseRate
{
public:
    static constexpr int kWindow = 128;

    DSP_PulseRate();
    ~DSP_PulseRate() = default;

    // Adds one sample (2 ms); returns the rate when a pulse is recognised, else 0. No pulse is looked
    // for until more than 120 samples have passed since the last one, so rates stay below 248.
    int Step(double x);

private:
    double m_ring[kWindow]; // absolute input values; 0 until written
    int m_index;
    int m_count; // samples since the last recognised pulse
};
