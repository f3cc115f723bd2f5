// The display-less frame host.
#include "platform/ui/ScriptedFrameHost.h"

#include "platform/ui/Frame.h"

namespace ui
{

// Stands in for the window system by storing what the frames ask for in plain members, and feeds
// closing, resizing and posted commands back to the frame. CreateMainWindow must succeed first,
// since those events reach no frame until it has set one.
bool ScriptedFrameHost::CreateMainWindow(CMDIFrameWnd& frame, const MenuResource& menu, unsigned style)
{
    if (m_failMainWindow)
        return false;
    m_frame = &frame;
    m_menu = &menu;
    m_style = style;
    return true;
}

bool ScriptedFrameHost::CreateToolBar(const ToolBarResource& toolbar)
{
    if (m_failToolBar)
        return false;
    m_toolbar = toolbar;
    return true;
}

bool ScriptedFrameHost::SetToolBarImages(ToolBarImages kind, const ImageList& images)
{
    // Images need a toolbar, so CreateToolBar must have succeeded before.
    if (!m_toolbar)
        return false;
    m_images[kind] = images;
    return true;
}

void ScriptedFrameHost::ShowMainWindow(bool maximized)
{
    m_shown = true;
    m_maximized = maximized;
}

bool ScriptedFrameHost::CreateChildWindow(CMDIChildWnd& child, const Rect& rect, unsigned style)
{
    m_children[&child] = {rect, style};
    return true;
}

void ScriptedFrameHost::MoveChildWindow(CMDIChildWnd& child, const Rect& rect)
{
    auto it = m_children.find(&child);
    if (it != m_children.end())
        it->second.rect = rect;
}

void ScriptedFrameHost::DestroyChildWindow(CMDIChildWnd& child)
{
    m_children.erase(&child);
    if (m_active == &child)
        m_active = nullptr;
}

bool ScriptedFrameHost::RunPosted()
{
    std::vector<unsigned> posted;
    // Taken out before delivery, so commands posted by a handler wait for the next call and the
    // list being walked stays unchanged.
    posted.swap(m_posted);
    for (unsigned id : posted)
        if (m_frame && !m_closed)
            m_frame->OnCommand(id);
    return !posted.empty();
}

void ScriptedFrameHost::CloseMainWindow()
{
    if (m_frame && !m_closed)
    {
        m_frame->OnClose();
        m_closed = true;
    }
}

void ScriptedFrameHost::Resize(Size client)
{
    // Stored first, so that MainClientSize already gives the new size inside OnSize.
    m_client = client;
    if (m_frame)
        m_frame->OnSize(client.w, client.h);
}

} // namespace ui
