// The program's command numbers (often above 32767) mapped to wx ids of their own, and back.
#pragma once

#include <map>

namespace uiwx
{

class WxCommandIds
{
public:
    // The wx id of a command, made on first use.
    int ToWx(unsigned command);
    // 0 when the wx id belongs to no command.
    unsigned FromWx(int wxId) const;
    int First() const { return kBase; }
    int Last() const { return m_next - 1; }

private:
    static constexpr int kBase = 10000;
    int m_next = kBase;
    std::map<unsigned, int> m_toWx;
    std::map<int, unsigned> m_fromWx;
};

} // namespace uiwx
