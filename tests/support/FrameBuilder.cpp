// Test support: device words and framed streams.
#include "support/FrameBuilder.h"

namespace mvtest
{

uint16_t FrameBuilder::Word(int type, int subtype, int value)
{
    return static_cast<uint16_t>(((type & 3) << 14) | ((subtype & 3) << 12) | (value & 0x0FFF));
}

std::string FrameBuilder::Raw(const std::vector<uint16_t>& words)
{
    std::string out;
    for (uint16_t w : words)
    {
        out += static_cast<char>(w >> 8);
        out += static_cast<char>(w & 0xFF);
    }
    return out;
}

std::string FrameBuilder::Encode(const std::vector<uint16_t>& words)
{
    std::string out;
    for (const char ch : Raw(words))
    {
        const auto b = static_cast<uint8_t>(ch);
        if (b == 0xC0)
            out += "\xDB\xDC";
        else if (b == 0xDB)
            out += "\xDB\xDD";
        else if (b == 0x2B)
            out += "\xDB\xDE";
        else
            out += ch;
    }
    out += '\xC0';
    return out;
}

int FrameBuilder::NextSample(int channel)
{
    const long n = m_samples[channel - 1]++;
    if (sample)
        return sample(channel, n) & 0x0FFF;
    // Low bytes 0x00..0xFF in turn, so the escaped values 0xC0, 0xDB and 0x2B all occur.
    return static_cast<int>((channel == 1 ? 0x700 : 0x900) + (n % 256)) & 0x0FFF;
}

std::vector<uint16_t> FrameBuilder::DataWords(const DataFrameSpec& frameShape)
{
    std::vector<uint16_t> words;
    for (const char c : frameShape.text)
        words.push_back(Word(2, 0, static_cast<uint8_t>(c)));
    int channel = m_lastChannel == 0 ? 1 : 0;
    bool batteryMarked = false;
    const size_t channelEnd = frameShape.session >= 0 ? 61 : 63;
    while (words.size() < channelEnd)
    {
        int subtype = 0;
        if (channel == 0 && frameShape.button)
            subtype = 2;
        if (channel == 1 && frameShape.lowBattery && !batteryMarked)
        {
            subtype = 1;
            batteryMarked = true;
        }
        words.push_back(Word(channel, subtype, NextSample(channel + 1)));
        m_lastChannel = channel;
        channel = 1 - channel;
    }
    if (frameShape.session >= 0)
    {
        words.push_back(Word(0, 2, frameShape.session >> 12));
        words.push_back(Word(0, 3, frameShape.session & 0x0FFF));
    }
    m_counter = m_counter < 0 ? 0 : (m_counter + 1) % 4096;
    words.push_back(Word(3, frameShape.range - 1, m_counter));
    return words;
}

std::vector<uint16_t> FrameBuilder::ChannelWords(int n)
{
    std::vector<uint16_t> words;
    int channel = m_lastChannel == 0 ? 1 : 0;
    for (int i = 0; i < n; ++i)
    {
        words.push_back(Word(channel, 0, NextSample(channel + 1)));
        m_lastChannel = channel;
        channel = 1 - channel;
    }
    return words;
}

uint16_t FrameBuilder::DataFrameEnd(int range)
{
    m_counter = m_counter < 0 ? 0 : (m_counter + 1) % 4096;
    return Word(3, range - 1, m_counter);
}

std::vector<uint16_t> FrameBuilder::StatusWords(std::array<int, 13> status, int range)
{
    std::vector<uint16_t> words;
    for (int v : status)
        words.push_back(Word(2, 3, v));
    words.push_back(Word(3, range - 1, m_counter < 0 ? 0 : m_counter));
    return words;
}

std::vector<uint16_t> FrameBuilder::StatusWords(int word9, int word10, int word11, int range)
{
    std::array<int, 13> status{};
    status[9] = word9;
    status[10] = word10;
    status[11] = word11;
    status[12] = 0xAAA;
    return StatusWords(status, range);
}

std::vector<uint16_t> FrameBuilder::EventWords(int code, int range)
{
    std::vector<uint16_t> words = {Word(2, 3, 1), Word(2, 3, code), Word(2, 3, 0xAAA)};
    words.push_back(Word(3, range - 1, m_counter < 0 ? 0 : m_counter));
    return words;
}

std::string FrameBuilder::DataFrames(int n, const DataFrameSpec& frameShape)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += Data(frameShape);
    return out;
}

void FrameBuilder::DropFrames(int n)
{
    for (int i = 0; i < n; ++i)
        DataWords();
}

std::vector<uint16_t> FrameBuilder::Shorten(std::vector<uint16_t> words, int n)
{
    if (words.empty())
        return words;
    const uint16_t end = words.back();
    words.pop_back();
    words.resize(words.size() > static_cast<size_t>(n) ? words.size() - static_cast<size_t>(n) : 0);
    words.push_back(end);
    return words;
}

std::string FrameBuilder::Corrupt(std::string bytes, size_t at, uint8_t mask)
{
    if (at < bytes.size())
        bytes[at] = static_cast<char>(static_cast<uint8_t>(bytes[at]) ^ mask);
    return bytes;
}

} // namespace mvtest
