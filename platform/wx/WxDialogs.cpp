// wx dialog from a dialog description: controls placed in dialog units, events passed to the ui dialog.
#include "platform/wx/WxDialogs.h"
#include "platform/wx/WxFrameHost.h"
#include "platform/wx/WxText.h"

#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <vector>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combo.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/utils.h>

namespace uiwx
{

namespace
{

// Builds a wx dialog from a ui dialog's resource and keeps the two in step. A wx event runs its
// handler inside Act, which calls the ui dialog, and Push then copies the resulting state back
// onto the controls. FitTexts lays the controls out again from their first placement whenever a
// text has changed. RunModal records the running dialog and its window in the two globals here,
// and the "Current" functions drive that pair through the same Act path as real events. The pair
// is saved and restored around nested dialogs, so it names the innermost one.
ui::CDialog* g_current = nullptr;
class WxDialog;
WxDialog* g_currentWindow = nullptr;

// Months count from 1 in mv::DateTime and from 0 in wx, so month 3 becomes Month(2), which is
// March. An invalid moment gives the present time, because the pickers need a real date to show.
wxDateTime WxMoment(const mv::DateTime& t)
{
    if (!t.IsValid())
        return wxDateTime::Now();
    return wxDateTime(wxDateTime::wxDateTime_t(t.day), wxDateTime::Month(t.month - 1), t.year,
                      wxDateTime::wxDateTime_t(t.hour), wxDateTime::wxDateTime_t(t.minute),
                      wxDateTime::wxDateTime_t(t.second));
}

// The reverse of WxMoment, adding the 1 back to the month. The argument must be a valid
// wxDateTime, since its getters may not be used on an invalid one.
mv::DateTime Moment(const wxDateTime& t)
{
    mv::DateTime m;
    m.year = t.GetYear();
    m.month = int(t.GetMonth()) + 1;
    m.day = t.GetDay();
    m.hour = t.GetHour();
    m.minute = t.GetMinute();
    m.second = t.GetSecond();
    return m;
}

// The program's icon in the About box: a red heart with a trace.
class HeartIcon : public wxWindow
{
public:
    HeartIcon(wxWindow* parent, const wxPoint& pos, const wxSize& size)
        : wxWindow(parent, wxID_ANY, pos, size)
    {
        Bind(wxEVT_PAINT,
             [this](wxPaintEvent&)
             {
                 wxPaintDC dc(this);
                 wxSize s = GetClientSize();
                 // All shapes derive from the client size. In 32 by 32 pixels r is 8: the circles
                 // are centred at x 9 and 23, y 10, and the triangle runs from (0, 11) and (32,
                 // 11) down to (16, 30).
                 int r = std::min(s.x, s.y) / 4;
                 dc.SetPen(*wxTRANSPARENT_PEN);
                 dc.SetBrush(wxBrush(wxColour(200, 30, 40)));
                 dc.DrawCircle(s.x / 2 - r + 1, s.y / 3, r);
                 dc.DrawCircle(s.x / 2 + r - 1, s.y / 3, r);
                 wxPoint tri[] = {
                     {s.x / 2 - 2 * r, s.y / 3 + 1}, {s.x / 2 + 2 * r, s.y / 3 + 1}, {s.x / 2, s.y - 2}};
                 dc.DrawPolygon(3, tri);
                 dc.SetPen(wxPen(*wxWHITE, 2));
                 wxPoint wave[] = {{2, s.y / 2},           {s.x / 3, s.y / 2},
                                   {s.x / 2 - 2, s.y / 4}, {s.x / 2 + 2, s.y * 3 / 4},
                                   {s.x * 2 / 3, s.y / 2}, {s.x - 2, s.y / 2}};
                 dc.DrawLines(6, wave);
             });
    }
};

// An up-down pair of arrows in the control's own rectangle. The toolkit's spin button needs about three
// times the width a description gives a spin and shows only its minus button when squeezed into it.
class UpDown : public wxWindow
{
public:
    // The callback gets -1 for the upper arrow and 1 for the lower one. The control keeps no value
    // of its own, and with an empty callback it draws but does nothing.
    UpDown(wxWindow* parent, const wxPoint& pos, const wxSize& size, std::function<void(int)> step)
        : wxWindow(parent, wxID_ANY, pos, size, wxBORDER_NONE), m_step(std::move(step))
    {
        // Paint covers the whole client area with its two rectangles, so the background need not
        // be erased first, which would only flicker.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) { Paint(); });
        auto press = [this](wxMouseEvent& ev)
        {
            // The split is at half the height: in a control 21 pixels high, y 0 to 9 steps by -1
            // and y 10 to 20 by 1.
            if (IsEnabled() && m_step)
                m_step(ev.GetY() < GetClientSize().y / 2 ? -1 : 1);
        };
        Bind(wxEVT_LEFT_DOWN, press);
        // The second press of a quick pair arrives as a double click instead of a button press, so
        // without this binding fast clicking would lose every other step.
        Bind(wxEVT_LEFT_DCLICK, press);
        // The arrow keys step as the arrows do.
        Bind(wxEVT_KEY_DOWN,
             [this](wxKeyEvent& ev)
             {
                 if (IsEnabled() && m_step && (ev.GetKeyCode() == WXK_UP || ev.GetKeyCode() == WXK_DOWN))
                     m_step(ev.GetKeyCode() == WXK_UP ? -1 : 1);
                 else
                     ev.Skip();
             });
    }
    // Key events go to the focused window, so the arrow keys work only because this control can
    // take the focus.
    bool AcceptsFocus() const override { return true; }

private:
    void Paint()
    {
        wxPaintDC dc(this);
        const wxSize s = GetClientSize();
        const int half = s.y / 2;
        dc.SetPen(wxPen(wxColour(160, 160, 160)));
        dc.SetBrush(wxBrush(wxColour(240, 240, 240)));
        dc.DrawRectangle(0, 0, s.x, half);
        // The lower half takes the odd pixel: a height of 21 gives 10 above and 11 below, leaving
        // no gap.
        dc.DrawRectangle(0, half, s.x, s.y - half);
        const wxColour ink = IsEnabled() ? wxColour(60, 60, 60) : wxColour(170, 170, 170);
        dc.SetPen(wxPen(ink));
        dc.SetBrush(wxBrush(ink));
        // The arrows shrink with the control but never below 2. At 12 by 20 pixels half is 10 and
        // r is min(3, 3) = 3, so the upper arrow spans x 3 to 9 and y 3 to 6.
        const int r = std::max(2, std::min(s.x / 4, half / 3));
        const int cx = s.x / 2;
        const wxPoint up[] = {
            {cx - r, half / 2 + r / 2}, {cx + r, half / 2 + r / 2}, {cx, half / 2 - r / 2 - 1}};
        const wxPoint down[] = {{cx - r, half + half / 2 - r / 2},
                                {cx + r, half + half / 2 - r / 2},
                                {cx, half + half / 2 + r / 2 + 1}};
        dc.DrawPolygon(3, up);
        dc.DrawPolygon(3, down);
    }

