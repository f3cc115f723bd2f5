// Command number to wx id map.
#include "platform/wx/WxCommandIds.h"

namespace uiwx
{

// Gives each command number the next wx id on first request and records the pair both ways, so
// FromWx can undo ToWx.
int WxCommandIds::ToWx(unsigned command)
{
    auto it = m_toWx.find(command);
    if (it != m_toWx.end())
        return it->second;
    int id = m_next++;
    m_toWx[command] = id;
    m_fromWx[id] = command;
    return id;
}

unsigned WxCommandIds::FromWx(int wxId) const
{
    auto it = m_fromWx.find(wxId);
    return it == m_fromWx.end() ? 0 : it->second;
}

} // namespace uiwx
