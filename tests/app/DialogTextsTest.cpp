// The real program under a display opens each of its dialogs: every text is shown whole, inside its
// control, and no control is pushed over another or out of its dialog.
#include "ProgramRun.h"
#include "res/Resource.h"
#include "support/TempHome.h"

#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

struct Shown
{
    std::string kind;
    int id = 0;
    int x = 0, y = 0, w = 0, h = 0;
    int bestW = 0, bestH = 0, widest = 0, lines = 0;
    bool whole = false, visible = false;
    std::string text;
};

bool Overlap(const Shown& a, const Shown& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Checks one "fit" report of the probe; each fault names the dialog and the control.
void CheckFit(int dialogId, const std::string& report)
{
    SCOPED_TRACE("dialog " + std::to_string(dialogId));
    std::istringstream in(report);
    std::string word;
    int id = 0, cw = 0, ch = 0;
    ASSERT_TRUE(in >> word >> id && word == "dialog") << report;
    EXPECT_EQ(id, dialogId);
    ASSERT_TRUE(in >> word >> cw >> ch && word == "client") << report;
    std::vector<Shown> controls;
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty())
            continue;
        std::istringstream l(line);
        Shown s;
        std::string rect, best, widest, lines, whole, shown, text;
        l >> s.kind >> s.id >> rect >> s.x >> s.y >> s.w >> s.h >> best >> s.bestW >> s.bestH >> widest >>
            s.widest >> lines >> s.lines >> whole >> s.whole >> shown >> s.visible >> text;
        std::getline(l, s.text);
        ASSERT_EQ(rect + best + widest + whole, "rectbestwidestwhole") << line;
        controls.push_back(s);
    }
    ASSERT_FALSE(controls.empty());
    for (const Shown& s : controls)
    {
        SCOPED_TRACE(s.kind + " " + std::to_string(s.id) + s.text);
        EXPECT_TRUE(s.x >= 0 && s.y >= 0 && s.x + s.w <= cw && s.y + s.h <= ch) << "outside the dialog";
        if (s.kind == "static")
        {
            EXPECT_TRUE(s.whole) << "words lost";
            EXPECT_LE(s.widest, s.w) << "wider than its control";
            EXPECT_LE(s.bestW, s.w);
            EXPECT_LE(s.bestH, s.h) << "lines cut off below";
        }
        else if (s.kind == "check" || s.kind == "radio" || s.kind == "button")
            EXPECT_LE(s.widest, s.w) << "label wider than its control";
        if (s.kind == "group" || !s.visible)
            continue;
        for (const Shown& o : controls)
            if (&o != &s && o.kind != "group" && o.visible && (s.kind == "static" || o.kind == "static"))
                EXPECT_FALSE(Overlap(s, o)) << "over " << o.kind << " " << o.id;
    }
}

} // namespace

class DialogTextsTest : public mvtest::HomeTest
{
};

TEST_F(DialogTextsTest, EveryDialogShowsItsTextsWholeAndItsSpinsStep)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    // The About box's texts come from the settings: a long one wraps over more lines than its control
    // was made for, and an unbreakable one is wider than it.
    mvtest::WriteFile(
        home->ConfigFile(),
        "[About]\nProduct=Mirovanta ECG records, shows and files the electrocardiograms of animal "
        "patients in practices and intensive-care stations, from serial, network and SD-card "
        "devices, and exchanges them with the archives of animal hospitals.\n"
        "Firm=Talvo-Telemedicine-Veterinary-Electrocardiography-Services-International\n");

    // Dialogs that a command opens are opened by it, with the texts the program gives them; the others
    // (shown only with a device attached) straight from their descriptions.
    const std::map<int, unsigned> byCommand = {{res::IDD_ABOUTBOX, ui::ID_APP_ABOUT},
                                               {res::IDD_HEART_RANGE, res::ID_HEART_RATE_RANGE},
                                               {res::IDD_HR_ZONES, res::ID_HR_ZONES}};
    std::vector<int> ids;
    for (int id = 1; id < 32768; ++id)
        if (res::FindDialog(id))
            ids.push_back(id);
    ASSERT_GE(ids.size(), 5u);

    const fs::path artefacts = MIROVANTA_ARTEFACTS;
    std::string script = "wait\n";
    for (int id : ids)
    {
        auto c = byCommand.find(id);
        script += c != byCommand.end() ? "command " + std::to_string(c->second) + "\n"
                                       : "opendialog " + std::to_string(id) + "\n";
        script += "fit " + (home->Root() / ("fit-" + std::to_string(id))).string() + "\n";
        script +=
            "screenshot " + (artefacts / ("mirovanta-dialog-" + std::to_string(id) + ".png")).string() + "\n";
        if (id == res::IDD_HR_ZONES)
        {
            // The spin's arrows, clicked as a user clicks them: up twice and down once.
            for (const char* at : {" 5 3\n", " 5 3\n", " 5 -3\n"})
                script += "dialogclick " + std::to_string(res::IDC_SPIN_HR_AVERAGING) + at;
            script += "dialog " + (home->Root() / "spun").string() + "\n";
        }
        script += "close\n";
    }
    script += "wait\ncommand " + std::to_string(ui::ID_APP_EXIT) + "\n";
    // A display of its own with a window manager, which maps each dialog as a user sees it (a bare
    // display leaves later dialogs unpainted in the screenshots), and no other program's windows.
    apptest::OwnDisplay display;
    const fs::path probe = home->Root() / "probe";
    mvtest::WriteFile(probe, script);
    const pid_t pid = apptest::StartProgram(probe);
    ASSERT_GT(pid, 0);
    int status = 0;
    const bool ended = apptest::EndWithin(pid, status, std::chrono::seconds(60));
    ASSERT_TRUE(ended) << "program did not end on Exit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    for (int id : ids)
    {
        const fs::path report = home->Root() / ("fit-" + std::to_string(id));
        ASSERT_TRUE(fs::exists(report)) << id;
        CheckFit(id, mvtest::ReadFile(report));
    }
    // Heart-rate averaging went from 1 up to 3 and back to 2.
    EXPECT_NE(mvtest::ReadFile(home->Root() / "spun")
                  .find("control " + std::to_string(res::IDC_HR_AVERAGING) + " \"2\""),
              std::string::npos)
        << mvtest::ReadFile(home->Root() / "spun");
    // The long About texts are there in full.
    const std::string about = mvtest::ReadFile(home->Root() / ("fit-" + std::to_string(res::IDD_ABOUTBOX)));
    EXPECT_NE(about.find("archives of animal hospitals."), std::string::npos) << about;
    EXPECT_NE(about.find("Services-International"), std::string::npos) << about;
}
