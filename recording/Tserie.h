// Ring buffer of (value, flag) samples of one displayed trace.
#pragma once

#include <cstdint>
#include <memory>

// New samples overwrite the oldest at the head; the drawing code walks the slots from tail.
// Only the GUI thread touches it.
class Tserie
{
public:
    static constexpr int kCapacity = 4000000;
    static constexpr int kMultiViewCapacity = 400000;

    // multiView: the application runs four device views, each buffer gets the smaller capacity.
    explicit Tserie(bool multiView = false);
    virtual ~Tserie();
    Tserie(const Tserie&) = delete;
    Tserie& operator=(const Tserie&) = delete;

    // overview selects the ring of size x 10 slots.
    virtual void Add(double value, int8_t flag, bool overview);
    virtual void Reset(int size, int height);
    // The slot of the newest sample, counted in the ring of size slots.
    int LastIndex() const { return m_nHead == 0 ? m_nSize - 1 : m_nHead - 1; }

    int Capacity() const { return m_nCapacity; }
    // Samples added and resets since construction; a painter that kept them knows which slots changed.
    uint64_t AddCount() const { return m_nAdds; }
    uint64_t ResetCount() const { return m_nResets; }
    float Value(int slot) const { return m_values[static_cast<size_t>(slot)]; }
    // The mark the view gave the sample; signed, so marker values below zero survive.
    int8_t Flag(int slot) const { return m_flags[static_cast<size_t>(slot)]; }
    // The same byte unsigned, for the heart-rate trace whose flag carries a comment index up to 198.
    uint8_t FlagByte(int slot) const { return static_cast<uint8_t>(m_flags[static_cast<size_t>(slot)]); }

    int m_nTail = 0;
    int m_nHead = 0;
    int m_nSize = 0;
    int m_nHeight = 0;
    double m_dBaseline = 0.0;
    int m_nCount = 0;
    uint32_t m_penColour = 0;
    int m_nPenStyle = 0;

private:
    int m_nCapacity = 0;
    uint64_t m_nAdds = 0;
    uint64_t m_nResets = 0;
    std::unique_ptr<float[]> m_values;
    std::unique_ptr<int8_t[]> m_flags;
};
