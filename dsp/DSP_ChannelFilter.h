// Display filter of one lead: the artefact low-pass and the mains notch or band-stop.
#pragma once

#include "dsp/DSP_LowPass.h"
#include "dsp/DSP_Notch.h"

// Sections switched off by a setting are not stepped and keep their state, so switching a filter on
// again continues from where it stopped.
class DSP_ChannelFilter
{
public:
    DSP_ChannelFilter() = default;
    ~DSP_ChannelFilter() = default;

    double Step(double x)
    {
        if (m_bArtifact)
            x = m_lowPass35[3].Step(m_lowPass35[2].Step(m_lowPass35[1].Step(m_lowPass35[0].Step(x))));
        if (m_nMains == 50)
            x = m_notch50[1].Step(m_notch50[0].Step(x));
        else if (m_nMains == 60)
            x = m_notch60[1].Step(m_notch60[0].Step(x));
        return x;
    }

    // Clears the artefact low-pass only; the mains sections keep their history.
    void ResetLowPass()
    {
        for (DSP_LowPass35Hz& s : m_lowPass35)
            s.Reset();
    }

    bool m_bArtifact = false; // true switches the eighth-order 35 Hz low-pass on
    int m_nMains = 50;        // 50: 50 Hz notch pair, 60: 55 to 65 Hz band-stop pair, other: no mains filter

private:
    DSP_LowPass35Hz m_lowPass35[4];
    DSP_Notch50Hz m_notch50[4];
    DSP_Notch60Hz m_notch60[4];
};
