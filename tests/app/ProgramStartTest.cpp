// The real program under a display: it starts, makes its files, and stops cleanly on request.
#include "ProgramRun.h"
#include "res/Resource.h"
#include "support/TempHome.h"

#include <sstream>

#include <chrono>
#include <csignal>
#include <thread>

namespace fs = std::filesystem;

// Starts the real program as a child process, steers it by a probe script or a SIGTERM, and judges
// it by what it leaves behind: exit status, logs, text dumps and screenshots. Scripts, dumps and
// the program's home lie below the fixture's temporary root, so a test looks only at files of its
// own run. A script has to be written before the start. Except where a test polls for a file to
// time its signal, results are read once EndWithin has seen the child go. Without DISPLAY the
// tests skip.
class ProgramStartTest : public mvtest::HomeTest
{
};

TEST_F(ProgramStartTest, StartsMakesItsRepositoryAndStopsCleanly)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    fs::path home = this->home->Root() / "home";
    // An empty path means no probe script, so the SIGTERM below is what makes this run end.
    pid_t pid = apptest::StartProgram({});
    ASSERT_GT(pid, 0);
    fs::path db = home / ".local/share/Mirovanta/Data/Ecg.db";
    fs::path logs = home / ".local/state/Mirovanta/logs";
    // The wait is bounded but does not fail by itself. After 20 seconds the loop just ends, the
    // program is still stopped, and the check on the database further down reports what is
    // missing.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(db) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Give the main window a moment to come up before asking it to close.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(pid, SIGTERM);
    int status = 0;
    // EndWithin kills a child that outstays the limit, so this failure leaves no program running
    // behind the test.
    if (!apptest::EndWithin(pid, status, std::chrono::seconds(20)))
        FAIL() << "program did not stop";
    ASSERT_TRUE(fs::exists(db));
    // A process that dies of SIGTERM has WIFEXITED false. This holds only when the program catches
    // the signal and returns from its own shutdown with code 0.
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(fs::is_directory(logs));
    std::string text;
    // Directory order is unspecified, so the joined text says nothing about sequence; the two
    // markers are looked for separately.
    for (const auto& e : fs::directory_iterator(logs))
        text += mvtest::ReadFile(e.path());
    EXPECT_NE(text.find("---- starting app ----"), std::string::npos);
    EXPECT_NE(text.find("---- terminating app ----"), std::string::npos);
}

namespace
{

// Writes menu items in the form of the probe's dump once its " enabled=" part is cut off. At depth
// 1 an item with id 7 and text "E&xit" becomes two spaces, then item 7 "E&xit". The match is
// exact, so a change in the dump's indent or quoting has to be made here too.
std::string MenuDump(const std::vector<ui::MenuItem>& items, int depth)
{
    std::string out;
    for (const ui::MenuItem& i : items)
    {
        std::string pad(size_t(depth) * 2, ' ');
        if (i.IsSeparator())
            out += pad + "separator\n";
        else
            out += pad + "item " + std::to_string(i.id) + " \"" + i.text + "\"";
        if (!i.IsSeparator())
            out += "\n";
    }
    return out;
}

} // namespace