    std::function<void(int)> m_step;
};

class WxDialog : public wxDialog
{
public:
    // The ui dialog is held by reference and its resource's controls by pointer, so both must
    // outlive this window.
    WxDialog(wxWindow* parent, ui::CDialog& dlg)
        : wxDialog(parent, wxID_ANY, Wx(dlg.Resource().caption), wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE),
          m_dlg(dlg)
    {
        const ui::DialogResource& r = dlg.Resource();
        // The described size in pixels is kept unchanged, because FitTexts starts from it each
        // time rather than from the current, perhaps enlarged, size.
        m_baseClient = ConvertDialogToPixels(wxSize(r.w, r.h));
        SetClientSize(m_baseClient);
        for (const ui::ControlResource& c : r.controls)
            Build(c);
        // This needs all controls in place, since one growing text moves others, and it must come
        // before CentreOnParent so that the final size is the one centred.
        FitTexts();
        // The event is not skipped, so wx does not close the window by itself. The ui dialog
        // decides in Close, and the Push that follows ends the modal loop if it has ended.
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Act([this] { m_dlg.Close(); }); });
        Bind(wxEVT_MOTION,
             [this](wxMouseEvent& ev)
             {
                 TrackPointer(ev.GetPosition());
                 ev.Skip();
             });
        Bind(wxEVT_LEAVE_WINDOW,
             [this](wxMouseEvent& ev)
             {
                 TrackPointer(wxDefaultPosition);
                 ev.Skip();
             });
        // The hook sees keys before the focused control does. Keys other than Escape must be
        // skipped or no control would receive them.
        Bind(wxEVT_CHAR_HOOK,
             [this](wxKeyEvent& ev)
             {
                 if (ev.GetKeyCode() != WXK_ESCAPE)
                     ev.Skip();
                 // An open popup (a date picker's calendar) takes its own Escape; the dialog stays.
                 else if (wxComboCtrl* combo = OpenPopup())
                     combo->HidePopup(true);
                 else
                     Act([this] { m_dlg.Close(); });
             });
        CentreOnParent();
    }

    // The control among this dialog's whose popup is shown, if any.
    wxComboCtrl* OpenPopup() const
    {
        for (const auto& [id, w] : m_windows)
        {
            if (auto* combo = dynamic_cast<wxComboCtrl*>(w); combo && combo->IsPopupShown())
                return combo;
            // A picker may hold its combo control as a child instead of being one, so direct
            // children are looked at as well.
            for (wxWindow* child : w->GetChildren())
                if (auto* combo = dynamic_cast<wxComboCtrl*>(child); combo && combo->IsPopupShown())
                    return combo;
        }
        return nullptr;
    }

