// Mouse presses from the view's window: the drawn scroll bars work as scroll bars (line arrows, page
// steps on the track, thumb drag, their context menu); presses elsewhere are the view's clicks.
#include "view/EcgView.h"
#include "view/ScrollBarLayout.h"

#include <string>
#include <vector>

namespace
{

bool Inside(const ViewRect& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

void CEcgView::ScrollBy(bool horizontal, int code, int pos)
{
    if (horizontal)
        OnHScroll(code, pos);
    else
        OnVScroll(code, pos);
}

bool CEcgView::ScrollBarPress(MouseButton button, int x, int y)
{
    const bool horizontal = Inside(m_layout.hScroll, x, y);
    if (!horizontal && !Inside(m_layout.vScroll, x, y))
        return false;
    const ViewRect& r = horizontal ? m_layout.hScroll : m_layout.vScroll;
    const ViewScrollBar& model = horizontal ? m_hScrollBar : m_vScrollBar;
    const int along = horizontal ? x - r.left : y - r.top;
    // A press on a bar is the bar's, never a click of the view (a right click would delete every
    // bookmark); a disabled bar ignores it.
    if (!model.enabled)
        return true;
    if (button == MouseButton::Right)
    {
        ScrollBarMenu(horizontal, along);
        return true;
    }
    const ScrollBarLayout l = LayOutScrollBar(r, model, horizontal);
    using Part = ScrollBarLayout::Part;
    switch (l.HitTest(along))
    {
    case Part::LineBack:
        ScrollBy(horizontal, SB_LINELEFT, 0);
        break;
    case Part::PageBack:
        ScrollBy(horizontal, SB_PAGELEFT, 0);
        break;
    case Part::PageForward:
        ScrollBy(horizontal, SB_PAGERIGHT, 0);
        break;
    case Part::LineForward:
        ScrollBy(horizontal, SB_LINERIGHT, 0);
        break;
    case Part::Thumb:
        m_nScrollDrag = horizontal ? 1 : 2;
        m_nScrollGrab = along - l.thumbStart;
        break;
    case Part::None:
        break;
    }
    return true;
}

void CEcgView::ScrollBarMenu(bool horizontal, int along)
{
    // The menu every scroll bar of the platform the program was made for offers.
    const std::vector<std::string> items =
        horizontal
            ? std::vector<std::string>{"Scroll Here", "", "Left Edge",   "Right Edge",  "", "Page Left",
                                       "Page Right",  "", "Scroll Left", "Scroll Right"}
            : std::vector<std::string>{"Scroll Here", "",          "Top", "Bottom",    "",
                                       "Page Up",     "Page Down", "",    "Scroll Up", "Scroll Down"};
    const int choice = TrackPopupMenu(items);
    const ViewRect& r = horizontal ? m_layout.hScroll : m_layout.vScroll;
    const ViewScrollBar& model = horizontal ? m_hScrollBar : m_vScrollBar;
    switch (choice)
    {
    case 0:
    {
        // The thumb's centre comes under the pointer.
        const ScrollBarLayout l = LayOutScrollBar(r, model, horizontal);
        const int pos = l.PositionForThumbAt(model, along - (l.thumbEnd - l.thumbStart) / 2);
        ScrollBy(horizontal, SB_THUMBPOSITION, pos);
        ScrollBy(horizontal, SB_ENDSCROLL, 0);
        break;
    }
    case 2:
        ScrollBy(horizontal, SB_LEFT, 0);
        break;
    case 3:
        ScrollBy(horizontal, SB_RIGHT, 0);
        break;
    case 5:
        ScrollBy(horizontal, SB_PAGELEFT, 0);
        break;
    case 6:
        ScrollBy(horizontal, SB_PAGERIGHT, 0);
        break;
    case 8:
        ScrollBy(horizontal, SB_LINELEFT, 0);
        break;
    case 9:
        ScrollBy(horizontal, SB_LINERIGHT, 0);
        break;
    default:
        break;
    }
}

std::optional<int> CEcgView::ScrollDragPosition(int x, int y)
{
    const bool horizontal = m_nScrollDrag == 1;
    const ViewRect& r = horizontal ? m_layout.hScroll : m_layout.vScroll;
    const ViewScrollBar& model = horizontal ? m_hScrollBar : m_vScrollBar;
    // A bar disabled meanwhile (the recording closed, the overview switched) ends the drag.
    if (!model.enabled)
    {
        m_nScrollDrag = 0;
        return std::nullopt;
    }
    const ScrollBarLayout l = LayOutScrollBar(r, model, horizontal);
    const int along = horizontal ? x - r.left : y - r.top;
    return l.PositionForThumbAt(model, along - m_nScrollGrab);
}

void CEcgView::OnMouseDown(MouseButton button, int x, int y, bool doubleClick)
{
    if (ScrollBarPress(button, x, y))
        return;
    if (button == MouseButton::Left)
        doubleClick ? OnLButtonDblClk(x, y) : OnLButtonDown(x, y);
    else
        doubleClick ? OnRButtonDblClk(x, y) : OnRButtonDown(x, y);
}

void CEcgView::OnMouseMove(int x, int y)
{
    // The default handling first: a cursor set for the moment gives way to the arrow.
    ui::CView::OnMouseMove(x, y);
    if (m_nScrollDrag == 0)
        return;
    const bool horizontal = m_nScrollDrag == 1;
    const std::optional<int> pos = ScrollDragPosition(x, y);
    // Each new position loads its page once, not once a pixel.
    if (pos && *pos != (horizontal ? m_hScrollBar : m_vScrollBar).position)
        ScrollBy(horizontal, SB_THUMBTRACK, *pos);
}

void CEcgView::OnMouseUp(MouseButton button, int x, int y)
{
    if (button == MouseButton::Left)
        OnLButtonUp(x, y);
    if (button != MouseButton::Left || m_nScrollDrag == 0)
        return;
    const bool horizontal = m_nScrollDrag == 1;
    const std::optional<int> pos = ScrollDragPosition(x, y);
    if (!pos)
        return;
    m_nScrollDrag = 0;
    ScrollBy(horizontal, SB_THUMBPOSITION, *pos);
    ScrollBy(horizontal, SB_ENDSCROLL, 0);
}
