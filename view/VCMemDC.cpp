// The off-screen device context.
#include "view/VCMemDC.h"

#include <algorithm>

#include <cairo.h>

namespace
{

// Paints come one after another on the GUI thread; the last picture's memory is used again when the
// size is the same, which spares mapping and clearing megabytes at every live refresh.
thread_local std::unique_ptr<ui::CImageSurface> t_spare;

std::unique_ptr<ui::CImageSurface> TakeImage(int width, int height)
{
    if (t_spare && t_spare->Width() == width && t_spare->Height() == height)
        return std::move(t_spare);
    t_spare.reset();
    return std::make_unique<ui::CImageSurface>(width, height);
}

} // namespace

VCMemDC::VCMemDC(ui::CDC* target, const ui::CRect* rect)
    : m_pTarget(target), m_rect(rect ? *rect : target->GetClipBox()), m_bMemDC(!target->IsPrinting())
{
    SetObserver(target->Observer());
    if (m_bMemDC)
    {
        m_bitmap = TakeImage(std::max(m_rect.Width(), 1), std::max(m_rect.Height(), 1));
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

VCMemDC::~VCMemDC()
{
    if (m_bMemDC && m_bitmap && m_pTarget->Cairo())
    {
        cairo_surface_flush(m_bitmap->Surface());
        cairo_t* cr = m_pTarget->Cairo();
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, m_bitmap->Surface(), m_rect.left, m_rect.top);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_new_path(cr);
        cairo_rectangle(cr, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // A borrowed printer context is only detached; the image is kept for the next paint.
    if (m_bitmap)
    {
        cairo_identity_matrix(m_bitmap->Cairo());
        t_spare = std::move(m_bitmap);
    }
    m_cr = nullptr;
}