    // Shows the ui dialog's state on the controls.
    void Push()
    {
        // Setting controls can raise the same events as the user does. While this flag is set Act
        // drops them, so they neither reach the ui dialog as input nor start a Push inside this
        // one.
        m_pushing = true;
        for (auto& [id, w] : m_windows)
        {
            const ui::ControlState* s = m_dlg.Control(id);
            if (!s)
                continue;
            // Push runs after every handled event, so states are written only where they differ,
            // which spares needless repainting.
            if (w->IsEnabled() != s->enabled)
                w->Enable(s->enabled);
            if (w->IsShown() != s->visible)
                w->Show(s->visible);
            switch (s->res->kind)
            {
            case ui::ControlKind::Edit:
            {
                auto* t = static_cast<wxTextCtrl*>(w);
                // The comparison leaves the caret alone while the user types: if the ui dialog
                // took the text as typed, the control already holds it. ChangeValue, unlike
                // SetValue, sends no text event.
                if (t->GetValue().utf8_string() != s->text)
                    t->ChangeValue(Wx(s->text));
                t->SetMaxLength(static_cast<unsigned long>(s->limit));
                break;
            }
            case ui::ControlKind::Combo:
            {
                auto* ch = static_cast<wxChoice*>(w);
                wxArrayString items;
                for (const std::string& i : s->items)
                    items.Add(Wx(i));
                // Set drops the current selection, so the items must be settled before the
                // selection is compared below. A selection of -1 is wxNOT_FOUND and shows no
                // choice.
                if (ch->GetStrings() != items)
                    ch->Set(items);
                if (ch->GetSelection() != s->selection)
                    ch->SetSelection(s->selection);
                break;
            }
            case ui::ControlKind::Static:
            {
                // The label on screen may carry line breaks of its own; the text is compared as given.
                if (m_texts[id] != s->text)
                {
                    // Only the new text is noted here. FitTexts puts it on the label at the end of
                    // this Push, because it has to be wrapped and may move other controls.
                    m_texts[id] = s->text;
                    m_fitDirty = true;
                }
                if (s->link)
                {
                    w->SetForegroundColour(wxColour(0, 0, 192));
                    w->SetCursor(wxCursor(wxCURSOR_HAND));
                    // The font starts as a copy of the dialog's, so turning the underline off
                    // gives back the plain font. A font change may alter the text's extent, hence
                    // the new fit.
                    wxFont f = GetFont();
                    f.SetUnderlined(s->underlined);
                    if (w->GetFont() != f)
                    {
                        w->SetFont(f);
                        m_fitDirty = true;
                    }
                }
                break;
            }
            case ui::ControlKind::Button:
                if (s->isDefault && GetDefaultItem() != w)
                    static_cast<wxButton*>(w)->SetDefault();
                [[fallthrough]];
            case ui::ControlKind::Group:
            case ui::ControlKind::Check:
            case ui::ControlKind::Radio:
                if (w->GetLabel().utf8_string() != s->text)
                {
                    w->SetLabel(Wx(s->text));
                    m_fitDirty = true;
                }
                // Any nonzero check state shows as ticked, so 1 and 2 look the same here.
                if (s->res->kind == ui::ControlKind::Check)
                    static_cast<wxCheckBox*>(w)->SetValue(s->check != 0);
                else if (s->res->kind == ui::ControlKind::Radio)
                    static_cast<wxRadioButton*>(w)->SetValue(s->check != 0);
                break;
            case ui::ControlKind::List:
                PushList(id, static_cast<wxListCtrl*>(w), *s);
                break;
            case ui::ControlKind::DatePicker:
            {
                auto* p = static_cast<wxDatePickerCtrl*>(w);
                const mv::DateTime shown = Moment(p->GetValue());
                // Only the date is compared, as the control shows no time. A moment that differs
                // just in its hours does not reset the picker.
                if (shown.year != s->moment.year || shown.month != s->moment.month ||
                    shown.day != s->moment.day)
                    p->SetValue(WxMoment(s->moment));
                break;
            }
            case ui::ControlKind::TimePicker:
            {
                // The GTK time picker shows hours, minutes and seconds whatever format was asked for.
                auto* p = static_cast<wxTimePickerCtrl*>(w);
                int h = 0, m = 0, sec = 0;
                p->GetTime(&h, &m, &sec);
                if (h != s->moment.hour || m != s->moment.minute || sec != s->moment.second)
                    p->SetTime(s->moment.hour, s->moment.minute, s->moment.second);
                break;
            }
            default:
                break;
            }
        }
        // The focus is moved only when the ui dialog's wish has changed since the last Push.
        // Setting it every time would pull the user back from a control reached with Tab or the
        // mouse.
        if (m_dlg.Focus() != m_focus)
        {
            m_focus = m_dlg.Focus();
            auto it = m_windows.find(m_focus);
            if (it != m_windows.end())
                it->second->SetFocus();
        }
        // One fit serves all texts changed above. It still runs under m_pushing, so events raised
        // by resizing are dropped too.
        if (m_fitDirty)
            FitTexts();
        m_pushing = false;
        // During the first Push from RunModal the window is not modal yet and EndModal may not be
        // called; RunModal tests IsEnded itself. The code passed here only ends the loop, as
        // RunModal returns the ui dialog's own result.
        if (m_dlg.IsEnded() && IsModal())
            EndModal(m_dlg.Result() == ui::IDOK ? wxID_OK : wxID_CANCEL);
    }

