// Test support: builds device words and framed device streams, well-formed or damaged on request.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mvtest
{

// What one data frame carries besides its samples.
struct DataFrameSpec
{
    int range = 2;           // 1..4, reported in the frame end's subtype
    bool lowBattery = false; // the first channel-2 word reports a low battery
    bool button = false;     // every channel-1 word reports the button held
    std::string text;        // text characters at the start of the frame (an even count keeps it well-formed)
    int session = -1;        // 0..0xFFFFFF: the card's session id closes the frame (high then low 12 bits)

    static DataFrameSpec With(int range, bool lowBattery, bool button, std::string text = {})
    {
        DataFrameSpec s;
        s.range = range;
        s.lowBattery = lowBattery;
        s.button = button;
        s.text = std::move(text);
        return s;
    }
};

// Plays the device: keeps the 12-bit frame counter and the channel order across frames.
class FrameBuilder
{
public:
    static uint16_t Word(int type, int subtype, int value);
    // Words big-endian, 0xC0, 0xDB and 0x2B escaped, then the frame end byte.
    static std::string Encode(const std::vector<uint16_t>& words);
    // Raw bytes without escaping or frame end (for hand-made damage).
    static std::string Raw(const std::vector<uint16_t>& words);

    // 63 words (channel words alternating, counts one apart) and the frame end with the next counter;
    // with a session id, 61 channel words and the two session-id words.
    std::vector<uint16_t> DataWords(const DataFrameSpec& frameShape = {});
    // n channel words that continue the channel order and the samples, without a frame end.
    std::vector<uint16_t> ChannelWords(int n);
    // The frame end of a data frame: the next counter.
    uint16_t DataFrameEnd(int range = 2);
    // 13 status words (word 0 = 0, word 12 = 0xAAA unless given otherwise) and a frame end repeating the
    // counter.
    std::vector<uint16_t> StatusWords(std::array<int, 13> status, int range = 2);
    std::vector<uint16_t> StatusWords(int word9 = 0, int word10 = 0, int word11 = 0, int range = 2);
    // Three status words 1, code, 0xAAA and a frame end repeating the counter.
    std::vector<uint16_t> EventWords(int code, int range = 2);

    std::string Data(const DataFrameSpec& frameShape = {}) { return Encode(DataWords(frameShape)); }
    std::string Status(int word9 = 0, int word10 = 0, int word11 = 0)
    {
        return Encode(StatusWords(word9, word10, word11));
    }
    std::string Event(int code) { return Encode(EventWords(code)); }
    // n well-formed data frames in a row.
    std::string DataFrames(int n, const DataFrameSpec& frameShape = {});

    // A dropped frame: the counter moves on as if one had been sent.
    void DropFrames(int n = 1);
    // Removes n words before the frame end (a short frame).
    static std::vector<uint16_t> Shorten(std::vector<uint16_t> words, int n);
    // Flips bits of one byte of an encoded frame.
    static std::string Corrupt(std::string bytes, size_t at, uint8_t mask = 0xFF);

    // The counter of the last frame, -1 before any.
    int Counter() const { return m_counter; }
    void SetCounter(int counter) { m_counter = counter; }
    // The channel (0 or 1) of the last sample word built, -1 before any; the next frame starts with the
    // other. Hand-made frames that change the channel order set it to what they really ended with.
    int LastChannel() const { return m_lastChannel; }
    void SetLastChannel(int channel) { m_lastChannel = channel; }
    // Samples: value of channel (1 or 2) for its n-th sample; by default a ramp that hits every escaped byte.
    std::function<int(int channel, long n)> sample;

private:
    int NextSample(int channel);

    int m_counter = -1;
    int m_lastChannel = -1;
    long m_samples[2] = {0, 0};
};

} // namespace mvtest
