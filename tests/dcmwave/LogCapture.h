// Test helper: records what the waveform library logs to "dcmtk.dcmwave" while it lives.
#pragma once

#include <string>
#include <vector>

namespace mvtest
{

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const;
    bool Contains(const std::string& text) const;
    // Index of the first line holding the text at or after start, or -1.
    int Find(const std::string& text, int start = 0) const;
    void Clear();

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace mvtest