    // Every user event and every outside request goes through here: change the ui dialog, then
    // show its state. A call made during a Push is dropped, not queued, and f does not run.
    template <class F> void Act(F f)
    {
        if (m_pushing)
            return;
        f();
        Push();
    }

private:
    // The link static under the pointer (dialog pixels) is hovered: it underlines and shows the hand.
    void TrackPointer(const wxPoint& at)
    {
        // Stays -1 when no link is hit, also for wxDefaultPosition, which the leave event passes
        // to mean that the pointer is nowhere.
        int under = -1;
        for (auto& [id, w] : m_windows)
        {
            const ui::ControlState* s = m_dlg.Control(id);
            if (s && s->link && s->res->kind == ui::ControlKind::Static && w->IsShown() &&
                at != wxDefaultPosition && w->GetRect().Contains(at))
                under = id;
        }
        // Motion events come in streams. Without this return each would run a full Push, though
        // only entering or leaving a link changes anything.
        if (under == m_hovered)
            return;
        const int left = m_hovered;
        // Stored before Act, so that pointer events arising from the update compare with the new
        // link. The old link is told first, then the new one, so two are not hovered at once.
        m_hovered = under;
        SetCursor(under >= 0 ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
        Act(
            [this, left, under]
            {
                if (left >= 0)
                    m_dlg.Hover(left, false);
                if (under >= 0)
                    m_dlg.Hover(under, true);
            });
    }

    // Columns, rows, selection and sort arrow of a report list; rebuilt only where they changed.
    void PushList(int id, wxListCtrl* list, const ui::ControlState& s)
    {
        // The first use of an id creates an empty cache, which matches a list control that has no
        // columns or rows yet.
        ListCache& cache = m_lists[id];

        // A changed column count rebuilds the whole list. ClearAll removes the rows too, so the
        // cache is reset with it; otherwise the row comparison below could find nothing changed
        // and leave the list empty.
        if (int(s.columns.size()) != list->GetColumnCount())
        {
            list->ClearAll();
            cache = ListCache{};
            for (size_t c = 0; c < s.columns.size(); ++c)
                list->InsertColumn(long(c), Wx(s.columns[c].title), wxLIST_FORMAT_LEFT,
                                   ColumnPixels(s.columns[c].width));
            cache.titles.clear();
            for (const ui::ListColumn& c : s.columns)
                cache.titles.push_back(c.title), cache.widths.push_back(c.width);
        }
        // The cached titles and widths have one entry per column at this point, which makes the
        // indexing below valid.
        for (size_t c = 0; c < s.columns.size(); ++c)
        {
            if (cache.titles[c] != s.columns[c].title)
            {
                wxListItem item;
                item.SetMask(wxLIST_MASK_TEXT);
                item.SetText(Wx(s.columns[c].title));
                list->SetColumn(int(c), item);
                cache.titles[c] = s.columns[c].title;
            }
            if (cache.widths[c] != s.columns[c].width)
            {
                // The cache compares unscaled widths, so rounding to screen pixels cannot make a
                // column look changed.
                list->SetColumnWidth(int(c), ColumnPixels(s.columns[c].width));
                cache.widths[c] = s.columns[c].width;
            }
        }
        // Any difference refills all rows. This must come before the selection step, because
        // DeleteAllItems loses the selection along with the items.
        if (cache.rows != s.rows)
        {
            list->DeleteAllItems();
            for (size_t r = 0; r < s.rows.size(); ++r)
            {
                // An empty row still gets a line with a blank first cell, so list positions keep
                // matching indexes in s.rows. A short row leaves its remaining cells blank.
                long row = list->InsertItem(long(r), s.rows[r].empty() ? wxString() : Wx(s.rows[r][0]));
                for (size_t c = 1; c < s.rows[r].size(); ++c)
                    list->SetItem(row, int(c), Wx(s.rows[r][c]));
            }
            cache.rows = s.rows;
        }
        // Compared with the control rather than the cache, because the user changes the selection
        // directly. Flags beyond the last row are ignored, and the selection events raised here
        // are dropped by Act.
        for (size_t r = 0; r < s.selected.size() && long(r) < list->GetItemCount(); ++r)
        {
            bool on = list->GetItemState(long(r), wxLIST_STATE_SELECTED) != 0;
            if (on != s.selected[r])
                list->SetItemState(long(r), s.selected[r] ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
        }
        if (cache.sortColumn != s.sortColumn || cache.sortAscending != s.sortAscending)
        {
            // A column outside the list, such as -1, means that no column carries the arrow.
            if (s.sortColumn >= 0 && s.sortColumn < list->GetColumnCount())
                list->ShowSortIndicator(s.sortColumn, s.sortAscending);
            else
                list->RemoveSortIndicator();
            cache.sortColumn = s.sortColumn;
            cache.sortAscending = s.sortAscending;
        }
    }

    // Column widths are pixels of the platform the dialogs were drawn for, whose dialog font made 6
    // pixels of 4 dialog units; here they grow with the dialog's own font like every other control,
    // so that a column still holds the text it was made for. Kept widths stay in the platform's pixels.
    double ColumnScale() const { return std::max(1.0, ConvertDialogToPixels(wxSize(4, 0)).x / 6.0); }
    // If 4 dialog units make 8 pixels, the scale is 8 / 6 = 1.33 and a width of 90 becomes 120;
    // ColumnWidth turns 120 back into 90. As the scale is at least 1, rounding never changes a
    // width on the way there and back.
    int ColumnPixels(int width) const { return int(std::lround(width * ColumnScale())); }
    int ColumnWidth(int pixels) const { return int(std::lround(pixels / ColumnScale())); }

    // One flag per row, in row order. A selection event names one row at most, so the whole list
    // is read again to give the ui dialog the full state.
    static std::vector<bool> Selection(wxListCtrl* list)
    {
        std::vector<bool> selected(size_t(list->GetItemCount()), false);
        for (long r = 0; r < list->GetItemCount(); ++r)
            selected[size_t(r)] = list->GetItemState(r, wxLIST_STATE_SELECTED) != 0;
        return selected;
    }

    // The reference must point into the dialog's resource, as its address is kept in m_placed.
    // Handlers capture the id by value, and the control pointers they capture stay good because wx
    // destroys children with their dialog.
    void Build(const ui::ControlResource& c)
    {
        wxPoint pos = ConvertDialogToPixels(wxPoint(c.x, c.y));
        wxSize size = ConvertDialogToPixels(wxSize(c.w, c.h));
        const int id = c.id;
        wxWindow* w = nullptr;
        switch (c.kind)
        {
        case ui::ControlKind::Static:
        {
            auto* t = new wxStaticText(this, wxID_ANY, Wx(c.text), pos, size,
                                       (c.style & ui::CS_CENTER) ? wxALIGN_CENTRE_HORIZONTAL : 0);
            // A GTK label has no window of its own, so it gets no enter or leave events: the dialog
            // follows the pointer instead (TrackPointer), from its own motion and from the label's.
            t->Bind(wxEVT_MOTION,
                    [this, t](wxMouseEvent& ev)
                    {
                        // The label reports positions relative to itself, while TrackPointer
                        // expects dialog coordinates, so the point is converted by way of the
                        // screen.
                        TrackPointer(ScreenToClient(t->ClientToScreen(ev.GetPosition())));
                        ev.Skip();
                    });
            t->Bind(wxEVT_LEFT_UP, [this, id](wxMouseEvent&) { Act([this, id] { m_dlg.Click(id); }); });
            w = t;
            break;
        }
        case ui::ControlKind::Edit:
        {
            long style = 0;
            if (c.style & ui::CS_READONLY)
                style |= wxTE_READONLY;
            if (c.style & ui::CS_PASSWORD)
                style |= wxTE_PASSWORD;
            // The three style bits are independent and may be combined, for example a read-only
            // text of several lines.
            if (c.style & ui::CS_MULTILINE)
                style |= wxTE_MULTILINE;
            auto* t = new wxTextCtrl(this, wxID_ANY, wxString(), pos, size, style);
            t->Bind(wxEVT_TEXT, [this, id, t](wxCommandEvent&)
                    { Act([this, id, t] { m_dlg.Type(id, t->GetValue().utf8_string()); }); });
            w = t;
            break;
        }
        case ui::ControlKind::Button:
        {
            // With wxID_ANY no button carries a standard id such as wxID_OK, so wx does not close
            // the dialog on a click. Only the ui dialog's answer to Click can end it.
            auto* b = new wxButton(this, wxID_ANY, Wx(c.text), pos, size);
            if (c.style & ui::CS_DEFAULT)
                b->SetDefault();
            b->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { Act([this, id] { m_dlg.Click(id); }); });
            w = b;
            break;
        }
        case ui::ControlKind::Check:
        {
            auto* b = new wxCheckBox(this, wxID_ANY, Wx(c.text), pos, size);
            b->Bind(wxEVT_CHECKBOX, [this, id](wxCommandEvent&) { Act([this, id] { m_dlg.Click(id); }); });
            w = b;
            break;
        }
        case ui::ControlKind::Radio:
        {
            // wxRB_GROUP starts a new group, and the radio buttons created after it join that
            // group until the next one starts. The order of controls in the resource therefore
            // matters.
            auto* b = new wxRadioButton(this, wxID_ANY, Wx(c.text), pos, size,
                                        (c.style & ui::CS_GROUP) ? wxRB_GROUP : 0);
            b->Bind(wxEVT_RADIOBUTTON, [this, id](wxCommandEvent&) { Act([this, id] { m_dlg.Click(id); }); });
            w = b;
            break;
        }
        case ui::ControlKind::Combo:
        {
            // Only the width comes from the description; a height of -1 lets the toolkit choose
            // the one its drop-down control needs. The date and time pickers do the same.
            auto* ch = new wxChoice(this, wxID_ANY, pos, wxSize(size.x, -1));
            ch->Bind(wxEVT_CHOICE, [this, id, ch](wxCommandEvent&)
                     { Act([this, id, ch] { m_dlg.Select(id, ch->GetSelection()); }); });
            w = ch;
            break;
        }
        case ui::ControlKind::Spin:
        {
            // The up arrow steps by -1 and the down arrow by +1, as the program's handlers expect.
            w = new UpDown(this, pos, size,
                           [this, id](int step) { Act([this, id, step] { m_dlg.Spin(id, step); }); });
            break;
        }
        case ui::ControlKind::Group:
            w = new wxStaticBox(this, wxID_ANY, Wx(c.text), pos, size);
            break;
        case ui::ControlKind::Icon:
            w = new HeartIcon(this, pos, size);
            break;
        case ui::ControlKind::DatePicker:
        {
            auto* p = new wxDatePickerCtrl(this, wxID_ANY, wxDefaultDateTime, pos, wxSize(size.x, -1),
                                           wxDP_DROPDOWN | wxDP_SHOWCENTURY);
            p->Bind(wxEVT_DATE_CHANGED, [this, id, p](wxDateEvent&)
                    { Act([this, id, p] { m_dlg.PickDateTime(id, Moment(p->GetValue())); }); });
            w = p;
            break;
        }
        case ui::ControlKind::TimePicker:
        {
            auto* p = new wxTimePickerCtrl(this, wxID_ANY, wxDefaultDateTime, pos, wxSize(size.x, -1));
            p->Bind(wxEVT_TIME_CHANGED,
                    [this, id, p](wxDateEvent&)
                    {
                        Act(
                            [this, id, p]
                            {
                                // Starts from the dialog's present value so that its date
                                // survives; the picker supplies just the hour, minute and second.
                                mv::DateTime t = m_dlg.GetDateTimeValue(id);
                                p->GetTime(&t.hour, &t.minute, &t.second);
                                m_dlg.PickDateTime(id, t);
                            });
                    });
            w = p;
            break;
        }
        case ui::ControlKind::List:
        {
            // Without wxLC_SINGLE_SEL several rows can be selected, which is why selections travel
            // as one flag per row.
            auto* l = new wxListCtrl(this, wxID_ANY, pos, size, wxLC_REPORT | wxBORDER_SUNKEN);
            auto selection = [this, id, l](wxListEvent&)
            { Act([this, id, l] { m_dlg.SetSelectedRows(id, Selection(l)); }); };
            l->Bind(wxEVT_LIST_ITEM_SELECTED, selection);
            l->Bind(wxEVT_LIST_ITEM_DESELECTED, selection);
            l->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                    [this, id](wxListEvent& ev)
                    {
                        long row = ev.GetIndex();
                        Act([this, id, row] { m_dlg.DoubleClick(id, int(row)); });
                    });
            // A double click beside the rows reaches the dialog too.
            l->Bind(wxEVT_LEFT_DCLICK,
                    [this, id, l](wxMouseEvent& ev)
                    {
                        int flags = 0;
                        // Row -1 tells the dialog that no row was hit. Clicks on a row are left to
                        // the activation event, so they are not reported twice, and the skip lets
                        // the list do its own handling.
                        if (l->HitTest(ev.GetPosition(), flags) == wxNOT_FOUND)
                            Act([this, id] { m_dlg.DoubleClick(id, -1); });
                        ev.Skip();
                    });
            l->Bind(wxEVT_LIST_COL_CLICK,
                    [this, id](wxListEvent& ev)
                    {
                        int column = ev.GetColumn();
                        Act([this, id, column] { m_dlg.ClickHeader(id, column); });
                    });
            l->Bind(wxEVT_LIST_COL_END_DRAG,
                    [this, id, l](wxListEvent& ev)
                    {
                        int column = ev.GetColumn();
                        // The new width is in place once the drag has ended.
                        CallAfter(
                            [this, id, l, column]
                            {
                                // The width goes back to unscaled pixels and into the cache before
                                // Act. If the dialog accepts it, Push finds no difference and
                                // leaves the column alone; if the dialog keeps another width, Push
                                // sets that one.
                                int width = ColumnWidth(l->GetColumnWidth(column));
                                m_lists[id].widths.resize(size_t(l->GetColumnCount()));
                                m_lists[id].widths[size_t(column)] = width;
                                Act([this, id, column, width] { m_dlg.ResizeColumn(id, column, width); });
                            });
                    });
            w = l;
            break;
        }
        }
        if (w)
        {
            // The maps are keyed by control id, so controls of one dialog need different ids to
            // have entries of their own. A kind not handled above creates no window and is not
            // recorded.
            m_windows[id] = w;
            // The size is read from the window and not from the description, because choices and
            // pickers picked their own height.
            m_placed.push_back({&c, w, wxRect(pos, w->GetSize())});
            if (c.kind == ui::ControlKind::Static)
                m_texts[id] = c.text;
        }
    }

