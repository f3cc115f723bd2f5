// Fixed-point band-pass (0.024 to 100 Hz) followed by a 50 Hz notch pair, on integer samples.
#pragma once

// Six stages scaled by 4096: four band-pass stages, the integer form of the 100 Hz low-pass with its
// pole just inside z = 1, then two 50 Hz notch stages. Each stage's result is shifted right by 12 bits
// arithmetically, so it is the floor of the quotient and a small negative value does not round to 0.
class DSP_IntBandFilter
{
public:
    static constexpr int kStages = 6;

    DSP_IntBandFilter() { Reset(); }
    ~DSP_IntBandFilter() = default;

    void Reset();
    int Step(int input);

private:
    int m_in[2];           // input of stage 1 at n-1 and n-2
    int m_out[kStages][3]; // output of each stage at n, n-1 and n-2
};
