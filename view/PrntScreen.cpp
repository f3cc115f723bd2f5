// Screen printing: render, convert to a device-independent bitmap, stretch onto one page.
#include "view/PrntScreen.h"

#include "platform/ui/MessageBox.h"

#include <cairo.h>
#include <cstring>

namespace
{

// Stores the lowest byte first whatever the host's byte order, as a bitmap header requires: 40
// becomes 28 00 00 00 in hex. The caller makes sure that four bytes exist at the offset.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    // Each byte is widened before the shift, because a byte promoted to int could overflow when
    // moved up by 24 bits.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

} // namespace

// Null arguments select the default texts. The caption also serves as the title of the print job.
CPrntScreen::CPrntScreen(const char* errorText, const char* caption)
    : m_pszErrorText(errorText ? errorText : "Unable to print screen!"),
      m_pszCaption(caption ? caption : "CPrntScreen")
{
}

CPrntScreen::~CPrntScreen() = default;

void CPrntScreen::Fail() const
{
    ui::MessageBox(m_pszErrorText, m_pszCaption, ui::MB_OK | ui::MB_ICONERROR);
}

// Builds one block with a 40-byte header followed directly by the pixels. An empty result stands
// for a refused format, an invalid picture or too little memory, so callers must test for it.
std::vector<uint8_t> CPrntScreen::CreateDib(const ui::CImageSurface& bitmap, int compression)
{
    if (compression == BI_BITFIELDS || !bitmap.IsValid())
        return {};
    const int width = bitmap.Width(), height = bitmap.Height();
    const uint32_t bitCount = 32;
    // No colour table above 256 colours.
    const size_t colours = 0;
    // Rounds a row up to a multiple of four bytes. At 32 bits a pixel nothing is added: width 5
    // gives 160 bits, or 20 bytes.
    const size_t line = ((size_t(width) * bitCount + 31) & ~size_t(31)) / 8;
    size_t imageSize = line * size_t(height);
    if (compression != BI_RGB)
        imageSize += imageSize / 2;
    std::vector<uint8_t> dib;
    try
    {
        dib.assign(40 + colours * 4 + imageSize, 0);
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
    Put32(dib, 0, 40);
    Put32(dib, 4, uint32_t(width));
    // A positive height declares the rows as stored bottom-up, which the copy loop below has to
    // match.
    Put32(dib, 8, uint32_t(height));
    // Planes and bit count are 16-bit fields; their upper bytes are already zero from the assign.
    dib[12] = 1; // planes
    dib[14] = uint8_t(bitCount);
    Put32(dib, 16, uint32_t(compression));
    Put32(dib, 20, uint32_t(imageSize));
    // Cairo must finish pending drawing before its pixel memory is read directly.
    cairo_surface_flush(bitmap.Surface());
    const unsigned char* data = cairo_image_surface_get_data(bitmap.Surface());
    const int stride = cairo_image_surface_get_stride(bitmap.Surface());
    uint8_t* bits = dib.data() + 40 + colours * 4;
    for (int y = 0; y < height; ++y)
        // Rows go bottom-up; each pixel is blue, green, red and a reserved byte.
        std::memcpy(bits + size_t(height - 1 - y) * line, data + size_t(y) * size_t(stride),
                    size_t(width) * 4);
    return dib;
}

// Captures first, then settles the printer and prints one page. A bad mode, a missing picture or a
// cancelled dialog ends quietly; only a missing printer or a job that will not start shows the
// error box.
void CPrntScreen::Print(int mode, int orientation, int showDialog)
{
    if (mode < 0 || mode > 2)
        return;
    std::unique_ptr<ui::CImageDC> capture = m_source ? m_source(mode) : nullptr;
    if (!capture || !capture->Image().IsValid())
        return;
    const int cw = capture->Image().Width(), ch = capture->Image().Height();

    // With the dialog shown, the orientation argument is not used and DMORIENT_NONE is passed on.
    int pageOrientation = ui::DMORIENT_NONE;
    if (showDialog)
    {
        ui::PrintDialogRequest request;
        request.minPage = request.maxPage = request.fromPage = request.toPage = 1;
        if (ui::RunPrintDialog(request).choice == ui::PrintDialogAnswer::Cancel)
            return;
    }
    else
        pageOrientation = orientation == 2 ? ui::DMORIENT_LANDSCAPE : ui::DMORIENT_PORTRAIT;

    // A printer source set on the object wins; the default printer is asked for only when none is
    // set.
    std::unique_ptr<ui::PrintTarget> printer;
    if (m_printer)
        printer = m_printer();
    else if (ui::PrintBackend* backend = ui::GetPrintBackend())
        printer = backend->DefaultPrinter();
    if (!printer)
    {
        Fail();
        return;
    }
    ui::CDC* dc = printer->StartDoc(m_pszCaption, pageOrientation);
    if (!dc)
    {
        Fail();
        return;
    }
    const int pw = dc->GetDeviceCaps(ui::HORZRES), ph = dc->GetDeviceCaps(ui::VERTRES);
    const double fx = double(pw) / cw, fy = double(ph) / ch;
    int w, h;
    // The smaller factor fits the picture to the page without distortion. A 1000 by 500 picture on
    // a 2000 by 3000 page has factors 2 and 6, so it prints 2000 wide and 3000 * 2 / 6 = 1000
    // high.
    if (fx < fy)
    {
        w = pw;
        h = int(ph * fx / fy);
    }
    else
    {
        w = int(pw * fy / fx);
        h = ph;
    }
    printer->StartPage();
    dc->FillSolidRect({0, 0, pw, ph}, ui::RGB(255, 255, 255));
    std::vector<uint8_t> dib = CreateDib(capture->Image(), BI_RGB);
    // Without the copy the job ends with an empty page.
    if (!dib.empty() && dc->Cairo())
    {
        const int width = int(Get32(dib, 4)), height = int(Get32(dib, 8));
        const size_t line = size_t(width) * 4;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_flush(s);
            unsigned char* data = cairo_image_surface_get_data(s);
            const int stride = cairo_image_surface_get_stride(s);
            // The header's first field is its own size, 40, and with no colour table the pixels
            // start right there.
            const uint8_t* bits = dib.data() + Get32(dib, 0);
            // Turns the bottom-up rows round again, since Cairo images run top-down; row 0 comes
            // from the last stored row.
            for (int y = 0; y < height; ++y)
                std::memcpy(data + size_t(y) * size_t(stride), bits + size_t(height - 1 - y) * line, line);
            // Tells Cairo that the pixels were changed behind its back, before the surface is used
            // as a source.
            cairo_surface_mark_dirty(s);
            cairo_t* cr = dc->Cairo();
            cairo_save(cr);
            // Scaling comes before the source is set, so the picture and the rectangle below are
            // both given in picture pixels.
            cairo_scale(cr, double(w) / width, double(h) / height);
            cairo_set_source_surface(cr, s, 0, 0);
            // The picture's edge pixels repeat outwards rather than fading into the page.
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_rectangle(cr, 0, 0, width, height);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_surface_destroy(s);
    }
    // Reached with or without a picture, so the page and job opened above are closed either way.
    printer->EndPage();
    printer->EndDoc();
}
