// Message-box routing and the scripted test backend.
#include "MessageBox.h"

#include "WinApp.h"

#include <cstdio>

namespace ui
{

namespace
{

// Sends each message box to the calling thread's own backend, else to the program-wide one, else
// to a default that prints to stderr and answers at once. AfxMessageBox adds the caption and goes
// through MessageBox, so both follow this routing. The scripted backend answers from the front of
// a queue and logs each box, so a test can compare what was shown with what was expected.
class StderrBackend : public MessageBoxBackend
{
public:
    int Show(const std::string& text, const std::string& caption, unsigned type) override
    {
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
        unsigned buttons = type & 0xF;
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
    }
};

StderrBackend g_default;
// Not owned: the caller keeps the backend alive until it is replaced or reset.
MessageBoxBackend* g_backend = nullptr;
thread_local MessageBoxBackend* t_backend = nullptr;

} // namespace

void SetMessageBoxBackend(MessageBoxBackend* backend)
{
    g_backend = backend;
}

MessageBoxBackend* GetMessageBoxBackend()
{
    return g_backend ? g_backend : &g_default;
}

void SetThreadMessageBoxBackend(MessageBoxBackend* backend)
{
    t_backend = backend;
}

int MessageBox(const std::string& text, const std::string& caption, unsigned type)
{
    if (t_backend)
        return t_backend->Show(text, caption, type);
    return GetMessageBoxBackend()->Show(text, caption, type);
}

int AfxMessageBox(const std::string& text, unsigned type)
{
    CWinApp* app = AfxGetApp();
    return MessageBox(text, app ? app->m_pszAppName : std::string(), type);
}

void ScriptedMessageBoxes::Expect(const std::string& text, int answer)
{
    m_queue.push_back({text, answer});
}

int ScriptedMessageBoxes::Show(const std::string& text, const std::string& caption, unsigned type)
{
    // Only the front entry is compared, so expectations must be met in order. With A and B queued,
    // showing B first is logged as unexpected, leaves both queued and gets the fallback answer.
    if (!m_queue.empty() && m_queue.front().text == text)
    {
        int answer = m_queue.front().answer;
        m_queue.pop_front();
        m_shown.push_back({text, caption, type, true});
        return answer;
    }
    m_shown.push_back({text, caption, type, false});
    // The low four bits hold the button set: MB_YESNO | MB_ICONQUESTION is 0x24, which masks to
    // 0x4 and gives IDCANCEL here, where the stderr default gives IDYES.
    unsigned buttons = type & 0xF;
    return buttons == MB_OK ? IDOK : IDCANCEL;
}

std::vector<std::string> ScriptedMessageBoxes::Texts() const
{
    std::vector<std::string> out;
    for (const Box& b : m_shown)
        out.push_back(b.text);
    return out;
}

std::vector<std::string> ScriptedMessageBoxes::Unexpected() const
{
    std::vector<std::string> out;
    for (const Box& b : m_shown)
        if (!b.expected)
            out.push_back(b.text);
    return out;
}

std::vector<std::string> ScriptedMessageBoxes::Unconsumed() const
{
    std::vector<std::string> out;
    for (const Expectation& e : m_queue)
        out.push_back(e.text);
    return out;
}

void ScriptedMessageBoxes::Clear()
{
    m_queue.clear();
    m_shown.clear();
}

} // namespace ui
