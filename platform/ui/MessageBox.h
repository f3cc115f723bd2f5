// Modal message boxes, routed to a backend: wx dialogs in the program, a script in tests.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace ui
{

// Button sets and icons, numbered as the program's design numbers them.
enum : unsigned
{
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};

enum
{
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

class MessageBoxBackend
{
public:
    virtual ~MessageBoxBackend() = default;
    virtual int Show(const std::string& text, const std::string& caption, unsigned type) = 0;
};

// The backend in force; nullptr restores the default, which answers OK/Yes and writes to stderr.
void SetMessageBoxBackend(MessageBoxBackend* backend);
MessageBoxBackend* GetMessageBoxBackend();

// A backend for the calling thread alone, before the one in force (nullptr: none): work running off the
// GUI thread keeps its boxes to be shown there once it ends.
void SetThreadMessageBoxBackend(MessageBoxBackend* backend);

int MessageBox(const std::string& text, const std::string& caption, unsigned type = MB_OK);
// A box captioned with the application's name.
int AfxMessageBox(const std::string& text, unsigned type = MB_OK);

// Test backend: records every box and answers from a queue of expected texts.
class ScriptedMessageBoxes : public MessageBoxBackend
{
public:
    struct Box
    {
        std::string text;
        std::string caption;
        unsigned type;
        bool expected;
    };

    // The next box must show exactly this text; it is answered with the given answer.
    void Expect(const std::string& text, int answer = IDOK);
    int Show(const std::string& text, const std::string& caption, unsigned type) override;

    const std::vector<Box>& Shown() const { return m_shown; }
    std::vector<std::string> Texts() const;
    // Boxes no expectation was queued for, and expectations no box consumed.
    std::vector<std::string> Unexpected() const;
    std::vector<std::string> Unconsumed() const;
    void Clear();

private:
    struct Expectation
    {
        std::string text;
        int answer;
    };
    std::deque<Expectation> m_queue;
    std::vector<Box> m_shown;
};

} // namespace ui
