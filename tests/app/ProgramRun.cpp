// Running the real program from a test: children, an own X server, PNG colours.
#include "ProgramRun.h"

#include "platform/Profile.h"
#include "recording/Fclass.h"
#include "repodata/RepositoryDatabase.h"
#include "support/TempHome.h"

#include <csignal>
#include <cstdlib>
#include <png.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts programs with a prepared environment, bounds their run time, and gives tests the
// repository, recordings and display they need, along with means to inspect screenshots. Children
// are created through SpawnWith and reaped through WaitForExit or EndWithin. DISPLAY and the probe
// variable are process-wide state that children copy when spawned, so they must be set before the
// spawn and are put back later. Failures are reported as -1, false or an empty path, which callers
// have to check.
extern char** environ;
namespace fs = std::filesystem;

namespace apptest
{

namespace
{

pid_t SpawnWith(const std::vector<std::string>& args, const posix_spawn_file_actions_t* actions)
{
    // There is no search of PATH, so args[0] must be a path to an executable file.
    if (args.empty() || ::access(args[0].c_str(), X_OK) != 0)
        return -1;
    // The pointers borrow from args, which outlives the call; posix_spawn wants them non-const.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    return ::posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// Sets a variable for as long as it lives; an empty value leaves the variable as it is.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name), m_set(!value.empty())
    {
        if (!m_set)
            return;
        const char* old = std::getenv(name);
        // Kept apart from the text, so that a variable that was set but empty is not unset
        // afterwards.
        m_had = old != nullptr;
        m_old = old ? old : "";
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (!m_set)
            return;
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* m_name;
    bool m_set, m_had = false;
    std::string m_old;
};

} // namespace

pid_t Spawn(const std::vector<std::string>& args)
{
    return SpawnWith(args, nullptr);
}

// True means the child has been reaped, and its pid must not be waited for or signalled again. A
// limit of zero returns false without looking.
bool WaitForExit(pid_t pid, int& status, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The child is gone either way. On false it was killed, and status then normally tells of SIGKILL
// rather than an exit code.
bool EndWithin(pid_t pid, int& status, std::chrono::milliseconds limit)
{
    if (WaitForExit(pid, status, limit))
        return true;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
}

void Stop(pid_t pid)
{
    // Spawn's -1 ends up here, and kill with -1 would signal every process it may reach, with 0
    // the whole process group.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    EndWithin(pid, status, std::chrono::seconds(5));
}

pid_t StartProgram(const fs::path& script, const std::vector<std::string>& args, const std::string& display)
{
    // Both variables are restored on return, when the child already has its copy. An empty display
    // keeps the current DISPLAY.
    ScopedEnv probe("MIROVANTA_UI_PROBE", script.string());
    ScopedEnv screen("DISPLAY", display);
    std::vector<std::string> all{MIROVANTA_EXE};
    all.insert(all.end(), args.begin(), args.end());
    return Spawn(all);
}

// True says only that the program ended in time; the caller judges status, which stays untouched
// if the start failed.
bool RunProgram(const fs::path& script, int& status, std::chrono::milliseconds limit,
                const std::vector<std::string>& args)
{
    const pid_t pid = StartProgram(script, args);
    return pid > 0 && EndWithin(pid, status, limit);
}

void UseIcuServer(const fs::path& configFile, const std::string& requestPort)
{
    mv::Profile s(configFile);
    s.WriteInt("Options", "ComMode", 1);
    s.WriteString("Options", "ServerIP", "127.0.0.1");
    s.WriteString("Options", "ServerPort", requestPort);
    s.WriteString("Options", "ServerLabel1", "Bed-7");
}

std::string ProgramLog(const fs::path& homeRoot)
{
    std::string log;
    std::error_code ec;
    // With ec a missing log folder gives an empty text instead of an exception.
    for (const auto& e : fs::directory_iterator(homeRoot / "home/.local/state/Mirovanta/logs", ec))
        log += mvtest::ReadFile(e.path());
    return log;
}

fs::path DataFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    return fs::path(data ? data : "") / "Mirovanta" / "Data";
}

fs::path MakeRepository(const fs::path& folder)
{
    // An error here is not examined; a folder that could not be made shows when the database is
    // created in it.
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path db = repository::DatabaseFile(folder.string());
    if (!repository::CreateRepositoryDatabase(db) || !repository::UpgradeRepositoryDatabase(db))
        return {};
    return db;
}

bool WritePulseRecording(const fs::path& file, size_t records, bool limbLeads, bool beats)
{
    Fclass f;
    if (f.Create(file) != 1)
        return false;
    std::vector<EcgRecord> r(records);
    for (size_t i = 0; i < r.size(); ++i)
    {
        // For 5000 records the pulses start at 0, 400 and so on up to 4800, which makes 13.
        const float v = (i % 400) < 20 ? 300.0f : 0.0f;
        r[i].SetChannel(0, v);
        if (limbLeads)
        {
            // Two halves of 150 keep channel 0 the sum of channels 1 and 2.
            r[i].SetChannel(1, v / 2);
            r[i].SetChannel(2, v / 2);
        }
        if (beats && i % 400 == 0)
        {
            r[i].code = 1;
            r[i].value = 800;
        }
    }
    return f.AppendRecords(r.data(), r.size()) && f.FinishCreate();
}

OwnDisplay::OwnDisplay(const std::string& screen, bool windowManager)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child needs only the write end, which it inherits under the same number as given to
    // -displayfd.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    m_server = SpawnWith(
        {"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"},
        &actions);
    // With the parent's write end closed, read returns 0 as soon as Xvfb dies, instead of the loop
    // waiting out its 10 seconds.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // Xvfb writes its display number once it accepts clients; the wait for it is bounded.
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_server > 0)
    {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        // The time left is tested first because poll takes a negative timeout as waiting without
        // limit.
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0 || ::read(fds[0], &c, 1) != 1 ||
            c == '\n')
            break;
        number += c;
    }
    ::close(fds[0]);
    // An empty m_name tells the destructor that DISPLAY was never changed; a server that did start
    // is still stopped there.
    if (number.empty())
        return;
    const char* old = std::getenv("DISPLAY");
    m_oldDisplay = old ? old : "";
    m_hadDisplay = old != nullptr;
    m_name = ":" + number;
    ::setenv("DISPLAY", m_name.c_str(), 1);
    if (!windowManager)
        return;
    // Started after DISPLAY is set, so that it manages the new server. Without openbox the pid is
    // -1 and the pause is skipped.
    m_wm = Spawn({"/usr/bin/openbox"});
    std::this_thread::sleep_for(std::chrono::milliseconds(m_wm > 0 ? 700 : 0));
}

