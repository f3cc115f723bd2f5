// wx main window: menus and tools from their descriptions, commands and idle updates routed to the frames.
#include "platform/wx/WxFrameHost.h"

#include "platform/wx/WxPrinting.h"
#include "platform/wx/WxText.h"

#include <memory>
#include <sstream>
#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/menu.h>

namespace uiwx
{

namespace
{

// Keeps a wxFrame in step with a ui frame: menus and tools are built from resource descriptions,
// and each child frame becomes a panel holding one drawing window. Input and paint events go from
// that window to the child's active view, while menu, tool and idle-update events go through the
// id map to the main frame. The main window must be created before the toolbar and the children,
// and the toolbar before its images. Closing resets the shared pointers, and the methods test
// them, so calls arriving after the close do nothing or report failure.
wxBitmap ToWxBitmap(const ui::Bitmap& b)
{
    wxImage img(b.width, b.height);
    // The image has no alpha plane until this call, and SetAlpha below needs one.
    img.InitAlpha();
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
        {
            // A pixel packs alpha, red, green and blue from the top byte down: 0x80FF4000 gives
            // red 255, green 64, blue 0 and alpha 128.
            uint32_t p = b.At(x, y);
            img.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            img.SetAlpha(x, y, (p >> 24) & 0xFF);
        }
    return wxBitmap(img);
}

// The window of a view: each paint runs the view's own drawing on the paint DC's cairo context, told
// which parts of the window the paint is for.
class ViewWindow : public wxWindow
{
public:
    // The window holds a reference to the child frame, not to a view, and asks for the active view
    // on each event. A child with no view yet, or with a new one, is therefore handled without
    // rebuilding the window.
    ViewWindow(wxWindow* parent, ui::CMDIChildWnd& child)
        : wxWindow(parent, wxID_ANY), m_child(child), m_alive(std::make_shared<bool>(true))
    {
        // Tells wx not to erase the background before a paint, which would flicker; Paint must
        // then cover the area itself.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) { Paint(); });
        Bind(wxEVT_LEFT_DOWN,
             [this](wxMouseEvent& ev)
             {
                 // Activation comes first, so the child frame is already the active one when its
                 // view handles the press.
                 m_child.MDIActivate();
                 Mouse(ui::CView::MouseButton::Left, ev, false);
             });
        Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& ev) { Mouse(ui::CView::MouseButton::Left, ev, true); });
        Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& ev) { Mouse(ui::CView::MouseButton::Right, ev, false); });
        Bind(wxEVT_RIGHT_DCLICK,
             [this](wxMouseEvent& ev) { Mouse(ui::CView::MouseButton::Right, ev, true); });
        // A press keeps the pointer until its release, so a thumb drag follows it beyond the window.
        Bind(wxEVT_LEFT_UP,
             [this](wxMouseEvent& ev)
             {
                 if (HasCapture())
                     ReleaseMouse();
                 Released(ui::CView::MouseButton::Left, ev);
             });
        Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& ev) { Released(ui::CView::MouseButton::Right, ev); });
        Bind(wxEVT_MOTION,
             [this](wxMouseEvent& ev)
             {
                 ev.Skip();
                 if (ui::CView* view = m_child.GetActiveView())
                     view->OnMouseMove(ev.GetX(), ev.GetY());
             });
        // wx requires a window that captures the mouse to handle losing it. The view gets a
        // release here so that a drag does not stay open; the event carries no position, so the
        // pointer's own is converted to client pixels.
        Bind(wxEVT_MOUSE_CAPTURE_LOST,
             [this](wxMouseCaptureLostEvent&)
             {
                 if (ui::CView* view = m_child.GetActiveView())
                 {
                     wxPoint p = ScreenToClient(wxGetMousePosition());
                     view->OnMouseUp(ui::CView::MouseButton::Left, p.x, p.y);
                 }
             });
        Bind(wxEVT_KEY_UP,
             [this](wxKeyEvent& ev)
             {
                 ev.Skip();
                 if (ui::CView* view = m_child.GetActiveView())
                     view->OnKeyUp(unsigned(ev.GetKeyCode()), 1, ev.GetRawKeyFlags());
             });
    }