    // What PushList last put on a list. The defaults describe a new control: no columns, no rows
    // and no sort arrow.
    struct ListCache
    {
        std::vector<std::string> titles;
        std::vector<int> widths;
        std::vector<std::vector<std::string>> rows;
        int sortColumn = -1;
        bool sortAscending = true;
    };
    // Texts are shown whole: a static text wraps at its control's width and, where the lines need more
    // room than the description gives, the control grows down and what lies below it moves down with
    // the dialog's bottom; a word or a check box label wider than its control widens the control (and
    // the dialog where needed). The layout is always made afresh from the description.
    void FitTexts()
    {
        m_fitDirty = false;
        struct Need
        {
            wxSize size;
            int grow = 0;
        };
        // Runs parallel to m_placed: need[i] belongs to m_placed[i].
        std::vector<Need> need(m_placed.size());
        for (size_t i = 0; i < m_placed.size(); ++i)
        {
            const Placed& p = m_placed[i];
            wxSize size = p.base.GetSize();
            if (p.res->kind == ui::ControlKind::Static)
            {
                auto* t = static_cast<wxStaticText*>(p.w);
                // Wrap writes its line breaks into the label itself, so the text as given is
                // restored first; otherwise breaks from an earlier fit would remain. The limit is
                // the described width, not one widened before.
                t->SetLabel(Wx(m_texts[p.res->id]));
                t->Wrap(p.base.width);
                t->InvalidateBestSize();
                wxSize best = t->GetBestSize();
                // After wrapping, a line is wider than the control only if a single word does not
                // fit.
                size.x = std::max(size.x, best.x);
                size.y = std::max(size.y, best.y);
            }
            else if (p.res->kind == ui::ControlKind::Check || p.res->kind == ui::ControlKind::Radio ||
                     p.res->kind == ui::ControlKind::Button)
            {
                p.w->InvalidateBestSize();
                size.x = std::max(size.x, p.w->GetBestSize().x);
            }
            // Only statics can have a growth above 0, as the other kinds keep their base height
            // here.
            need[i] = {size, size.y - p.base.height};
        }
        // Statics on one row grow together: the row moves what lies below it by its largest growth.
        struct Row
        {
            // The bounds are in base coordinates, and bottom is one past the last pixel. wxRect's
            // GetBottom is the last pixel itself, hence the + 1 below.
            int top, bottom, grow;
        };
        std::vector<Row> rows;
        for (size_t i = 0; i < m_placed.size(); ++i)
        {
            if (need[i].grow <= 0)
                continue;
            const wxRect& b = m_placed[i].base;
            bool joined = false;
            // Two texts at y 20 to 33 and 22 to 35 that grow by 13 and 26 form one row from 20 to
            // 36 with growth 26. Adding both would push the controls below down by 39.
            for (Row& r : rows)
                if (b.GetTop() < r.bottom && b.GetBottom() + 1 > r.top)
                {
                    r.top = std::min(r.top, b.GetTop());
                    r.bottom = std::max(r.bottom, b.GetBottom() + 1);
                    r.grow = std::max(r.grow, need[i].grow);
                    joined = true;
                    break;
                }
            if (!joined)
                rows.push_back({b.GetTop(), b.GetBottom() + 1, need[i].grow});
        }
        // Sums the growth of all rows that end at or above y. With one row from 20 to 34 growing
        // by 13, y 33 stays and y 34 moves down by 13. The argument must be a base coordinate.
        auto shift = [&rows](int y)
        {
            int d = 0;
            for (const Row& r : rows)
                if (y >= r.bottom)
                    d += r.grow;
            return d;
        };
        // Starts from the described size each time, so the dialog also shrinks again when its
        // texts get shorter.
        wxSize client(m_baseClient.x, m_baseClient.y + shift(m_baseClient.y));
        for (size_t i = 0; i < m_placed.size(); ++i)
        {
            const Placed& p = m_placed[i];
            const wxRect& b = p.base;
            const int top = b.GetTop() + shift(b.GetTop());
            // For a group the height is worked out from its shifted ends: a frame from y 10 to 59
            // around a row that grows by 13 ends at 60 + 13, which makes it 63 high instead of 50.
            int height = need[i].size.y;
            // A group frames what it held before.
            if (p.res->kind == ui::ControlKind::Group)
                height = b.GetBottom() + 1 + shift(b.GetBottom() + 1) - top;
            p.w->SetSize(b.GetLeft(), top, need[i].size.x, height);
            // The control's distance to the right edge is kept. In a dialog 300 wide, a control at
            // x 10 that grows from 100 to 150 has a margin of 190, so the client width becomes 10
            // + 150 + 190 = 350. The largest such width wins.
            const int margin = std::max(0, m_baseClient.x - (b.GetRight() + 1));
            client.x = std::max(client.x, b.GetLeft() + need[i].size.x + margin);
        }
        // Buttons in the right half keep their right edge's distance from the right edge of a widened
        // dialog; a widened button grows to the left.
        if (client.x > m_baseClient.x)
            for (const Placed& p : m_placed)
                if (p.res->kind == ui::ControlKind::Button && p.base.GetLeft() > m_baseClient.x / 2)
                    p.w->Move(p.base.GetRight() + 1 + client.x - m_baseClient.x - p.w->GetSize().x,
                              p.w->GetPosition().y);
        if (GetClientSize() != client)
            SetClientSize(client);
    }

public:
    // For tests: each text control's size beside the room its text needs on screen, and the dialog's.
    std::string DescribeFit()
    {
        std::ostringstream out;
        wxSize client = GetClientSize();
        out << "client " << client.x << " " << client.y << "\n";
        for (const Placed& p : m_placed)
        {
            const char* kind = nullptr;
            switch (p.res->kind)
            {
            case ui::ControlKind::Static:
                kind = "static";
                break;
            case ui::ControlKind::Check:
                kind = "check";
                break;
            case ui::ControlKind::Radio:
                kind = "radio";
                break;
            case ui::ControlKind::Button:
                kind = "button";
                break;
            case ui::ControlKind::Group:
                kind = "group";
                break;
            default:
                kind = "other";
                break;
            }
            wxRect r = p.w->GetRect();
            // Drops the cached best size, so the figure reported is measured from the present
            // label and font.
            p.w->InvalidateBestSize();
            wxSize best = p.w->GetBestSize();
            // The widest line as the control's font measures it.
            int widest = 0, lines = 0;
            wxString label = p.w->GetLabel();
            // The '\0' turns off wxSplit's escape character, so a backslash in a label counts as
            // ordinary text.
            for (const wxString& line : wxSplit(label, '\n', '\0'))
            {
                widest = std::max(widest, p.w->GetTextExtent(line).x);
                ++lines;
            }
            std::string shown = label.utf8_string();
            for (char& ch : shown)
                if (ch == '\n')
                    ch = ' ';
            // A static is checked against the text it was given, so words lost on the label show
            // up as whole 0. Other kinds are compared with their own label and thus report 1.
            std::string given = p.res->kind == ui::ControlKind::Static ? m_texts[p.res->id] : shown;
            out << kind << " " << p.res->id << " rect " << r.x << " " << r.y << " " << r.width << " "
                << r.height << " best " << best.x << " " << best.y << " widest " << widest << " lines "
                << lines << " whole " << (SameWords(shown, given) ? 1 : 0) << " shown " << p.w->IsShown()
                << " text \"" << given << "\"\n";
        }
        return out.str();
    }

