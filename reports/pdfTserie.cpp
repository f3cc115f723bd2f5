// The strip ring of the PDF report.
#include "reports/pdfTserie.h"

void pdfTserie::Reset(int capacity, int scale)
{
    m_nCapacity = capacity < 1 ? 1 : capacity;
    m_nScale = scale;
    m_nRead = m_nWrite = m_nCount = 0;
    // The ring grows to the longest strip asked for and keeps its storage for the next strips.
    if (m_values.size() < std::size_t(m_nCapacity))
    {
        m_values.resize(std::size_t(m_nCapacity));
        m_flags.resize(std::size_t(m_nCapacity));
    }
}

void pdfTserie::Add(double value, uint8_t flag)
{
    m_values[std::size_t(m_nWrite)] = float(value);
    m_flags[std::size_t(m_nWrite)] = flag;
    if (++m_nWrite == m_nCapacity)
        m_nWrite = 0;
    if (m_nCount == m_nCapacity)
    {
        // Full: the slot just written held the oldest value.
        m_nRead = m_nWrite;
        return;
    }
    ++m_nCount;
}
