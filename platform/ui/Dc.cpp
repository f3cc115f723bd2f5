// The device context on Cairo: crisp lines as filled pixel rows, text in Liberation Sans for Arial.
#include "platform/ui/Dc.h"

#include "platform/TextEncoding.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <map>

namespace ui
{

namespace
{

// Draws lines, fills, text and bitmaps on a borrowed Cairo context while keeping pen, brush, font,
// colours and position in the CDC itself. Drawing calls turn that state into Cairo calls when they
// run, and the font is applied only when m_fontDirty says it is stale. Solid upright and level
// lines become filled rectangles, thin solid polylines are written straight into image memory
// where possible, and the rest goes through StrokePath. Without a Cairo context nothing is drawn,
// yet the state and the observer still work. CImageSurface owns a surface with its context, and
// CImageDC joins one to a CDC.
void SetColour(cairo_t* cr, COLORREF c)
{
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Liberation Sans has the metrics of Arial, so texts measure as the program expects.
std::string FaceFor(const std::string& face)
{
    if (face == "Arial" || face.empty())
        return "Liberation Sans";
    return face;
}

// Ascent and descent of a face at size 1, per face and weight.
struct FaceMetrics
{
    // These values stay in use when Cairo reports no extents, which keeps the division in
    // ApplyFont away from zero.
    double ascent = 0.905;
    double descent = 0.212;
};

FaceMetrics MetricsOf(cairo_t* cr, const std::string& face, bool bold)
{
    static std::map<std::pair<std::string, bool>, FaceMetrics> cache;
    auto key = std::make_pair(face, bold);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    // The save and restore keep the caller's font selection untouched by the measuring.
    cairo_save(cr);
    cairo_select_font_face(cr, face.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // Measured at size 100 and scaled down, so rounding of the extents to whole pixels costs about
    // a hundredth at most.
    cairo_set_font_size(cr, 100.0);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_restore(cr);
    FaceMetrics m;
    if (fe.ascent + fe.descent > 0)
    {
        m.ascent = fe.ascent / 100.0;
        m.descent = fe.descent / 100.0;
    }
    cache[key] = m;
    return m;
}

} // namespace

const DrawObserver::Text* DrawObserver::Find(const std::string& s) const
{
    for (const Text& t : texts)
        if (t.text == s)
            return &t;
    return nullptr;
}

CDC::CDC(cairo_t* cr, bool printing)
{
    Attach(cr, printing);
}

CDC::~CDC() = default;

void CDC::Attach(cairo_t* cr, bool printing)
{
    m_cr = cr;
    m_bPrinting = printing;
    // The font is part of the Cairo context's state, so a newly attached context has to be given
    // it again.
    m_fontDirty = true;
    if (m_cr)
        cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
}

int CDC::GetDeviceCaps(int index) const
{
    switch (index)
    {
    case HORZRES:
        return m_caps.horzRes;
    case VERTRES:
        return m_caps.vertRes;
    case HORZSIZE:
        return m_caps.horzSize;
    case VERTSIZE:
        return m_caps.vertSize;
    case LOGPIXELSX:
        return m_caps.logPixelsX;
    case LOGPIXELSY:
        return m_caps.logPixelsY;
    case PHYSICALOFFSETX:
        return m_caps.physicalOffsetX;
    case PHYSICALOFFSETY:
        return m_caps.physicalOffsetY;
    default:
        return 0;
    }
}

// Returns the previous pen by value; a caller restores it by selecting that copy again.
// SelectBrush and SelectFont work the same way.
CPen CDC::SelectPen(const CPen& pen)
{
    CPen old = m_pen;
    m_pen = pen;
    return old;
}

CBrush CDC::SelectBrush(const CBrush& brush)
{
    CBrush old = m_brush;
    m_brush = brush;
    return old;
}

CFont CDC::SelectFont(const CFont& font)
{
    CFont old = m_font;
    m_font = font;
    m_fontDirty = true;
    return old;
}

COLORREF CDC::SetTextColor(COLORREF c)
{
    COLORREF old = m_textColour;
    m_textColour = c;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF c)
{
    COLORREF old = m_bkColour;
    m_bkColour = c;
    return old;
}

int CDC::SetBkMode(int mode)
{
    int old = m_bkMode;
    m_bkMode = mode;
    return old;
}

void CDC::MoveTo(int x, int y)
{
    m_pos = {x, y};
}

void CDC::LineTo(int x, int y)
{
    // The position moves even when nothing is drawn, so a chain of LineTo calls stays in step
    // without a context.
    const CPoint from = m_pos;
    m_pos = {x, y};
    if (!m_cr || (from.x == x && from.y == y))
        return;
    const int w = std::max(1, m_pen.width);
    // Width 3 at x = 10 covers columns 9 to 11; width 2 covers 9 and 10, the extra pixel falling
    // on the left or upper side.
    const int lo = w / 2;
    // Straight solid lines are filled pixel runs, the end point left out, so every width is exact.
    if (m_pen.style == PS_SOLID && (from.x == x || from.y == y))
    {
        CRect r;
        if (from.x == x)
        {
            // The start pixel is kept and the end pixel dropped in both directions: from 4 to 10
            // fills rows 4 to 9, from 10 to 4 fills rows 5 to 10.
            int y0 = y > from.y ? from.y : y + 1;
            int y1 = y > from.y ? y : from.y + 1;
            r = {x - lo, y0, x - lo + w, y1};
        }
        else
        {
            int x0 = x > from.x ? from.x : x + 1;
            int x1 = x > from.x ? x : from.x + 1;
            r = {x0, from.y - lo, x1, from.y - lo + w};
        }
        FillSolidRect(r, m_pen.colour);
        return;
    }
    cairo_new_path(m_cr);
    // An odd width is centred on the middle of a pixel and an even one on the edge between two, so
    // that the stroke covers whole pixels.
    const double off = (w % 2) ? 0.5 : 0.0;
    cairo_move_to(m_cr, from.x + off, from.y + off);
    cairo_line_to(m_cr, x + off, y + off);
    StrokePath();
}

// Strokes the path the caller has just built and leaves the path empty, as cairo_stroke consumes
// it.
void CDC::StrokePath()
{
    const int w = std::max(1, m_pen.width);
    cairo_set_line_width(m_cr, w);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER);
    if (m_pen.style == PS_DOT)
    {
        // Dash lengths grow with the pen: width 2 gives dots of 2 pixels with gaps of 4.
        const double dots[] = {1.0 * w, 2.0 * w};
        cairo_set_dash(m_cr, dots, 2, 0);
    }
    else if (m_pen.style == PS_DASH)
    {
        const double dashes[] = {6.0 * w, 3.0 * w};
        cairo_set_dash(m_cr, dashes, 2, 0);
    }
    else
        cairo_set_dash(m_cr, nullptr, 0, 0);
    SetColour(m_cr, m_pen.colour);
    cairo_stroke(m_cr);
    // The dash pattern would otherwise stay in the context for whoever strokes next.
    cairo_set_dash(m_cr, nullptr, 0, 0);
}

namespace
{

// One-pixel solid polylines on an image without scaling are set pixel by pixel (Bresenham, the end
// point of each segment left out as GDI does); false when the context is not such an image.
bool RasterPolyline(cairo_t* cr, const CPoint* points, int count, COLORREF colour)
{
    cairo_surface_t* s = cairo_get_target(cr);
    if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    cairo_format_t format = cairo_image_surface_get_format(s);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Only a shift by whole pixels passes; under scaling, rotation or a fractional shift, points
    // do not map to single pixels.
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != std::floor(m.x0) ||
        m.y0 != std::floor(m.y0))
        return false;
    // Clip extents come in user coordinates, so the shift is added to get image pixels. Limiting
    // them to the image size keeps the writes below inside the buffer.
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    // Cairo must finish pending drawing before the memory is touched directly, and be told of the
    // change by cairo_surface_mark_dirty afterwards.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int dx0 = int(m.x0), dy0 = int(m.y0);
    const int left = std::max(0, int(cx0) + dx0), top = std::max(0, int(cy0) + dy0);
    const int right = std::min(w, int(std::ceil(cx1)) + dx0), bottom = std::min(h, int(std::ceil(cy1)) + dy0);
    // COLORREF holds red in the low byte and Cairo's pixel holds blue there, so the channels swap:
    // 0x000000FF becomes 0xFFFF0000.
    const uint32_t pixel = 0xFF000000u | uint32_t(GetRValue(colour)) << 16 |
                           uint32_t(GetGValue(colour)) << 8 | uint32_t(GetBValue(colour));
    for (int k = 1; k < count; ++k)
    {
        int x = points[k - 1].x + dx0, y = points[k - 1].y + dy0;
        const int x1 = points[k].x + dx0, y1 = points[k].y + dy0;
        const int ddx = std::abs(x1 - x), ddy = -std::abs(y1 - y);
        const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
        // From (0,0) to (3,1) err starts at 3 - 1 = 2, and the loop sets (0,0), (1,0) and (2,1),
        // stopping on reaching the end point.
        int err = ddx + ddy;
        while (x != x1 || y != y1)
        {
            // Testing each pixel instead of shortening the line keeps the visible part on the same
            // pixels as the unclipped line.
            if (x >= left && x < right && y >= top && y < bottom)
                reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride))[x] = pixel;
            // Both tests use this one value, although the first may change err; a diagonal step
            // passes both.
            const int e2 = 2 * err;
            if (e2 >= ddy)
            {
                err += ddy;
                x += sx;
            }
            if (e2 <= ddx)
            {
                err += ddx;
                y += sy;
            }
        }
    }
    cairo_surface_mark_dirty(s);
    return true;
}

} // namespace

