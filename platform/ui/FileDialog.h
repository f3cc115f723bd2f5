// Open and save file dialogs, routed to a backend: the desktop's chooser in the program, a script in tests.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace ui
{

// Dialog flags, numbered as the program's design numbers them.
enum : unsigned
{
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
};

// What a dialog asks for; the backend shows it and fills the answer.
struct FileDialogRequest
{
    bool open = true;
    std::string defaultExtension; // without the dot
    std::string initialPath;      // folder and proposed name
    unsigned flags = 0;
    // Description and pattern of each filter entry, as given in "Text|*.ext|Text|*.ext|".
    std::vector<std::pair<std::string, std::string>> filters;
};

struct FileDialogAnswer
{
    bool ok = false;
    std::string path;
    int filterIndex = 0;
};

class FileDialogBackend
{
public:
    virtual ~FileDialogBackend() = default;
    // The backend shows the chooser; a save backend asks about overwriting only for names it returned itself.
    virtual FileDialogAnswer Show(const FileDialogRequest& request) = 0;
};

// The backend in force; nullptr restores the default, which cancels every dialog.
void SetFileDialogBackend(FileDialogBackend* backend);
FileDialogBackend* GetFileDialogBackend();

// "Text|*.a|Text|*.b;*.c|" as pairs; an entry without pattern is dropped.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(const std::string& filter);

// The program's file dialog. A name chosen without extension gets, in an open dialog, the default
// extension (else the chosen filter's), in a save dialog the extension of the chosen filter when that
// names one, else the default extension; with the overwrite prompt, an existing file so named is
// replaced only after the user agrees. A file that must exist is checked with its extension added.
class CFileDialog
{
public:
    CFileDialog(bool openFileDialog, const std::string& defaultExtension = {},
                const std::string& fileName = {}, unsigned flags = 0, const std::string& filter = {});

    // IDOK (1) or IDCANCEL (2).
    int DoModal();
    std::string GetPathName() const { return m_path; }
    // The file name without folder.
    std::string GetFileName() const;
    // The extension without the dot; empty when there is none.
    std::string GetFileExt() const;

    FileDialogRequest m_request;

private:
    std::string m_path;
};

// Test backend: answers from a queue and records every request; an unexpected dialog is cancelled.
class ScriptedFileDialogs : public FileDialogBackend
{
public:
    // The next dialog returns this path with the given filter entry chosen.
    void ExpectChoose(const std::string& path, int filterIndex = 0);
    void ExpectCancel();
    FileDialogAnswer Show(const FileDialogRequest& request) override;

    const std::vector<FileDialogRequest>& Requests() const { return m_requests; }
    int Unexpected() const { return m_unexpected; }
    size_t Pending() const { return m_queue.size(); }

private:
    std::deque<FileDialogAnswer> m_queue;
    std::vector<FileDialogRequest> m_requests;
    int m_unexpected = 0;
};

} // namespace ui
