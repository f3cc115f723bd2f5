// The upload and update commands of the application's view, through the frame's command routing.
#include "AppViewFixture.h"
#include "ProgramRun.h"
#include "platform/Profile.h"
#include "recording/Fclass.h"
#include "res/Resource.h"
#include "support/HttpsPeer.h"

#include <chrono>
#include <thread>

namespace fs = std::filesystem;

namespace
{

// Runs the telemedicine upload and the update check through the frame's commands, against a local
// HTTPS peer and a folder in the temporary home. Recording writes the ECG files for the upload
// test, which shows one in the view and then sends the command. The update tests place a shell
// script under a setup name in the update folder; it adds a line to a marker file, so the number
// of lines tells how often it ran. The last test repeats the Multi View case with the real
// program, steered by a probe script.
class TelemedCommandsTest : public apptest::AppViewTest
{
protected:
    // Writes a recording of the given number of value-initialised records. The last digit of the
    // count ends the file name: 9999 gives 140509 and 10000 gives 140500, so these two do not
    // overwrite each other, but counts with the same last digit share a path. The checks are
    // EXPECT because a GoogleTest ASSERT cannot be used in a function that returns a value.
    fs::path Recording(int records)
    {
        fs::path path =
            home->Root() / ("Rex_0001_00001_20240302_14050" + std::to_string(records % 10) + ".ecg");
        Fclass f;
        EXPECT_EQ(f.Create(path), 1);
        std::vector<EcgRecord> r(static_cast<size_t>(records));
        EXPECT_TRUE(f.AppendRecords(r.data(), r.size()));
        EXPECT_TRUE(f.FinishCreate());
        return path;
    }
};

TEST_F(TelemedCommandsTest, UploadNeedsTwentySecondsAndAService)
{
    CEcgAppView* view = Start();
    ASSERT_NE(view, nullptr);
    // At 500 records a second, 9999 records last 19.998 seconds. The message shows whole seconds,
    // hence 19, and the recording is one record short of the limit.
    ASSERT_TRUE(view->ShowStoredFile(Recording(9999).string()));
    boxes.Expect(
        "Error: the length of this ECG (19 sec.) is insufficient for a diagnostic read. Please upload an "
        "alternate ECG for this patient.");
    EXPECT_TRUE(Command(res::ID_UPLOAD_NOW));

    // 10000 records are exactly 20 seconds, which is enough, so the command gets as far as the
    // missing service.
    ASSERT_TRUE(view->ShowStoredFile(Recording(10000).string()));
    boxes.Expect("No telemedicine service is configured (setting QuellorantURL).");
    EXPECT_TRUE(Command(res::ID_UPLOAD_LATER));

    // With a service: the case is opened and the file added.
    mvtest::HttpsPeer peer({{200, "<return>41</return>"}, {200, "<ok/>"}});
    // The client needs the peer's own CA file to accept its certificate.
    app->WriteProfileString("Options", "CA Bundle", mvtest::HttpsPeer::CaFile().string());
    view->m_strServiceUrl = peer.Url();
    EXPECT_TRUE(Command(res::ID_UPLOAD_LATER));
    // Fatal, because the next line reads the second body. That body must carry the number from the
    // first answer, which ties the file to the opened case.
    ASSERT_EQ(peer.Bodies().size(), 2u);
    EXPECT_NE(peer.Bodies()[1].find("<caseId>41</caseId>"), std::string::npos);
}

TEST_F(TelemedCommandsTest, CheckForUpdatesLooksInTheUpdateFolder)
{
    fs::path updates = home->Root() / "updates";
    CEcgAppView* view = Start();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(fs::exists(fs::path(view->m_strDataFolder) / "corvane.properties"));
    // The test does not create this folder; the command has to, and with access for the owner
    // alone. An empty folder counts as up to date.
    app->WriteProfileString("Options", "Update Folder", updates.string());
    boxes.Expect("Mirovanta is up to date !");
    EXPECT_TRUE(Command(res::ID_CHECK_UPDATES));
    // The mask leaves the nine permission bits, so a special bit such as an inherited set-group-ID
    // does not disturb the comparison.
    EXPECT_EQ(fs::status(updates).permissions() & fs::perms::all, fs::perms::owner_all);

    // The version is in the file name, so an empty file is enough. The question is answered with
    // No, and that answer is counted.
    mvtest::WriteFile(updates / "MirovantaSetup-7.0.0-Build-001.exe", "");
    boxes.Expect("A new version of Mirovanta is available.\nDo you want to install it now ?", ui::IDNO);
    EXPECT_TRUE(Command(res::ID_CHECK_UPDATES));
    EXPECT_EQ(app->GetProfileInt("Options", "UpdatePostponedCount", 0), 1);
}

TEST_F(TelemedCommandsTest, MultiViewAsksOnceAndStartsTheSetupOnce)
{
    const char* question = "A new version of Mirovanta is available.\nDo you want to install it now ?";
    const struct
    {
        const char* name;
        bool executable;
        bool closes;
    } cases[] = {{"a setup that runs", true, true}, {"a setup refused", false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case has its own folder, "updates-x" or "updates-r", so the setup of the first is
        // not found by the second.
        fs::path updates = home->Root() / (std::string("updates-") + (c.executable ? "x" : "r"));
        fs::path marker = home->Root() / "started.txt";
        fs::remove(marker);
        ASSERT_NE(Start(), nullptr);
        // Set after Start, so the first view was built without this folder and the question can
        // come only from the command.
        app->WriteProfileString("Options", "Update Folder", updates.string());
        fs::create_directories(updates);
        fs::permissions(updates, fs::perms::owner_all, fs::perm_options::replace);
        fs::path setup = updates / "MirovantaSetup-7.0.0-Build-001.exe";
        // The script appends with ">>", so a second start would leave a second line and fail the
        // comparison with a single "started".
        mvtest::WriteFile(setup, "#!/bin/sh\necho started >> '" + marker.string() + "'\n");
        fs::permissions(setup,
                        c.executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);

        // Queued once although four views are built; a question from a further view would show up
        // as an unexpected box.
        boxes.Expect(question, ui::IDYES);
        if (!c.executable)
            boxes.Expect("The setup is not started: " + setup.string() + " is not an executable file.");
        EXPECT_TRUE(Command(res::ID_MULTI_VIEW));
        EXPECT_EQ(app->m_pMainFrame->Children().size(), 4u) << "every view is built";
        EXPECT_FALSE(host.m_closed) << "nothing closes while the views are being built";
        // Closing is posted and not done inside the command, since the views are still being built
        // there. Running the posted work closes the frame in the first case and finds nothing to
        // do in the second.
        EXPECT_EQ(host.RunPosted(), c.closes);
        EXPECT_EQ(host.m_closed, c.closes);
        EXPECT_TRUE(boxes.Unexpected().empty()) << "one question, not one per view";
        EXPECT_TRUE(boxes.Unconsumed().empty());

        if (c.executable)
        {
            // The setup runs as a process of its own, so the test waits up to 100 times 20 ms, 2
            // seconds, for the marker. The further 300 ms give a second start time to write its
            // line.
            for (int i = 0; i < 100 && !fs::exists(marker); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_EQ(fs::exists(marker) ? mvtest::ReadFile(marker) : "", "started\n") << "started once";
        }
        else
            EXPECT_FALSE(fs::exists(marker));
        boxes.Clear();
        // The profile outlives the application within one test, so both settings are put back
        // before the next case starts.
        app->WriteProfileInt("Options", "MultiView", 0);
        app->WriteProfileString("Options", "Update Folder", "");
        app.reset();
        // A new host clears m_closed, which the first case left set.
        host = ui::ScriptedFrameHost();
    }
}

// The real program: Multi View with a newer setup in the update folder; Yes in the first view's
// question starts the setup once and the program ends.
TEST_F(TelemedCommandsTest, TheProgramInMultiViewStartsTheSetupOnceAndEnds)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    const fs::path updates = home->Root() / "own-updates";
    const fs::path marker = home->Root() / "started.txt";
    fs::create_directories(updates);
    fs::permissions(updates, fs::perms::owner_all, fs::perm_options::replace);
    {
        // The program is a separate process, so the folder is written to its default settings file
        // before it starts. The block ends the Profile object first.
        mv::Profile settings(mv::Profile::DefaultFile("Talvo-Telemedicine", "Mirovanta-Ecg"));
        ASSERT_TRUE(settings.WriteString("Options", "Update Folder", updates.string()));
    }
    const fs::path probe = home->Root() / "probe";
    // The probe chooses Multi View, takes a picture of the question and answers it with the return
    // key. The waits give the program time to build its views and show the box.
    mvtest::WriteFile(probe, "wait\nwait\nwait\ncommand " + std::to_string(res::ID_MULTI_VIEW) +
                                 "\nwait\nwait\nwait\nscreenshot " +
                                 (fs::path(MIROVANTA_ARTEFACTS) / "mirovanta-update-question.png").string() +
                                 "\nkey return\nwait\nwait\nwait\nwait\n");
    apptest::OwnDisplay display;
    ASSERT_TRUE(display.Ok());
    pid_t pid = apptest::StartProgram(probe);
    ASSERT_GT(pid, 0);
    // The setup is put in place once the first view has made its check (its properties file comes
    // after it), before the probe chooses Multi View.
    const char* state = std::getenv("XDG_STATE_HOME");
    ASSERT_NE(state, nullptr);
    const fs::path properties = fs::path(state) / "Mirovanta" / "corvane.properties";
    // Waits up to 2000 times 10 ms, 20 seconds, for the sign that the first check is over. With
    // the setup in place earlier, that check would already ask.
    for (int i = 0; i < 2000 && !fs::exists(properties); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(properties));
    const fs::path setup = updates / "MirovantaSetup-7.0.0-Build-001.exe";
    mvtest::WriteFile(setup, "#!/bin/sh\necho started >> '" + marker.string() + "'\n");
    fs::permissions(setup, fs::perms::owner_all, fs::perm_options::replace);
    int status = 0;
    const bool ended = apptest::EndWithin(pid, status, std::chrono::seconds(60));
    EXPECT_TRUE(ended) << "the program did not end after Yes";
    for (int i = 0; i < 100 && !fs::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(fs::exists(marker) ? mvtest::ReadFile(marker) : "", "started\n") << "the setup starts once";
}

} // namespace
