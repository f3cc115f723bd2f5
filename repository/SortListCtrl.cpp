// The sortable list: headings from a text, rows with their own text copies, sorting and kept widths.
#include "repository/SortListCtrl.h"

#include "platform/ui/WinApp.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string_view>

namespace
{

// Keeps a list control and an own copy of its rows in step: row n of the control is m_items[n],
// and each row holds exactly m_nColumns texts. Attach() binds the control, Reset() clears the
// state for a new run, and SetHeadings() must come before AddItem(), which refuses rows without
// columns. A heading click goes through OnColumnClick() to Sort(), which orders the copies with
// CompareItems() and then tells the control the new order. Column widths are kept apart from the
// rows, in the profile.
constexpr const char* kSection = "ListCtrls";

// The order of the enumerators is the sort order between kinds, since CompareItems() compares them
// with <.
enum class Kind
{
    Number,
    Date,
    Text
};

bool IsDigit(char c)
{
    // The cast is needed because isdigit() is undefined for negative char values, which bytes
    // above 127 can be.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Looks at the form only: "42" is a Number, "05/03/2024" a Date, while "5/3/2024" and "-5" are
// Text. "99/99/2024" counts as a Date too.
Kind KindOf(const std::string& s)
{
    // True for the empty text as well, which makes it a Number.
    if (std::all_of(s.begin(), s.end(), IsDigit))
        return Kind::Number;
    if (s.size() == 10 && s[2] == '/' && s[5] == '/')
    {
        bool digits = true;
        for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
            digits = digits && IsDigit(s[size_t(i)]);
        if (digits)
            return Kind::Date;
    }
    return Kind::Text;
}

int Sign(int v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Digit strings of any length by value: leading zeros do not count, the empty text is 0.
int CompareNumbers(const std::string& a, const std::string& b)
{
    size_t ia = a.find_first_not_of('0'), ib = b.find_first_not_of('0');
    std::string_view va = ia == std::string::npos ? std::string_view() : std::string_view(a).substr(ia);
    std::string_view vb = ib == std::string::npos ? std::string_view() : std::string_view(b).substr(ib);
    // Without leading zeros the longer digit string is the larger number, so nothing is converted
    // and nothing can overflow: "007" against "12" is length 1 against 2, hence -1.
    if (va.size() != vb.size())
        return va.size() < vb.size() ? -1 : 1;
    return Sign(va.compare(vb));
}

// Lowest byte first, whatever the machine: 300 is stored as 44, 1, 0, 0. GetInt32() reads the same
// order and needs four bytes from its offset on.
void PutInt32(std::vector<uint8_t>& out, int32_t v)
{
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(u >> (8 * i)));
}

int32_t GetInt32(const std::vector<uint8_t>& in, size_t at)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(in[at + size_t(i)]) << (8 * i);
    return int32_t(u);
}

} // namespace

void CSortListCtrl::Attach(ui::CDialog& dialog, int controlId)
{
    m_dialog = &dialog;
    m_id = controlId;
    // The handler captures this, so the list object must live as long as the dialog can report
    // clicks.
    dialog.OnHeaderClick(controlId, [this](int column) { OnColumnClick(column); });
}

void CSortListCtrl::Reset()
{
    m_items.clear();
    m_nColumns = 0;
    // With no sort column, the first click on any heading sorts ascending.
    m_nSortColumn = -1;
    m_bSortAscending = true;
}

bool CSortListCtrl::SetHeadings(const std::string& headings)
{
    size_t pos = 0;
    for (;;)
    {
        size_t comma = headings.find(',', pos);
        if (comma == std::string::npos)
            return true;
        std::string name = headings.substr(pos, comma - pos);
        size_t semi = headings.find(';', comma + 1);
        std::string width =
            headings.substr(comma + 1, semi == std::string::npos ? std::string::npos : semi - comma - 1);
        // Columns are refused once rows exist, because those rows were sized for the old count.
        // The index returned must equal m_nColumns, or column numbers would no longer match the
        // positions in texts.
        if (!m_dialog || !m_items.empty() ||
            m_dialog->ListInsertColumn(m_id, name, std::atoi(width.c_str())) != m_nColumns)
            return false;
        ++m_nColumns;
        if (semi == std::string::npos)
            return true;
        // For "Name,80;Date,60" the second round starts at 8. After a closing ";" that round finds
        // no comma and ends with true.
        pos = semi + 1;
    }
}

int CSortListCtrl::AddItem(const std::vector<std::string>& texts)
{
    if (!m_dialog || m_nColumns == 0)
        return -1;
    ItemData item;
    item.texts = texts;
    item.texts.resize(size_t(m_nColumns));
    int row = m_dialog->ListAddRow(m_id, item.texts);
    if (row < 0)
        return -1;
    m_items.push_back(std::move(item));
    return row;
}

bool CSortListCtrl::DeleteAllItems()
{
    m_items.clear();
    if (m_dialog)
        m_dialog->ListDeleteAllRows(m_id);
    return true;
}

bool CSortListCtrl::DeleteItem(int row)
{
    if (!m_dialog || row < 0 || row >= GetItemCount() || !m_dialog->ListDeleteRow(m_id, row))
        return false;
    // Erased only after the control has dropped its row, so a refusal leaves both sides unchanged.
    m_items.erase(m_items.begin() + row);
    return true;
}