private:
    void Mouse(ui::CView::MouseButton button, wxMouseEvent& ev, bool doubleClick)
    {
        // Skipping leaves the press to the default handling as well, which is what gives the
        // window the keyboard focus.
        ev.Skip();
        // Capturing twice from the same window is an error in wx, hence the test. A double click
        // arrives after the first release, so it captures anew and its own release ends that.
        if (button == ui::CView::MouseButton::Left && !HasCapture())
            CaptureMouse();
        if (ui::CView* view = m_child.GetActiveView())
            view->OnMouseDown(button, ev.GetX(), ev.GetY(), doubleClick);
    }

    void Released(ui::CView::MouseButton button, wxMouseEvent& ev)
    {
        ev.Skip();
        if (ui::CView* view = m_child.GetActiveView())
            view->OnMouseUp(button, ev.GetX(), ev.GetY());
    }

    void Paint()
    {
        // The paint DC must be created in every paint handler, even when there is no view to draw;
        // otherwise some platforms keep sending paint events.
        wxPaintDC paint(this);
        ui::CView* view = m_child.GetActiveView();
        // The handlers are installed on the first paint that finds this view, and again only when
        // the active view differs from the one hooked last.
        if (view && view != m_hooked)
        {
            // The view asks for repaints through a token that dies with this window.
            std::weak_ptr<bool> alive = m_alive;
            view->SetWindowInvalidator(
                [this, alive]
                {
                    if (!alive.expired())
                        Refresh(false);
                });
            // The view gives edges while wxRect wants a size: left 10 and right 30 become x 10 and
            // width 20.
            view->SetWindowRectInvalidator(
                [this, alive](int left, int top, int right, int bottom)
                {
                    if (!alive.expired())
                        RefreshRect(wxRect(left, top, right - left, bottom - top), false);
                });
            view->SetPopupMenuHandler(
                [this, alive](const std::vector<std::string>& items)
                {
                    if (alive.expired())
                        return -1;
                    wxMenu menu;
                    // Menu ids carry the item's index, and separators use up an index too. For
                    // "Cut", "", "Paste", choosing "Paste" gives wxID_HIGHEST + 3, which is
                    // returned as 2; a dismissed menu returns -1.
                    for (size_t i = 0; i < items.size(); ++i)
                        if (items[i].empty())
                            menu.AppendSeparator();
                        else
                            menu.Append(wxID_HIGHEST + 1 + int(i), Wx(items[i]));
                    const int chosen = GetPopupMenuSelectionFromUser(menu);
                    return chosen == wxID_NONE ? -1 : chosen - (wxID_HIGHEST + 1);
                });
            m_hooked = view;
        }
        WxCairoDC dc(paint, false);
        wxSize size = GetClientSize();
        // Without a view or a cairo context the window is cleared to white, since no background
        // erase has done it.
        if (!view || !dc.Get())
        {
            paint.SetBackground(*wxWHITE_BRUSH);
            paint.Clear();
            return;
        }
        dc.Get()->SetClipBox({0, 0, size.x, size.y});
        // The view copies only what the window system asks for.
        std::vector<ui::CRect> update;
        // Each rectangle of the update region is turned from position and size into edges: x 5
        // with width 10 becomes left 5, right 15. An empty region is replaced below by the whole
        // client area, so the view still draws.
        for (wxRegionIterator it(GetUpdateRegion()); it; ++it)
        {
            const wxRect r = it.GetRect();
            update.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
        }
        if (update.empty())
            update.push_back({0, 0, size.x, size.y});
        dc.Get()->SetUpdateRects(std::move(update));
        view->OnDraw(dc.Get());
    }

    ui::CMDIChildWnd& m_child;
    ui::CView* m_hooked = nullptr;
    std::shared_ptr<bool> m_alive;
};

// The bordered panel that stands for a child frame; its view window is resized with it to fill the
// client area. Negative sizes are raised to 0, because wx reads -1 as "use the default size".
class ChildPanel : public wxPanel
{
public:
    ChildPanel(wxWindow* parent, ui::CMDIChildWnd& child, const ui::Rect& r, long border)
        : wxPanel(parent, wxID_ANY, wxPoint(r.x, r.y), wxSize(std::max(r.w, 0), std::max(r.h, 0)), border)
    {
        auto* view = new ViewWindow(this, child);
        Bind(wxEVT_SIZE, [view, this](wxSizeEvent&) { view->SetSize(GetClientSize()); });
        view->SetSize(GetClientSize());
    }
};

} // namespace

