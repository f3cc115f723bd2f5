// wx message dialogs for the ui message-box service.
#include "platform/wx/WxMessageBox.h"

#include "platform/wx/WxModal.h"
#include "platform/wx/WxText.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace uiwx
{

// Translates the message-box flags into a wx style, shows the box modally over the top window, and
// turns the button pressed back into a ui result. The low four bits of the type choose the buttons
// and the next four the icon: MB_YESNO with MB_ICONWARNING gives wxYES_NO | wxICON_WARNING.
int WxMessageBoxBackend::Show(const std::string& text, const std::string& caption, unsigned type)
{
    long style = 0;
    switch (type & 0xF)
    {
    case ui::MB_OKCANCEL:
        style = wxOK | wxCANCEL;
        break;
    case ui::MB_YESNO:
        style = wxYES_NO;
        break;
    case ui::MB_YESNOCANCEL:
        style = wxYES_NO | wxCANCEL;
        break;
    // Button sets not listed above fall back to a single OK.
    default:
        style = wxOK;
        break;
    }
    switch (type & 0xF0)
    {
    case ui::MB_ICONERROR:
        style |= wxICON_ERROR;
        break;
    case ui::MB_ICONQUESTION:
        style |= wxICON_QUESTION;
        break;
    case ui::MB_ICONWARNING:
        style |= wxICON_WARNING;
        break;
    case ui::MB_ICONINFORMATION:
        style |= wxICON_INFORMATION;
        break;
    default:
        break;
    }
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    wxMessageDialog dlg(parent, Wx(text), Wx(caption), style);
    // A box shown during long work (its failure, its result) wants the arrow, not the busy cursor.
    wxBusyCursorSuspender arrow;
    // The scope object lives until the return, so it covers the whole modal loop.
    NativeModalScope waiting;
    switch (dlg.ShowModal())
    {
    case wxID_YES:
        return ui::IDYES;
    case wxID_NO:
        return ui::IDNO;
    case wxID_CANCEL:
        return ui::IDCANCEL;
    default:
        return ui::IDOK;
    }
}

} // namespace uiwx
