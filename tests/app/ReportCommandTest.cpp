// Save As PDF through the main frame: the bookmark rule, the proposed name, cancel, the report, a failure.
#include "AppViewFixture.h"
#include "platform/Paths.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ScriptedFrameHost.h"
#include "recording/Fclass.h"
#include "res/Resource.h"
#include "support/TempHome.h"

#include <cstdio>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace
{

// Runs the Save As PDF command inside the test process, with a scripted frame host and scripted
// file dialogs in place of real ones. A test starts the app, shows a stored recording, sets a
// bookmark by a left click in the view and sends the command to the main frame. The dialog's
// answer must be queued before the command is sent. Results are read from the recorded dialog
// request and from the PDF files found below the home.
class ReportCommandTest : public mvtest::HomeTest
{
protected:
    void SetUp() override
    {
        mvtest::HomeTest::SetUp();
        ui::SetFileDialogBackend(&files);
    }
    void TearDown() override
    {
        // The app goes first, while the dialog backend and the temporary home it may use are still
        // there.
        app.reset();
        // The backend is a pointer to a member of this fixture and would dangle once the test
        // object is gone.
        ui::SetFileDialogBackend(nullptr);
        mvtest::HomeTest::TearDown();
    }
    CEcgAppView* Start() { return apptest::StartApp(app, host); }
    fs::path Recording()
    {
        fs::path path = home->Root() / "Rex_0012_00345_20240302_140509.ecg";
        Fclass f;
        EXPECT_EQ(f.Create(path), 1);
        std::vector<EcgRecord> r(20000);
        // The first 20 of every 500 records carry the pulse, which makes 40 pulses in the 20000
        // records.
        for (size_t i = 0; i < r.size(); ++i)
            r[i].SetChannel(0, i % 500 < 20 ? 190.87f : 0.f);
        EXPECT_TRUE(f.AppendRecords(r.data(), r.size()));
        EXPECT_TRUE(f.FinishCreate());
        return path;
    }
    bool Enabled()
    {
        ui::CCmdUI cmd(res::ID_SAVE_PDF);
        // Asks the frame's update handler, so the answer follows the bookmarks at the time of the
        // call.
        app->m_pMainFrame->OnUpdateCmdUI(cmd);
        return cmd.m_bEnabled;
    }
    static std::vector<fs::path> Pdfs(const fs::path& folder)
    {
        std::vector<fs::path> out;
        std::error_code ec;
        // With the error code, a folder that cannot be opened gives an empty list instead of an
        // exception.
        for (const auto& e : fs::recursive_directory_iterator(folder, ec))
            if (e.path().extension() == ".pdf")
                out.push_back(e.path());
        return out;
    }

    ui::ScriptedFrameHost host;
    ui::ScriptedFileDialogs files;
    std::unique_ptr<CEcgApp> app;
};

TEST_F(ReportCommandTest, BookmarksEnableTheCommandWhichProposesTheRecordingsName)
{
    CEcgAppView* view = Start();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->ShowStoredFile(Recording().string()));
    EXPECT_FALSE(Enabled());
    view->OnLButtonDown(300, 100);
    EXPECT_TRUE(Enabled());

    // Cancel: nothing is written.
    files.ExpectCancel();
    EXPECT_TRUE(app->m_pMainFrame->OnCommand(res::ID_SAVE_PDF));
    ASSERT_EQ(files.Requests().size(), 1u);
    const ui::FileDialogRequest& request = files.Requests()[0];
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.defaultExtension, "pdf");
    // The proposal is the recording's file name without .ecg, on the desktop; the pdf extension
    // travels separately in the request.
    EXPECT_EQ(request.initialPath, (mv::paths::Desktop() / "Rex_0012_00345_20240302_140509").string());
    EXPECT_TRUE(request.flags & ui::OFN_OVERWRITEPROMPT);
    EXPECT_EQ(request.filters, (std::vector<std::pair<std::string, std::string>>{
                                   {"Mirovanta Report files (*.pdf)", "*.pdf"}}));
    EXPECT_TRUE(Pdfs(home->Root()).empty());

    // A name without extension gets .pdf; the report holds the bookmarked strip.
    fs::path chosen = home->Root() / "Rex report";
    files.ExpectChoose(chosen.string());
    EXPECT_TRUE(app->m_pMainFrame->OnCommand(res::ID_SAVE_PDF));
    // Comparing the whole list also proves that no second PDF was written anywhere below the home.
    ASSERT_EQ(Pdfs(home->Root()), std::vector<fs::path>{chosen.string() + ".pdf"});
    // The quotes are needed because the chosen name contains a space.
    FILE* p = ::popen(("pdfinfo '" + chosen.string() + ".pdf'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    std::string info(buf, std::fread(buf, 1, sizeof buf, p));
    EXPECT_EQ(WEXITSTATUS(::pclose(p)), 0);
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;

    // A right click at the same point takes the bookmark away, and with none left the command is
    // disabled again.
    view->OnRButtonDown(300, 100);
    EXPECT_FALSE(Enabled());
}

TEST_F(ReportCommandTest, AFailedWriteIsToldAndLeavesNoFile)
{
    CEcgAppView* view = Start();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->ShowStoredFile(Recording().string()));
    view->OnLButtonDown(300, 100);
    // This folder is never created, so the write has to fail.
    fs::path folder = home->Root() / "gone";
    files.ExpectChoose((folder / "r.pdf").string());
    boxes.Expect("The PDF report could not be written: cannot create a file in " + folder.string() +
                 ": No such file or directory");
    // The command counts as handled even though the write failed; the failure shows only in the
    // message box expected above.
    EXPECT_TRUE(app->m_pMainFrame->OnCommand(res::ID_SAVE_PDF));
    EXPECT_TRUE(Pdfs(home->Root()).empty());
}

} // namespace
