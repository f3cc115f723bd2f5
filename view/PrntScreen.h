// Printing a picture of the program's own window, scaled to one page.
#pragma once

#include "platform/ui/Dc.h"
#include "platform/ui/Print.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The picture is rendered off screen by the window itself (it never reads other programs' windows)
// and printed on one page, keeping its proportions, at the top left.
class CPrntScreen
{
public:
    enum Compression : int
    {
        BI_RGB = 0,
        BI_RLE8 = 1,
        BI_RLE4 = 2,
        BI_BITFIELDS = 3,
    };
    // Renders the window for a mode: 0 the whole program window, 1 the window with its frame, 2 the
    // client area; nullptr when there is nothing to show.
    using Source = std::function<std::unique_ptr<ui::CImageDC>(int mode)>;
    using Printer = std::function<std::unique_ptr<ui::PrintTarget>()>;

    // Either text may be null for its default; both must outlive the object.
    CPrntScreen(const char* errorText, const char* caption);
    virtual ~CPrntScreen();

    void SetSource(Source source) { m_source = std::move(source); }
    // The default printer; without one the program's print backend gives it.
    void SetPrinter(Printer printer) { m_printer = std::move(printer); }

    // mode 0, 1 or 2 (else nothing happens); orientation 2 landscape, else portrait (default printer
    // only); showDialog 0 prints on the default printer without asking.
    void Print(int mode, int orientation, int showDialog);

    // A device-independent copy: 40-byte header, colour table, bottom-up pixel rows; empty for the
    // bit-fields compression or when the copy cannot be made.
    static std::vector<uint8_t> CreateDib(const ui::CImageSurface& bitmap, int compression);

    const char* ErrorText() const { return m_pszErrorText; }
    const char* Caption() const { return m_pszCaption; }

private:
    void Fail() const;

    const char* m_pszErrorText;
    const char* m_pszCaption;
    Source m_source;
    Printer m_printer;
};
