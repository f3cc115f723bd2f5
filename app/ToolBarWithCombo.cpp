// The most-recent-first combo box and the toolbar with combo boxes.
#include "app/ToolBarWithCombo.h"

#include "app/MainFrm.h"
#include "platform/ui/WinApp.h"

#include <algorithm>

// Keeps a list of distinct texts with the newest on top, and lays combo boxes over a toolbar by
// adding up the widths of its buttons. The toolbar's description has to be set before a box is
// placed, because without buttons no rectangle is found and the placing fails.
int CSmartComboBox::AddString(const std::string& text)
{
    return InsertString(0, text);
}

int CSmartComboBox::InsertString(int index, const std::string& text)
{
    if (text.empty())
        return -1;
    auto same = std::find(m_items.begin(), m_items.end(), text);
    if (same != m_items.end())
    {
        const int at = int(same - m_items.begin());
        m_items.erase(same);
        // Taking out an entry ahead of the target moves the rest down by one: in A, B, C,
        // inserting A at 2 leaves B, C, lowers the index to 1 and gives B, A, C.
        if (at < index)
            --index;
    }
    // Runs after the equal entry is gone, so adding a text again to a list of 10 drops no other
    // text.
    if (GetCount() >= m_nMaxItems && !m_items.empty())
        m_items.pop_back();
    // The list may have shrunk above. An index past the end appends, a negative one goes to the
    // top.
    index = std::clamp(index, 0, GetCount());
    m_items.insert(m_items.begin() + index, text);
    if (m_nCurSel >= GetCount())
        m_nCurSel = -1;
    return index;
}

int CSmartComboBox::OnCreate()
{
    // The face is a request: the toolkit's font matching picks the nearest installed face.
    m_font =
        m_strFontFace + " " + std::to_string(-m_nFontHeight) + "px weight " + std::to_string(m_nFontWeight);
    return 0;
}

CToolBarWithCombo::CToolBarWithCombo(int deviceIndex)
    : m_nDeviceIndex(deviceIndex), m_strSection(SectionForDevice(deviceIndex))
{
}

bool CToolBarWithCombo::GetItemRect(int index, int& left, int& top, int& right, int& bottom) const
{
    if (index < 0 || size_t(index) >= m_toolbar.buttons.size())
        return false;
    int x = 0;
    // An id of 0 marks a separator. With images 24 wide, the entry after one button and one
    // separator starts at 31 + 8 = 39.
    for (int i = 0; i < index; ++i)
        x += m_toolbar.buttons[size_t(i)].id == 0 ? 8 : m_toolbar.buttonWidth + 7;
    left = x;
    top = 0;
    right = x + (m_toolbar.buttons[size_t(index)].id == 0 ? 8 : m_toolbar.buttonWidth + 7);
    bottom = m_toolbar.buttonHeight + 6;
    return true;
}

bool CToolBarWithCombo::CreateComboBox(CSmartComboBox& combo, int buttonIndex, unsigned id, int dropHeight)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!GetItemRect(buttonIndex, left, top, right, bottom))
        return false;
    CSmartComboBox::Placement& p = combo.m_placement;
    p.top = 5;
    p.bottom = dropHeight + 5;
    p.left = left + 7;
    p.right = right + 27;
    p.id = id;
    if (combo.OnCreate() != 0)
        return false;
    // Set only once the rectangle was found and the font was made.
    p.created = true;
    return true;
}

bool CToolBarWithCombo::OnCommand(unsigned)
{
    if (ui::CWinApp* app = ui::AfxGetApp())
        app->WriteProfileInt(m_strSection, "Overview", m_wndCombo1.GetCurSel());
    return false;
}
