// File-dialog routing, the extension and overwrite rules, and the scripted test backend.
#include "platform/ui/FileDialog.h"

#include "platform/ui/MessageBox.h"

#include <filesystem>

namespace ui
{

namespace
{

class CancelBackend : public FileDialogBackend
{
public:
    FileDialogAnswer Show(const FileDialogRequest&) override { return {}; }
};

CancelBackend g_default;
FileDialogBackend* g_backend = nullptr;

// "*.dce" gives "dce"; patterns with wildcards in the extension or several patterns give none.
std::string PatternExtension(const std::string& pattern)
{
    if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0)
        return {};
    std::string ext = pattern.substr(2);
    if (ext.find_first_of("*?;") != std::string::npos)
        return {};
    return ext;
}

} // namespace

void SetFileDialogBackend(FileDialogBackend* backend)
{
    g_backend = backend;
}

FileDialogBackend* GetFileDialogBackend()
{
    return g_backend ? g_backend : &g_default;
}

std::vector<std::pair<std::string, std::string>> ParseFileFilter(const std::string& filter)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < filter.size())
    {
        size_t bar = filter.find('|', start);
        if (bar == std::string::npos)
            bar = filter.size();
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i + 1].empty())
            out.emplace_back(parts[i], parts[i + 1]);
    return out;
}

CFileDialog::CFileDialog(bool openFileDialog, const std::string& defaultExtension,
                         const std::string& fileName, unsigned flags, const std::string& filter)
{
    m_request.open = openFileDialog;
    m_request.defaultExtension = defaultExtension;
    m_request.initialPath = fileName;
    m_request.flags = flags;
    m_request.filters = ParseFileFilter(filter);
}

int CFileDialog::DoModal()
{
    namespace fs = std::filesystem;
    FileDialogRequest request = m_request;
    // Bounded by the user: each round shows the dialog again.
    for (;;)
    {
        FileDialogAnswer answer = GetFileDialogBackend()->Show(request);
        if (!answer.ok || answer.path.empty())
            return IDCANCEL;
        fs::path chosen(answer.path);
        bool added = false;
        if (!chosen.has_extension() && !chosen.filename().empty())
        {
            // Opening, the default extension names what a bare name means (the filters only show
            // files); saving, the chosen filter names the kind of file to write.
            std::string ext = request.open ? request.defaultExtension : std::string();
            if (ext.empty() && answer.filterIndex >= 0 && size_t(answer.filterIndex) < request.filters.size())
                ext = PatternExtension(request.filters[size_t(answer.filterIndex)].second);
            if (ext.empty())
                ext = request.defaultExtension;
            if (!ext.empty())
            {
                chosen += "." + ext;
                added = true;
            }
        }
        // The chooser asked about the name it returned; a name completed here is asked about here.
        std::error_code ec;
        if (added && !request.open && (request.flags & OFN_OVERWRITEPROMPT) && fs::exists(chosen, ec))
        {
            int reply =
                MessageBox(chosen.filename().string() + " already exists.\nDo you want to replace it?",
                           "Confirm Save As", MB_YESNO | MB_ICONWARNING);
            if (reply != IDYES)
            {
                request.initialPath = chosen.string();
                continue;
            }
        }
        if (request.open && (request.flags & OFN_FILEMUSTEXIST) && !fs::exists(chosen, ec))
        {
            MessageBox(chosen.filename().string() + "\nFile not found.\nCheck the file name and try again.",
                       "Open", MB_OK | MB_ICONWARNING);
            request.initialPath = chosen.string();
            continue;
        }
        m_path = chosen.string();
        return IDOK;
    }
}

std::string CFileDialog::GetFileName() const
{
    return std::filesystem::path(m_path).filename().string();
}

std::string CFileDialog::GetFileExt() const
{
    std::string ext = std::filesystem::path(m_path).extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

void ScriptedFileDialogs::ExpectChoose(const std::string& path, int filterIndex)
{
    m_queue.push_back({true, path, filterIndex});
}

void ScriptedFileDialogs::ExpectCancel()
{
    m_queue.push_back({});
}

FileDialogAnswer ScriptedFileDialogs::Show(const FileDialogRequest& request)
{
    m_requests.push_back(request);
    if (m_queue.empty())
    {
        ++m_unexpected;
        return {};
    }
    FileDialogAnswer answer = m_queue.front();
    m_queue.pop_front();
    return answer;
}

} // namespace ui