    // Each column of each list: its width and the widest of its heading and cell texts, in pixels.
    std::string DescribeColumns()
    {
        // The widths reported are those on screen, after scaling, so that they can be compared
        // with the measured texts.
        std::ostringstream out;
        for (const Placed& p : m_placed)
        {
            if (p.res->kind != ui::ControlKind::List)
                continue;
            auto* list = static_cast<wxListCtrl*>(p.w);
            for (int c = 0; c < list->GetColumnCount(); ++c)
            {
                wxListItem heading;
                heading.SetMask(wxLIST_MASK_TEXT);
                list->GetColumn(c, heading);
                int widest = list->GetTextExtent(heading.GetText()).x;
                for (long r = 0; r < list->GetItemCount(); ++r)
                    widest = std::max(widest, list->GetTextExtent(list->GetItemText(r, c)).x);
                out << "column " << p.res->id << " " << c << " width " << list->GetColumnWidth(c)
                    << " widest " << widest << " text \"" << heading.GetText().utf8_string() << "\"\n";
            }
        }
        return out.str();
    }

    // Returns false for an id that has no window here and then leaves x and y as they were.
    bool ControlToScreen(int controlId, int& x, int& y)
    {
        auto it = m_windows.find(controlId);
        if (it == m_windows.end())
            return false;
        WindowPointToScreen(*it->second, it->second->GetSize(), x, y);
        return true;
    }

private:
    // The same text apart from where its lines break.
    static bool SameWords(const std::string& a, const std::string& b)
    {
        // Reading with >> splits at any run of blanks or line breaks, so "one two" equals
        // "one\ntwo" but not "onetwo".
        std::istringstream x(a), y(b);
        std::vector<std::string> wa, wb;
        for (std::string w; x >> w;)
            wa.push_back(w);
        for (std::string w; y >> w;)
            wb.push_back(w);
        return wa == wb;
    }

