// Command and update-handler tables.
#include "platform/ui/CmdTarget.h"

namespace ui
{

// Runs command and update handlers from two maps keyed by command id; the result tells the caller
// whether this target knew the id. Registering an id again replaces its earlier handler.
bool CCmdTarget::OnCmdMsg(unsigned id)
{
    auto it = m_commands.find(id);
    if (it == m_commands.end())
        return false;
    // Copied: a handler may replace its own entry while it runs.
    std::function<void()> handler = it->second;
    handler();
    return true;
}

bool CCmdTarget::OnUpdateCmdMsg(CCmdUI& cmdUI)
{
    auto it = m_updates.find(cmdUI.m_nID);
    if (it != m_updates.end())
    {
        // Copied as in OnCmdMsg, so the handler survives being replaced during its own call.
        std::function<void(CCmdUI*)> handler = it->second;
        handler(&cmdUI);
        return true;
    }
    if (m_commands.count(cmdUI.m_nID))
    {
        cmdUI.Enable(true);
        return true;
    }
    return false;
}

void CCmdTarget::OnCommand(unsigned id, std::function<void()> handler)
{
    m_commands[id] = std::move(handler);
}

void CCmdTarget::OnUpdateCommand(unsigned id, std::function<void(CCmdUI*)> handler)
{
    m_updates[id] = std::move(handler);
}

} // namespace ui
