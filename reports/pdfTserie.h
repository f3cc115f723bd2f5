// One lead of one report strip: a ring of (value, flag) pairs sized for the strip it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class pdfTserie
{
public:
    // Empties the ring and sizes it for capacity values (at least 1); scale is the strip's amplitude units.
    void Reset(int capacity, int scale);
    // Stores the value and its flag; when the ring is full the oldest value is dropped.
    void Add(double value, uint8_t flag);

    int Count() const { return m_nCount; }
    int Capacity() const { return m_nCapacity; }
    int Scale() const { return m_nScale; }
    // The i-th value from the oldest, 0 <= i < Count().
    float Value(int i) const { return m_values[Slot(i)]; }
    uint8_t Flag(int i) const { return m_flags[Slot(i)]; }

    // Depth of the trace's zero line below the strip's top, in amplitude units.
    double m_dBaseline = 0;

private:
    std::size_t Slot(int i) const { return std::size_t((m_nRead + i) % m_nCapacity); }

    int m_nRead = 0;
    int m_nWrite = 0;
    int m_nCapacity = 1;
    int m_nScale = 0;
    std::vector<float> m_values = std::vector<float>(1);
    std::vector<uint8_t> m_flags = std::vector<uint8_t>(1);
    int m_nCount = 0;
};