OwnDisplay::~OwnDisplay()
{
    // The window manager is a client of the server, so it goes first.
    Stop(m_wm);
    Stop(m_server);
    if (m_name.empty())
        return;
    if (m_hadDisplay)
        ::setenv("DISPLAY", m_oldDisplay.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

bool Picture::Load(const fs::path& file)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return false;
    // Set before the size is computed, as PNG_IMAGE_SIZE depends on it; libpng converts to three
    // bytes a pixel, with rows packed without gaps.
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    width = image.width;
    height = image.height;
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

long Picture::Count(int r, int g, int b) const
{
    long n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        n += rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b;
    return n;
}

long Picture::Distinct() const
{
    // One flag for each of the 2^24 possible colours, about 2 MiB when packed as bits.
    std::vector<bool> seen(size_t(1) << 24);
    long n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    {
        // Red is the high byte: 210, 210, 210 becomes 0xD2D2D2.
        const size_t c = size_t(rgb[i]) << 16 | size_t(rgb[i + 1]) << 8 | rgb[i + 2];
        n += !seen[c];
        seen[c] = true;
    }
    return n;
}

// Negative positions count from the right or bottom edge: at width 1280, x = -1 is column 1279,
// while -1281 is still outside. The -1 for outside cannot be mistaken for a colour, which is 0 to
// 0xFFFFFF.
long Picture::At(int x, int y) const
{
    if (x < 0)
        x += int(width);
    if (y < 0)
        y += int(height);
    if (x < 0 || y < 0 || x >= int(width) || y >= int(height))
        return -1;
    const size_t at = (size_t(y) * width + size_t(x)) * 3;
    return long(rgb[at]) << 16 | long(rgb[at + 1]) << 8 | long(rgb[at + 2]);
}

// -1 marks an unreadable file, as distinct from 0 for a colour that does not occur.
long CountColour(const fs::path& file, int r, int g, int b)
{
    Picture p;
    return p.Load(file) ? p.Count(r, g, b) : -1;
}

long DistinctColours(const fs::path& file)
{
    Picture p;
    return p.Load(file) ? p.Distinct() : -1;
}

long PixelAt(const fs::path& file, int x, int y, int* width, int* height)
{
    Picture p;
    if (!p.Load(file))
        return -1;
    // The size is written once the file has loaded, even if the pixel lies outside and -1 is
    // returned.
    if (width)
        *width = int(p.width);
    if (height)
        *height = int(p.height);
    return p.At(x, y);
}

} // namespace apptest