TEST_F(ProgramStartTest, MainFrameShowsMenu184AndTheToolbarAndExitEndsTheProgram)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    // A display of its own with a window manager, so that maximising works and no other test's
    // windows are touched; the test runs without one when it is missing.
    apptest::OwnDisplay display;
    ASSERT_TRUE(display.Ok());
    const bool wm = display.HasWindowManager();
    const fs::path artefacts = MIROVANTA_ARTEFACTS;
    const fs::path dump = this->home->Root() / "dump.txt";
    const fs::path about = this->home->Root() / "about.txt";
    const fs::path shot = artefacts / "mirovanta-main.png";
    // A picture kept from an earlier run would otherwise pass for this one's.
    fs::remove(shot);
    const fs::path script = this->home->Root() / "probe";
    // Steps run from top to bottom: the frame is dumped and photographed before the About box can
    // cover it, the box is written out while open, and OK closes it. The final exit command lets
    // the program end by itself within the 40 seconds.
    mvtest::WriteFile(script, "wait\nwait\ndump " + dump.string() + "\nscreenshot " + shot.string() +
                                  "\ncommand " + std::to_string(ui::ID_APP_ABOUT) + "\nwait\ndialog " +
                                  about.string() + "\nclick " + std::to_string(ui::IDOK) +
                                  "\nwait\ncommand " + std::to_string(ui::ID_APP_EXIT) + "\n");
    // The display object must exist by now, because the child takes DISPLAY from the environment
    // it is started with.
    pid_t pid = apptest::StartProgram(script);
    ASSERT_GT(pid, 0);
    int status = 0;
    bool ended = apptest::EndWithin(pid, status, std::chrono::seconds(40));
    ASSERT_TRUE(ended) << "program did not end on Exit";
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::string log;
    for (const auto& e : fs::directory_iterator(this->home->Root() / "home/.local/state/Mirovanta/logs"))
        log += mvtest::ReadFile(e.path());
    EXPECT_NE(log.find("---- terminating app ----"), std::string::npos) << log;

    ASSERT_TRUE(fs::exists(dump));
    const std::string text = mvtest::ReadFile(dump);
    std::string menus;
    for (const ui::MenuItem& popup : res::MainMenu().popups)
        menus += "menu \"" + popup.text + "\"\n" + MenuDump(popup.popup, 1);
    std::string shown;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        // The menus come first in the dump, so the "toolbar" line ends the part that is compared
        // with the resource.
        if (line == "toolbar")
            break;
        if (line.rfind("frame ", 0) == 0)
            continue;
        // Enabled states depend on the running program and not on the resource, so they are cut
        // off. Lines without one, such as separators, stay whole: find gives npos and substr then
        // takes everything.
        shown += line.substr(0, line.find(" enabled=")) + "\n";
    }
    EXPECT_EQ(shown, menus);
    EXPECT_NE(text.find("  item " + std::to_string(ui::ID_APP_EXIT) + " \"E&xit\" enabled=1"),
              std::string::npos);
    // The ECG view handles Start ECG, so its update handler enables it.
    EXPECT_NE(
        text.find("  item " + std::to_string(res::ID_MONITOR_ECG) + " \"&Start ECG\tCtrl+M\" enabled=1"),
        std::string::npos);
    std::string tools;
    for (const ui::ToolButton& b : res::MainToolBar().buttons)
        tools +=
            b.id ? "  tool " + std::to_string(b.id) + " \"" + b.tooltip + "\"" : std::string("  separator");
    std::string toolsShown;
    // Without a toolbar section find gives npos, the loop never runs and the comparison below gets
    // an empty string.
    for (size_t p = text.find("toolbar\n"); p != std::string::npos && p < text.size();)
    {
        size_t e = text.find('\n', p);
        // On a last line without a newline e is npos; the huge length is clipped by substr to the
        // end of the text, and p then becomes npos and ends the loop.
        std::string line = text.substr(p, e - p);
        if (line.rfind("  tool ", 0) == 0)
            toolsShown += line.substr(0, line.find(" enabled="));
        else if (line == "  separator")
            toolsShown += line;
        p = e == std::string::npos ? e : e + 1;
    }
    EXPECT_EQ(toolsShown, tools);
    EXPECT_NE(text.find("bitmap=24x24"), std::string::npos);
    EXPECT_NE(text.find("title=\"Mirovanta-Ecg - Talvo-Telemedicine\""), std::string::npos) << text;
    if (wm)
    {
        EXPECT_NE(text.find("maximized=1"), std::string::npos) << text;
    }
    // One child at (-2, -2), as wide as the client area and 35 pixels less high.
    int w = 0, h = 0;
    size_t c = text.find("client=");
    ASSERT_NE(c, std::string::npos);
    ASSERT_EQ(std::sscanf(text.c_str() + c, "client=%dx%d", &w, &h), 2);
    // With client=1280x900 the line must be "child -2 -2 1280 865". The newline in the pattern
    // keeps 865 from matching the start of a longer number.
    EXPECT_NE(text.find("child -2 -2 " + std::to_string(w) + " " + std::to_string(h - 35) + "\n"),
              std::string::npos)
        << text;

    ASSERT_TRUE(fs::exists(about));
    const std::string box = mvtest::ReadFile(about);
    EXPECT_NE(box.find("dialog 218 \"About Mirovanta\""), std::string::npos) << box;
    EXPECT_NE(box.find("\"Mirovanta\u00ae ECG App Version 6.3.0 Build: 022\""), std::string::npos) << box;
    EXPECT_NE(box.find("control 1000 \"www.talvo-telemedicine.example\" link=1"), std::string::npos) << box;

    apptest::Picture screen;
    screen.Load(shot);
    EXPECT_GT(screen.Distinct(), 20) << "blank screenshot " << shot;
    EXPECT_GE(screen.width, 640u);
    EXPECT_GE(screen.height, 480u);
}

