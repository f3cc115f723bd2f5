// wx dialog from a dialog description: controls placed in dialog units, events passed to the ui dialog.
#include "platform/wx/WxDialogs.h"

#include "platform/ui/MessageBox.h"

#include <map>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace uiwx
{

namespace
{

ui::CDialog* g_current = nullptr;
class WxDialog;
WxDialog* g_currentWindow = nullptr;

wxString Wx(const std::string& s) { return wxString::FromUTF8(s); }

// The program's icon in the About box: a red heart with a trace.
class HeartIcon : public wxWindow
{
public:
    HeartIcon(wxWindow* parent, const wxPoint& pos, const wxSize& size) : wxWindow(parent, wxID_ANY, pos, size)
    {
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            wxSize s = GetClientSize();
            int r = std::min(s.x, s.y) / 4;
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(wxColour(200, 30, 40)));
            dc.DrawCircle(s.x / 2 - r + 1, s.y / 3, r);
            dc.DrawCircle(s.x / 2 + r - 1, s.y / 3, r);
            wxPoint tri[] = {{s.x / 2 - 2 * r, s.y / 3 + 1}, {s.x / 2 + 2 * r, s.y / 3 + 1}, {s.x / 2, s.y - 2}};
            dc.DrawPolygon(3, tri);
            dc.SetPen(wxPen(*wxWHITE, 2));
            wxPoint wave[] = {{2, s.y / 2}, {s.x / 3, s.y / 2}, {s.x / 2 - 2, s.y / 4}, {s.x / 2 + 2, s.y * 3 / 4},
                              {s.x * 2 / 3, s.y / 2}, {s.x - 2, s.y / 2}};
            dc.DrawLines(6, wave);
        });
    }
};

class WxDialog : public wxDialog
{
public:
    WxDialog(wxWindow* parent, ui::CDialog& dlg)
        : wxDialog(parent, wxID_ANY, Wx(dlg.Resource().caption), wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE),
          m_dlg(dlg)
    {
        const ui::DialogResource& r = dlg.Resource();
        SetClientSize(ConvertDialogToPixels(wxSize(r.w, r.h)));
        for (const ui::ControlResource& c : r.controls)
            Build(c);
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Act([this] { m_dlg.Close(); }); });
        Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& ev) {
            if (ev.GetKeyCode() == WXK_ESCAPE)
                Act([this] { m_dlg.Close(); });
            else
                ev.Skip();
        });
        CentreOnParent();
    }

    // Shows the ui dialog's state on the controls.
    void Push()
    {
        m_pushing = true;
        for (auto& [id, w] : m_windows)
        {
            const ui::ControlState* s = m_dlg.Control(id);
            if (!s)
                continue;
            if (w->IsEnabled() != s->enabled)
                w->Enable(s->enabled);
            if (w->IsShown() != s->visible)
                w->Show(s->visible);
            switch (s->res->kind)
            {
            case ui::ControlKind::Edit:
            {
                auto* t = static_cast<wxTextCtrl*>(w);
                if (t->GetValue().utf8_string() != s->text)
                    t->ChangeValue(Wx(s->text));
                t->SetMaxLength(static_cast<unsigned long>(s->limit));
                break;
            }
            case ui::ControlKind::Check:
                static_cast<wxCheckBox*>(w)->SetValue(s->check != 0);
                break;
            case ui::ControlKind::Radio:
                static_cast<wxRadioButton*>(w)->SetValue(s->check != 0);
                break;
            case ui::ControlKind::Combo:
            {
                auto* ch = static_cast<wxChoice*>(w);
                wxArrayString items;
                for (const std::string& i : s->items)
                    items.Add(Wx(i));
                if (ch->GetStrings() != items)
                    ch->Set(items);
                if (ch->GetSelection() != s->selection)
                    ch->SetSelection(s->selection);
                break;
            }
            case ui::ControlKind::Static:
            {
                if (w->GetLabel().utf8_string() != s->text)
                    w->SetLabel(Wx(s->text));
                if (s->link)
                {
                    w->SetForegroundColour(wxColour(0, 0, 192));
                    w->SetCursor(wxCursor(wxCURSOR_HAND));
                    wxFont f = GetFont();
                    f.SetUnderlined(s->underlined);
                    if (w->GetFont() != f)
                        w->SetFont(f);
                }
                break;
            }
            case ui::ControlKind::Button:
            case ui::ControlKind::Group:
                if (w->GetLabel().utf8_string() != s->text)
                    w->SetLabel(Wx(s->text));
                break;
            default:
                break;
            }
        }
        if (m_dlg.Focus() != m_focus)
        {
            m_focus = m_dlg.Focus();
            auto it = m_windows.find(m_focus);
            if (it != m_windows.end())
                it->second->SetFocus();
        }
        m_pushing = false;
        if (m_dlg.IsEnded() && IsModal())
            EndModal(m_dlg.Result() == ui::IDOK ? wxID_OK : wxID_CANCEL);
    }

    template <class F> void Act(F f)
    {
        if (m_pushing)
            return;
        f();
        Push();
    }