// Building the menus also fills the id map and the checkable flags that the event handlers use
// later. The client panel is the frame's one ordinary child, so wx stretches it over the area left
// by the toolbar. Making the frame the top window lets dialogs find it as their parent.
bool WxFrameHost::CreateMainWindow(ui::CMDIFrameWnd& frame, const ui::MenuResource& menu, unsigned)
{
    m_frame = &frame;
    m_window = new wxFrame(nullptr, wxID_ANY, Wx(frame.GetTitle()), wxDefaultPosition, wxSize(1024, 768));
    auto* bar = new wxMenuBar;
    for (const ui::MenuItem& popup : menu.popups)
        bar->Append(BuildMenu(popup.popup), Wx(popup.text));
    m_window->SetMenuBar(bar);
    m_client = new wxPanel(m_window, wxID_ANY);
    // The grey of an empty multiple-document area.
    m_client->SetBackgroundColour(wxColour(171, 171, 171));
    m_client->Bind(wxEVT_SIZE, &WxFrameHost::OnClientSize, this);
    m_window->Bind(wxEVT_MENU, &WxFrameHost::OnMenu, this);
    m_window->Bind(wxEVT_UPDATE_UI, &WxFrameHost::OnUpdateUI, this);
    m_window->Bind(wxEVT_CLOSE_WINDOW, &WxFrameHost::OnClose, this);
    wxTheApp->SetTopWindow(m_window);
    return true;
}

// Submenus are built by recursion, and the caller's menu or menu bar takes ownership of the
// result.
wxMenu* WxFrameHost::BuildMenu(const std::vector<ui::MenuItem>& items)
{
    auto* menu = new wxMenu;
    for (const ui::MenuItem& item : items)
    {
        if (item.IsSeparator())
            menu->AppendSeparator();
        else if (item.IsPopup())
            menu->AppendSubMenu(BuildMenu(item.popup), Wx(item.text));
        else
        {
            // A command may appear in several menus and on the toolbar; it counts as checkable
            // once one of them says so, and a later plain entry does not clear that.
            m_checkable[item.id] = m_checkable[item.id] || item.checkable;
            menu->Append(m_ids.ToWx(item.id), Wx(item.text), wxString(),
                         item.checkable ? wxITEM_CHECK : wxITEM_NORMAL);
        }
    }
    return menu;
}

bool WxFrameHost::CreateToolBar(const ui::ToolBarResource& toolbar)
{
    if (!m_window)
        return false;
    // Only the address is kept, and image setting and tooltip updates read it later, so the
    // resource must outlive this use.
    m_toolbarRes = &toolbar;
    m_toolbar = m_window->CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER);
    if (!m_toolbar)
        return false;
    m_toolbar->SetToolBitmapSize(wxSize(toolbar.buttonWidth, toolbar.buttonHeight));
    // Tools are added with an empty bitmap of the button size, which holds their place until
    // SetToolBarImages supplies the pictures.
    wxBitmap blank(toolbar.buttonWidth, toolbar.buttonHeight);
    for (const ui::ToolButton& b : toolbar.buttons)
    {
        if (b.id == 0)
            m_toolbar->AddSeparator();
        else
        {
            m_checkable[b.id] = m_checkable[b.id] || b.checkable;
            m_toolbar->AddTool(m_ids.ToWx(b.id), wxString(), blank, Wx(b.tooltip),
                               b.checkable ? wxITEM_CHECK : wxITEM_NORMAL);
        }
    }
    return m_toolbar->Realize();
}

bool WxFrameHost::SetToolBarImages(ui::ToolBarImages kind, const ui::ImageList& images)
{
    if (!m_toolbar || !m_toolbarRes)
        return false;
    // The toolkit draws the hovered button itself; the hot list has no place of its own.
    if (kind == ui::ToolBarImages::Hot)
        return true;
    // Images are matched to buttons by position with separators left out: for ids 10, 0, 20 the
    // first image goes to 10 and the second to 20. If the list runs short, the remaining buttons
    // keep the bitmaps they have.
    size_t index = 0;
    for (const ui::ToolButton& b : m_toolbarRes->buttons)
    {
        if (b.id == 0)
            continue;
        if (index >= images.images.size())
            break;
        wxBitmap bmp = ToWxBitmap(images.images[index++]);
        if (kind == ui::ToolBarImages::Normal)
            m_toolbar->SetToolNormalBitmap(m_ids.ToWx(b.id), bmp);
        else
            m_toolbar->SetToolDisabledBitmap(m_ids.ToWx(b.id), bmp);
    }
    m_toolbar->Realize();
    return true;
}

void WxFrameHost::ShowMainWindow(bool maximized)
{
    if (!m_window)
        return;
    if (maximized)
        m_window->Maximize(true);
    m_window->Show(true);
}

void WxFrameHost::SetMainTitle(const std::string& title)
{
    if (m_window)
        m_window->SetTitle(Wx(title));
}

ui::Size WxFrameHost::MainClientSize() const
{
    if (!m_window)
        return {};
    // The area below the toolbar, where the child frames live: their layout must fit inside it.
    wxSize s = m_window->GetClientSize();
    return {s.GetWidth(), s.GetHeight()};
}

