// The real program monitors through the fake ICU server, which goes away mid-stream and comes back:
// the heart rate gives way to "-" and the caption tells the lost link, until samples come again.
#include "ProgramRun.h"
#include "res/Resource.h"
#include "support/FakeIcuServer.h"
#include "support/FrameBuilder.h"
#include "support/TempHome.h"

#include <chrono>
#include <string>

namespace fs = std::filesystem;

namespace
{

// Red pixels (the heart rate's colour) in the header band of a view picture.
long HeaderRed(const fs::path& file)
{
    apptest::Picture p;
    if (!p.Load(file))
        return -1;
    long n = 0;
    for (unsigned y = 0; y < 80 && y < p.height; ++y)
        for (unsigned x = 0; x < p.width; ++x)
            n += p.At(int(x), int(y)) == 0xFF0000 ? 1 : 0;
    return n;
}

std::string Waits(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "wait\n";
    return s;
}

} // namespace

class LiveLinkShowTest : public mvtest::HomeTest
{
};

TEST_F(LiveLinkShowTest, ALostServerShowsNoHeartRateAndTheLostLinkUntilItComesBack)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    apptest::OwnDisplay display("1280x1024x24", false);
    ASSERT_TRUE(display.Ok());
    mvtest::FakeIcuServer server;
    server.Start();
    apptest::UseIcuServer(home->ConfigFile(), server.RequestPortText());
    // 120 bpm: a pulse every 250 samples.
    mvtest::FrameBuilder frames;
    frames.sample = [](int channel, long n) { return channel == 1 && n % 250 < 8 ? 2048 + 1200 : 2048; };

    // The probe takes a step every half second; the pictures mark the moments the server follows.
    const fs::path live = fs::path(MIROVANTA_ARTEFACTS) / "mirovanta-link-live.png";
    const fs::path lost = fs::path(MIROVANTA_ARTEFACTS) / "mirovanta-link-lost.png";
    const fs::path back = fs::path(MIROVANTA_ARTEFACTS) / "mirovanta-link-back.png";
    for (const fs::path& p : {live, lost, back})
        fs::remove(p);
    const fs::path script = home->Root() / "probe";
    const std::string monitor = "command " + std::to_string(res::ID_MONITOR_ECG) + "\n";
    mvtest::WriteFile(script, "wait\nwait\n" + monitor + Waits(14) + "viewshot " + live.string() + "\n" +
                                  Waits(12) + "viewshot " + lost.string() + "\n" + Waits(30) + "viewshot " +
                                  back.string() + "\n" + monitor + "command " +
                                  std::to_string(ui::ID_APP_EXIT) + "\n");
    const pid_t pid = apptest::StartProgram(script);
    ASSERT_GT(pid, 0);
    // A step that fails below leaves no program behind.
    struct Reaper
    {
        pid_t pid;
        bool ended = false;
        ~Reaper()
        {
            if (!ended)
                apptest::Stop(pid);
        }
    } reaper{pid};

    ASSERT_TRUE(mvtest::WaitUntil([&] { return server.StreamConnections() > 0; }, 30000));
    server.Play(frames.DataFrames(320), mvtest::FakeIcuServer::DevicePace());
    ASSERT_TRUE(mvtest::WaitUntil([&] { return fs::exists(live); }, 30000));
    // Gone mid-stream.
    server.Stop();
    ASSERT_TRUE(mvtest::WaitUntil([&] { return fs::exists(lost); }, 30000));
    server.Start();
    const bool reconnected = mvtest::WaitUntil([&] { return server.StreamConnections() > 1; }, 12000);
    if (reconnected)
        server.Play(frames.DataFrames(320), mvtest::FakeIcuServer::DevicePace());

    int status = 0;
    const bool ended = apptest::EndWithin(pid, status, std::chrono::seconds(60));
    reaper.ended = true;
    server.Stop();
    ASSERT_TRUE(ended) << "program did not end on Exit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(reconnected);

    // The heart rate in red while samples arrive; a lone "-" has far fewer red pixels.
    const long redLive = HeaderRed(live), redLost = HeaderRed(lost), redBack = HeaderRed(back);
    EXPECT_GT(redLive, 2 * redLost) << redLive << " " << redLost;
    EXPECT_GT(redBack, 2 * redLost) << redBack << " " << redLost;

    const std::string log = apptest::ProgramLog(home->Root());
    const size_t lostAt = log.find("no sample from the device for 4 s, the link is lost");
    ASSERT_NE(lostAt, std::string::npos) << log;
    EXPECT_NE(log.find("samples arrive again", lostAt), std::string::npos) << log;
}
