// Modal dialogs built from their descriptions: control state by id, events by id, data exchange.
#pragma once

#include "platform/DateTime.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/Resources.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ui
{

// One column of a report-style list.
struct ListColumn
{
    std::string title;
    int width = 0;
};

// What a control shows while its dialog runs; the backend mirrors it on screen.
struct ControlState
{
    const ControlResource* res = nullptr;
    std::string text;
    int check = 0;
    int selection = -1;
    std::vector<std::string> items;
    bool enabled = true;
    bool visible = true;
    int pos = 0, lower = 0, upper = 100;
    // Longest text the user may type, in characters; 0 is no limit.
    size_t limit = 0;
    // A static drawn as a link (dark blue text, hand cursor, underlined while the pointer is on it).
    bool link = false;
    bool underlined = false;
    // The button Enter presses.
    bool isDefault = false;
    // Report-style lists: headings, row texts, which rows are selected and the heading's sort arrow.
    std::vector<ListColumn> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> selected;
    int sortColumn = -1;
    bool sortAscending = true;
    // Date and time pickers: the value shown (a date picker uses its date, a time picker its time of
    // day) and the display format a time picker was given ("HH:mm").
    mv::DateTime moment;
    std::string format;
};

class CDialog;

class CDataExchange
{
public:
    CDataExchange(CDialog* dialog, bool saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate)
    {
    }

    // Reports a value the user must correct; the exchange stops and the focus goes to the control.
    void Fail(int controlId, const std::string& message);
    bool Failed() const { return m_bFailed; }

    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;
    int m_idLastControl = -1;

private:
    bool m_bFailed = false;
};

void DDX_Text(CDataExchange* pDX, int id, std::string& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars);
void DDX_Check(CDataExchange* pDX, int id, int& value);
// The index of the checked button in the radio group that starts at firstId; -1 when none is checked.
void DDX_Radio(CDataExchange* pDX, int firstId, int& value);
void DDX_CBIndex(CDataExchange* pDX, int id, int& value);
void DDX_Spin(CDataExchange* pDX, int id, int& value);

// The first maxChars characters (not bytes) of a UTF-8 text.
std::string TruncateChars(const std::string& text, size_t maxChars);

class DialogBackend
{
public:
    virtual ~DialogBackend() = default;
    // Shows the dialog until it ends; returns its result.
    virtual int RunModal(CDialog& dialog) = 0;
};

// The backend in force; nullptr restores the default, which shows nothing and answers Cancel.
void SetDialogBackend(DialogBackend* backend);
DialogBackend* GetDialogBackend();

class CDialog : public CCmdTarget
{
public:
    explicit CDialog(const DialogResource& resource);
    ~CDialog() override;
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    virtual int DoModal();
    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange*) {}
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnDestroy() {}

    bool UpdateData(bool saveAndValidate = true);
    void EndDialog(int result);

    // Control access by id; unknown ids, or a dialog not running, change nothing.
    ControlState* Control(int id);
    const ControlState* Control(int id) const;
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id, size_t maxChars = std::string::npos) const;
    void EnableDlgItem(int id, bool enable);
    void ShowDlgItem(int id, bool show);
    bool IsDlgItemEnabled(int id) const;
    bool IsDlgItemVisible(int id) const;
    void CheckDlgButton(int id, int check);
    int IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    int AddComboString(int id, const std::string& text);
    void SetCurSel(int id, int index);
    int GetCurSel(int id) const;
    void SetSpinRange(int id, int lower, int upper);
    void SetSpinPos(int id, int pos);
    int GetSpinPos(int id) const;
    void SetLimitText(int id, size_t maxChars);
    void GotoDlgCtrl(int id) { m_focus = id; }
    // Makes this button the one Enter presses; the others lose it.
    void SetDefID(int id);
    int GetDefID() const;

    // Report-style lists. Rows hold one text per column; a row index outside the list changes nothing.
    int ListInsertColumn(int id, const std::string& title, int width);
    int ListColumnCount(int id) const;
    bool ListSetColumnTitle(int id, int column, const std::string& title);
    int ListColumnWidth(int id, int column) const;
    bool ListSetColumnWidth(int id, int column, int width);
    int ListAddRow(int id, std::vector<std::string> texts);
    bool ListDeleteRow(int id, int row);
    void ListDeleteAllRows(int id);
    int ListRowCount(int id) const;
    bool ListSetItemText(int id, int row, int column, const std::string& text);
    std::string ListItemText(int id, int row, int column) const;
    // Puts the rows in a new order: order[i] is the old index of the row now at i; selection moves along.
    bool ListReorder(int id, const std::vector<int>& order);
    int ListFirstSelected(int id) const;
    void ListSetSortArrow(int id, int column, bool ascending);
    int Focus() const { return m_focus; }

    // Date and time pickers; they open on the current date and time.
    void SetDateTimeValue(int id, const mv::DateTime& value);
    mv::DateTime GetDateTimeValue(int id) const;
    void SetDateTimeFormat(int id, const std::string& format);

    // What the user does; the backends and the test scripts call these. Each returns false when the
    // control cannot take the action (unknown, disabled, hidden or read-only).
    bool Click(int id);
    bool Type(int id, const std::string& text);
    bool Select(int id, int index);
    bool Spin(int id, int delta);
    // The user picks a date (a date picker takes the date of value) or a time (a time picker takes the
    // time of day); false for a value that names no valid moment.
    bool PickDateTime(int id, const mv::DateTime& value);
    void Hover(int id, bool inside);
    // In a list: selects one row (row -1 leaves every row), or adds it to the selection with extend.
    bool SelectRow(int id, int row, bool extend = false);
    // The user's selection as a whole, as a backend reads it from the screen.
    bool SetSelectedRows(int id, const std::vector<bool>& selected);
    // A double click on a row (-1: on an empty part of the list).
    bool DoubleClick(int id, int row);
    bool ClickHeader(int id, int column);
    // The user dragged a column's edge.
    bool ResizeColumn(int id, int column, int width);
    // The close box or Escape.
    void Close();

    bool InitDialog();
    bool IsRunning() const { return m_running; }
    bool IsEnded() const { return m_ended; }
    int Result() const { return m_result; }
    const DialogResource& Resource() const { return m_resource; }
    // Grows whenever a control changed, so a backend knows when to refresh the screen.
    unsigned long Revision() const { return m_revision; }
    const std::vector<int>& RadioGroup(int firstId) const;
    void Touch() { ++m_revision; }

    // Handlers of a spin's step and of the pointer entering (true) or leaving (false) a control.
    void OnSpinDelta(int id, std::function<void(int delta)> handler);
    void OnHover(int id, std::function<void(bool inside)> handler);
    // Handlers of a change the user made: an edit's text, a combo's or a list's selection.
    void OnChange(int id, std::function<void()> handler);
    void OnDoubleClick(int id, std::function<void(int row)> handler);
    void OnHeaderClick(int id, std::function<void(int column)> handler);

