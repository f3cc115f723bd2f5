// The drawing surface: a device context with pens, brushes, hatch, lines, text and bitmaps on Cairo.
#pragma once

#include "platform/ui/Resources.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace ui
{

// A colour as 0x00BBGGRR, the way the program's colour tables hold them.
using COLORREF = uint32_t;
constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | COLORREF(g & 0xFF) << 8 | COLORREF(b & 0xFF) << 16;
}
constexpr int GetRValue(COLORREF c)
{
    return int(c & 0xFF);
}
constexpr int GetGValue(COLORREF c)
{
    return int((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c)
{
    return int((c >> 16) & 0xFF);
}

struct CPoint
{
    int x = 0, y = 0;
};

struct CSize
{
    int cx = 0, cy = 0;
};

struct CRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

enum PenStyle : int
{
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
};

struct CPen
{
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

enum HatchStyle : int
{
    HS_NONE = -1,
    HS_DIAGCROSS = 5,
};

struct CBrush
{
    COLORREF colour = RGB(255, 255, 255);
    int hatch = HS_NONE;
};

// Heights are cell heights in pixels (ascent plus descent), as the program sizes its fonts.
struct CFont
{
    int height = 14;
    bool bold = false;
    std::string face = "Arial";
};

enum BkMode : int
{
    TRANSPARENT = 1,
    OPAQUE = 2,
};

enum DeviceCap : int
{
    HORZSIZE = 4,
    VERTSIZE = 6,
    HORZRES = 8,
    VERTRES = 10,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    PHYSICALOFFSETX = 112,
    PHYSICALOFFSETY = 113,
};

// What a printer reports of its page; a screen context has none.
struct DeviceCaps
{
    int horzRes = 0, vertRes = 0;   // printable pixels
    int horzSize = 0, vertSize = 0; // printable millimetres
    int logPixelsX = 96, logPixelsY = 96;
    int physicalOffsetX = 0, physicalOffsetY = 0;
};

// Sees every text and bitmap a context is asked to draw; tests check texts this way, not by reading pixels.
class DrawObserver
{
public:
    struct Text
    {
        std::string text;
        int x = 0, y = 0;
        COLORREF colour = 0;
        CFont font;
    };
    struct Image
    {
        int id = 0;
        int x = 0, y = 0;
    };

    std::vector<Text> texts;
    std::vector<Image> images;

    void Clear()
    {
        texts.clear();
        images.clear();
    }
    // The first text drawn that equals s; nullptr when none was.
    const Text* Find(const std::string& s) const;
    bool Has(const std::string& s) const { return Find(s) != nullptr; }
};

// A device context on a Cairo context that it borrows. Lines are drawn without antialiasing so
// one-pixel lines stay one pixel wide; coordinates are whole device pixels.
class CDC
{
public:
    CDC() = default;
    // Borrows cr for the context's life; printing selects the printer behaviour of the callers.
    explicit CDC(cairo_t* cr, bool printing = false);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    bool IsPrinting() const { return m_bPrinting; }
    int GetDeviceCaps(int index) const;
    void SetDeviceCaps(const DeviceCaps& caps) { m_caps = caps; }
    // The area that drawing may touch, in logical pixels.
    CRect GetClipBox() const { return m_clip; }
    void SetClipBox(const CRect& r) { m_clip = r; }
    // The parts of a window that a paint must bring up to date (the window system's update region);
    // empty for images and printers, where a paint covers everything.
    void SetUpdateRects(std::vector<CRect> rects) { m_updateRects = std::move(rects); }
    const std::vector<CRect>& UpdateRects() const { return m_updateRects; }
    void SetObserver(DrawObserver* observer) { m_pObserver = observer; }
    DrawObserver* Observer() const { return m_pObserver; }
    cairo_t* Cairo() const { return m_cr; }

    CPen SelectPen(const CPen& pen);
    CBrush SelectBrush(const CBrush& brush);
    CFont SelectFont(const CFont& font);
    const CPen& GetPen() const { return m_pen; }
    const CFont& GetFont() const { return m_font; }
    COLORREF SetTextColor(COLORREF c);
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_bkColour; }
    int SetBkMode(int mode);

    void MoveTo(int x, int y);
    // Draws from the current position to (x, y), leaving out the end point as GDI does.
    void LineTo(int x, int y);
    void Polyline(const CPoint* points, int count);
    void FillSolidRect(const CRect& r, COLORREF c);
    void FillRect(const CRect& r, const CBrush& brush);
    // Outline with the pen, inside filled with the brush.
    void Rectangle(const CRect& r);

    // Texts that are not UTF-8 are drawn and measured as their CP1252 reading.
    void TextOut(int x, int y, const std::string& text);
    CSize GetTextExtent(const std::string& text);
    // Bitmaps are identified by their resource id for the observer.
    void DrawBitmap(int id, const Bitmap& bitmap, int x, int y);

protected:
    void Attach(cairo_t* cr, bool printing);
    void ApplyFont();
    void StrokePath();

    cairo_t* m_cr = nullptr;
    bool m_bPrinting = false;
    DeviceCaps m_caps;
    CRect m_clip;
    std::vector<CRect> m_updateRects;
    DrawObserver* m_pObserver = nullptr;
    CPen m_pen;
    CBrush m_brush;
    CFont m_font;
    bool m_fontDirty = true;
    COLORREF m_textColour = 0;
    COLORREF m_bkColour = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
    CPoint m_pos;
};

// An RGB image in memory with its own context: the off-screen picture, PNG files of tests and benchmarks.
class CImageSurface
{
public:
    CImageSurface(int width, int height);
    ~CImageSurface();
    CImageSurface(const CImageSurface&) = delete;
    CImageSurface& operator=(const CImageSurface&) = delete;

    // False once the surface or its context is in an error state: such a picture is made anew.
    bool IsValid() const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    cairo_t* Cairo() const { return m_cr; }
    cairo_surface_t* Surface() const { return m_surface; }
    // The colour at a pixel as RGB(); 0 outside the image.
    COLORREF Pixel(int x, int y) const;
    bool WritePng(const std::filesystem::path& file) const;

private:
    int m_width = 0, m_height = 0;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
};

// A context drawing into its own image surface, as a window's picture is made off screen.
class CImageDC : public CDC
{
public:
    // printing: the context stands for a printer page (tests, previews).
    CImageDC(int width, int height, bool printing = false);
    CImageSurface& Image() { return m_image; }

private:
    CImageSurface m_image;
};

} // namespace ui
