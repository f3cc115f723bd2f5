// The off-screen device context.
#include "view/VCMemDC.h"

#include <algorithm>

#include <cairo.h>

namespace
{

// Paints come one after another on the GUI thread; the last picture's memory is used again when the
// size is the same, which spares mapping and clearing megabytes at every live refresh. A picture whose
// context went into an error state would draw nothing ever again, so it is made anew.
thread_local std::unique_ptr<ui::CImageSurface> t_spare;

std::unique_ptr<ui::CImageSurface> TakeImage(std::unique_ptr<ui::CImageSurface>& from, int width, int height)
{
    if (from && from->IsValid() && from->Width() == width && from->Height() == height)
        return std::move(from);
    from.reset();
    return std::make_unique<ui::CImageSurface>(width, height);
}

} // namespace

VCMemDC::VCMemDC(ui::CDC* target, const ui::CRect* rect) : m_pTarget(target), m_bMemDC(!target->IsPrinting())
{
    Begin(rect);
}

VCMemDC::VCMemDC(ui::CDC* target, std::unique_ptr<ui::CImageSurface>& picture)
    : m_pTarget(target), m_bMemDC(!target->IsPrinting()), m_pKeep(&picture)
{
    Begin(nullptr);
}

void VCMemDC::Begin(const ui::CRect* rect)
{
    ui::CDC* target = m_pTarget;
    m_rect = rect ? *rect : target->GetClipBox();
    SetObserver(target->Observer());
    if (m_bMemDC)
    {
        m_bitmap = TakeImage(m_pKeep ? *m_pKeep : t_spare, std::max(m_rect.Width(), 1),
                             std::max(m_rect.Height(), 1));
        if (m_bitmap->IsValid())
        {
            Attach(m_bitmap->Cairo(), false);
            // Logical coordinates stay those of the target: the image's origin is the rectangle's corner.
            cairo_translate(m_cr, -m_rect.left, -m_rect.top);
        }
        else
            m_bitmap.reset();
    }
    else
    {
        Attach(target->Cairo(), true);
        ui::DeviceCaps caps;
        caps.horzRes = target->GetDeviceCaps(ui::HORZRES);
        caps.vertRes = target->GetDeviceCaps(ui::VERTRES);
        caps.horzSize = target->GetDeviceCaps(ui::HORZSIZE);
        caps.vertSize = target->GetDeviceCaps(ui::VERTSIZE);
        caps.logPixelsX = target->GetDeviceCaps(ui::LOGPIXELSX);
        caps.logPixelsY = target->GetDeviceCaps(ui::LOGPIXELSY);
        caps.physicalOffsetX = target->GetDeviceCaps(ui::PHYSICALOFFSETX);
        caps.physicalOffsetY = target->GetDeviceCaps(ui::PHYSICALOFFSETY);
        SetDeviceCaps(caps);
    }
    SetClipBox(m_rect);
    SetBkColor(target->GetBkColor());
    FillSolidRect(m_rect, target->GetBkColor());
}

void VCMemDC::Copy(ui::CDC* target, ui::CImageSurface& picture, int left, int top,
                   const std::vector<ui::CRect>& rects)
{
    cairo_t* cr = target->Cairo();
    if (!cr || !picture.IsValid())
        return;
    cairo_surface_flush(picture.Surface());
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, picture.Surface(), left, top);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_new_path(cr);
    if (rects.empty())
        cairo_rectangle(cr, left, top, picture.Width(), picture.Height());
    else
    {
        for (const ui::CRect& r : rects)
        {
            // Only what lies on the picture; the rest of the window is not the view's.
            const int l = std::max(r.left, left), t = std::max(r.top, top);
            const int rr = std::min(r.right, left + picture.Width()),
                      b = std::min(r.bottom, top + picture.Height());
            if (rr > l && b > t)
                cairo_rectangle(cr, l, t, rr - l, b - t);
        }
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

VCMemDC::~VCMemDC()
{
    if (m_bMemDC && m_bitmap && m_pTarget->Cairo())
        Copy(m_pTarget, *m_bitmap, m_rect.left, m_rect.top, m_pTarget->UpdateRects());
    // A borrowed printer context is only detached; the image is kept for the next paint.
    if (m_bitmap)
    {
        cairo_identity_matrix(m_bitmap->Cairo());
        (m_pKeep ? *m_pKeep : t_spare) = std::move(m_bitmap);
    }
    m_cr = nullptr;
}