private:
    const DialogResource& m_resource;
    std::map<int, ControlState> m_controls;
    std::map<int, std::vector<int>> m_groups;
    std::map<int, std::function<void(int)>> m_spinHandlers;
    std::map<int, std::function<void(bool)>> m_hoverHandlers;
    std::map<int, std::function<void()>> m_changeHandlers;
    std::map<int, std::function<void(int)>> m_doubleClickHandlers;
    std::map<int, std::function<void(int)>> m_headerHandlers;
    void Changed(int id);
    ControlState* List(int id);
    const ControlState* List(int id) const;
    bool m_running = false;
    bool m_ended = false;
    int m_result = 0;
    int m_focus = -1;
    unsigned long m_revision = 0;
};

// Test backend: each expected dialog is answered by a script that acts as the user would.
class ScriptedDialogs : public DialogBackend
{
public:
    using Script = std::function<void(CDialog&)>;

    void Expect(int dialogId, Script script);
    int RunModal(CDialog& dialog) override;

    const std::vector<int>& Shown() const { return m_shown; }
    // Dialogs no script was queued for (closed with Cancel), and scripts no dialog used.
    const std::vector<int>& Unexpected() const { return m_unexpected; }
    std::vector<int> Unconsumed() const;

private:
    std::deque<std::pair<int, Script>> m_queue;
    std::vector<int> m_shown;
    std::vector<int> m_unexpected;
};

} // namespace ui
