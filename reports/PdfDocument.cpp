// libharu glue of the report: the recording error handler and the checked drawing calls.
#include "reports/PdfDocument.h"

#include <cstdio>
#include <hpdf_pages.h>
#include <hpdf_streams.h>

namespace reports
{

namespace
{

// Turns a libharu status into the reason that Check puts after the call's name, as in "loading the
// font: the font cannot be embedded". Codes without a text of their own keep their number in hex,
// so that they can be looked up.
std::string Describe(HPDF_STATUS error, HPDF_STATUS detail)
{
    switch (error)
    {
    case HPDF_FAILD_TO_ALLOC_MEM:
        return "not enough memory";
    case HPDF_TTF_CANNOT_EMBEDDING_FONT:
    case HPDF_TTF_INVALID_CMAP:
    case HPDF_TTF_INVALID_FOMAT:
    case HPDF_TTF_MISSING_TABLE:
    case HPDF_INVALID_TTC_FILE:
    case HPDF_INVALID_TTC_INDEX:
        return "the font cannot be embedded";
    case HPDF_INVALID_PNG_IMAGE:
    case HPDF_UNSUPPORTED_FUNC:
        return "the image cannot be read";
    case HPDF_FILE_IO_ERROR:
    case HPDF_FILE_OPEN_ERROR:
        return "a file cannot be read";
    default:
        break;
    }
    char text[80];
    std::snprintf(text, sizeof text, "PDF library error %04X (detail %d)", unsigned(error), int(detail));
    return text;
}

} // namespace

PdfDocument::PdfDocument()
{
    // libharu keeps this as the handler's user pointer, so the object must stay at its address as
    // long as m_doc lives. A null document sets m_error, and Failed() then keeps callers from
    // using the null handle.
    m_doc = HPDF_New(&PdfDocument::OnError, this);
    if (!m_doc)
        m_error = "the PDF document cannot be created";
}

// Pages, fonts and images belong to the document: their handles die here too.
PdfDocument::~PdfDocument()
{
    if (m_doc)
        HPDF_Free(m_doc);
}

// libharu runs this inside the failing call, so code and detail are already stored when Check or
// CheckHandle looks at the result.
void PdfDocument::OnError(HPDF_STATUS error, HPDF_STATUS detail, void* user)
{
    // Only records: returning lets the failing call give its status back to its caller.
    auto* self = static_cast<PdfDocument*>(user);
    self->m_lastError = error;
    self->m_lastDetail = detail;
}

// The first failure stays; later ones don't overwrite its reason. The result speaks for the whole
// document, not for this call: HPDF_OK after an earlier failure still gives false, which is what
// stops the && chains below.
bool PdfDocument::Check(HPDF_STATUS status, const char* what)
{
    if (status != HPDF_OK && m_error.empty())
        m_error = std::string(what) + ": " + Describe(status, m_lastDetail);
    return m_error.empty();
}

// Clears both the kept reason and libharu's own error state; with the latter left set, further
// calls on the document would go on failing. It drops whatever failure is recorded, so call it
// only where the document was good before the call being forgiven.
void PdfDocument::Forgive()
{
    m_error.clear();
    m_lastError = m_lastDetail = 0;
    if (m_doc)
        HPDF_ResetError(m_doc);
}

bool PdfDocument::Save(std::vector<unsigned char>& out)
{
    out.clear();
    // Failed() is asked first: it also covers a null m_doc, which must not reach libharu.
    if (Failed() || !Check(HPDF_SaveToStream(m_doc), "saving the document"))
        return false;
    HPDF_UINT32 size = HPDF_GetStreamSize(m_doc);
    out.resize(size);
    HPDF_UINT32 done = 0;
    while (done < size)
    {
        HPDF_UINT32 n = size - done;
        // n goes in as the room left and comes back as the bytes read. It is added before the
        // status is judged, because an end-of-stream answer can still bring the last bytes.
        HPDF_STATUS s = HPDF_ReadFromStream(m_doc, out.data() + done, &n);
        done += n;
        if (s == HPDF_STREAM_EOF || n == 0)
            break;
        if (!Check(s, "saving the document"))
            return false;
    }
    // Reaching the end of the stream may leave an error state behind, though the read went well.
    // Whether all bytes came is decided by the count alone.
    HPDF_ResetError(m_doc);
    if (done != size)
        return Check(HPDF_STREAM_EOF, "saving the document");
    return true;
}

// Sets width, colour and dash together, since the page keeps each until it is changed: a solid pen
// after a dashed one must write the empty pattern. Not allowed between MoveTo and Stroke, where
// libharu refuses state changes.
void PdfPage::Pen(double width, double r, double g, double b, bool dashed)
{
    if (!Ok())
        return;
    static const HPDF_UINT16 dash[] = {3};
    m_doc.Check(HPDF_Page_SetLineWidth(m_page, HPDF_REAL(width)), "line width") &&
        m_doc.Check(HPDF_Page_SetRGBStroke(m_page, HPDF_REAL(r), HPDF_REAL(g), HPDF_REAL(b)),
                    "stroke colour") &&
        m_doc.Check(dashed ? HPDF_Page_SetDash(m_page, dash, 1, 1) : HPDF_Page_SetDash(m_page, nullptr, 0, 0),
                    "dash pattern");
}

// Opens a path or starts a new part of it. The path has to be closed by Stroke before a Pen, Text
// or RawPath call.
void PdfPage::MoveTo(double x, double y)
{
    if (Ok())
        m_doc.Check(HPDF_Page_MoveTo(m_page, HPDF_REAL(x), HPDF_REAL(y)), "drawing");
}

void PdfPage::LineTo(double x, double y)
{
    if (Ok())
        m_doc.Check(HPDF_Page_LineTo(m_page, HPDF_REAL(x), HPDF_REAL(y)), "drawing");
}

void PdfPage::Stroke()
{
    if (Ok())
        m_doc.Check(HPDF_Page_Stroke(m_page), "drawing");
}

void PdfPage::Line(double x1, double y1, double x2, double y2)
{
    MoveTo(x1, y1);
    LineTo(x2, y2);
    Stroke();
}

void PdfPage::Text(HPDF_Font font, double size, double x, double y, const std::string& text)
{
    if (!Ok())
        return;
    // The chain stops at the first failure. Font and size are set on each call, so a text doesn't
    // depend on the one before it.
    m_doc.Check(HPDF_Page_BeginText(m_page), "text") &&
        m_doc.Check(HPDF_Page_SetFontAndSize(m_page, font, HPDF_REAL(size)), "text font") &&
        m_doc.Check(HPDF_Page_TextOut(m_page, HPDF_REAL(x), HPDF_REAL(y), text.c_str()), "text") &&
        m_doc.Check(HPDF_Page_EndText(m_page), "text");
}

double PdfPage::TextWidth(HPDF_Font font, double size, const std::string& text)
{
    // libharu measures with the page's current font, so it is set first. The text must already be
    // encoded for that font.
    if (!Ok() || !m_doc.Check(HPDF_Page_SetFontAndSize(m_page, font, HPDF_REAL(size)), "text font"))
        return 0;
    HPDF_REAL w = HPDF_Page_TextWidth(m_page, text.c_str());
    // The width call returns no status, so its failure is fetched from the document.
    m_doc.Check(HPDF_GetError(m_doc.Get()), "text width");
    return w;
}

void PdfPage::RawPath(const std::string& operators)
{
    // libharu clears a 512-byte buffer for every path operator; a trace of thousands of points goes in
    // as one block instead.
    if (!Ok() || operators.empty())
        return;
    // Writing past the HPDF_Page functions also skips their checks, so they are made here: inside
    // an open path or text object these operators would spoil the page content.
    if (!HPDF_Page_Validate(m_page) || HPDF_Page_GetGMode(m_page) != HPDF_GMODE_PAGE_DESCRIPTION)
    {
        m_doc.Check(HPDF_INVALID_OPERATION, "drawing");
        return;
    }
    // The content stream is reached through libharu's internal page structure, which is why its
    // pages and streams headers are included.
    auto* attr = static_cast<HPDF_PageAttr>(m_page->attr);
    m_doc.Check(HPDF_Stream_Write(attr->stream, reinterpret_cast<const HPDF_BYTE*>(operators.data()),
                                  HPDF_UINT(operators.size())),
                "drawing");
}

void PdfPage::Image(HPDF_Image image, double x, double y, double w, double h)
{
    if (Ok())
        m_doc.Check(
            HPDF_Page_DrawImage(m_page, image, HPDF_REAL(x), HPDF_REAL(y), HPDF_REAL(w), HPDF_REAL(h)),
            "logo");
}

void PdfPage::GSave()
{
    if (Ok())
        m_doc.Check(HPDF_Page_GSave(m_page), "graphics state");
}

void PdfPage::GRestore()
{
    if (Ok())
        m_doc.Check(HPDF_Page_GRestore(m_page), "graphics state");
}

// Multiplies the current matrix, so a second call scales on top of the first. Put it between GSave
// and GRestore to keep it from what follows.
void PdfPage::Scale(double s)
{
    if (Ok())
        m_doc.Check(HPDF_Page_Concat(m_page, HPDF_REAL(s), 0, 0, HPDF_REAL(s), 0, 0), "page scale");
}

} // namespace reports
