// Image lists of the true-colour toolbar.
#include "app/TrueColorToolBar.h"

#include "res/Resource.h"

// Creates the toolbar through a frame host and cuts wide bitmaps into button images with a
// see-through background. Creation has to succeed first, because loading sends its image lists to
// the host pointer stored here and fails without it. When a later list fails, those set before it
// stay in place.
bool CTrueColorToolBar::Create(ui::FrameHost* host, const ui::ToolBarResource& toolbar)
{
    if (!host || !host->CreateToolBar(toolbar))
        return false;
    m_pHost = host;
    return true;
}

bool CTrueColorToolBar::LoadTrueColorToolBar(int buttonWidth, int normalBitmap, int hotBitmap,
                                             int disabledBitmap)
{
    if (!SetTrueColorToolBar(ui::ToolBarImages::Normal, normalBitmap, buttonWidth))
        return false;
    if (!SetTrueColorToolBar(ui::ToolBarImages::Hot, hotBitmap, buttonWidth))
        return false;
    if (disabledBitmap && !SetTrueColorToolBar(ui::ToolBarImages::Disabled, disabledBitmap, buttonWidth))
        return false;
    return true;
}

ui::ImageList CTrueColorToolBar::MakeImageList(const ui::Bitmap& bitmap, int buttonWidth)
{
    ui::ImageList list;
    // These checks guard the division and the pixel reads below. The empty list they return is
    // what SetTrueColorToolBar takes as failure.
    if (buttonWidth <= 0 || bitmap.width < buttonWidth || bitmap.height <= 0 ||
        bitmap.pixels.size() != size_t(bitmap.width) * size_t(bitmap.height))
        return list;
    // Whole images only: a bitmap 100 wide with 24-pixel buttons gives 4 images, and the last 4
    // columns are left out.
    const int count = bitmap.width / buttonWidth;
    list.width = buttonWidth;
    list.height = bitmap.height;
    // Bitmaps are stored bottom row first, so the first stored pixel is the bottom-left one.
    list.maskColour = bitmap.At(0, bitmap.height - 1);
    for (int i = 0; i < count; ++i)
    {
        ui::Bitmap image;
        image.width = buttonWidth;
        image.height = bitmap.height;
        image.pixels.reserve(size_t(buttonWidth) * size_t(bitmap.height));
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < buttonWidth; ++x)
            {
                uint32_t p = bitmap.At(i * buttonWidth + x, y);
                // Clearing the top byte makes the pixel transparent and keeps its colour bits:
                // with the mask 0xFFC0C0C0, such a pixel becomes 0x00C0C0C0, and other colours
                // stay as they are.
                image.pixels.push_back(p == list.maskColour ? (p & 0x00FFFFFFu) : p);
            }
        list.images.push_back(std::move(image));
    }
    return list;
}

bool CTrueColorToolBar::SetTrueColorToolBar(ui::ToolBarImages kind, int bitmapId, int buttonWidth)
{
    if (!m_pHost)
        return false;
    ui::ImageList list = MakeImageList(res::LoadBitmap(bitmapId), buttonWidth);
    if (list.images.empty())
        return false;
    return m_pHost->SetToolBarImages(kind, list);
}
