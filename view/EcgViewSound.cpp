// The acoustic heart beat and the heart-rate alarm of a monitoring view.
#include "view/AcousticBeat.h"
#include "view/EcgView.h"

// An alarm takes precedence over the beat tone, and the beat is sounded only when no limit is
// broken.
void CEcgView::CheckHeartRateAlarm(int rate, bool noSignal)
{
    if (!m_bMonitoring || m_bEcgOpen)
        return;
    const bool checks = m_bHeartRateCheck || m_bHeartRateCheckLow;
    const bool low = m_bHeartRateCheckLow && rate < m_nLowerFrequency;
    const bool high = m_bHeartRateCheck && rate > m_nUpperFrequency;
    const bool lost = noSignal && checks;

    // A rate of -1 means no rate. It is handled before the limits count, since -1 would otherwise
    // pass as too low.
    if (rate == -1)
    {
        if (lost)
            AcousticBeat::Play(m_nDevice, 500, 2000, -1);
        return;
    }
    if (low || high || lost)
    {
        if (low || lost)
            AcousticBeat::Play(m_nDevice, 500, 2000, -1);
        else
            AcousticBeat::Play(m_nDevice, 2000, 2000, -1);
        return;
    }
    if (m_bAcousticBeat)
        AcousticBeat::Play(m_nDevice, 1000, 90, 1);
    else
        AcousticBeat::Stop(m_nDevice);
}

void CEcgView::OnAcousticHeartBeat()
{
    m_bAcousticBeat = !m_bAcousticBeat;
    // Silences a tone still playing; the next CheckHeartRateAlarm call acts on the new setting.
    AcousticBeat::Stop(m_nDevice);
}

void CEcgView::OnUpdateAcousticHeartBeat(ui::CCmdUI* cmdUI)
{
    cmdUI->SetCheck(m_bAcousticBeat ? 1 : 0);
}