void CDC::Polyline(const CPoint* points, int count)
{
    if (!m_cr || !points || count < 2)
        return;
    // RasterPolyline returns false only before it has written anything, so falling through to
    // Cairo never draws the line twice.
    if (m_pen.style == PS_SOLID && m_pen.width <= 1 && RasterPolyline(m_cr, points, count, m_pen.colour))
    {
        m_pos = points[count - 1];
        return;
    }
    const int w = std::max(1, m_pen.width);
    const double off = (w % 2) ? 0.5 : 0.0;
    cairo_new_path(m_cr);
    cairo_move_to(m_cr, points[0].x + off, points[0].y + off);
    for (int i = 1; i < count; ++i)
        cairo_line_to(m_cr, points[i].x + off, points[i].y + off);
    StrokePath();
    m_pos = points[count - 1];
}

void CDC::FillSolidRect(const CRect& r, COLORREF c)
{
    // Empty and inverted rectangles draw nothing; Rectangle relies on this when its inside shrinks
    // away.
    if (!m_cr || r.Width() <= 0 || r.Height() <= 0)
        return;
    SetColour(m_cr, c);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, r.left, r.top, r.Width(), r.Height());
    cairo_fill(m_cr);
}

void CDC::FillRect(const CRect& r, const CBrush& brush)
{
    if (!m_cr || r.Width() <= 0 || r.Height() <= 0)
        return;
    // Any value other than HS_NONE gets the crossed diagonals. Their gaps show the background
    // colour in OPAQUE mode and the earlier picture otherwise.
    if (brush.hatch == HS_NONE)
    {
        FillSolidRect(r, brush.colour);
        return;
    }
    // An 8 x 8 hatch cell aligned to the device origin, both diagonals for the crossed hatch.
    if (m_bkMode == OPAQUE)
        FillSolidRect(r, m_bkColour);
    cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    if (cairo_surface_status(cell) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(cell);
        return;
    }
    cairo_surface_flush(cell);
    unsigned char* data = cairo_image_surface_get_data(cell);
    const int stride = cairo_image_surface_get_stride(cell);
    const uint32_t ink = 0xFF000000u | uint32_t(GetRValue(brush.colour)) << 16 |
                         uint32_t(GetGValue(brush.colour)) << 8 | uint32_t(GetBValue(brush.colour));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Row 0 sets columns 0 and 7, row 3 sets columns 3 and 4; repeated cells join into
            // unbroken diagonals.
            bool on = (x + y) % 8 == 7 || x == y;
            reinterpret_cast<uint32_t*>(data + y * stride)[x] = on ? ink : 0u;
        }
    cairo_surface_mark_dirty(cell);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(cell);
    // Repeating carries the cell over the whole rectangle, and the nearest filter keeps its pixels
    // from being blended.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_save(m_cr);
    cairo_set_source(m_cr, pattern);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, r.left, r.top, r.Width(), r.Height());
    cairo_fill(m_cr);
    cairo_restore(m_cr);
    // The restore has dropped the context's hold on the pattern, so these two calls release the
    // last references.
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(cell);
}

