// wxFileDialog for the ui file-dialog service.
#include "platform/wx/WxFileDialog.h"

#include "platform/wx/WxModal.h"

#include <optional>

#include <filesystem>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/utils.h>

namespace uiwx
{

namespace
{

wxFileDialog* g_current = nullptr;
// The path the probe chose: the desktop's chooser may answer its own way to a dialog ended from outside.
std::optional<std::string> g_accepted;

} // namespace

ui::FileDialogAnswer WxFileDialogBackend::Show(const ui::FileDialogRequest& request)
{
    namespace fs = std::filesystem;
    wxString wildcard;
    for (const auto& [text, pattern] : request.filters)
    {
        if (!wildcard.empty())
            wildcard += "|";
        wildcard += wxString::FromUTF8(text) + "|" + wxString::FromUTF8(pattern);
    }
    if (wildcard.empty())
        wildcard = "*";
    fs::path initial(request.initialPath);
    long style = request.open ? wxFD_OPEN : wxFD_SAVE;
    if (!request.open && (request.flags & ui::OFN_OVERWRITEPROMPT))
        style |= wxFD_OVERWRITE_PROMPT;
    // A file that must exist is checked by the caller once a typed name has its default extension: the
    // chooser itself would refuse "card" for "card.dat".
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    wxFileDialog dlg(parent, request.open ? "Open" : "Save As",
                     wxString::FromUTF8(initial.parent_path().string()),
                     wxString::FromUTF8(initial.filename().string()), wildcard, style);
    g_current = &dlg;
    g_accepted.reset();
    wxBusyCursorSuspender arrow;
    int result;
    {
        NativeModalScope waiting;
        result = dlg.ShowModal();
    }
    g_current = nullptr;
    ui::FileDialogAnswer answer;
    if (g_accepted)
    {
        answer.ok = true;
        answer.path = *g_accepted;
        answer.filterIndex = dlg.GetFilterIndex();
        g_accepted.reset();
        return answer;
    }
    if (result != wxID_OK)
        return answer;
    answer.ok = true;
    answer.path = dlg.GetPath().utf8_string();
    answer.filterIndex = dlg.GetFilterIndex();
    return answer;
}

wxFileDialog* WxFileDialogBackend::Current()
{
    return g_current;
}

bool WxFileDialogBackend::AcceptCurrent(const std::string& path)
{
    if (!g_current)
        return false;
    g_accepted = path;
    g_current->SetPath(wxString::FromUTF8(path));
    g_current->EndModal(wxID_OK);
    return true;
}

} // namespace uiwx
