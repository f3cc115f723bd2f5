// Frame checks and frame marks of the live device stream.
#include "recording/DeviceFrameDecoder.h"

#include <algorithm>

void DeviceFrameDecoder::Reset()
{
    m_bLowBattery = false;
    m_nLowBatteryScore = 0;
    m_bButtonHeld = false;
    m_nButtonFrames = 0;
    m_nCh1Words = m_nCh2Words = m_nTextWords = 0;
    m_nOrderErrors = 0;
    m_nLastCounter = -1;
    m_nLastWordType = -1;
    m_nTraceMarker = 0;
}

void DeviceFrameDecoder::StartReadPass()
{
    m_statusWords[9] = -1;
    m_nTraceSpeed = -1;
    m_nTraceGps = -1;
}

void DeviceFrameDecoder::ForgetButton()
{
    m_bButtonHeld = false;
    m_nButtonFrames = 0;
}

void DeviceFrameDecoder::TakeChannel1(int subtype)
{
    if (subtype == DeviceSubtype::kLowBattery)
        m_bLowBattery = true;
    if (m_nLastWordType != -1 && m_nLastWordType != 1)
        ++m_nOrderErrors;
    m_nLastWordType = 0;
    ++m_nCh1Words;
    if (subtype == 2 || subtype == 3)
        m_bButtonHeld = true;
}

void DeviceFrameDecoder::TakeChannel2(int subtype)
{
    if (subtype == DeviceSubtype::kLowBattery)
        m_bLowBattery = true;
    if (m_nLastWordType != -1 && m_nLastWordType != 0)
        ++m_nOrderErrors;
    m_nLastWordType = 1;
    ++m_nCh2Words;
}

void DeviceFrameDecoder::TakeAuxiliary(int subtype, int value, bool mobileService)
{
    if (subtype == DeviceSubtype::kTextCharacter)
    {
        ++m_nTextWords;
        if (m_nDeviceTextLength < 254 && value <= 255)
            m_deviceText[m_nDeviceTextLength++] = char(value);
        return;
    }
    if (subtype != DeviceSubtype::kStatusWord || !mobileService)
        return;
    int index = m_nStatusIndex++;
    if (index <= 8)
    {
        if (index == 2 && m_statusWords[0] != 0)
            m_statusWords[12] = value;
        else
            m_statusWords[index] = value;
    }
    else if (index == 9)
        m_statusWords[9] = value * 2;
    else if (index == 10)
    {
        m_nSpeedValue = value & 0x7FF;
        m_nGpsValue = m_statusWords[9];
        m_statusWords[11] = value;
    }
    else if (index == 11)
        m_statusWords[11] = value;
    else if (index == 12)
        m_statusWords[12] = value;
}

