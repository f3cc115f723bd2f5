// The toolbar bitmaps 235 and 236, drawn with Cairo: one 24 by 24 true-colour image per button.
#include "res/Resource.h"

#include <cairo.h>
#include <cmath>
#include <functional>
#include <memory>

namespace res
{

namespace
{

// Width and height in pixels of one button's cell, and the height of the whole strip. Draw's
// shapes are written for this number as plain coordinates, so another value resizes the cells but
// leaves the shapes as they are.
constexpr int kSize = 24;
// The colour that shows through, taken from the bitmap's first stored pixel by the toolbar.
constexpr uint32_t kMask = 0xFFC0C0C0;

using Cr = cairo_t*;

// Takes 8-bit components because Cairo wants them from 0 to 1; the divisor is 255, so full
// intensity becomes exactly 1.0.
void Rgb(Cr cr, int r, int g, int b)
{
    cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0);
}

// Strokes a heartbeat line in the current colour and width. ys holds upward deflections as
// fractions of the amplitude; they are subtracted because y grows downwards. With amplitude 7 and
// y0 14 the peak is at (11, 7) and the trough at (13, 21).
void Wave(Cr cr, double amplitude, double y0)
{
    const double xs[] = {2, 7, 9, 11, 13, 15, 17, 22};
    const double ys[] = {0, 0, -0.3, 1, -1, 0.2, 0, 0};
    cairo_move_to(cr, xs[0], y0);
    for (int i = 1; i < 8; ++i)
        cairo_line_to(cr, xs[i], y0 - ys[i] * amplitude);
    cairo_stroke(cr);
}

// Strokes the shaft, then fills a triangular head with its tip on the end point. The two back
// corners lie 5 units from the tip, 0.6 radians to either side of the shaft. An arrow from (12,
// 18) up to (12, 2) gets corners near (14.8, 6.1) and (9.2, 6.1).
void Arrow(Cr cr, double x0, double y0, double x1, double y1)
{
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
    double a = std::atan2(y1 - y0, x1 - x0);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x1 - 5 * std::cos(a - 0.6), y1 - 5 * std::sin(a - 0.6));
    cairo_line_to(cr, x1 - 5 * std::cos(a + 0.6), y1 - 5 * std::sin(a + 0.6));
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Leaves its own pink colour and a line width of 1 behind. Callers set a colour before they draw
// on it, and a width where 1 is too thin.
void Paper(Cr cr)
{
    Rgb(cr, 255, 250, 240);
    cairo_rectangle(cr, 1.5, 3.5, 21, 17);
    // Keeps the path after filling, so the grey border below is stroked along the same rectangle.
    cairo_fill_preserve(cr);
    Rgb(cr, 120, 120, 120);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    Rgb(cr, 240, 190, 190);
    // Vertical lines fall at x = 6, 11, 16 and 21. The added 0.5 centres a line of width 1 on one
    // pixel column instead of straddling two.
    for (int x = 6; x < 22; x += 5)
    {
        cairo_move_to(cr, x + 0.5, 4);
        cairo_line_to(cr, x + 0.5, 20);
    }
    for (int y = 8; y < 20; y += 5)
    {
        cairo_move_to(cr, 2, y + 0.5);
        cairo_line_to(cr, 22, y + 0.5);
    }
    cairo_stroke(cr);
}

// x is the left start and y the baseline, not the top. The chosen font stays set in the context
// until DrawStrip restores it.
void Text(Cr cr, const char* text, double x, double y, double size)
{
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text);
}

void Cloud(Cr cr)
{
    Rgb(cr, 90, 150, 220);
    // The three circles form one path. All run in the same direction, so under Cairo's default
    // winding rule their overlaps stay filled instead of turning into holes.
    cairo_arc(cr, 8, 13, 5, 0, 2 * M_PI);
    cairo_arc(cr, 13, 10, 6, 0, 2 * M_PI);
    cairo_arc(cr, 18, 14, 4, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_rectangle(cr, 8, 13, 10, 5);
    cairo_fill(cr);
}

void Tray(Cr cr)
{
    Rgb(cr, 80, 80, 80);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, 3, 14);
    cairo_line_to(cr, 3, 21);
    cairo_line_to(cr, 21, 21);
    cairo_line_to(cr, 21, 14);
    cairo_stroke(cr);
}

