// The off-screen device context of every paint: composed in memory, copied to the target once.
#pragma once

#include "platform/ui/Dc.h"

#include <memory>

// On a screen target the picture is drawn into an image of the rectangle and copied to the target
// by the destructor; on a printer the target's own context is drawn on directly.
class VCMemDC : public ui::CDC
{
public:
    explicit VCMemDC(ui::CDC* target, const ui::CRect* rect = nullptr);
    ~VCMemDC() override;
    VCMemDC(const VCMemDC&) = delete;
    VCMemDC& operator=(const VCMemDC&) = delete;

private:
    ui::CDC* m_pTarget;
    ui::CRect m_rect;
    bool m_bMemDC;
    std::unique_ptr<ui::CImageSurface> m_bitmap;
};
