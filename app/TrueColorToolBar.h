// The toolbar with true-colour images: normal, hot and disabled image lists cut from bitmaps.
#pragma once

#include "platform/ui/FrameHost.h"

class CTrueColorToolBar
{
public:
    // Creates the toolbar of the main window from its description; false when the host cannot.
    bool Create(ui::FrameHost* host, const ui::ToolBarResource& toolbar);
    bool IsCreated() const { return m_pHost != nullptr; }

    // True only when every image list was set; stops at the first that fails. disabledBitmap 0 sets none.
    bool LoadTrueColorToolBar(int buttonWidth, int normalBitmap, int hotBitmap, int disabledBitmap = 0);

    // The image list a bitmap gives: bitmap width / button width images, the first stored pixel's colour
    // showing through; empty when the bitmap is missing or narrower than one button.
    static ui::ImageList MakeImageList(const ui::Bitmap& bitmap, int buttonWidth);

private:
    bool SetTrueColorToolBar(ui::ToolBarImages kind, int bitmapId, int buttonWidth);

    ui::FrameHost* m_pHost = nullptr;
};
