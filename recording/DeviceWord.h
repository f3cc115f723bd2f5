// The device stream: framing bytes, 16-bit device words, the unframer, frame kinds and device commands.
#pragma once

#include <array>
#include <cstdint>

// Framing bytes of the device stream.
namespace DeviceStream
{
constexpr uint8_t kFrameEnd = 0xC0;
constexpr uint8_t kEscape = 0xDB;
// The byte after an escape: stands for the frame end, the escape itself, or '+'.
constexpr uint8_t kEscapedFrameEnd = 0xDC;
constexpr uint8_t kEscapedEscape = 0xDD;
constexpr uint8_t kEscapedPlus = 0xDE;
// '+' is escaped on the wire so that a run of them never reaches a modem as its command sequence.
constexpr uint8_t kPlus = 0x2B;
// Unescaped bytes that count for one frame (64 words).
constexpr int kMaxFrameBytes = 128;
} // namespace DeviceStream

// Word types, bits 15-14 of a device word.
enum DeviceWordType : int
{
    kChannel1Word = 0,
    kChannel2Word = 1,
    kAuxiliaryWord = 2,
    kFrameEndWord = 3,
};

// Subtypes with a meaning of their own.
namespace DeviceSubtype
{
constexpr int kLowBattery = 1;    // channel 1 or 2
constexpr int kButtonHeld = 2;    // channel 1, 2 or 3
constexpr int kTextCharacter = 0; // auxiliary
constexpr int kStatusWord = 3;    // auxiliary
} // namespace DeviceSubtype

// One 16-bit word of the device stream: type (2 bits), subtype (2 bits), value (12 bits).
struct DeviceWord
{
    uint16_t m_nWord = 0;

    constexpr DeviceWord() = default;
    constexpr explicit DeviceWord(uint16_t word) : m_nWord(word) {}
    static constexpr DeviceWord Make(int type, int subtype, int value)
    {
        return DeviceWord(
            static_cast<uint16_t>(((type & 3) << 14) | ((subtype & 3) << 12) | (value & 0x0FFF)));
    }

    constexpr int Type() const { return m_nWord >> 14; }
    constexpr int Subtype() const { return (m_nWord >> 12) & 3; }
    constexpr int Value() const { return m_nWord & 0x0FFF; }
    // A frame-end word carries the device's measuring range (1..4) in its subtype.
    constexpr int Range() const { return Subtype() + 1; }
    constexpr bool IsChannelWord() const { return Type() == kChannel1Word || Type() == kChannel2Word; }
    constexpr bool IsButtonHeld() const
    {
        return Type() == kChannel1Word && (Subtype() == 2 || Subtype() == 3);
    }
    constexpr bool IsLowBattery() const { return IsChannelWord() && Subtype() == DeviceSubtype::kLowBattery; }
};

// The unframing state of one byte source: turns the escaped, framed byte stream into words.
// Bytes of a frame are paired high byte first; pairing restarts at every frame end.
class DeviceUnframer
{
public:
    // Called when a link connects or a file is opened.
    void Reset()
    {
        m_nState = kIdle;
        m_nCount = 0;
    }

    // Takes one byte; returns true with the word when the byte completed one.
    bool Take(uint8_t byte, uint16_t& word)
    {
        switch (m_nState)
        {
        case kIdle:
            if (byte == DeviceStream::kFrameEnd)
            {
                m_nCount = 0;
                return false;
            }
            if (byte == DeviceStream::kEscape)
            {
                m_nState = kAfterEscape;
                return false;
            }
            m_nState = kInFrame;
            return Pair(byte, word);
        case kAfterEscape:
            m_nState = kInFrame;
            if (m_nCount >= DeviceStream::kMaxFrameBytes)
                return false;
            return Pair(Unescape(byte), word);
        case kInFrame:
            if (byte == DeviceStream::kFrameEnd)
            {
                m_nState = kIdle;
                m_nCount = 0;
                return false;
            }
            if (byte == DeviceStream::kEscape)
            {
                m_nState = kAfterEscape;
                return false;
            }
            if (m_nCount < DeviceStream::kMaxFrameBytes)
                return Pair(byte, word);
            // Over-long frame: drop the byte and start pairing afresh.
            m_nState = kIdle;
            m_nCount = 0;
            return false;
        default:
            m_nState = kIdle;
            m_nCount = 0;
            return false;
        }
    }