// Draws one button picture in cell coordinates, 0 to 24 on both axes, and relies on the caller for
// the translation and clipping. An id without a case leaves the cell in the background colour.
void Draw(Cr cr, unsigned id)
{
    cairo_set_line_width(cr, 1.5);
    switch (id)
    {
    case ID_SELECT_PATIENT:
        Rgb(cr, 60, 110, 180);
        cairo_arc(cr, 12, 7, 4.5, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_move_to(cr, 3, 22);
        // Shoulders: the curve starts and ends at y = 22, and its control points at y = 12 lift
        // the middle to 14.5, just below the head, which ends at 11.5.
        cairo_curve_to(cr, 3, 12, 21, 12, 21, 22);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    case ID_MONITOR_ECG:
        Paper(cr);
        Rgb(cr, 0, 140, 0);
        cairo_set_line_width(cr, 2);
        Wave(cr, 7, 14);
        break;
    case ID_SAVE_PDF:
        Rgb(cr, 255, 255, 255);
        cairo_rectangle(cr, 4.5, 1.5, 15, 21);
        cairo_fill_preserve(cr);
        Rgb(cr, 100, 100, 100);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        Rgb(cr, 200, 30, 30);
        cairo_rectangle(cr, 2, 12, 20, 8);
        cairo_fill(cr);
        Rgb(cr, 255, 255, 255);
        Text(cr, "PDF", 3.5, 19, 7.5);
        break;
    case ui::ID_FILE_OPEN:
        Rgb(cr, 200, 150, 40);
        cairo_rectangle(cr, 2, 6, 8, 3);
        cairo_rectangle(cr, 2, 8, 19, 13);
        cairo_fill(cr);
        Rgb(cr, 240, 200, 90);
        cairo_move_to(cr, 5, 12);
        cairo_line_to(cr, 23, 12);
        cairo_line_to(cr, 20, 21);
        cairo_line_to(cr, 2, 21);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    case ID_IMPORT_ECG:
        Tray(cr);
        Rgb(cr, 30, 130, 60);
        cairo_set_line_width(cr, 3);
        Arrow(cr, 12, 2, 12, 18);
        break;
    case ID_EXPORT_ECG:
        Tray(cr);
        Rgb(cr, 40, 90, 190);
        cairo_set_line_width(cr, 3);
        Arrow(cr, 12, 18, 12, 2);
        break;
    case ID_ACOUSTIC_BEAT:
        Rgb(cr, 60, 60, 60);
        cairo_move_to(cr, 3, 9);
        cairo_line_to(cr, 7, 9);
        cairo_line_to(cr, 13, 4);
        cairo_line_to(cr, 13, 20);
        cairo_line_to(cr, 7, 15);
        cairo_line_to(cr, 3, 15);
        cairo_close_path(cr);
        cairo_fill(cr);
        Rgb(cr, 210, 40, 40);
        cairo_set_line_width(cr, 1.5);
        // Each sound wave is stroked by itself: cairo_arc joins a new arc to the current point, so
        // one shared path would draw a line between the two.
        cairo_arc(cr, 13, 12, 5, -0.8, 0.8);
        cairo_stroke(cr);
        cairo_arc(cr, 13, 12, 8.5, -0.8, 0.8);
        cairo_stroke(cr);
        break;
    case ID_GAIN_DECREASE:
    case ID_GAIN_INCREASE:
        Paper(cr);
        Rgb(cr, 20, 20, 20);
        Wave(cr, id == ID_GAIN_INCREASE ? 7 : 3, 13);
        Rgb(cr, 30, 60, 200);
        cairo_set_line_width(cr, 2.5);
        cairo_move_to(cr, 15, 2);
        cairo_line_to(cr, 23, 2);
        // The horizontal bar alone reads as a minus; the vertical bar, added to the same path,
        // turns it into a plus.
        if (id == ID_GAIN_INCREASE)
        {
            cairo_move_to(cr, 19, 0);
            cairo_line_to(cr, 19, 6);
        }
        cairo_stroke(cr);
        break;
    case ID_FEED_DECREASE:
    case ID_FEED_INCREASE:
        Paper(cr);
        Rgb(cr, 30, 60, 200);
        cairo_set_line_width(cr, 2.5);
        if (id == ID_FEED_INCREASE)
            Arrow(cr, 4, 12, 21, 12);
        else
            Arrow(cr, 20, 12, 3, 12);
        break;
    case ID_GRID:
        Rgb(cr, 255, 255, 255);
        cairo_rectangle(cr, 2, 2, 20, 20);
        cairo_fill(cr);
        Rgb(cr, 220, 80, 80);
        cairo_set_line_width(cr, 1);
        for (int p = 2; p <= 22; p += 5)
        {
            cairo_move_to(cr, p + 0.5, 2);
            cairo_line_to(cr, p + 0.5, 22);
            cairo_move_to(cr, 2, p + 0.5);
            cairo_line_to(cr, 22, p + 0.5);
        }
        cairo_stroke(cr);
        break;
    case ID_RECORD_ECG:
        Rgb(cr, 150, 0, 0);
        cairo_arc(cr, 12, 12, 9, 0, 2 * M_PI);
        cairo_fill(cr);
        Rgb(cr, 235, 40, 40);
        cairo_arc(cr, 11, 11, 7, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case ID_UPLOAD_NOW:
        Cloud(cr);
        Rgb(cr, 255, 255, 255);
        cairo_set_line_width(cr, 2.5);
        Arrow(cr, 13, 19, 13, 8);
        break;
    case ID_UPLOAD_LATER:
        Cloud(cr);
        Rgb(cr, 255, 255, 255);
        cairo_arc(cr, 13, 13, 4.5, 0, 2 * M_PI);
        cairo_fill(cr);
        Rgb(cr, 40, 40, 40);
        cairo_set_line_width(cr, 1.2);
        cairo_move_to(cr, 13, 10);
        cairo_line_to(cr, 13, 13);
        cairo_line_to(cr, 15.5, 14.5);
        cairo_stroke(cr);
        break;
    case ID_SEND_DICOM:
        Rgb(cr, 70, 70, 90);
        cairo_rectangle(cr, 2, 4, 12, 16);
        cairo_fill(cr);
        Rgb(cr, 255, 255, 255);
        Text(cr, "D", 4.5, 16, 10);
        Rgb(cr, 20, 150, 60);
        cairo_set_line_width(cr, 2.5);
        Arrow(cr, 13, 12, 23, 12);
        break;
    case ui::ID_APP_ABOUT:
        Rgb(cr, 40, 90, 190);
        cairo_arc(cr, 12, 12, 10, 0, 2 * M_PI);
        cairo_fill(cr);
        Rgb(cr, 255, 255, 255);
        Text(cr, "?", 7.5, 18, 16);
        break;
    default:
        break;
    }
}

// Lets unique_ptr release Cairo objects through their own destroy functions on every way out of
// DrawStrip.
struct SurfaceDeleter
{
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter
{
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Cells follow the order of the toolbar's buttons, and entries with id 0 get none. Three buttons
// with ids give a strip 72 pixels wide whose third picture starts at x = 48.
ui::Bitmap DrawStrip()
{
    std::vector<unsigned> ids;
    for (const ui::ToolButton& b : MainToolBar().buttons)
        if (b.id != 0)
            ids.push_back(b.id);
    const int width = kSize * int(ids.size());
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, kSize));
    // Cairo reports a failed creation through an error surface, not a null pointer, so the status
    // has to be asked for.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return {};
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    Rgb(cr.get(), 0xC0, 0xC0, 0xC0);
    cairo_paint(cr.get());
    // Hard edges: the mask colour must not bleed into antialiased borders.
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        // The clip is set in strip coordinates, hence before the translation. Without the restore
        // the next clip would be intersected with this one and come out empty, and colour, font
        // and offset would carry over too.
        cairo_save(cr.get());
        cairo_rectangle(cr.get(), double(i) * kSize, 0, kSize, kSize);
        cairo_clip(cr.get());
        cairo_translate(cr.get(), double(i) * kSize, 0);
        Draw(cr.get(), ids[i]);
        cairo_restore(cr.get());
    }
    // Pending drawing must reach the memory before the pixels are read directly.
    cairo_surface_flush(surface.get());
    ui::Bitmap bmp;
    bmp.width = width;
    bmp.height = kSize;
    bmp.pixels.resize(size_t(width) * kSize);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < kSize; ++y)
    {
        // Rows are found by the stride, which counts bytes and may include padding. The top byte
        // of an RGB24 pixel is undefined, so it is set to FF; background pixels then equal kMask
        // exactly.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x)
            bmp.pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | (row[x] & 0xFFFFFFu);
    }
    return bmp;
}

// The disabled images: the same drawing in light greys, the mask colour kept.
ui::Bitmap Greyed(ui::Bitmap bmp)
{
    for (uint32_t& p : bmp.pixels)
    {
        if (p == kMask)
            continue;
        unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // The weights add up to 100, so l stays within 0 to 255.
        unsigned l = (r * 30 + g * 59 + b * 11) / 100;
        // Squeezes brightness into 110 to 230: black becomes 110, white 230, and the colour (60,
        // 110, 180) has l = 102 and becomes 158. An l of 175 or 176 lands on 0xC0 and is moved on
        // by one.
        unsigned v = 110 + l * 120 / 255;
        // Never the mask colour itself, or the pixel would vanish.
        if (v == 0xC0)
            v = 0xC1;
        p = 0xFF000000u | (v << 16) | (v << 8) | v;
    }
    return bmp;
}

} // namespace

// Draws afresh on each call. Both strips come from DrawStrip, so a button has the same cell in
// each; other ids give an empty bitmap.
ui::Bitmap LoadBitmap(int id)
{
    if (id == IDB_TOOLBAR)
        return DrawStrip();
    if (id == IDB_TOOLBAR_DISABLED)
        return Greyed(DrawStrip());
    return {};
}

} // namespace res
