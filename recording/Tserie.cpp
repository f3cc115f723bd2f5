// The trace ring buffer.
#include "recording/Tserie.h"

#include "platform/LogFile.h"

#include <algorithm>
#include <new>

Tserie::Tserie(bool multiView)
{
    int capacity = multiView ? kMultiViewCapacity : kCapacity;
    // The slots are written before they are read (count says how many are valid), so they are not cleared.
    m_values.reset(new (std::nothrow) float[static_cast<size_t>(capacity)]);
    m_flags.reset(new (std::nothrow) int8_t[static_cast<size_t>(capacity)]);
    if (m_values && m_flags)
        m_nCapacity = capacity;
    else
    {
        // Without memory the trace stays empty rather than writing past its arrays.
        m_values.reset();
        m_flags.reset();
        mv::AppLog(0, "Trace buffer: out of memory");
    }
}

Tserie::~Tserie() = default;

void Tserie::Reset(int size, int height)
{
    m_nHead = 0;
    m_nTail = 0;
    m_nCount = 0;
    m_nSize = size;
    m_nHeight = height;
    ++m_nResets;
}

void Tserie::Add(double value, int8_t flag, bool overview)
{
    int64_t cap = overview ? static_cast<int64_t>(m_nSize) * 10 : m_nSize;
    cap = std::min<int64_t>(cap, m_nCapacity);
    if (cap <= 0)
        return;
    const int c = static_cast<int>(cap);
    if (m_nHead < 0 || m_nHead >= c)
        m_nHead = 0;
    m_values[static_cast<size_t>(m_nHead)] = static_cast<float>(value);
    m_flags[static_cast<size_t>(m_nHead)] = flag;
    ++m_nAdds;
    if (++m_nHead >= c)
        m_nHead = 0;
    if (m_nTail == m_nHead)
    {
        if (++m_nTail >= c)
            m_nTail = 0;
    }
    m_nCount = m_nHead >= m_nTail ? m_nHead - m_nTail : c - m_nHead + m_nTail - 1;
}
