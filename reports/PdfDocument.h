// The libharu document of one report and its pages: every call's status is checked, and the first
// failure is kept with its reason; later calls then do nothing.
#pragma once

#include <hpdf.h>

#include <string>
#include <vector>

namespace reports
{

// Owner of one HPDF_Doc. The error handler only records: it never jumps out of libharu.
class PdfDocument
{
public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    HPDF_Doc Get() const { return m_doc; }
    bool Failed() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }
    // Records a failure of the call named by what unless status is HPDF_OK; true when all went well so far.
    bool Check(HPDF_STATUS status, const char* what);
    // Records a failure when the handle is null.
    template <typename T> T CheckHandle(T handle, const char* what)
    {
        if (!handle)
            Check(m_lastError ? m_lastError : HPDF_INVALID_OBJECT, what);
        return handle;
    }
    // Forgets a failure the caller deals with itself (a logo that cannot be read).
    void Forgive();

    // The finished document as bytes.
    bool Save(std::vector<unsigned char>& out);

private:
    static void OnError(HPDF_STATUS error, HPDF_STATUS detail, void* user);

    HPDF_Doc m_doc = nullptr;
    HPDF_STATUS m_lastError = 0;
    HPDF_STATUS m_lastDetail = 0;
    std::string m_error;
};

// Drawing on one page in page units; each call is checked through the document.
class PdfPage
{
public:
    PdfPage(PdfDocument& doc, HPDF_Page page) : m_doc(doc), m_page(page) {}

    bool Ok() const { return !m_doc.Failed(); }
    void Pen(double width, double r, double g, double b, bool dashed = false);
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void Stroke();
    // A line from (x1, y1) to (x2, y2) as one path.
    void Line(double x1, double y1, double x2, double y2);
    void Text(HPDF_Font font, double size, double x, double y, const std::string& text);
    double TextWidth(HPDF_Font font, double size, const std::string& text);
    // Path operators written as they stand into the page's content: each must be a whole path that
    // ends painted, so libharu's own state of the page stays right.
    void RawPath(const std::string& operators);
    void Image(HPDF_Image image, double x, double y, double w, double h);
    void GSave();
    void GRestore();
    void Scale(double s);

private:
    PdfDocument& m_doc;
    HPDF_Page m_page;
};

} // namespace reports