private:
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
            t->Bind(wxEVT_ENTER_WINDOW, [this, id](wxMouseEvent&) { Act([this, id] { m_dlg.Hover(id, true); }); });
            t->Bind(wxEVT_LEAVE_WINDOW, [this, id](wxMouseEvent&) { Act([this, id] { m_dlg.Hover(id, false); }); });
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
            if (c.style & ui::CS_MULTILINE)
                style |= wxTE_MULTILINE;
            auto* t = new wxTextCtrl(this, wxID_ANY, wxString(), pos, size, style);
            t->Bind(wxEVT_TEXT, [this, id, t](wxCommandEvent&) {
                Act([this, id, t] { m_dlg.Type(id, t->GetValue().utf8_string()); });
            });
            w = t;
            break;
        }
        case ui::ControlKind::Button:
        {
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
            auto* b = new wxRadioButton(this, wxID_ANY, Wx(c.text), pos, size,
                                        (c.style & ui::CS_GROUP) ? wxRB_GROUP : 0);
            b->Bind(wxEVT_RADIOBUTTON, [this, id](wxCommandEvent&) { Act([this, id] { m_dlg.Click(id); }); });
            w = b;
            break;
        }
        case ui::ControlKind::Combo:
        {
            auto* ch = new wxChoice(this, wxID_ANY, pos, wxSize(size.x, -1));
            ch->Bind(wxEVT_CHOICE, [this, id, ch](wxCommandEvent&) {
                Act([this, id, ch] { m_dlg.Select(id, ch->GetSelection()); });
            });
            w = ch;
            break;
        }
        case ui::ControlKind::Spin:
        {
            auto* s = new wxSpinButton(this, wxID_ANY, pos, size, wxSP_VERTICAL | wxSP_ARROW_KEYS);
            s->SetRange(-1000000, 1000000);
            // The up arrow steps by -1 and the down arrow by +1, as the program's handlers expect.
            s->Bind(wxEVT_SPIN_UP, [this, id](wxSpinEvent& ev) {
                ev.Veto();
                Act([this, id] { m_dlg.Spin(id, -1); });
            });
            s->Bind(wxEVT_SPIN_DOWN, [this, id](wxSpinEvent& ev) {
                ev.Veto();
                Act([this, id] { m_dlg.Spin(id, 1); });
            });
            w = s;
            break;
        }
        case ui::ControlKind::Group:
            w = new wxStaticBox(this, wxID_ANY, Wx(c.text), pos, size);
            break;
        case ui::ControlKind::Icon:
            w = new HeartIcon(this, pos, size);
            break;
        }
        if (w)
            m_windows[id] = w;
    }

    ui::CDialog& m_dlg;
    std::map<int, wxWindow*> m_windows;
    bool m_pushing = false;
    int m_focus = -1;
};

} // namespace

ui::CDialog* WxDialogBackend::Current() { return g_current; }

bool WxDialogBackend::ClickCurrent(int controlId)
{
    if (!g_current || !g_currentWindow)
        return false;
    bool done = false;
    g_currentWindow->Act([&] { done = g_current->Click(controlId); });
    return done;
}

int WxDialogBackend::RunModal(ui::CDialog& dialog)
{
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    WxDialog window(parent, dialog);
    ui::CDialog* outer = g_current;
    WxDialog* outerWindow = g_currentWindow;
    g_current = &dialog;
    g_currentWindow = &window;
    dialog.InitDialog();
    window.Push();
    if (!dialog.IsEnded())
        window.ShowModal();
    g_current = outer;
    g_currentWindow = outerWindow;
    return dialog.Result();
}

} // namespace uiwx
