// Layout and picture of the view's drawn scroll bars.
#include "view/ScrollBarLayout.h"

#include <algorithm>

// All results are pixels from the bar's start, not window coordinates. For a bar 200 long and 20
// thick with range 300, page 100 and position 150 above the minimum, the arrows take 20 each, the
// track runs from 20 to 180 and the thumb from 80 to 120.
ScrollBarLayout LayOutScrollBar(const ViewRect& r, const ViewScrollBar& model, bool horizontal)
{
    ScrollBarLayout l;
    l.length = std::max(0, horizontal ? r.Width() : r.Height());
    const int thickness = std::max(0, horizontal ? r.Height() : r.Width());
    // Arrows shrink on a bar too short for both at full size.
    l.arrow = std::min(thickness, l.length / 2);
    l.trackStart = l.arrow;
    l.trackEnd = l.length - l.arrow;
    const int range = model.maximum - model.minimum;
    const int track = l.trackEnd - l.trackStart;
    l.active = model.enabled && range > 0 && track > 0;
    if (!l.active)
        return l;
    // At least 1, so the thumb's share of range + page is never zero or negative.
    const int page = std::max(model.page, 1);
    // Proportional to the page but at least 12 pixels, unless the track is shorter: 160 * 100 /
    // 400 gives 40.
    const int thumb = std::min(track, std::max(12, int((long long)track * page / (range + page))));
    // The thumb travels only track - thumb pixels, so the last position puts its end exactly at
    // the track's end. Here 120 * 150 / 300 gives 60. An out-of-range position is clamped, and
    // long long keeps the product from overflowing.
    const int at =
        int((long long)(track - thumb) * std::clamp(model.position - model.minimum, 0, range) / range);
    l.thumbStart = l.trackStart + at;
    l.thumbEnd = l.thumbStart + thumb;
    return l;
}

// Each part includes its first pixel and excludes its end. The arrows are tested before active, so
// they are still reported on a bar without a thumb.
ScrollBarLayout::Part ScrollBarLayout::HitTest(int along) const
{
    if (along < 0 || along >= length)
        return Part::None;
    if (along < arrow)
        return Part::LineBack;
    if (along >= trackEnd)
        return Part::LineForward;
    if (!active)
        return Part::None;
    if (along < thumbStart)
        return Part::PageBack;
    if (along >= thumbEnd)
        return Part::PageForward;
    return Part::Thumb;
}

// Inverse of the thumb placement in LayOutScrollBar. With no travel, as when the thumb fills the
// track, the position stays as it is, which also avoids dividing by zero.
int ScrollBarLayout::PositionForThumbAt(const ViewScrollBar& model, int start) const
{
    const int range = model.maximum - model.minimum;
    const int travel = (trackEnd - trackStart) - (thumbEnd - thumbStart);
    if (!active || travel <= 0)
        return model.position;
    const int along = std::clamp(start - trackStart, 0, travel);
    // The nearest position, so a drag back to where it began lands where it began.
    return model.minimum + int(((long long)along * range + travel / 2) / travel);
}

void DrawScrollBar(ui::CDC* dc, const ViewRect& r, const ViewScrollBar& model, bool horizontal)
{
    dc->FillSolidRect({r.left, r.top, r.right, r.bottom}, ui::RGB(225, 225, 225));
    const ScrollBarLayout l = LayOutScrollBar(r, model, horizontal);
    // Follows enabled, not active: an enabled bar without range loses its thumb but keeps dark
    // arrows.
    const ui::COLORREF ink = model.enabled ? ui::RGB(90, 90, 90) : ui::RGB(175, 175, 175);
    // Each arrow is a triangle of lines pointing out of the bar.
    auto arrow = [&](int from, bool back)
    {
        const int size = std::max(1, l.arrow / 3);
        const int centre = from + l.arrow / 2;
        const int across = horizontal ? (r.top + r.bottom) / 2 : (r.left + r.right) / 2;
        for (int i = 0; i < size; ++i)
        {
            // Line i is 2 * i + 1 pixels wide, growing from the tip inwards. With an arrow of 20
            // the size is 6, so the back arrow covers pixels 7 to 12.
            const int tip = back ? centre - size / 2 + i : centre + size / 2 - i;
            if (horizontal)
                dc->FillSolidRect({r.left + tip, across - i, r.left + tip + 1, across + i + 1}, ink);
            else
                dc->FillSolidRect({across - i, r.top + tip, across + i + 1, r.top + tip + 1}, ink);
        }
    };
    if (l.arrow > 0)
    {
        arrow(0, true);
        arrow(l.trackEnd, false);
    }
    if (!l.active)
        return;
    const ui::COLORREF thumb = ui::RGB(160, 160, 160);
    if (horizontal)
        dc->FillSolidRect({r.left + l.thumbStart, r.top + 2, r.left + l.thumbEnd, r.bottom - 2}, thumb);
    else
        dc->FillSolidRect({r.left + 2, r.top + l.thumbStart, r.right - 2, r.top + l.thumbEnd}, thumb);
}
