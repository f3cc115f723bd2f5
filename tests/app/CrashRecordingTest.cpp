// The real program is killed during a recording and started again: what reached the file before the kill
// becomes a finished recording with its size in the repository, checked from outside.
#include "ProgramRun.h"
#include "recording/Fclass.h"
#include "res/Resource.h"
#include "support/DeviceWords.h"
#include "support/FakeIcuServer.h"
#include "support/FrameBuilder.h"
#include "support/SqliteTool.h"
#include "support/TempHome.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace fs = std::filesystem;

namespace
{

// The one recording of the folder, or an empty path.
fs::path RecordingIn(const fs::path& folder)
{
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".ecg")
            return e.path();
    return {};
}

} // namespace

class CrashRecordingTest : public mvtest::HomeTest
{
};

TEST_F(CrashRecordingTest, KilledDuringARecordingKeepsWhatWasRecorded)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    apptest::OwnDisplay display("1280x1024x24", false);
    ASSERT_TRUE(display.Ok());
    mvtest::FakeIcuServer server;
    server.Start();
    apptest::UseIcuServer(home->ConfigFile(), server.RequestPortText());
    // Twenty seconds of the device at its own pace.
    mvtest::FrameBuilder frames;
    const std::string stream = frames.DataFrames(320);

    const fs::path data = home->Root() / "home/.local/share/Mirovanta/Data";
    const fs::path db = data / "Ecg.db";
    const fs::path script = home->Root() / "record";
    mvtest::WriteFile(script, "wait\nwait\ncommand " + std::to_string(res::ID_RECORD_ECG) + "\n");
    pid_t pid = apptest::StartProgram(script);
    ASSERT_GT(pid, 0);

    // The pace starts when the program connects, so the device does not send a backlog at once.
    ASSERT_TRUE(mvtest::WaitUntil([&] { return server.StreamConnections() > 0; }, 30000));
    server.Play(stream, mvtest::FakeIcuServer::DevicePace());

    // Records reach the file while the recording runs: its length grows in steps of whole records.
    fs::path file;
    std::vector<uintmax_t> sizes;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end)
    {
        if (file.empty())
            file = RecordingIn(data);
        std::error_code ec;
        uintmax_t size = file.empty() ? 0 : fs::file_size(file, ec);
        if (!ec && size > 110000 && (sizes.empty() || size != sizes.back()))
            sizes.push_back(size);
        if (size >= 110000 + 16 * 1500)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const size_t queued = server.QueuedBytes();

    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_TRUE(apptest::WaitForExit(pid, status, std::chrono::seconds(10)));
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_FALSE(file.empty()) << "no recording was made";
    ASSERT_FALSE(sizes.empty()) << "no record reached the file";
    EXPECT_GE(sizes.size(), 5u) << "the file grew in a few large steps only";
    for (uintmax_t s : sizes)
        EXPECT_EQ((s - 110000) % 16, 0u) << s;

    const std::string killed = mvtest::ReadFile(file);
    ASSERT_GT(killed.size(), 110000u);
    const long long records = (long long)(killed.size() - 110000) / 16;
    // At most about a second of what the device had sent is missing.
    const long long sent =
        mvtest::Channel1Words(stream.substr(0, stream.size() - std::min(queued, stream.size())));
    EXPECT_GE(records, sent - 650) << "sent " << sent;
    const std::string id = mvtest::Sqlite(db, "SELECT ecg_ID FROM Ecg WHERE ecg_size IS NULL");
    ASSERT_FALSE(id.empty()) << mvtest::Sqlite(db, "SELECT * FROM Ecg");

    // The next start finishes the recording and ends on Exit.
    mvtest::WriteFile(script, "wait\nwait\ncommand " + std::to_string(ui::ID_APP_EXIT) + "\n");
    server.Stop();
    pid = apptest::StartProgram(script);
    ASSERT_GT(pid, 0);
    bool ended = apptest::EndWithin(pid, status, std::chrono::seconds(40));
    ASSERT_TRUE(ended) << "program did not end on Exit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::string finished = mvtest::ReadFile(file);
    ASSERT_EQ(finished.size(), 110000u + 16u * uint64_t(records));
    EXPECT_EQ(finished, killed.substr(0, finished.size()));
    EXPECT_EQ(finished.substr(0, 10), std::string("\xAA\xAA\xAA\xAA\x55\x55\x55\x55\x00\x02", 10));
    // The lead mode of the view (Goldberger II) in the recording block.
    EXPECT_EQ(finished.substr(691, 4), std::string("\x03\x00\x00\x00", 4));
    EXPECT_EQ(mvtest::Sqlite(db, "SELECT ecg_size FROM Ecg WHERE ecg_ID = " + id),
              std::to_string(finished.size()));
    Fclass f;
    ASSERT_TRUE(f.OpenForUpdate(file, 1));
    EXPECT_EQ(f.GetRecordCount(), records);
    f.Close();

    const std::string log = apptest::ProgramLog(home->Root());
    EXPECT_NE(log.find("Unfinished recording finished: " + file.string() + " (" + std::to_string(records) +
                       " records"),
              std::string::npos)
        << log;
}
