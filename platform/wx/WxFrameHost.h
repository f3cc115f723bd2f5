// The main window, its menu bar, toolbar and the child frames on wxWidgets.
#pragma once

#include "platform/ui/Frame.h"
#include "platform/wx/WxCommandIds.h"

#include <map>
#include <string>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/toolbar.h>

namespace uiwx
{

// Child frames are panels placed by the frames' own layout in the area below the toolbar, not
// notebook pages: their position and size follow the program's rules.
// A point in a window's pixels on the screen; negative values count from the right or the bottom of the
// size given (the window's whole or client size).
void WindowPointToScreen(wxWindow& window, const wxSize& size, int& x, int& y);

class WxFrameHost : public ui::FrameHost
{
public:
    bool CreateMainWindow(ui::CMDIFrameWnd& frame, const ui::MenuResource& menu, unsigned style) override;
    bool CreateToolBar(const ui::ToolBarResource& toolbar) override;
    bool SetToolBarImages(ui::ToolBarImages kind, const ui::ImageList& images) override;
    void ShowMainWindow(bool maximized) override;
    void SetMainTitle(const std::string& title) override;
    ui::Size MainClientSize() const override;
    bool CreateChildWindow(ui::CMDIChildWnd& child, const ui::Rect& rect, unsigned style) override;
    void MoveChildWindow(ui::CMDIChildWnd& child, const ui::Rect& rect) override;
    void ActivateChildWindow(ui::CMDIChildWnd& child) override;
    void DestroyChildWindow(ui::CMDIChildWnd& child) override;
    void CloseMainWindow() override;
    void PostCommand(unsigned id) override;

    wxFrame* Window() const { return m_window; }
    int WxId(unsigned command) { return m_ids.ToWx(command); }
    // The view of the active child frame; nullptr when there is none.
    ui::CView* ActiveView() const;
    // The active view's picture rendered off screen into a PNG file, whatever lies above the window.
    bool RenderActiveView(const std::string& file) const;
    // A point of the active view's window in screen pixels (negative values count from its right or
    // bottom edge); false when no view is shown.
    bool ActiveViewToScreen(int& x, int& y) const;
    // A text picture of the menu bar, toolbar and children with their current state, for tests.
    std::string Describe();

private:
    void OnMenu(wxCommandEvent& ev);
    void OnUpdateUI(wxUpdateUIEvent& ev);
    void OnClose(wxCloseEvent& ev);
    void OnClientSize(wxSizeEvent& ev);
    wxMenu* BuildMenu(const std::vector<ui::MenuItem>& items);

    ui::CMDIFrameWnd* m_frame = nullptr;
    wxFrame* m_window = nullptr;
    wxPanel* m_client = nullptr;
    wxToolBar* m_toolbar = nullptr;
    const ui::ToolBarResource* m_toolbarRes = nullptr;
    std::map<unsigned, bool> m_checkable;
    std::map<ui::CMDIChildWnd*, wxWindow*> m_children;
    WxCommandIds m_ids;
};

} // namespace uiwx
