// Draws the report logo, res/talvo-logo-color.png: a heart with a trace through it beside the name.
// Build and run by hand when the picture changes: cmake --build build --target make_logo &&
// build/res/make_logo res/talvo-logo-color.png
#include <cairo.h>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_logo <out.png>\n");
        return 2;
    }
    // One pixel is one quarter point on the page: 480 x 120 pixels print as 42 x 10.6 mm.
    const int width = 480, height = 120;
    // Opaque on white paper: a PDF image without an alpha mask stays small.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    // Heart: two arcs and a point, in the practice red.
    cairo_set_source_rgb(cr, 0.78, 0.06, 0.18);
    cairo_move_to(cr, 60, 112);
    cairo_curve_to(cr, 10, 78, 0, 50, 8, 30);
    cairo_curve_to(cr, 18, 6, 52, 4, 60, 30);
    cairo_curve_to(cr, 68, 4, 102, 6, 112, 30);
    cairo_curve_to(cr, 120, 50, 110, 78, 60, 112);
    cairo_close_path(cr);
    cairo_fill(cr);

    // A white ECG complex across the heart.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double trace[][2] = {{14, 58}, {36, 58}, {44, 50}, {50, 58}, {56, 58},  {62, 22},
                               {70, 82}, {76, 58}, {86, 58}, {94, 48}, {102, 58}, {108, 58}};
    cairo_move_to(cr, trace[0][0], trace[0][1]);
    for (const auto& p : trace)
        cairo_line_to(cr, p[0], p[1]);
    cairo_stroke(cr);

    // The name and the line under it.
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 72);
    cairo_set_source_rgb(cr, 0.12, 0.23, 0.52);
    cairo_move_to(cr, 136, 78);
    cairo_show_text(cr, "Talvo");
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 26);
    cairo_set_source_rgb(cr, 0.35, 0.38, 0.45);
    cairo_move_to(cr, 140, 110);
    cairo_show_text(cr, "Telemedicine");

    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
    {
        std::fprintf(stderr, "make_logo: %s\n", cairo_status_to_string(status));
        return 1;
    }
    return 0;
}
