// Input filter of one device channel: removes the baseline with the 0.05 Hz high-pass.
#pragma once

#include "dsp/DSP_HighPass.h"
#include "dsp/DSP_IntBandFilter.h"
#include "dsp/DSP_LowPass.h"
#include "dsp/DSP_Notch.h"

// Only the first baseline high-pass is stepped; the other sections keep their zero state, and the
// artifact flag and mains frequency are kept for the owners but do not change the output. The bank
// is never reset: its baseline estimate carries over for the life of its owner.
class DSP_FilterBank
{
public:
    DSP_FilterBank() = default;
    ~DSP_FilterBank() = default;

    double Step(double x) { return m_highPass0p05[0].Step(x); }

    bool m_bArtifact = false; // written by the owners, not consulted
    int m_nMains = 50;        // written by the owners (50, 60 or 0), not consulted

private:
    DSP_LowPass100Hz m_lowPass100[4];
    DSP_LowPass35Hz m_lowPass35[4];
    DSP_Notch50Hz m_notch50[4];
    DSP_Notch60Hz m_notch60[4];
    DSP_Notch100Hz m_notch100[2];
    DSP_HighPass0p05Hz m_highPass0p05[2];
    DSP_IntBandFilter m_intBand;
    DSP_HighPass0p8Hz m_highPass0p8[2];
};