    // Runs the state machine over a byte source until one word is complete. nextByte(bool& got) returns
    // the next byte with got true, or got false when the source has none waiting; a half-taken word
    // stays pending for the next call.
    template <class NextByte> uint16_t ReadDeviceWord(bool& got, NextByte&& nextByte)
    {
        got = false;
        for (;;)
        {
            bool have = false;
            const uint8_t byte = nextByte(have);
            if (!have)
                return 0;
            uint16_t word = 0;
            if (Take(byte, word))
            {
                got = true;
                return word;
            }
        }
    }

    int State() const { return m_nState; }
    int Count() const { return m_nCount; }

    static constexpr uint8_t Unescape(uint8_t byte)
    {
        switch (byte)
        {
        case DeviceStream::kEscapedFrameEnd:
            return DeviceStream::kFrameEnd;
        case DeviceStream::kEscapedEscape:
            return DeviceStream::kEscape;
        case DeviceStream::kEscapedPlus:
            return DeviceStream::kPlus;
        default:
            return byte;
        }
    }

private:
    enum : int
    {
        kIdle = 0,
        kAfterEscape = 1,
        kInFrame = 2,
    };

    bool Pair(uint8_t byte, uint16_t& word)
    {
        const bool low = (m_nCount & 1) != 0;
        ++m_nCount;
        if (!low)
        {
            m_nHigh = static_cast<uint16_t>(byte << 8);
            return false;
        }
        word = static_cast<uint16_t>(m_nHigh | byte);
        return true;
    }

    int m_nState = kIdle;
    int m_nCount = 0;
    uint16_t m_nHigh = 0;
};

// Frame kinds, counter rule and status-word filing shared by every decoder of the stream.
namespace DeviceFrame
{
constexpr int kCounterModulo = 4096;
constexpr int kDataFrameWords = 63;
constexpr int kStatusFrameWords = 13;
constexpr int kEventFrameWords = 3;
constexpr int kEndMark = 0xAAA;

enum class Kind
{
    Data,
    Status,
    Event,
};

constexpr int NextCounter(int counter)
{
    return counter >= kCounterModulo - 1 ? 0 : counter + 1;
}
constexpr int PreviousCounter(int counter)
{
    return counter == 0 ? kCounterModulo - 1 : counter - 1;
}

// lastCounter -1 means none remembered (after a reset): any counter is accepted.
constexpr bool CounterInOrder(int lastCounter, int counter)
{
    if (lastCounter == -1)
        return true;
    if (lastCounter == kCounterModulo - 1)
        return counter == 0;
    if (lastCounter < kCounterModulo - 1)
        return counter == lastCounter + 1;
    return true;
}

// A data frame holds 63 words with channel counts one apart.
constexpr bool DataFrameWellFormed(int ch1Words, int ch2Words, int textWords)
{
    return ch1Words + ch2Words + textWords == kDataFrameWords &&
           (ch1Words == ch2Words + 1 || ch1Words == ch2Words - 1);
}
} // namespace DeviceFrame

// Words 0..12 of the latest status or event frame, filed by their arrival index within the frame.
struct DeviceStatusWords
{
    std::array<uint16_t, 13> m_words{};
    int m_nIndex = 0;  // status words received in the current frame, stored or not
    int m_nGps = -1;   // doubled word 9 of this frame, -1 none
    int m_nSpeed = -1; // low 11 bits of word 10, -1 none

    // Files one status word (auxiliary subtype 3) and counts it.
    void File(int value);
    // The kind of the frame whose status words have just been filed.
    DeviceFrame::Kind Kind() const;
    int EventCode() const { return m_words[1]; }
    // Called at every frame end; the words themselves stay for the readers of the last frame.
    void StartFrame()
    {
        m_nIndex = 0;
        m_nGps = -1;
        m_nSpeed = -1;
    }
};

// Device commands: a backslash and one character.
namespace DeviceCommand
{
constexpr uint8_t kPrefix = 0x5C;
constexpr char kAllTraces = 'A';
constexpr char kExtendedTraces = 'E';
constexpr char kSerialNumber = 'S';
constexpr char kFirmwareVersion = 'V';
constexpr char kBattery = 'B';
// '1'..'4' for range 1..4.
constexpr char RangeCharacter(int range)
{
    return static_cast<char>('0' + range);
}
constexpr std::array<uint8_t, 2> Bytes(char c)
{
    return {kPrefix, static_cast<uint8_t>(c)};
}
} // namespace DeviceCommand

// Sends a device command one byte at a time through a link's send-byte operation.
template <class SendByte> void SendDeviceCommand(char command, SendByte&& sendByte)
{
    for (uint8_t b : DeviceCommand::Bytes(command))
        sendByte(b);
}