    // One built control with its place before any text was fitted. FitTexts reads base but never
    // writes it; if it did, growth would add up from one fit to the next.
    struct Placed
    {
        const ui::ControlResource* res;
        wxWindow* w;
        wxRect base;
    };
    std::vector<Placed> m_placed;
    // The texts of statics as given, by control id. The labels cannot serve for this, since
    // wrapping adds line breaks to them.
    std::map<int, std::string> m_texts;
    wxSize m_baseClient;
    // Set by Push when a text or font changes and cleared by FitTexts, so an unchanged dialog is
    // not laid out again.
    bool m_fitDirty = false;

    ui::CDialog& m_dlg;
    std::map<int, wxWindow*> m_windows;
    std::map<int, ListCache> m_lists;
    bool m_pushing = false;
    // The focus last taken from the ui dialog, which need not be the control that has the focus on
    // screen now.
    int m_focus = -1;
    int m_hovered = -1;
};

} // namespace

// The innermost running dialog, or null when none is open.
ui::CDialog* WxDialogBackend::Current()
{
    return g_current;
}

bool WxDialogBackend::ClickCurrent(int controlId)
{
    if (!g_current || !g_currentWindow)
        return false;
    // Stays false if Act drops the call because the window is in the middle of a Push, so false
    // covers both a refused click and one that was not delivered.
    bool done = false;
    g_currentWindow->Act([&] { done = g_current->Click(controlId); });
    return done;
}

