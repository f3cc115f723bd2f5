// Command handlers and update handlers by command id, and the CCmdUI that update handlers fill in.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace ui
{

// The state one update handler gives a menu item or toolbar button; the backend applies it.
class CCmdUI
{
public:
    explicit CCmdUI(unsigned id) : m_nID(id) {}

    void Enable(bool on = true)
    {
        m_bEnabled = on;
        m_bEnableChanged = true;
    }
    // 0 unchecked, 1 checked, as the program's handlers pass it.
    void SetCheck(int check = 1) { m_nCheck = check; }
    void SetText(const std::string& text) { m_strText = text; }

    unsigned m_nID;
    bool m_bEnabled = true;
    bool m_bEnableChanged = false;
    std::optional<int> m_nCheck;
    std::optional<std::string> m_strText;
};

// An object that handles commands by id: a view, a document, a frame or the application.
class CCmdTarget
{
public:
    virtual ~CCmdTarget() = default;

    // Runs the handler of the command; false when this target has none.
    virtual bool OnCmdMsg(unsigned id);
    // Runs the update handler of the command, or enables it when only a command handler exists;
    // false when this target knows the command not at all.
    virtual bool OnUpdateCmdMsg(CCmdUI& cmdUI);

    bool HasCommandHandler(unsigned id) const { return m_commands.count(id) != 0; }
    bool HasUpdateHandler(unsigned id) const { return m_updates.count(id) != 0; }

protected:
    void OnCommand(unsigned id, std::function<void()> handler);
    void OnUpdateCommand(unsigned id, std::function<void(CCmdUI*)> handler);

private:
    std::map<unsigned, std::function<void()>> m_commands;
    std::map<unsigned, std::function<void(CCmdUI*)>> m_updates;
};

} // namespace ui
