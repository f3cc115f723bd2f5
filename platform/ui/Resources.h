// Descriptions of menus, toolbars, dialogs and bitmaps: written once under res/, built by every backend.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui
{

// One menu entry: a command (id != 0), a separator (id 0, no popup) or a popup with its items.
struct MenuItem
{
    unsigned id = 0;
    std::string text;
    std::vector<MenuItem> popup;
    // The item shows a check mark when its update handler checks it.
    bool checkable = false;

    bool IsSeparator() const { return id == 0 && popup.empty() && text.empty(); }
    bool IsPopup() const { return !popup.empty() || (id == 0 && !text.empty()); }
};

struct MenuResource
{
    int id = 0;
    std::vector<MenuItem> popups;
};

struct ToolButton
{
    // 0 is a separator.
    unsigned id = 0;
    std::string tooltip;
    bool checkable = false;
};

struct ToolBarResource
{
    int id = 0;
    int buttonWidth = 0;
    int buttonHeight = 0;
    std::vector<ToolButton> buttons;
};

// A true-colour bitmap, 0xAARRGGBB per pixel, rows top to bottom.
struct Bitmap
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Images of equal size cut from one bitmap, with the colour that shows through.
struct ImageList
{
    int width = 0;
    int height = 0;
    uint32_t maskColour = 0;
    std::vector<Bitmap> images;
};

enum class ControlKind
{
    Static,
    Edit,
    Button,
    Check,
    Radio,
    Combo,
    Spin,
    Group,
    Icon,
    // A report-style list: columns with headings, rows of texts, more than one row may be selected.
    List,
    // Pickers of a calendar date (short date format) and of a time of day.
    DatePicker,
    TimePicker,
};

// Style bits of a control description.
enum : unsigned
{
    CS_HIDDEN = 0x1,
    CS_DISABLED = 0x2,
    CS_READONLY = 0x4,
    CS_PASSWORD = 0x8,
    CS_MULTILINE = 0x10,
    // First control of a radio group; the group runs to the next control with this bit.
    CS_GROUP = 0x20,
    CS_DEFAULT = 0x40,
    CS_VSCROLL = 0x80,
    CS_CENTER = 0x100,
    CS_NOTIFY = 0x200,
};

// Positions and sizes are dialog units, as the backends convert them for the font in use.
struct ControlResource
{
    ControlKind kind = ControlKind::Static;
    int id = -1;
    std::string text;
    int x = 0, y = 0, w = 0, h = 0;
    unsigned style = 0;
};

struct DialogResource
{
    int id = 0;
    std::string caption;
    int w = 0, h = 0;
    std::vector<ControlResource> controls;

    const ControlResource* Find(int controlId) const;
};

} // namespace ui
