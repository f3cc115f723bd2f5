// What a view's window picture was drawn from, so a monitoring tick can repaint only what it changed.
#pragma once

#include "platform/ui/Dc.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ViewSweep
{
    // Where a trace stood when the picture was last brought up to date.
    struct TraceMark
    {
        uint64_t adds = 0;
        uint64_t resets = 0;
        int head = 0;
        int count = 0;
        int size = 0;
    };

    // The window's picture; none before the first window paint.
    std::unique_ptr<ui::CImageSurface> picture;
    // Something other than a tick asked for a repaint: the next window paint draws everything.
    bool repaintAll = true;
    // Everything the picture depends on besides the samples and the header and bottom-line texts.
    std::string layout;
    std::vector<TraceMark> traces;
    // Lead II's marks as painted; a mark that a new sample overwrites may have written text.
    std::vector<int8_t> flags;
    // The large figures as painted.
    std::string largeRate, largeSpeed;
    // The window's colour under the picture (what a full paint starts from).
    ui::COLORREF background = 0;
    // Rectangles repainted on the picture since the window's last paint.
    std::vector<ui::CRect> pending;
    // The header band or bottom strip before a tick repaints it, to find what it changed.
    std::vector<uint32_t> before;
};
