// Running the real program from a test: children started and ended within bounds, an X server of the
// test's own, and the colours of the PNG pictures the program's probe leaves.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <vector>

namespace apptest
{

// Starts args[0] with the rest as its arguments; -1 when it cannot be started.
pid_t Spawn(const std::vector<std::string>& args);

// Waits up to the limit for the child; true with its status when it ended.
bool WaitForExit(pid_t pid, int& status, std::chrono::milliseconds limit);

// Waits up to the limit for the child; kills it when it is still there. True when it ended by itself.
bool EndWithin(pid_t pid, int& status, std::chrono::milliseconds limit);

// Asks the child to end (SIGTERM), kills it after five seconds.
void Stop(pid_t pid);

// The program with the arguments, its probe script in MIROVANTA_UI_PROBE (none for an empty path) and, when
// given, on another display; -1 when it cannot be started.
pid_t StartProgram(const std::filesystem::path& script, const std::vector<std::string>& args = {},
                   const std::string& display = "");

// Starts the program as StartProgram does and waits up to the limit; false when it could not be started or
// had to be killed.
bool RunProgram(const std::filesystem::path& script, int& status, std::chrono::milliseconds limit,
                const std::vector<std::string>& args = {});

// Settings that make the program monitor device 0 ("Bed-7") through the ICU server at 127.0.0.1 and
// the given request port.
void UseIcuServer(const std::filesystem::path& configFile, const std::string& requestPort);
// The program's daily logs in the private home, one after the other.
std::string ProgramLog(const std::filesystem::path& homeRoot);

// The program's data folder in the private home (XDG_DATA_HOME/Mirovanta/Data).
std::filesystem::path DataFolder();
// A new repository database in the folder, made and upgraded as the program makes it; the database file,
// empty when it could not be made.
std::filesystem::path MakeRepository(const std::filesystem::path& folder);

// A finished recording of the records at 500 Hz: a 75 bpm pulse of 300 on the first channel and, with
// limb leads, half of it on the other two; with beats, each pulse marked as a beat 800 ms from the last.
bool WritePulseRecording(const std::filesystem::path& file, size_t records, bool limbLeads, bool beats);

// An X server of the test's own (Xvfb on a free number, with a window manager unless asked not to), so
// that real pointer input and screenshots meet only the program under test. While it lives, DISPLAY names
// it.
class OwnDisplay
{
public:
    explicit OwnDisplay(const std::string& screen = "1280x1024x24", bool windowManager = true);
    ~OwnDisplay();
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    // True once DISPLAY names the new server.
    bool Ok() const { return !m_name.empty(); }
    // ":N", empty when the server did not start.
    const std::string& Name() const { return m_name; }
    // True when a window manager runs on it.
    bool HasWindowManager() const { return m_wm > 0; }

private:
    pid_t m_server = -1, m_wm = -1;
    std::string m_name, m_oldDisplay;
    bool m_hadDisplay = false;
};

// A PNG read as RGB.
struct Picture
{
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgb;

    // False when the file cannot be read.
    bool Load(const std::filesystem::path& file);
    long Count(int r, int g, int b) const;
    long Distinct() const;
    // 0xRRGGBB at x, y (negative: from the right or the bottom); -1 outside.
    long At(int x, int y) const;
};

// Pixels of exactly one colour; -1 when the file cannot be read.
long CountColour(const std::filesystem::path& file, int r, int g, int b);
// Distinct colours; -1 when the file cannot be read.
long DistinctColours(const std::filesystem::path& file);
// The colour of one pixel as Picture::At, and the picture's size; -1 when the file cannot be read.
long PixelAt(const std::filesystem::path& file, int x, int y, int* width = nullptr, int* height = nullptr);

} // namespace apptest