void CDC::Rectangle(const CRect& r)
{
    // For {0, 0, 10, 5} the fill covers columns 1 to 8 and rows 1 to 3, and a one-pixel outline
    // lies on columns 0 and 9 and rows 0 and 4. Each LineTo omits its end pixel, which the next
    // one draws as its start, so the corners close.
    FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, m_brush);
    MoveTo(r.left, r.top);
    LineTo(r.right - 1, r.top);
    LineTo(r.right - 1, r.bottom - 1);
    LineTo(r.left, r.bottom - 1);
    LineTo(r.left, r.top);
}

void CDC::ApplyFont()
{
    if (!m_fontDirty || !m_cr)
        return;
    const std::string face = FaceFor(m_font.face);
    FaceMetrics m = MetricsOf(m_cr, face, m_font.bold);
    cairo_select_font_face(m_cr, face.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           m_font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // Cairo wants the em size while the font holds a cell height: with the default metrics, 14 /
    // 1.117 gives about 12.53. A negative height counts by its size.
    cairo_set_font_size(m_cr, std::abs(m_font.height) / (m.ascent + m.descent));
    // Text keeps its smoothing; only lines are drawn crisp.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(m_cr, options);
    cairo_font_options_destroy(options);
    m_fontDirty = false;
}

CSize CDC::GetTextExtent(const std::string& text)
{
    if (!m_cr)
        return {};
    ApplyFont();
    // Cairo refuses a text that is not UTF-8 by putting the whole context into its error state.
    const std::string shown = mv::ToUtf8(text);
    cairo_text_extents_t te;
    cairo_text_extents(m_cr, shown.c_str(), &te);
    // The width is the advance, so trailing spaces count; the height is the font's cell height
    // whatever the text, even an empty one.
    return {int(std::lround(te.x_advance)), std::abs(m_font.height)};
}

void CDC::TextOut(int x, int y, const std::string& text)
{
    const std::string shown = mv::ToUtf8(text);
    // Recorded before the checks below, so an observer also sees empty texts and texts on a CDC
    // without a context. It gets the converted text, which is what Find compares with.
    if (m_pObserver)
        m_pObserver->texts.push_back({shown, x, y, m_textColour, m_font});
    if (!m_cr || shown.empty())
        return;
    ApplyFont();
    cairo_font_extents_t fe;
    cairo_font_extents(m_cr, &fe);
    if (m_bkMode == OPAQUE)
    {
        CSize size = GetTextExtent(shown);
        FillSolidRect({x, y, x + size.cx, y + size.cy}, m_bkColour);
    }
    SetColour(m_cr, m_textColour);
    cairo_new_path(m_cr);
    // y is the top of the text cell, while Cairo places text by its baseline.
    cairo_move_to(m_cr, x, y + fe.ascent);
    cairo_show_text(m_cr, shown.c_str());
    // cairo_show_text leaves a current point behind, which is dropped here so that it cannot begin
    // a later path.
    cairo_new_path(m_cr);
}

void CDC::DrawBitmap(int id, const Bitmap& bitmap, int x, int y)
{
    if (m_pObserver)
        m_pObserver->images.push_back({id, x, y});
    // The product is formed in size_t so that large dimensions do not overflow int; a bitmap with
    // too few pixels is not drawn.
    if (!m_cr || bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.pixels.size() < size_t(bitmap.width) * size_t(bitmap.height))
        return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(s);
        return;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int row = 0; row < bitmap.height; ++row)
        for (int col = 0; col < bitmap.width; ++col)
        {
            uint32_t p = bitmap.At(col, row);
            uint32_t a = p >> 24;
            // ARGB32 surfaces hold colours already multiplied by alpha. Adding 127 rounds to
            // nearest: 200 at alpha 128 gives 25727 / 255 = 100, and alpha 255 leaves a colour
            // unchanged.
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            reinterpret_cast<uint32_t*>(data + row * stride)[col] =
                a << 24 | pre((p >> 16) & 0xFF) << 16 | pre((p >> 8) & 0xFF) << 8 | pre(p & 0xFF);
        }
    cairo_surface_mark_dirty(s);
    cairo_save(m_cr);
    // Places the bitmap's top left pixel at (x, y); the rectangle below must match it in place and
    // size.
    cairo_set_source_surface(m_cr, s, x, y);
    cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_NEAREST);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, x, y, bitmap.width, bitmap.height);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
    cairo_surface_destroy(s);
}