DeviceFrameDecoder::FrameEnd DeviceFrameDecoder::TakeFrameEnd(int subtype, int counter, bool recording,
                                                              int range)
{
    FrameEnd end;
    bool faulty = false;
    int w = 0;
    int p = 0;
    // The first frame after a reset is accepted whatever it is: the link may have joined the stream in
    // the middle of a frame, and a status or event frame has no earlier counter to repeat. Judging it
    // would give a false gap record, a gap mark and a lost-signal alarm.
    const bool first = m_nLastCounter == -1;
    if (first)
        m_nOrderErrors = 0;
    const bool statusFrame = m_nStatusIndex == DeviceFrame::kStatusFrameWords && m_statusWords[0] == 0 &&
                             m_statusWords[12] == DeviceFrame::kEndMark;
    const bool eventFrame = m_nStatusIndex == DeviceFrame::kEventFrameWords && m_statusWords[0] == 1 &&
                            m_statusWords[1] >= 1 && m_statusWords[1] <= 4 &&
                            m_statusWords[12] == DeviceFrame::kEndMark;
    if (statusFrame)
    {
        if (!first)
            m_nLastCounter = DeviceFrame::PreviousCounter(m_nLastCounter);
        m_bStatusFrame = true;
    }
    else if (eventFrame)
    {
        if (!first)
            m_nLastCounter = DeviceFrame::PreviousCounter(m_nLastCounter);
        int e = m_statusWords[1];
        if (e >= 1 && e <= 4)
            m_bEvent[e - 1] = true;
    }
    else if (!first)
    {
        if (!DeviceFrame::DataFrameWellFormed(m_nCh1Words, m_nCh2Words, m_nTextWords))
        {
            faulty = true;
            w = m_nCh1Words + m_nCh2Words + m_nTextWords;
        }
    }
    if (!DeviceFrame::CounterInOrder(m_nLastCounter, counter))
    {
        faulty = true;
        p = m_nLastCounter;
    }

    if (recording)
    {
        auto marker = [&](int16_t code, int32_t a, int32_t b, int32_t c, uint16_t value)
        {
            EcgRecord& r = end.markers[size_t(end.markerCount++)];
            r.SetChannelInt(0, a);
            r.SetChannelInt(1, b);
            r.SetChannelInt(2, c);
            r.code = code;
            r.value = value;
        };
        if (m_nOrderErrors >= 1)
        {
            m_bStatusFrame = false;
            faulty = true;
            marker(ecg::CODE_ORDER_ERROR, w, p, counter, uint16_t(m_nOrderErrors));
        }
        else if (faulty)
        {
            marker(ecg::CODE_PACKET_ERROR, w, p, counter, 0);
            m_bStatusFrame = false;
        }
        else
        {
            if (m_bLowBattery)
                marker(ecg::CODE_LOW_BATTERY, 0, 0, counter, 0);
            if (m_bStatusFrame)
                marker(ecg::CODE_STATUS, int32_t(uint16_t(m_statusWords[11])), 0,
                       int32_t(uint16_t(m_nGpsValue)), uint16_t(m_nSpeedValue));
            else
                for (int e = 0; e < 4; ++e)
                    if (m_bEvent[e])
                    {
                        marker(int16_t(ecg::CODE_EVENT_1 - e), 0, 0, 0, 0);
                        break;
                    }
        }
    }
    else if (faulty)
        m_bStatusFrame = false;

    if (!faulty)
    {
        if (m_bStatusFrame)
        {
            m_nTraceMarker = 155;
            m_nTraceSpeed = uint16_t(m_nSpeedValue);
            m_nTraceGps = uint16_t(m_nGpsValue);
        }
        else
            for (int e = 0; e < 4; ++e)
                if (m_bEvent[e])
                {
                    m_nTraceMarker = 154 - e;
                    break;
                }
        if (range != subtype + 1 && ++m_nRangeMismatch > 5)
            end.resendMode = true;
    }
    else
    {
        m_bLowBattery = false;
        m_bButtonHeld = false;
        m_nTraceMarker = 1;
        m_nRangeMismatch = 0;
        m_bStatusFrame = false;
        for (bool& e : m_bEvent)
            e = false;
    }

    if (m_bLowBattery)
    {
        m_bLowBattery = false;
        m_nLowBatteryScore = std::min(m_nLowBatteryScore + 125, 250);
    }
    else if (!faulty && m_nLowBatteryScore > 0)
        --m_nLowBatteryScore;
    end.batteryOk = m_nLowBatteryScore < 131 ? 1 : 0;

    if (m_bButtonHeld)
    {
        m_bButtonHeld = false;
        m_nButtonFrames = std::min(m_nButtonFrames + 1, 5);
    }
    else
        m_nButtonFrames = 0;

    m_nCh1Words = m_nCh2Words = m_nTextWords = 0;
    m_nStatusIndex = 0;
    m_nOrderErrors = 0;
    m_nLastCounter = counter;
    for (bool& e : m_bEvent)
        e = false;
    m_bStatusFrame = false;

    if (m_nButtonFrames > 3)
    {
        m_nButtonFrames = 0;
        end.buttonPressed = true;
    }
    end.faulty = faulty;
    return end;
}

DeviceFrameDecoder::SampleMarks DeviceFrameDecoder::TakeSampleMarks()
{
    SampleMarks marks{m_nTraceMarker, m_nTraceSpeed, m_nTraceGps};
    m_nTraceMarker = 0;
    m_nTraceSpeed = -1;
    m_nTraceGps = -1;
    return marks;
}

int DeviceFrameDecoder::ReadText(char* destination)
{
    int n = m_nDeviceTextLength >= 255 ? 0 : m_nDeviceTextLength;
    int i = 0;
    for (; i < n && m_deviceText[i] != '\r' && m_deviceText[i] != '\0'; ++i)
        destination[i] = m_deviceText[i];
    destination[i] = '\0';
    m_nDeviceTextLength = 0;
    return n;
}
