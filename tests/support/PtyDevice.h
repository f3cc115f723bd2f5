// Test support: a pty standing in for a serial device, behind a fixed path the settings point at.
#pragma once

#include <filesystem>
#include <string>
#include <termios.h>

namespace mvtest
{

// The device end of a pseudo terminal. The program opens the terminal end through Link(), a symbolic
// link that always names the current pty; Close() hangs the line up like a pulled cable and Recreate()
// plugs a new one in behind the same link.
class PtyDevice
{
public:
    explicit PtyDevice(std::filesystem::path link);
    ~PtyDevice();
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    const std::filesystem::path& Link() const { return m_link; }
    std::string TerminalPath() const { return m_terminal; }
    bool IsOpen() const { return m_master >= 0; }

    // Bytes the device sends to the program.
    bool Write(const std::string& bytes);
    // Bytes the program sent, collected for at most waitMs or until at least minBytes arrived.
    std::string Read(int waitMs, size_t minBytes = 1);

    // The line settings the program gave the terminal; false when the line is closed.
    bool TerminalSettings(termios& out) const;

    void Close();
    void Recreate();

private:
    void Create();

    std::filesystem::path m_link;
    std::string m_terminal;
    int m_master = -1;
    // Held open so the line stays raw and up until Close(), whether or not the program has it open.
    int m_terminalFd = -1;
};

} // namespace mvtest
