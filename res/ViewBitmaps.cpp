// The header bitmaps of the ECG view, drawn with Cairo once on first use.
#include "res/ViewBitmaps.h"

#include <cairo.h>
#include <map>
#include <mutex>

namespace res
{

namespace
{

void Rgb(cairo_t* cr, int r, int g, int b)
{
    cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0);
}

void Battery(cairo_t* cr)
{
    // Body 26 x 12 with a terminal on the right, on a transparent ground.
    Rgb(cr, 60, 60, 60);
    cairo_set_line_width(cr, 1.5);
    cairo_rectangle(cr, 1.5, 2.5, 26, 12);
    cairo_stroke(cr);
    cairo_rectangle(cr, 27.5, 6, 3, 5);
    cairo_fill(cr);
}

// Paints onto a transparent surface; an id without a case leaves it transparent.
void Draw(int id, cairo_t* cr)
{
    switch (id)
    {
    case IDB_BATTERY_WARNING:
        Battery(cr);
        Rgb(cr, 230, 170, 0);
        cairo_move_to(cr, 14.5, 3.5);
        cairo_line_to(cr, 21, 14);
        cairo_line_to(cr, 8, 14);
        cairo_close_path(cr);
        cairo_fill(cr);
        Rgb(cr, 0, 0, 0);
        // Exclamation mark: a bar from y = 6.5 to 11 and a dot below it, filled as one path.
        cairo_rectangle(cr, 14, 6.5, 1.2, 4.5);
        cairo_rectangle(cr, 14, 12, 1.2, 1.2);
        cairo_fill(cr);
        break;
    case IDB_BATTERY:
        Battery(cr);
        Rgb(cr, 160, 160, 160);
        cairo_rectangle(cr, 3.5, 4.5, 5, 8);
        cairo_fill(cr);
        break;
    case IDB_BATTERY_OK:
        Battery(cr);
        Rgb(cr, 40, 170, 40);
        cairo_rectangle(cr, 3.5, 4.5, 22, 8);
        cairo_fill(cr);
        Rgb(cr, 255, 255, 255);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, 10, 8.5);
        cairo_line_to(cr, 13.5, 12);
        cairo_line_to(cr, 19.5, 5);
        cairo_stroke(cr);
        break;
    case IDB_RECORDING:
        Rgb(cr, 220, 0, 0);
        cairo_arc(cr, 8, 8, 6.5, 0, 6.2832);
        cairo_fill(cr);
        break;
    default:
        break;
    }
}

ui::Bitmap Make(int id)
{
    // The battery's terminal reaches x = 30.5 and the dot ends at 14.5, so both fit these sizes; a
    // larger drawing would be cut off.
    const int w = id == IDB_RECORDING ? 16 : 32;
    const int h = id == IDB_RECORDING ? 16 : 17;
    ui::Bitmap b;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
    {
        // A failed creation still returns a surface object, which has to be destroyed as well.
        cairo_surface_destroy(s);
        return b;
    }
    cairo_t* cr = cairo_create(s);
    Draw(id, cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    b.width = w;
    b.height = h;
    b.pixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Cairo keeps premultiplied colour; the bitmap holds it straight.
            uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
            uint32_t a = p >> 24;
            // Divides the alpha out again, rounding to nearest: c = 64 at a = 128 gives 16384 /
            // 128 = 128. Fully transparent pixels have a = 0 and become 0 instead of dividing by
            // zero.
            auto un = [a](uint32_t c) { return a ? (c * 255 + a / 2) / a : 0u; };
            b.pixels[size_t(y) * size_t(w) + size_t(x)] =
                a << 24 | un((p >> 16) & 0xFF) << 16 | un((p >> 8) & 0xFF) << 8 | un(p & 0xFF);
        }
    cairo_surface_destroy(s);
    return b;
}

} // namespace

// Draws a bitmap on the first request for its id and keeps it, even an empty one after a failed
// creation. The lock is held while drawing, so two threads cannot make the same id twice. Map
// entries do not move when others are added and none is erased here, so the returned reference
// stays valid after the lock is released.
const ui::Bitmap& ViewBitmap(int id)
{
    static std::mutex lock;
    static std::map<int, ui::Bitmap> made;
    std::lock_guard<std::mutex> guard(lock);
    auto it = made.find(id);
    if (it == made.end())
        it = made.emplace(id, Make(id)).first;
    return it->second;
}

} // namespace res