bool WxDialogBackend::SelectCurrent(int controlId, int index)
{
    if (!g_current || !g_currentWindow)
        return false;
    bool done = false;
    g_currentWindow->Act(
        [&]
        {
            // The index means a row in a list and an item in other controls, and the ui dialog has
            // a separate call for each. An unknown id takes the second path, and that call
            // supplies the result.
            const ui::ControlState* c = g_current->Control(controlId);
            if (c && c->res->kind == ui::ControlKind::List)
                done = g_current->SelectRow(controlId, index);
            else
                done = g_current->Select(controlId, index);
        });
    return done;
}

bool WxDialogBackend::ClickHeaderCurrent(int controlId, int column)
{
    if (!g_current || !g_currentWindow)
        return false;
    bool done = false;
    g_currentWindow->Act([&] { done = g_current->ClickHeader(controlId, column); });
    return done;
}

bool WxDialogBackend::TypeCurrent(int controlId, const std::string& text)
{
    if (!g_current || !g_currentWindow)
        return false;
    bool done = false;
    // The text goes to the ui dialog first, and the Push after it brings the accepted text to the
    // control, the reverse of the way typing takes.
    g_currentWindow->Act([&] { done = g_current->Type(controlId, text); });
    return done;
}

std::string WxDialogBackend::DescribeCurrentFit()
{
    if (!g_current || !g_currentWindow)
        return "no dialog\n";
    return "dialog " + std::to_string(g_current->Resource().id) + "\n" + g_currentWindow->DescribeFit();
}

std::string WxDialogBackend::DescribeCurrentColumns()
{
    if (!g_current || !g_currentWindow)
        return "no dialog\n";
    return "dialog " + std::to_string(g_current->Resource().id) + "\n" + g_currentWindow->DescribeColumns();
}

bool WxDialogBackend::ControlToScreen(int controlId, int& x, int& y)
{
    return g_currentWindow && g_currentWindow->ControlToScreen(controlId, x, y);
}

bool WxDialogBackend::CloseCurrent()
{
    if (!g_current || !g_currentWindow)
        return false;
    // The true below says that a dialog was open, not that it has ended; that is up to its Close.
    // If it did end, the Push inside Act leaves the modal loop.
    g_currentWindow->Act([] { g_current->Close(); });
    return true;
}

// Runs until the ui dialog has ended and returns its result. It may be called again from a handler
// of an open dialog, as each call has its own window on the stack and puts the globals back
// afterwards.
int WxDialogBackend::RunModal(ui::CDialog& dialog)
{
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    WxDialog window(parent, dialog);
    ui::CDialog* outer = g_current;
    WxDialog* outerWindow = g_currentWindow;
    // Set before InitDialog, so that code running during the initialisation already finds this
    // dialog as the current one.
    g_current = &dialog;
    g_currentWindow = &window;
    dialog.InitDialog();
    // Must follow InitDialog, so that the controls show the starting values when the window first
    // appears.
    window.Push();
    // A dialog that ends itself in InitDialog is never shown. Entering ShowModal then would wait
    // for a further event before Push could end the loop.
    if (!dialog.IsEnded())
    {
        // A dialog asked for during long work wants the arrow, not the busy cursor.
        wxBusyCursorSuspender arrow;
        window.ShowModal();
    }
    // Restored before the local window is destroyed at the return, so the globals are not left
    // pointing to it.
    g_current = outer;
    g_currentWindow = outerWindow;
    return dialog.Result();
}

} // namespace uiwx
