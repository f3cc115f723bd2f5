// The window side of the frames: what a toolkit backend does for the main frame and its child frames.
#pragma once

#include "platform/ui/Resources.h"

#include <string>

namespace ui
{

class CMDIFrameWnd;
class CMDIChildWnd;

struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

struct Size
{
    int w = 0, h = 0;
    bool operator==(const Size&) const = default;
};

// Window styles, numbered as the program's frames test and change them.
enum : unsigned
{
    WS_MAXIMIZEBOX = 0x00010000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_THICKFRAME = 0x00040000,
    WS_SYSMENU = 0x00080000,
    WS_BORDER = 0x00800000,
    WS_DLGFRAME = 0x00400000,
    WS_CAPTION = 0x00C00000,
    WS_MAXIMIZE = 0x01000000,
    WS_VISIBLE = 0x10000000,
    WS_CHILD = 0x40000000,
    WS_OVERLAPPEDWINDOW = 0x00CF0000,
    FWS_ADDTOTITLE = 0x00008000,
};

enum class ToolBarImages
{
    Normal,
    Hot,
    Disabled,
};

class FrameHost
{
public:
    virtual ~FrameHost() = default;

    // The main window with its menu; false when it cannot be made.
    virtual bool CreateMainWindow(CMDIFrameWnd& frame, const MenuResource& menu, unsigned style) = 0;
    virtual bool CreateToolBar(const ToolBarResource& toolbar) = 0;
    virtual bool SetToolBarImages(ToolBarImages kind, const ImageList& images) = 0;
    virtual void ShowMainWindow(bool maximized) = 0;
    virtual void SetMainTitle(const std::string& title) = 0;
    // Client area of the main window, toolbar included, as the child layout measures it.
    virtual Size MainClientSize() const = 0;

    // Child frames, placed in the area below the toolbar.
    virtual bool CreateChildWindow(CMDIChildWnd& child, const Rect& rect, unsigned style) = 0;
    virtual void MoveChildWindow(CMDIChildWnd& child, const Rect& rect) = 0;
    virtual void ActivateChildWindow(CMDIChildWnd& child) = 0;
    virtual void DestroyChildWindow(CMDIChildWnd& child) = 0;

    // Closes the main window the normal way: the frame's OnClose runs, then the window goes.
    virtual void CloseMainWindow() = 0;
    // The main frame gets the command once the present event has been handled, as a posted message.
    virtual void PostCommand(unsigned id) = 0;
};

} // namespace ui
