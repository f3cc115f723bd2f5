// The off-screen device context of every paint: composed in memory, copied to the target once.
#pragma once

#include "platform/ui/Dc.h"

#include <memory>
#include <vector>

// On a screen target the picture is drawn into an image of the rectangle and copied to the target
// by the destructor; on a printer the target's own context is drawn on directly.
class VCMemDC : public ui::CDC
{
public:
    explicit VCMemDC(ui::CDC* target, const ui::CRect* rect = nullptr);
    // A window's picture that its view keeps: drawn into here, and kept after the copy, so later
    // paints can change parts of it and copy only those.
    VCMemDC(ui::CDC* target, std::unique_ptr<ui::CImageSurface>& picture);
    ~VCMemDC() override;
    VCMemDC(const VCMemDC&) = delete;
    VCMemDC& operator=(const VCMemDC&) = delete;

    // Copies the picture, whose corner is at (left, top) of the target, to the target: only the
    // rectangles given, or all of it when there are none.
    static void Copy(ui::CDC* target, ui::CImageSurface& picture, int left, int top,
                     const std::vector<ui::CRect>& rects);

private:
    void Begin(const ui::CRect* rect);

    ui::CDC* m_pTarget;
    ui::CRect m_rect;
    bool m_bMemDC;
    std::unique_ptr<ui::CImageSurface> m_bitmap;
    std::unique_ptr<ui::CImageSurface>* m_pKeep = nullptr;
};
