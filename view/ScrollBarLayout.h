// The view's drawn scroll bars: one layout for the picture and the mouse, so a press hits what is drawn.
#pragma once

#include "platform/ui/Dc.h"
#include "view/EcgView.h"

// Along the bar, in pixels from its start: a line arrow at each end (square, as thick as the bar), the
// track between them and the thumb on the track.
struct ScrollBarLayout
{
    int length = 0;
    int arrow = 0;
    int trackStart = 0, trackEnd = 0;
    int thumbStart = 0, thumbEnd = 0;
    // False while the bar is disabled or has no range: then it has no thumb and pages nowhere.
    bool active = false;

    enum class Part
    {
        None,
        LineBack,
        PageBack,
        Thumb,
        PageForward,
        LineForward
    };
    Part HitTest(int along) const;
    // The position whose thumb starts at the given pixel (clamped to the bar's range).
    int PositionForThumbAt(const ViewScrollBar& model, int thumbStart) const;
};

ScrollBarLayout LayOutScrollBar(const ViewRect& r, const ViewScrollBar& model, bool horizontal);
void DrawScrollBar(ui::CDC* dc, const ViewRect& r, const ViewScrollBar& model, bool horizontal);