bool CSortListCtrl::SetItemText(int row, int column, const std::string& text)
{
    if (!m_dialog || row < 0 || row >= GetItemCount() || !m_dialog->ListSetItemText(m_id, row, column, text))
        return false;
    m_items[size_t(row)].texts[size_t(column)] = text;
    return true;
}

bool CSortListCtrl::SetItemData(int row, uint32_t value)
{
    if (row < 0 || row >= GetItemCount())
        return false;
    m_items[size_t(row)].user = value;
    return true;
}

uint32_t CSortListCtrl::GetItemData(int row) const
{
    // A row out of range gives 0, the same as a row whose value was never set.
    return row >= 0 && row < GetItemCount() ? m_items[size_t(row)].user : 0;
}

std::string CSortListCtrl::GetItemText(int row, int column) const
{
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= m_nColumns)
        return std::string();
    return m_items[size_t(row)].texts[size_t(column)];
}

bool CSortListCtrl::SetColumnTitle(int column, const std::string& title)
{
    return m_dialog && m_dialog->ListSetColumnTitle(m_id, column, title);
}

int CSortListCtrl::GetFirstSelected() const
{
    return m_dialog ? m_dialog->ListFirstSelected(m_id) : -1;
}

int CSortListCtrl::CompareItems(const std::string& a, const std::string& b)
{
    Kind ka = KindOf(a), kb = KindOf(b);
    if (ka != kb)
        return ka < kb ? -1 : 1;
    switch (ka)
    {
    case Kind::Number:
        return CompareNumbers(a, b);
    case Kind::Date:
    {
        // dd/mm/yyyy: year, then month, then day; equal-length digit runs compare as text.
        for (auto [at, n] : {std::pair<size_t, size_t>{6, 4}, {3, 2}, {0, 2}})
            if (int c = a.compare(at, n, b, at, n))
                return Sign(c);
        return 0;
    }
    case Kind::Text:
    {
        // Texts that the locale ranks as equal are then compared by their characters, so 0 is left
        // for identical texts.
        if (int c = std::strcoll(a.c_str(), b.c_str()))
            return Sign(c);
        return Sign(a.compare(b));
    }
    }
    return 0;
}

void CSortListCtrl::Sort(int column, bool ascending)
{
    m_nSortColumn = column;
    m_bSortAscending = ascending;
    if (!m_dialog || column < 0 || column >= m_nColumns)
        return;
    m_dialog->ListSetSortArrow(m_id, column, ascending);
    std::vector<int> order(m_items.size());
    std::iota(order.begin(), order.end(), 0);
    const size_t col = size_t(column);
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y)
                     {
                         const std::string& a = m_items[size_t(x)].texts[col];
                         const std::string& b = m_items[size_t(y)].texts[col];
                         // Descending swaps the arguments instead of negating the result: equal
                         // rows must compare false both ways, and the stable sort then keeps their
                         // order in either direction.
                         return ascending ? CompareItems(a, b) < 0 : CompareItems(b, a) < 0;
                     });
    std::vector<ItemData> items;
    items.reserve(order.size());
    for (int o : order)
        items.push_back(std::move(m_items[size_t(o)]));
    m_items = std::move(items);
    // order[k] is the former index of the row now at k: "b", "c", "a" sorted ascending gives 2, 0,
    // 1. The control gets the same order as m_items, which keeps texts and user values on their
    // rows.
    m_dialog->ListReorder(m_id, order);
}

void CSortListCtrl::OnColumnClick(int column)
{
    // Descending only when this column is already sorted ascending; a third click is ascending
    // again.
    Sort(column, !(column == m_nSortColumn && m_bSortAscending));
}

// Must run after SetHeadings(), since the widths are used only if their count matches the
// control's columns. Three columns need 4 + 4 * 3 = 16 bytes.
void CSortListCtrl::LoadColumnInfo()
{
    ui::CWinApp* app = ui::AfxGetApp();
    if (!app || !m_dialog)
        return;
    auto bytes = app->GetProfileBinary(kSection, std::to_string(m_id));
    if (!bytes || bytes->size() < 4)
        return;
    int32_t count = GetInt32(*bytes, 0);
    // A stored count other than the columns present is ignored, and so is a value cut short.
    if (count != m_dialog->ListColumnCount(m_id) || bytes->size() < 4 + 4 * size_t(count))
        return;
    for (int32_t i = 0; i < count; ++i)
        m_dialog->ListSetColumnWidth(m_id, i, GetInt32(*bytes, 4 + 4 * size_t(i)));
}

// Reads the widths from the control, so it has to run while the control still has its columns.
void CSortListCtrl::SaveColumnInfo()
{
    ui::CWinApp* app = ui::AfxGetApp();
    if (!app || !m_dialog)
        return;
    std::vector<uint8_t> bytes;
    int count = m_dialog->ListColumnCount(m_id);
    PutInt32(bytes, count);
    for (int i = 0; i < count; ++i)
        PutInt32(bytes, m_dialog->ListColumnWidth(m_id, i));
    app->WriteProfileBinary(kSection, std::to_string(m_id), bytes);
}