TEST_F(ProgramStartTest, AboutLinkUnderlinesWhileThePointerIsOverIt)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    apptest::OwnDisplay display;
    ASSERT_TRUE(display.Ok());
    const fs::path over = this->home->Root() / "over.txt";
    const fs::path away = this->home->Root() / "away.txt";
    const fs::path shot = fs::path(MIROVANTA_ARTEFACTS) / "mirovanta-about-hover.png";
    const fs::path script = this->home->Root() / "probe";
    const std::string link = std::to_string(res::IDC_LINK);
    // The two hovers differ only in y, 4 and then -30, which moves the pointer off the link. Each
    // is followed by a wait so the dialog can react before it is dumped, and the screenshot falls
    // between them, while the link is hovered.
    mvtest::WriteFile(script, "wait\ncommand " + std::to_string(ui::ID_APP_ABOUT) + "\nwait\ndialoghover " +
                                  link + " 4 4\nwait\ndialog " + over.string() + "\nscreenshot " +
                                  shot.string() + "\ndialoghover " + link + " 4 -30\nwait\ndialog " +
                                  away.string() + "\nclick " + std::to_string(ui::IDOK) + "\nwait\ncommand " +
                                  std::to_string(ui::ID_APP_EXIT) + "\n");
    pid_t pid = apptest::StartProgram(script);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(apptest::EndWithin(pid, status, std::chrono::seconds(40))) << "program did not end on Exit";
    EXPECT_NE(
        mvtest::ReadFile(over).find("control 1000 \"www.talvo-telemedicine.example\" link=1 underlined=1"),
        std::string::npos)
        << mvtest::ReadFile(over);
    // Both dumps come from the same open dialog, so this shows the underline being taken away
    // again, not just missing at the start.
    EXPECT_NE(
        mvtest::ReadFile(away).find("control 1000 \"www.talvo-telemedicine.example\" link=1 underlined=0"),
        std::string::npos)
        << mvtest::ReadFile(away);
}

TEST_F(ProgramStartTest, MultiViewQuartersFitTheMaximisedClientArea)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    apptest::OwnDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Ok());
    // The test needs a maximised frame, which is asked for below, and it is the window manager
    // that maximises.
    if (!display.HasWindowManager())
        GTEST_SKIP() << "no window manager to maximise the window";
    const fs::path dump = this->home->Root() / "dump.txt";
    const fs::path shot = fs::path(MIROVANTA_ARTEFACTS) / "mirovanta-multiview.png";
    const fs::path script = this->home->Root() / "probe";
    mvtest::WriteFile(script, "wait\ncommand " + std::to_string(res::ID_MULTI_VIEW) + "\nwait\nwait\ndump " +
                                  dump.string() + "\nscreenshot " + shot.string() + "\ncommand " +
                                  std::to_string(ui::ID_APP_EXIT) + "\n");
    pid_t pid = apptest::StartProgram(script);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(apptest::EndWithin(pid, status, std::chrono::seconds(40))) << "program did not end on Exit";
    const std::string text = mvtest::ReadFile(dump);
    int w = 0, h = 0;
    // The panel the child frames are placed in, measured apart from what the layout is given.
    size_t c = text.find("area=");
    ASSERT_NE(c, std::string::npos) << text;
    ASSERT_EQ(std::sscanf(text.c_str() + c, "area=%dx%d", &w, &h), 2);
    EXPECT_NE(text.find("maximized=1"), std::string::npos) << text;
    int children = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        int x = 0, y = 0, cw = 0, ch = 0;
        // Lines of other kinds yield fewer than four numbers and are passed over.
        if (std::sscanf(line.c_str(), "child %d %d %d %d", &x, &y, &cw, &ch) != 4)
            continue;
        ++children;
        // Each quarter, its outline included, lies inside the area below the toolbar.
        EXPECT_LE(x + cw, w) << line << "\n" << text;
        // The far edge may touch the limit: in an area 950 high, a child at y 475 with height 475
        // passes and one with 476 fails.
        EXPECT_LE(y + ch, h) << line << "\n" << text;
    }
    // Without this count a dump with no child lines would pass, since the checks in the loop would
    // never run.
    EXPECT_EQ(children, 4) << text;
}

TEST_F(ProgramStartTest, AStopRequestedUnderAnOpenDialogClosesItAndEndsCleanly)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    // Closing the frame under a running dialog freed the dialog's window while it was still in use.
    for (const unsigned command : {unsigned(ui::ID_FILE_OPEN), unsigned(res::ID_SELECT_PATIENT)})
    {
        SCOPED_TRACE(command);
        // Both rounds share one home. A name per command keeps the first round's file from ending
        // the second round's wait at once.
        const fs::path shown = this->home->Root() / ("dialog-" + std::to_string(command));
        const fs::path script = this->home->Root() / "probe";
        std::string steps =
            "wait\ncommand " + std::to_string(command) + "\nwait\ndialog " + shown.string() + "\n";
        // The script has no click and no exit command, and these waits give it steps still to run,
        // so the dialog is left open for the signal to meet.
        for (int i = 0; i < 100; ++i)
            steps += "wait\n";
        mvtest::WriteFile(script, steps);
        const pid_t pid = apptest::StartProgram(script);
        ASSERT_GT(pid, 0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(shown) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string text = mvtest::ReadFile(shown);
        // rfind from position 0 is a test for a prefix. It proves that a dialog was really up
        // before the signal is sent; otherwise the round would only repeat the plain stop.
        EXPECT_EQ(text.rfind("dialog ", 0), 0u) << text;
        ::kill(pid, SIGTERM);
        int status = 0;
        ASSERT_TRUE(apptest::EndWithin(pid, status, std::chrono::seconds(20))) << "program did not stop";
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}
