// Mouse presses from the view's window: paging on the drawn scroll bars, clicks elsewhere.
#include "view/EcgView.h"

#include <algorithm>

namespace
{

bool Inside(const ViewRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// -1 before the thumb, 1 after it, 0 on it; the thumb as the picture draws it.
int ThumbSide(const ViewRect& r, const ViewScrollBar& model, bool horizontal, int x, int y)
{
    int range = model.maximum - model.minimum;
    if (range <= 0)
        return 0;
    int length = horizontal ? r.Width() : r.Height();
    int page = std::max(model.page, 1);
    int thumb = std::max(12, length * page / (range + page));
    int at = int((long long)(length - thumb) * std::clamp(model.position - model.minimum, 0, range) / range);
    int p = horizontal ? x - r.left : y - r.top;
    return p < at ? -1 : (p >= at + thumb ? 1 : 0);
}

} // namespace

void CEcgView::OnMouseDown(MouseButton button, int x, int y, bool doubleClick)
{
    if (button == MouseButton::Left && Inside(m_rcHScroll, x, y))
    {
        if (m_hScrollBar.enabled)
            if (int side = ThumbSide(m_rcHScroll, m_hScrollBar, true, x, y))
                OnHScroll(side < 0 ? SB_PAGELEFT : SB_PAGERIGHT, 0);
        return;
    }
    if (button == MouseButton::Left && Inside(m_rcVScroll, x, y))
    {
        if (m_vScrollBar.enabled)
            if (int side = ThumbSide(m_rcVScroll, m_vScrollBar, false, x, y))
                OnVScroll(side < 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
        return;
    }
    if (button == MouseButton::Left)
        doubleClick ? OnLButtonDblClk(x, y) : OnLButtonDown(x, y);
    else
        doubleClick ? OnRButtonDblClk(x, y) : OnRButtonDown(x, y);
}
