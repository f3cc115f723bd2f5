// A report-style list whose rows keep copies of their texts, sorted by a click on a column heading.
#pragma once

#include "platform/ui/Dialog.h"

#include <cstdint>
#include <string>
#include <vector>

// Bound to one list control of a running dialog. The heading click sorts ascending on a new column and
// alternates on the same one; the arrow in the heading shows the sort. Column widths can be kept in
// section "ListCtrls" under the control id.
class CSortListCtrl
{
public:
    CSortListCtrl() = default;
    CSortListCtrl(const CSortListCtrl&) = delete;
    CSortListCtrl& operator=(const CSortListCtrl&) = delete;

    // Binds the control; call from the dialog's constructor (the handler stays for every run).
    void Attach(ui::CDialog& dialog, int controlId);
    // Called when the dialog starts running: the window is new, so rows and columns start empty.
    void Reset();

    // "title,width;title,width..." (the last ";" may be left out); false when a column cannot be added.
    bool SetHeadings(const std::string& headings);
    // Appends a row with one text per column (missing texts are empty, extra ones dropped); -1 on failure.
    int AddItem(const std::vector<std::string>& texts);
    bool DeleteAllItems();
    bool DeleteItem(int row);
    bool SetItemText(int row, int column, const std::string& text);
    bool SetItemData(int row, uint32_t value);
    uint32_t GetItemData(int row) const;
    std::string GetItemText(int row, int column) const;
    int GetItemCount() const { return int(m_items.size()); }
    int GetColumnCount() const { return m_nColumns; }
    bool SetColumnTitle(int column, const std::string& title);
    int GetFirstSelected() const;

    void Sort(int column, bool ascending);
    void OnColumnClick(int column);
    int SortColumn() const { return m_nSortColumn; }
    bool SortAscending() const { return m_bSortAscending; }

    // Negative, zero or positive as a sorts before, with or after b, ascending. Numbers (digits only,
    // the empty text included) come first, then dd/mm/yyyy dates, then other texts; within a kind by
    // value, by date, or by the locale's text order. A strict weak order whatever the mix.
    static int CompareItems(const std::string& a, const std::string& b);

    void LoadColumnInfo();
    void SaveColumnInfo();

private:
    struct ItemData
    {
        std::vector<std::string> texts;
        uint32_t user = 0;
    };

    ui::CDialog* m_dialog = nullptr;
    int m_id = -1;
    int m_nColumns = 0;
    int m_nSortColumn = -1;
    bool m_bSortAscending = true;
    std::vector<ItemData> m_items;
};
