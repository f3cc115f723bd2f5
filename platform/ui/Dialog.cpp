// Dialog state, the events users cause, data exchange and the scripted backend.
#include "platform/ui/Dialog.h"

#include "platform/TextEncoding.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace ui
{

namespace
{

// Stands in when no backend is installed. InitDialog still runs, so the dialog's own setup code
// executes, and Close then takes the ordinary cancel path. If an overridden OnCancel does not end
// the dialog, the result stays at the 0 that DoModal set.
class CancelBackend : public DialogBackend
{
public:
    int RunModal(CDialog& dialog) override
    {
        dialog.InitDialog();
        dialog.Close();
        return dialog.Result();
    }
};

CancelBackend g_cancel;
DialogBackend* g_backend = nullptr;

// RadioGroup returns a reference, so its "no such group" answer needs an object that outlives the
// call.
const std::vector<int> kNoGroup;

} // namespace

void SetDialogBackend(DialogBackend* backend)
{
    // Only the pointer is kept and nothing here deletes it, so the caller must keep the backend
    // alive until it is replaced or reset with nullptr.
    g_backend = backend;
}

DialogBackend* GetDialogBackend()
{
    return g_backend ? g_backend : &g_cancel;
}

// Cuts only where a character starts, so a multi-byte character is never split. With "aéb" (4
// bytes) and maxChars 2, 'a' and the lead byte of 'é' are counted, the continuation byte is
// skipped, and 'b' at index 3 triggers the cut, giving the 3-byte "aé".
std::string TruncateChars(const std::string& text, size_t maxChars)
{
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // UTF-8 continuation bytes have the bit pattern 10xxxxxx; any other byte begins a
        // character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
        {
            if (chars == maxChars)
                return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

void CDataExchange::Fail(int controlId, const std::string& message)
{
    // Only the first failure of an exchange shows a message. The DDX and DDV functions also test
    // Failed(), so later controls are neither read nor written.
    if (m_bFailed)
        return;
    m_bFailed = true;
    AfxMessageBox(message, MB_OK | MB_ICONWARNING);
    if (m_pDlgWnd)
        m_pDlgWnd->GotoDlgCtrl(controlId);
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value)
{
    // Recorded for a DDV_MaxChars call that follows, which has no id parameter of its own. The
    // check must therefore come directly after the DDX call for the same control.
    pDX->m_idLastControl = id;
    if (pDX->Failed())
        return;
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->GetDlgItemText(id);
    else
        pDX->m_pDlgWnd->SetDlgItemText(id, value);
}

// On save, accepts optional blanks around an optional sign and decimal digits. Anything else,
// including an empty field, fails and leaves value as it was. For " -12 ", b is 1 and e is 3, so t
// is "-12", one sign is skipped and -12 is stored.
void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    pDX->m_idLastControl = id;
    if (pDX->Failed())
        return;
    if (!pDX->m_bSaveAndValidate)
    {
        pDX->m_pDlgWnd->SetDlgItemText(id, std::to_string(value));
        return;
    }
    const std::string text = pDX->m_pDlgWnd->GetDlgItemText(id);
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    std::string t = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
    bool ok = !t.empty();
    size_t digits = (ok && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    // Rejects a lone "+" or "-", where the sign is the whole text.
    ok = ok && t.size() > digits;
    // strtoll would stop quietly at the first bad character, so "12x" has to be refused here. The
    // cast matters because isdigit is undefined for negative char values, which UTF-8 bytes can
    // produce.
    for (size_t i = digits; ok && i < t.size(); ++i)
        ok = std::isdigit(static_cast<unsigned char>(t[i])) != 0;
    // Parsed in a wider type so the range test can see values beyond int: 3000000000 is refused.
    // Input too long even for long long is clamped by strtoll to its limits, which also fail the
    // test.
    long long v = ok ? std::strtoll(t.c_str(), nullptr, 10) : 0;
    if (!ok || v < INT_MIN || v > INT_MAX)
    {
        pDX->Fail(id, "Please enter an integer.");
        return;
    }
    value = int(v);
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars)
{
    if (pDX->Failed() || maxChars < 0)
        return;
    // When loading, the maximum becomes the control's typing limit. The length is checked only
    // when saving, since text can also reach the control through SetDlgItemText, which applies no
    // limit.
    if (!pDX->m_bSaveAndValidate)
    {
        pDX->m_pDlgWnd->SetLimitText(pDX->m_idLastControl, size_t(maxChars));
        return;
    }
    if (mv::Utf8Length(value) > size_t(maxChars))
        pDX->Fail(pDX->m_idLastControl, "Enter no more than " + std::to_string(maxChars) + " characters.");
}

void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    pDX->m_idLastControl = id;
    if (pDX->Failed())
        return;
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->IsDlgButtonChecked(id);
    else
        pDX->m_pDlgWnd->CheckDlgButton(id, value);
}

// Translates between a position in the group and the check states of its buttons. firstId must be
// the id that opened the group in InitDialog; with any other id the group is empty and saving
// yields -1.
void DDX_Radio(CDataExchange* pDX, int firstId, int& value)
{
    pDX->m_idLastControl = firstId;
    if (pDX->Failed())
        return;
    const std::vector<int>& group = pDX->m_pDlgWnd->RadioGroup(firstId);
    if (pDX->m_bSaveAndValidate)
    {
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (pDX->m_pDlgWnd->IsDlgButtonChecked(group[i]))
                value = int(i);
        return;
    }
    // Writes every member, so the old choice is cleared along with setting the new one. A value
    // such as -1 that matches no position leaves all of them unchecked.
    for (size_t i = 0; i < group.size(); ++i)
        pDX->m_pDlgWnd->CheckDlgButton(group[i], int(i) == value ? 1 : 0);
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& value)
{
    pDX->m_idLastControl = id;
    if (pDX->Failed())
        return;
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->GetCurSel(id);
    else
        pDX->m_pDlgWnd->SetCurSel(id, value);
}

void DDX_Spin(CDataExchange* pDX, int id, int& value)
{
    pDX->m_idLastControl = id;
    if (pDX->Failed())
        return;
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->GetSpinPos(id);
    else
        pDX->m_pDlgWnd->SetSpinPos(id, value);
}

// The resource is held by reference, and control states point into it, so it must outlive the
// dialog.
CDialog::CDialog(const DialogResource& resource) : m_resource(resource) {}

CDialog::~CDialog() = default;

// Runs one complete showing: the backend calls InitDialog and drives the events, then teardown
// happens here. Control states are discarded before returning, so callers must take results from
// variables filled by DoDataExchange, not from the controls.
int CDialog::DoModal()
{
    m_ended = false;
    m_result = 0;
    int result = GetDialogBackend()->RunModal(*this);
    // True only if the backend reached InitDialog, so OnDestroy pairs with a real start. It is
    // called before the controls are cleared and can still read them.
    if (m_running)
    {
        OnDestroy();
        m_running = false;
    }
    m_controls.clear();
    return result;
}

// Rebuilds all control states from the resource, so a dialog shown again starts fresh. Handlers
// registered by id are kept. Backends must call this before sending any user event, because those
// are refused until m_running is set.
bool CDialog::InitDialog()
{
    m_controls.clear();
    m_groups.clear();
    int group = -1;
    for (const ControlResource& c : m_resource.controls)
    {
        ControlState& s = m_controls[c.id];
        s.res = &c;
        // A combo's text mirrors its selected item, and nothing is selected yet, so the resource
        // text is not used.
        s.text = c.kind == ControlKind::Combo ? std::string() : c.text;
        s.enabled = (c.style & CS_DISABLED) == 0;
        s.visible = (c.style & CS_HIDDEN) == 0;
        s.isDefault = (c.style & CS_DEFAULT) != 0;
        if (c.kind == ControlKind::DatePicker || c.kind == ControlKind::TimePicker)
            s.moment = mv::DateTime::Now();
        if (c.kind == ControlKind::Radio)
        {
            // A radio group is keyed by the id of its first button. Radios 10 (CS_GROUP), 11 and
            // 12 (CS_GROUP) give 10: {10, 11} and 12: {12}. A different kind of control ends the
            // current group only if it carries CS_GROUP itself.
            if (group < 0 || (c.style & CS_GROUP))
                group = c.id;
            m_groups[group].push_back(c.id);
        }
        else if (c.style & CS_GROUP)
            group = -1;
    }
    // The flags are set before OnInitDialog so that an override can already end the dialog;
    // resetting m_ended afterwards would lose that.
    m_running = true;
    m_ended = false;
    m_focus = -1;
    ++m_revision;
    return OnInitDialog();
}

bool CDialog::OnInitDialog()
{
    // Copies the dialog's variables into the controls. An override that skips this base call must
    // load them itself.
    UpdateData(false);
    return true;
}

void CDialog::OnOK()
{
    // A failed validation keeps the dialog open, with the focus on the faulty control as set by
    // CDataExchange::Fail.
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

// Runs DoDataExchange in one direction: true reads the controls into variables, false writes
// variables to the controls. Saving is not all-or-nothing: variables exchanged before a failing
// control already hold their new values.
bool CDialog::UpdateData(bool saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    ++m_revision;
    return !dx.Failed();
}

// Only records the result; the dialog is still running until DoModal tears it down. A backend has
// to watch IsEnded, while most user events are refused from here on.
void CDialog::EndDialog(int result)
{
    m_ended = true;
    m_result = result;
    ++m_revision;
}

// The pointer stays valid while the dialog runs, since map entries do not move. InitDialog and the
// end of DoModal clear the map, so do not keep it beyond that.
ControlState* CDialog::Control(int id)
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : &it->second;
}

const ControlState* CDialog::Control(int id) const
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : &it->second;
}

// Changes made by the program, here and in the other setters, do not call the OnChange handlers.
// Only user actions such as Type and Select do, so a handler can set controls without triggering
// itself.
void CDialog::SetDlgItemText(int id, const std::string& text)
{
    if (ControlState* c = Control(id))
    {
        c->text = text;
        ++m_revision;
    }
}

std::string CDialog::GetDlgItemText(int id, size_t maxChars) const
{
    const ControlState* c = Control(id);
    return c ? TruncateChars(c->text, maxChars) : std::string();
}

void CDialog::EnableDlgItem(int id, bool enable)
{
    if (ControlState* c = Control(id))
    {
        c->enabled = enable;
        ++m_revision;
    }
}

void CDialog::ShowDlgItem(int id, bool show)
{
    if (ControlState* c = Control(id))
    {
        c->visible = show;
        ++m_revision;
    }
}

bool CDialog::IsDlgItemEnabled(int id) const
{
    const ControlState* c = Control(id);
    return c && c->enabled;
}

bool CDialog::IsDlgItemVisible(int id) const
{
    const ControlState* c = Control(id);
    return c && c->visible;
}

void CDialog::CheckDlgButton(int id, int check)
{
    if (ControlState* c = Control(id))
    {
        c->check = check;
        ++m_revision;
    }
}

int CDialog::IsDlgButtonChecked(int id) const
{
    const ControlState* c = Control(id);
    return c ? c->check : 0;
}

// Works on a numeric id range rather than on the groups from the resource. Radios with ids from
// firstId to lastId are all written, so a range spanning two groups clears both except for
// checkId.
void CDialog::CheckRadioButton(int firstId, int lastId, int checkId)
{
    for (auto& [id, c] : m_controls)
        if (id >= firstId && id <= lastId && c.res->kind == ControlKind::Radio)
            c.check = id == checkId ? 1 : 0;
    ++m_revision;
}

int CDialog::AddComboString(int id, const std::string& text)
{
    ControlState* c = Control(id);
    if (!c)
        return -1;
    c->items.push_back(text);
    ++m_revision;
    return int(c->items.size()) - 1;
}

void CDialog::SetCurSel(int id, int index)
{
    ControlState* c = Control(id);
    if (!c)
        return;
    // An index outside the list clears the selection, as a combo box does.
    c->selection = index >= 0 && size_t(index) < c->items.size() ? index : -1;
    // Text and selection are updated together so that GetDlgItemText returns the chosen item, or
    // an empty text when nothing is selected.
    c->text = c->selection >= 0 ? c->items[size_t(c->selection)] : std::string();
    ++m_revision;
}

int CDialog::GetCurSel(int id) const
{
    const ControlState* c = Control(id);
    return c ? c->selection : -1;
}

void CDialog::SetSpinRange(int id, int lower, int upper)
{
    if (ControlState* c = Control(id))
    {
        c->lower = lower;
        c->upper = upper;
        ++m_revision;
    }
}

void CDialog::SetSpinPos(int id, int pos)
{
    if (ControlState* c = Control(id))
    {
        c->pos = pos;
        ++m_revision;
    }
}

int CDialog::GetSpinPos(int id) const
{
    const ControlState* c = Control(id);
    return c ? c->pos : 0;
}

void CDialog::SetLimitText(int id, size_t maxChars)
{
    if (ControlState* c = Control(id))
        c->limit = maxChars;
}

const std::vector<int>& CDialog::RadioGroup(int firstId) const
{
    auto it = m_groups.find(firstId);
    return it == m_groups.end() ? kNoGroup : it->second;
}

void CDialog::OnSpinDelta(int id, std::function<void(int)> handler)
{
    m_spinHandlers[id] = std::move(handler);
}

void CDialog::OnHover(int id, std::function<void(bool)> handler)
{
    m_hoverHandlers[id] = std::move(handler);
}

// Updates the control's own state first, then offers the id as a command, so a command handler
// already sees the new check state. A true result means the click was accepted, not that a handler
// dealt with it.
bool CDialog::Click(int id)
{
    ControlState* c = Control(id);
    if (!m_running || m_ended || !c || !c->enabled || !c->visible)
        return false;
    switch (c->res->kind)
    {
    case ControlKind::Check:
        c->check = c->check ? 0 : 1;
        break;
    case ControlKind::Radio:
        // The clicked button may be any member, while groups are keyed by their first id, so all
        // groups are searched for it.
        for (auto& [gid, group] : m_groups)
            for (int member : group)
                if (member == id)
                    for (int other : group)
                        Control(other)->check = other == id ? 1 : 0;
        break;
    case ControlKind::Button:
        break;
    case ControlKind::Static:
        // A plain static ignores clicks; it needs CS_NOTIFY or the link flag to act as a command
        // source.
        if (!(c->res->style & CS_NOTIFY) && !c->link)
            return false;
        break;
    default:
        return false;
    }
    ++m_revision;
    // OK and Cancel get their default behaviour only when OnCmdMsg returns false, so a command
    // handler for either id replaces OnOK or OnCancel and must end the dialog itself.
    if (!OnCmdMsg(unsigned(id)))
    {
        if (id == IDOK)
            OnOK();
        else if (id == IDCANCEL)
            OnCancel();
    }
    return true;
}

// Replaces the whole text rather than appending. Text over the limit is shortened, not refused:
// with a limit of 3, "abcd" is stored as "abc" and the call still returns true.
bool CDialog::Type(int id, const std::string& text)
{
    ControlState* c = Control(id);
    if (!m_running || m_ended || !c || !c->enabled || !c->visible || c->res->kind != ControlKind::Edit ||
        (c->res->style & CS_READONLY))
        return false;
    c->text = c->limit ? TruncateChars(text, c->limit) : text;
    ++m_revision;
    Changed(id);
    return true;
}

// Unlike SetCurSel, an index outside the list is refused here and the current selection stays.
bool CDialog::Select(int id, int index)
{
    ControlState* c = Control(id);
    if (!m_running || m_ended || !c || !c->enabled || !c->visible || c->res->kind != ControlKind::Combo ||
        index < 0 || size_t(index) >= c->items.size())
        return false;
    SetCurSel(id, index);
    Changed(id);
    return true;
}

bool CDialog::Spin(int id, int delta)
{
    ControlState* c = Control(id);
    if (!m_running || m_ended || !c || !c->enabled || !c->visible || c->res->kind != ControlKind::Spin)
        return false;
    auto it = m_spinHandlers.find(id);
    // A registered handler replaces the built-in step completely: pos and the range are left to
    // it.
    if (it != m_spinHandlers.end())
        it->second(delta);
    else
    {
        // The range may be given reversed, but std::clamp requires its low bound first. With lower
        // 100, upper 0, pos 95 and delta 10, the bounds become 0 and 100 and pos ends at 100.
        int lo = std::min(c->lower, c->upper), hi = std::max(c->lower, c->upper);
        c->pos = std::clamp(c->pos + delta, lo, hi);
    }
    ++m_revision;
    return true;
}

void CDialog::SetDateTimeValue(int id, const mv::DateTime& value)
{
    ControlState* c = Control(id);
    if (!c || (c->res->kind != ControlKind::DatePicker && c->res->kind != ControlKind::TimePicker))
        return;
    c->moment = value;
    ++m_revision;
}

mv::DateTime CDialog::GetDateTimeValue(int id) const
{
    const ControlState* c = Control(id);
    return c ? c->moment : mv::DateTime{};
}

void CDialog::SetDateTimeFormat(int id, const std::string& format)
{
    ControlState* c = Control(id);
    if (!c || c->res->kind != ControlKind::TimePicker)
        return;
    c->format = format;
    ++m_revision;
}

// Takes over only the half the picker shows. A date picker holding 14:30 keeps that time when
// another day is picked. The whole of value must be valid, including the half that is ignored.
bool CDialog::PickDateTime(int id, const mv::DateTime& value)
{
    ControlState* c = Control(id);
    if (!m_running || m_ended || !c || !c->enabled || !c->visible || !value.IsValid())
        return false;
    if (c->res->kind == ControlKind::DatePicker)
    {
        c->moment.year = value.year;
        c->moment.month = value.month;
        c->moment.day = value.day;
    }
    else if (c->res->kind == ControlKind::TimePicker)
    {
        c->moment.hour = value.hour;
        c->moment.minute = value.minute;
        c->moment.second = value.second;
    }
    else
        return false;
    ++m_revision;
    Changed(id);
    return true;
}

void CDialog::Hover(int id, bool inside)
{
    if (!m_running)
        return;
    auto it = m_hoverHandlers.find(id);
    if (it != m_hoverHandlers.end())
    {
        it->second(inside);
        ++m_revision;
    }
}

// Follows the same route as a click on Cancel but needs no such control, so it works even where a
// Cancel button is absent or disabled. Once the dialog has ended it does nothing, so an earlier
// result is kept.
void CDialog::Close()
{
    if (!m_running || m_ended)
        return;
    if (!OnCmdMsg(IDCANCEL))
        OnCancel();
}

void CDialog::OnChange(int id, std::function<void()> handler)
{
    m_changeHandlers[id] = std::move(handler);
}

void CDialog::OnDoubleClick(int id, std::function<void(int)> handler)
{
    m_doubleClickHandlers[id] = std::move(handler);
}

void CDialog::OnHeaderClick(int id, std::function<void(int)> handler)
{
    m_headerHandlers[id] = std::move(handler);
}

// Called after the new state is stored, so the handler reads current values. The revision grows
// again afterwards to cover whatever the handler changed.
void CDialog::Changed(int id)
{
    auto it = m_changeHandlers.find(id);
    if (it != m_changeHandlers.end())
    {
        // The handler may replace itself (a refill registers nothing, but be safe about it).
        std::function<void()> handler = it->second;
        handler();
        ++m_revision;
    }
}

// An id that matches no button leaves the dialog without a default.
void CDialog::SetDefID(int id)
{
    for (auto& [cid, c] : m_controls)
        if (c.res->kind == ControlKind::Button)
            c.isDefault = cid == id;
    ++m_revision;
}

int CDialog::GetDefID() const
{
    for (const auto& [cid, c] : m_controls)
        if (c.res->kind == ControlKind::Button && c.isDefault)
            return cid;
    return -1;
}

// Gate for the list functions: a control of another kind is treated like an unknown id.
ControlState* CDialog::List(int id)
{
    ControlState* c = Control(id);
    return c && c->res->kind == ControlKind::List ? c : nullptr;
}

const ControlState* CDialog::List(int id) const
{
    const ControlState* c = Control(id);
    return c && c->res->kind == ControlKind::List ? c : nullptr;
}

int CDialog::ListInsertColumn(int id, const std::string& title, int width)
{
    ControlState* c = List(id);
    // Rows hold one text per column, so columns are added only to an empty list.
    if (!c || !c->rows.empty())
        return -1;
    c->columns.push_back({title, width});
    ++m_revision;
    return int(c->columns.size()) - 1;
}

int CDialog::ListColumnCount(int id) const
{
    const ControlState* c = List(id);
    return c ? int(c->columns.size()) : 0;
}

bool CDialog::ListSetColumnTitle(int id, int column, const std::string& title)
{
    ControlState* c = List(id);
    if (!c || column < 0 || size_t(column) >= c->columns.size())
        return false;
    c->columns[size_t(column)].title = title;
    ++m_revision;
    return true;
}

int CDialog::ListColumnWidth(int id, int column) const
{
    const ControlState* c = List(id);
    if (!c || column < 0 || size_t(column) >= c->columns.size())
        return -1;
    return c->columns[size_t(column)].width;
}

bool CDialog::ListSetColumnWidth(int id, int column, int width)
{
    ControlState* c = List(id);
    if (!c || column < 0 || size_t(column) >= c->columns.size() || width < 0)
        return false;
    c->columns[size_t(column)].width = width;
    ++m_revision;
    return true;
}

int CDialog::ListAddRow(int id, std::vector<std::string> texts)
{
    ControlState* c = List(id);
    if (!c || c->columns.empty())
        return -1;
    // Keeps every row exactly as wide as the column list, which the cell functions rely on when
    // they check only the column count. With three columns, {"a"} becomes {"a", "", ""}, and a
    // fourth text would be dropped.
    texts.resize(c->columns.size());
    c->rows.push_back(std::move(texts));
    // selected runs parallel to rows; whatever adds, removes or reorders rows must do the same to
    // both.
    c->selected.push_back(false);
    ++m_revision;
    return int(c->rows.size()) - 1;
}

bool CDialog::ListDeleteRow(int id, int row)
{
    ControlState* c = List(id);
    if (!c || row < 0 || size_t(row) >= c->rows.size())
        return false;
    c->rows.erase(c->rows.begin() + row);
    c->selected.erase(c->selected.begin() + row);
    ++m_revision;
    return true;
}

void CDialog::ListDeleteAllRows(int id)
{
    if (ControlState* c = List(id))
    {
        c->rows.clear();
        c->selected.clear();
        ++m_revision;
    }
}

int CDialog::ListRowCount(int id) const
{
    const ControlState* c = List(id);
    return c ? int(c->rows.size()) : 0;
}

bool CDialog::ListSetItemText(int id, int row, int column, const std::string& text)
{
    ControlState* c = List(id);
    if (!c || row < 0 || size_t(row) >= c->rows.size() || column < 0 || size_t(column) >= c->columns.size())
        return false;
    c->rows[size_t(row)][size_t(column)] = text;
    ++m_revision;
    return true;
}

std::string CDialog::ListItemText(int id, int row, int column) const
{
    const ControlState* c = List(id);
    if (!c || row < 0 || size_t(row) >= c->rows.size() || column < 0 || size_t(column) >= c->columns.size())
        return std::string();
    return c->rows[size_t(row)][size_t(column)];
}

// Accepts only a full permutation of the row indices. For rows A, B, C the order {2, 0, 1} gives
// C, A, B, and each row's selection flag travels with it.
bool CDialog::ListReorder(int id, const std::vector<int>& order)
{
    ControlState* c = List(id);
    if (!c || order.size() != c->rows.size())
        return false;
    std::vector<bool> used(order.size(), false);
    for (int o : order)
    {
        // Checked in full before any row is moved, so a refused order leaves the list intact. {0,
        // 0, 1} fails here; otherwise row 0 would be moved from twice and row 2 lost.
        if (o < 0 || size_t(o) >= order.size() || used[size_t(o)])
            return false;
        used[size_t(o)] = true;
    }
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> selected;
    for (int o : order)
    {
        rows.push_back(std::move(c->rows[size_t(o)]));
        selected.push_back(c->selected[size_t(o)]);
    }
    c->rows = std::move(rows);
    c->selected = std::move(selected);
    ++m_revision;
    return true;
}

int CDialog::ListFirstSelected(int id) const
{
    const ControlState* c = List(id);
    if (!c)
        return -1;
    for (size_t i = 0; i < c->selected.size(); ++i)
        if (c->selected[i])
            return int(i);
    return -1;
}

// Records only what the heading shows; the rows are put in order separately through ListReorder.
void CDialog::ListSetSortArrow(int id, int column, bool ascending)
{
    if (ControlState* c = List(id))
    {
        c->sortColumn = column;
        c->sortAscending = ascending;
        ++m_revision;
    }
}

bool CDialog::SelectRow(int id, int row, bool extend)
{
    ControlState* c = List(id);
    if (!m_running || m_ended || !c || !c->enabled || !c->visible || row < -1 || row >= int(c->rows.size()))
        return false;
    // Works on a copy so that SetSelectedRows can compare old and new and notify only on a real
    // change. Row -1 without extend clears the selection; with extend it changes nothing.
    std::vector<bool> selected = c->selected;
    if (!extend)
        selected.assign(selected.size(), false);
    if (row >= 0)
        selected[size_t(row)] = true;
    return SetSelectedRows(id, selected);
}

bool CDialog::SetSelectedRows(int id, const std::vector<bool>& selected)
{
    ControlState* c = List(id);
    if (!m_running || m_ended || !c || selected.size() != c->rows.size())
        return false;
    // Reporting the same selection again succeeds without calling the change handler.
    if (c->selected == selected)
        return true;
    c->selected = selected;
    ++m_revision;
    Changed(id);
    return true;
}

bool CDialog::DoubleClick(int id, int row)
{
    ControlState* c = List(id);
    if (!m_running || m_ended || !c || !c->enabled || !c->visible || row < -1 || row >= int(c->rows.size()))
        return false;
    // The first click of the two selects the row under the pointer.
    if (row >= 0 && !c->selected[size_t(row)])
        SelectRow(id, row);
    auto it = m_doubleClickHandlers.find(id);
    if (it != m_doubleClickHandlers.end())
    {
        std::function<void(int)> handler = it->second;
        handler(row);
        ++m_revision;
    }
    return true;
}

bool CDialog::ClickHeader(int id, int column)
{
    ControlState* c = List(id);
    if (!m_running || m_ended || !c || !c->enabled || !c->visible || column < 0 ||
        size_t(column) >= c->columns.size())
        return false;
    auto it = m_headerHandlers.find(id);
    if (it != m_headerHandlers.end())
    {
        // Called through a copy, so the handler may register a new one for the same list while it
        // runs.
        std::function<void(int)> handler = it->second;
        handler(column);
        ++m_revision;
    }
    return true;
}

bool CDialog::ResizeColumn(int id, int column, int width)
{
    // Adds the running check a user action needs; the list, column and width are validated by
    // ListSetColumnWidth.
    if (!m_running || m_ended)
        return false;
    return ListSetColumnWidth(id, column, width);
}

void ScriptedDialogs::Expect(int dialogId, Script script)
{
    m_queue.emplace_back(dialogId, std::move(script));
}

// Scripts are matched strictly in order: only the front of the queue is compared. With 5 and 7
// queued, showing dialog 7 first is recorded as unexpected and cancelled, and both scripts stay
// queued.
int ScriptedDialogs::RunModal(CDialog& dialog)
{
    const int id = dialog.Resource().id;
    m_shown.push_back(id);
    dialog.InitDialog();
    if (!m_queue.empty() && m_queue.front().first == id)
    {
        // Taken off the queue before it runs, so a dialog opened from within the script is matched
        // against the next entry.
        Script script = std::move(m_queue.front().second);
        m_queue.pop_front();
        script(dialog);
    }
    else
        m_unexpected.push_back(id);
    // A script that leaves the dialog open has the user close it.
    if (!dialog.IsEnded())
        dialog.Close();
    return dialog.Result();
}

std::vector<int> ScriptedDialogs::Unconsumed() const
{
    std::vector<int> out;
    for (const auto& e : m_queue)
        out.push_back(e.first);
    return out;
}

} // namespace ui
