// Frame host without a display: records the windows the frames ask for, with a client size set by tests.
#pragma once

#include "platform/ui/FrameHost.h"

#include <map>
#include <optional>
#include <vector>

namespace ui
{

class ScriptedFrameHost : public FrameHost
{
public:
    struct Child
    {
        Rect rect;
        unsigned style = 0;
    };

    bool CreateMainWindow(CMDIFrameWnd& frame, const MenuResource& menu, unsigned style) override;
    bool CreateToolBar(const ToolBarResource& toolbar) override;
    bool SetToolBarImages(ToolBarImages kind, const ImageList& images) override;
    void ShowMainWindow(bool maximized) override;
    void SetMainTitle(const std::string& title) override { m_title = title; }
    Size MainClientSize() const override { return m_client; }
    bool CreateChildWindow(CMDIChildWnd& child, const Rect& rect, unsigned style) override;
    void MoveChildWindow(CMDIChildWnd& child, const Rect& rect) override;
    void ActivateChildWindow(CMDIChildWnd& child) override { m_active = &child; }
    void DestroyChildWindow(CMDIChildWnd& child) override;
    void CloseMainWindow() override;
    void PostCommand(unsigned id) override { m_posted.push_back(id); }

    // Delivers the posted commands to the frame, as the message loop would; false when none was posted.
    bool RunPosted();

    // The user resized the main window: the frame hears of it as from a real one.
    void Resize(Size client);

    bool m_failMainWindow = false;
    bool m_failToolBar = false;
    Size m_client{1280, 900};
    CMDIFrameWnd* m_frame = nullptr;
    const MenuResource* m_menu = nullptr;
    unsigned m_style = 0;
    std::optional<ToolBarResource> m_toolbar;
    std::map<ToolBarImages, ImageList> m_images;
    bool m_shown = false;
    bool m_maximized = false;
    bool m_closed = false;
    std::string m_title;
    std::map<CMDIChildWnd*, Child> m_children;
    CMDIChildWnd* m_active = nullptr;
    std::vector<unsigned> m_posted;
};

} // namespace ui