// Sizes below 1 are raised to 1, so Width and Height can differ from what was asked for.
CImageSurface::CImageSurface(int width, int height)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1))
{
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, m_width, m_height);
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        // m_cr stays null here, and a CDC attached to it draws nothing.
        return;
    }
    m_cr = cairo_create(m_surface);
    if (cairo_status(m_cr) != CAIRO_STATUS_SUCCESS)
    {
        cairo_destroy(m_cr);
        m_cr = nullptr;
    }
}

bool CImageSurface::IsValid() const
{
    // A context in an error state draws nothing ever again.
    return m_surface && m_cr && cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS &&
           cairo_status(m_cr) == CAIRO_STATUS_SUCCESS;
}

CImageSurface::~CImageSurface()
{
    if (m_cr)
        cairo_destroy(m_cr);
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

COLORREF CImageSurface::Pixel(int x, int y) const
{
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    // Drawing still pending in Cairo has to reach the memory before it is read.
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
    return RGB(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
}

bool CImageSurface::WritePng(const std::filesystem::path& file) const
{
    if (!m_surface)
        return false;
    cairo_surface_flush(m_surface);
    return cairo_surface_write_to_png(m_surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
}

CImageDC::CImageDC(int width, int height, bool printing) : m_image(width, height)
{
    // Attached in the body because the CDC base is constructed before m_image, whose context does
    // not exist until then.
    Attach(m_image.Cairo(), printing);
    // Uses the image's own size, which may have been raised to 1, not the arguments.
    m_clip = {0, 0, m_image.Width(), m_image.Height()};
}

} // namespace ui