bool WxFrameHost::CreateChildWindow(ui::CMDIChildWnd& child, const ui::Rect& rect, unsigned style)
{
    if (!m_client)
        return false;
    // A border or a thick frame gives a simple line. A thick frame that is not maximized gets the
    // themed border instead, so WS_THICKFRAME with WS_MAXIMIZE keeps the simple one.
    long border = (style & (ui::WS_BORDER | ui::WS_THICKFRAME)) ? wxBORDER_SIMPLE : wxBORDER_NONE;
    if ((style & ui::WS_THICKFRAME) && (style & ui::WS_MAXIMIZE) == 0)
        border = wxBORDER_THEME;
    m_children[&child] = new ChildPanel(m_client, child, rect, border);
    return true;
}

void WxFrameHost::MoveChildWindow(ui::CMDIChildWnd& child, const ui::Rect& rect)
{
    auto it = m_children.find(&child);
    if (it != m_children.end())
        it->second->SetSize(rect.x, rect.y, rect.w, rect.h);
}

void WxFrameHost::ActivateChildWindow(ui::CMDIChildWnd& child)
{
    auto it = m_children.find(&child);
    if (it != m_children.end())
        it->second->Raise();
}

// Removes the map entry together with the window, so later moves or activations of this child find
// nothing. An unknown child, or one already removed, is ignored.
void WxFrameHost::DestroyChildWindow(ui::CMDIChildWnd& child)
{
    auto it = m_children.find(&child);
    if (it == m_children.end())
        return;
    it->second->Destroy();
    m_children.erase(it);
}

// The command runs from the event loop after the current handler has returned. The frame is tested
// again at that moment, because the window may have been closed in between.
void WxFrameHost::PostCommand(unsigned id)
{
    // A call still pending when the window goes is dropped with it.
    if (m_window)
        m_window->CallAfter(
            [this, id]
            {
                if (m_frame)
                    m_frame->OnCommand(id);
            });
}

void WxFrameHost::CloseMainWindow()
{
    if (m_window)
        m_window->Close(true);
}

// The frame is told first, while the window and the child panels still exist. wx delays the
// deletion of a top-level window, so events can still arrive afterwards; the cleared pointers make
// the handlers pass over them. The child panels are deleted by wx along with their parent, so the
// map is just emptied.
void WxFrameHost::OnClose(wxCloseEvent&)
{
    if (m_frame)
        m_frame->OnClose();
    m_children.clear();
    if (m_window)
        m_window->Destroy();
    m_window = nullptr;
    m_client = nullptr;
    m_toolbar = nullptr;
    m_frame = nullptr;
}

void WxFrameHost::OnClientSize(wxSizeEvent& ev)
{
    ev.Skip();
    if (m_frame)
    {
        ui::Size s = MainClientSize();
        m_frame->OnSize(s.w, s.h);
    }
}

// Toolbar clicks come here too, as wx sends them as menu events. An id that maps to 0 is not one
// of the program's commands and is skipped on to other handlers.
void WxFrameHost::OnMenu(wxCommandEvent& ev)
{
    unsigned command = m_ids.FromWx(ev.GetId());
    if (!command || !m_frame)
    {
        ev.Skip();
        return;
    }
    m_frame->OnCommand(command);
}

void WxFrameHost::OnUpdateUI(wxUpdateUIEvent& ev)
{
    unsigned command = m_ids.FromWx(ev.GetId());
    if (!command || !m_frame)
    {
        ev.Skip();
        return;
    }
    // The frame fills in the state, which is then copied to the menu item or tool that asked.
    // Check and text are optional and are left alone when not set; a check is passed on only for
    // checkable commands, since wx rejects it on plain items.
    ui::CCmdUI cmdUI(command);
    m_frame->OnUpdateCmdUI(cmdUI);
    ev.Enable(cmdUI.m_bEnabled);
    if (cmdUI.m_nCheck && m_checkable[command])
        ev.Check(*cmdUI.m_nCheck != 0);
    if (cmdUI.m_strText)
        ev.SetText(Wx(*cmdUI.m_strText));
    if (m_toolbar && m_toolbarRes)
    {
        for (const ui::ToolButton& b : m_toolbarRes->buttons)
        {
            if (b.id != command)
                continue;
            wxString tip = Wx(m_frame->GetToolTipText(command, b.tooltip));
            // Updates run repeatedly at idle time, so the tip is set only when its text has
            // changed.
            if (m_toolbar->GetToolShortHelp(ev.GetId()) != tip)
                m_toolbar->SetToolShortHelp(ev.GetId(), tip);
        }
    }
}

