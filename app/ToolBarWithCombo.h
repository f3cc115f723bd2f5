// A combo box that keeps the latest texts on top, and a toolbar that carries two of them over its
// buttons. The program builds neither; both are complete.
#pragma once

#include "app/TrueColorToolBar.h"

#include <string>
#include <vector>

class CSmartComboBox
{
public:
    // -1 for an empty text. An equal entry is taken out first; a full list drops its last entry.
    int AddString(const std::string& text);
    // As AddString, at the index (which moves up by one when the removed equal entry stood before it).
    int InsertString(int index, const std::string& text);
    // 0, or -1 when the font cannot be made.
    int OnCreate();

    const std::vector<std::string>& Items() const { return m_items; }
    int GetCount() const { return int(m_items.size()); }
    int GetCurSel() const { return m_nCurSel; }
    void SetCurSel(int index) { m_nCurSel = (index >= 0 && index < GetCount()) ? index : -1; }

    // Where the toolbar placed the box, and its id; empty until created.
    struct Placement
    {
        int left = 0, top = 0, right = 0, bottom = 0;
        unsigned id = 0;
        bool created = false;
    };
    Placement m_placement;

    int m_nMaxItems = 10;
    int m_nFontHeight = -10;
    int m_nFontWeight = 400;
    std::string m_strFontFace = "MS Sans Serif";
    std::string m_font;

private:
    std::vector<std::string> m_items;
    int m_nCurSel = -1;
};

class CToolBarWithCombo : public CTrueColorToolBar
{
public:
    // Section of the device index, as the main frame chooses it.
    explicit CToolBarWithCombo(int deviceIndex);

    // Places the combo box over button index: the button's rectangle with top 5, bottom dropHeight + 5,
    // the left edge 7 and the right edge 27 pixels to the right. False for a button that does not exist.
    bool CreateComboBox(CSmartComboBox& combo, int buttonIndex, unsigned id, int dropHeight);
    // Keeps the first box's selection as "Overview" in the section, then the base handling (none).
    bool OnCommand(unsigned id);

    // The rectangle of a button of the toolbar's description: buttons are the image width plus 7 wide,
    // separators 8.
    bool GetItemRect(int index, int& left, int& top, int& right, int& bottom) const;
    void SetDescription(const ui::ToolBarResource& toolbar) { m_toolbar = toolbar; }

    CSmartComboBox m_wndCombo1;
    CSmartComboBox m_wndCombo2;
    int m_nDeviceIndex = 0;
    std::string m_strSection;

private:
    ui::ToolBarResource m_toolbar;
};
