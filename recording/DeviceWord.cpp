// Status-word filing and frame kinds of the device stream.
#include "recording/DeviceWord.h"

void DeviceStatusWords::File(int value)
{
    const int index = m_nIndex++;
    const auto v = static_cast<uint16_t>(value);
    if (index <= 8)
    {
        // In an event frame the third word is the end mark: file it where a status frame keeps its own.
        if (index == 2 && m_words[0] != 0)
            m_words[12] = v;
        else
            m_words[index] = v;
    }
    else if (index == 9)
    {
        m_words[9] = static_cast<uint16_t>(v * 2);
    }
    else if (index == 10)
    {
        m_nSpeed = v & 0x7FF;
        m_nGps = m_words[9];
        m_words[11] = v;
    }
    else if (index == 11 || index == 12)
    {
        m_words[index] = v;
    }
}

DeviceFrame::Kind DeviceStatusWords::Kind() const
{
    if (m_nIndex == DeviceFrame::kStatusFrameWords && m_words[0] == 0 && m_words[12] == DeviceFrame::kEndMark)
        return DeviceFrame::Kind::Status;
    if (m_nIndex == DeviceFrame::kEventFrameWords && m_words[0] == 1 && m_words[1] >= 1 && m_words[1] <= 4 &&
        m_words[12] == DeviceFrame::kEndMark)
        return DeviceFrame::Kind::Event;
    return DeviceFrame::Kind::Data;
}