ui::CView* WxFrameHost::ActiveView() const
{
    ui::CMDIChildWnd* child = m_frame ? m_frame->MDIGetActive() : nullptr;
    return child ? child->GetActiveView() : nullptr;
}

// Draws through the same OnDraw as the screen, into an image of the panel's client size. The size
// is at least 1 by 1, so a collapsed panel still gives an image. The result is false without an
// active view or panel, or when writing the file fails.
bool WxFrameHost::RenderActiveView(const std::string& file) const
{
    ui::CMDIChildWnd* child = m_frame ? m_frame->MDIGetActive() : nullptr;
    ui::CView* view = child ? child->GetActiveView() : nullptr;
    auto it = child ? m_children.find(child) : m_children.end();
    if (!view || it == m_children.end())
        return false;
    wxSize size = it->second->GetClientSize();
    ui::CImageDC dc(std::max(size.x, 1), std::max(size.y, 1));
    view->OnDraw(&dc);
    return dc.Image().WritePng(file);
}

bool WxFrameHost::ActiveViewToScreen(int& x, int& y) const
{
    ui::CMDIChildWnd* child = m_frame ? m_frame->MDIGetActive() : nullptr;
    auto it = child ? m_children.find(child) : m_children.end();
    if (it == m_children.end())
        return false;
    // The view's window fills its panel's client area.
    WindowPointToScreen(*it->second, it->second->GetClientSize(), x, y);
    return true;
}

// Both coordinates are read and then overwritten. With a width of 200, x = -1 becomes 199, the
// last column, before the move to screen pixels.
void WindowPointToScreen(wxWindow& window, const wxSize& size, int& x, int& y)
{
    if (x < 0)
        x += size.x;
    if (y < 0)
        y += size.y;
    window.ClientToScreen(&x, &y);
}

std::string WxFrameHost::Describe()
{
    std::ostringstream out;
    if (!m_window)
        return "no window\n";
    // Forces the update handlers to run now, as enabled and checked states are otherwise refreshed
    // only at idle time or when a menu opens.
    m_window->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxMenuBar* bar = m_window->GetMenuBar();
    if (bar)
        bar->UpdateMenus();
    ui::Size client = MainClientSize();
    out << "frame title=\"" << m_window->GetTitle().utf8_string()
        << "\" maximized=" << m_window->IsMaximized() << " shown=" << m_window->IsShown()
        << " client=" << client.w << "x" << client.h;
    if (m_client)
        out << " area=" << m_client->GetSize().GetWidth() << "x" << m_client->GetSize().GetHeight();
    out << "\n";
    // A std::function, so that the lambda can call itself for submenus. Each level indents by two
    // spaces, and ids are printed as the program's commands, not as wx ids.
    std::function<void(wxMenu*, int)> items = [&](wxMenu* menu, int depth)
    {
        for (wxMenuItem* item : menu->GetMenuItems())
        {
            std::string pad(size_t(depth) * 2, ' ');
            if (item->IsSeparator())
                out << pad << "separator\n";
            else if (item->IsSubMenu())
            {
                out << pad << "popup \"" << item->GetItemLabel().utf8_string() << "\"\n";
                items(item->GetSubMenu(), depth + 1);
            }
            else
                out << pad << "item " << m_ids.FromWx(item->GetId()) << " \""
                    << item->GetItemLabel().utf8_string() << "\" enabled=" << item->IsEnabled()
                    << " checked=" << (item->IsCheckable() && item->IsChecked()) << "\n";
        }
    };
    for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i)
    {
        out << "menu \"" << bar->GetMenuLabel(i).utf8_string() << "\"\n";
        items(bar->GetMenu(i), 1);
    }
    if (m_toolbar)
    {
        out << "toolbar\n";
        for (size_t i = 0; i < m_toolbar->GetToolsCount(); ++i)
        {
            const wxToolBarToolBase* tool = m_toolbar->GetToolByPos(int(i));
            if (tool->IsSeparator())
                out << "  separator\n";
            else
                out << "  tool " << m_ids.FromWx(tool->GetId()) << " \"" << tool->GetShortHelp().utf8_string()
                    << "\" enabled=" << tool->IsEnabled() << " bitmap=" << tool->GetNormalBitmap().GetWidth()
                    << "x" << tool->GetNormalBitmap().GetHeight() << "\n";
        }
    }
    // The map is keyed by pointer, so children are listed by address and not in order of creation.
    for (const auto& [child, window] : m_children)
    {
        wxRect r = window->GetRect();
        out << "child " << r.x << " " << r.y << " " << r.width << " " << r.height << "\n";
    }
    return out.str();
}

} // namespace uiwx
