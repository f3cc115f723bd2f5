// The ECG view test fixture: clocks, repository, peers and stream helpers.
#include "ViewFixture.h"

#include "platform/Dao.h"
#include "platform/serial/SerialPorts.h"
#include "recording/DeviceStreamClient.h"
#include "repodata/RepositoryDatabase.h"
#include "support/SqliteTool.h"
#include "view/AcousticBeat.h"

#include <cstdio>
#include <thread>

namespace fs = std::filesystem;

namespace viewtest
{

// Reads m_nMobileService, so a test that wants the mobile service sets it in state before this
// call. The peer's constructor has already started the server, which is why its port can be asked
// for here.
void TcpPeer::Configure(ui::CWinApp& app, CEcgAppState& state)
{
    state.m_nComMode = 1;
    state.m_nComByName = 1;
    state.m_strServerIP = "127.0.0.1";
    state.m_strServerPort = server.RequestPortText();
    state.m_strServerLabel[0] = kLabel;
    // With the mobile service the port request goes by HTTP.
    if (state.m_nMobileService)
    {
        server.SetVariant(mvtest::FakeIcuServer::Variant::Http);
        app.WriteProfileString("Options", DeviceStreamClient::kAccessValueEntry, "k3Y9zQ");
    }
}

// Reports success as soon as the server has the bytes. Whether they have gone out is Drained's
// question, which looks at the server's queue.
bool TcpPeer::Send(const std::string& bytes)
{
    server.Play(bytes);
    return true;
}

void SerialPeer::Configure(ui::CWinApp& app, CEcgAppState& state)
{
    state.m_nComMode = 0;
    // The "Serial Interface" setting counts from 1 and the port table from 0, so interface 3
    // writes the name of port 2.
    app.WriteProfileString("Options", mv::SerialPorts::SettingName(kInterface - 1), pty.Link().string());
    app.WriteProfileInt("Options", "Serial Interface", kInterface);
}

std::string SerialPeer::Commands()
{
    // A read takes the bytes out of the pty, so each call appends the new ones to what came
    // before. StartMonitoring can then wait for four bytes even when they arrive in two reads.
    m_received += pty.Read(20, size_t(1) << 20);
    return m_received;
}

// The base fixture runs first because home and app, used below, belong to it. A failed ASSERT
// leaves only this function: a derived SetUp goes on with its own lines, though the test body is
// then skipped.
void ViewTest::SetUp()
{
    ViewFixture::SetUp();
    repo = home->Root() / "repo";
    fs::create_directories(repo);
    app->WriteProfileString("Options", "Repository Path", repo.string());
    db = repository::DatabaseFile(repo.string());
    ASSERT_TRUE(repository::CreateRepositoryDatabase(db));
    ASSERT_TRUE(repository::UpgradeRepositoryDatabase(db));
    fs::create_directories(home->Root() / "logs");
    log = std::make_unique<CLogFile>(home->Root() / "logs");
    ASSERT_TRUE(log->IsOpen());
    mv::SetAppLog(log.get(), 0);
    mv::sound::SetSink(&sink);
}

void ViewTest::TearDown()
{
    // Tone threads must have ended before the sink is taken away. EXPECT rather than ASSERT lets
    // the rest of the teardown run when one does not end in time.
    for (int d = 0; d < AcousticBeat::kRows; ++d)
    {
        AcousticBeat::Stop(d);
        EXPECT_TRUE(WaitSilent(d));
    }
    mv::sound::SetSink(nullptr);
    // The application holds a bare pointer to the log, so it is cleared before the log is
    // destroyed.
    mv::SetAppLog(nullptr, 0);
    log.reset();
    ViewFixture::TearDown();
}

bool ViewTest::TickUntil(TestView& view, const std::function<bool()>& cond, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        // The tick comes before the check and the check before the deadline, so even a timeout of
        // 0 gives one tick, and a condition met on a late last tick still counts.
        view.OnTimer(CEcgView::kMonitorTimer);
        if (cond())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool ViewTest::StartMonitoring(TestView& view, DevicePeer& peer)
{
    view.OnMonitorEcg();
    // Both halves are needed: a connected link alone does not show that the view's commands
    // reached the peer. Commands is not asked before the link is up.
    return TickUntil(view, [&] { return view.m_bConnected && peer.Commands().size() >= 4; });
}

bool ViewTest::Feed(TestView& view, DevicePeer& peer, const std::string& bytes, int timeoutMs)
{
    // Taken before the first piece goes out and counted from the present value, so feeds can
    // follow each other: with the counter at 100 and 32 channel-1 words, the target is 132.
    const long long target = view.m_nSampleCounter + Channel1Words(bytes);
    // Pieces small enough for a pty's buffer; every piece is read before the next is written.
    constexpr size_t kPiece = 4096;
    for (size_t pos = 0; pos < bytes.size(); pos += kPiece)
    {
        if (!peer.Send(bytes.substr(pos, kPiece)))
            return false;
        // The result is not looked at: if the peer has not drained in 2 s, the sample count at the
        // end decides. A serial peer always reports drained, so there this is a single tick.
        TickUntil(
            view, [&] { return peer.Drained(); }, 2000);
        view.OnTimer(CEcgView::kMonitorTimer);
    }
    // The wait ends at or beyond the target, and the second comparison then refuses a surplus, so
    // lost and extra samples both give false.
    return TickUntil(
               view, [&] { return view.m_nSampleCounter >= target; }, timeoutMs) &&
           view.m_nSampleCounter == target;
}

std::string ViewTest::Sqlite(const std::string& sql) const
{
    return mvtest::Sqlite(db, sql);
}

void ViewTest::AddPatient(int id, const std::string& name, const std::string& birth, const std::string& ascno)
{
    mv::dao::Database d = mv::dao::Database::Open(db);
    // An empty birth date is passed as an empty Value, not as an empty string; ascno is passed as
    // it is.
    mv::dao::Value birthValue = birth.empty() ? mv::dao::Value{} : mv::dao::Value{birth};
    d.Execute(
        "INSERT INTO Patient (patient_ID, pname, pbirthdate, ascno, pgender, pspecies, olastname, dcmpid) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {int64_t(id), name, birthValue, ascno, std::string("male"), std::string("Canine"),
         std::string("Owner"), std::string("DCM-") + std::to_string(id)});
}

std::string ViewTest::LogText() const
{
    return mvtest::ReadFile(log->FileName());
}

bool ViewTest::WaitSilent(int device, int timeoutMs)
{
    AcousticBeat::Row* row = AcousticBeat::RowOf(device);
    // A device without a row counts as silent.
    return !row || mvtest::WaitUntil([row] { return !row->running.load(); }, timeoutMs);
}

std::string SampleFrames(mvtest::FrameBuilder& builder, long samples, int range)
{
    std::string out;
    // The builder carries the channel order from frame to frame and from call to call, so the
    // first channel is asked anew each time. With 40 samples and a channel-1 start, the first
    // frame takes 32. The next starts with the other channel and has 8 to carry, so 62 - 16 = 46
    // text characters fill it up.
    while (samples > 0)
    {
        // Frames alternate their first channel; a frame that starts with channel 1 holds one more of it.
        const bool startsWithChannel1 = builder.LastChannel() != 0;
        const long full = startsWithChannel1 ? 32 : 31;
        mvtest::DataFrameSpec frameShape;
        frameShape.range = range;
        if (samples < full)
            frameShape.text =
                std::string(size_t(startsWithChannel1 ? 64 - 2 * samples : 62 - 2 * samples), 'x');
        out += builder.Data(frameShape);
        samples -= std::min(samples, full);
    }
    return out;
}

std::function<int(int, long)> PacedSignal(int period)
{
    return [period](int channel, long n)
    {
        // With a period of 400, samples 0 to 7, 400 to 407 and so on are raised by 1200. The
        // period must not be 0, as it is a divisor.
        if (channel == 1 && n % period < 8)
            return 2048 + 1200;
        return 2048;
    };
}

std::vector<EcgRecord> ReadRecords(const fs::path& file)
{
    const std::string bytes = mvtest::ReadFile(file);
    std::vector<EcgRecord> out;
    auto u32 = [&](size_t at)
    {
        // Each byte is made unsigned before it is widened; otherwise one of 0x80 or more could
        // spread its sign over the higher bytes.
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    // Records of 16 bytes start at offset 110000. An incomplete last record is left out, and a
    // file that ends before the first one gives an empty vector.
    for (size_t at = 110000; at + 16 <= bytes.size(); at += 16)
    {
        EcgRecord r;
        for (int c = 0; c < 3; ++c)
            r.channel[size_t(c)] = u32(at + 4 * size_t(c));
        // The code is signed: the bytes 9C FF read as 0xFF9C, which is -100.
        r.code = int16_t(uint16_t(uint8_t(bytes[at + 12]) | uint8_t(bytes[at + 13]) << 8));
        r.value = uint16_t(uint8_t(bytes[at + 14]) | uint8_t(bytes[at + 15]) << 8);
        out.push_back(r);
    }
    return out;
}

std::string ShortRecordingWarning(int seconds)
{
    return "Warning: the length of this ECG (" + std::to_string(seconds) +
           " sec.) is insufficient for a diagnostic read. Please try again.";
}

std::string NoDataRecordingWarning()
{
    return "Warning: no ECG data arrived from the device, so nothing was recorded. Please check the "
           "connection "
           "to the device and try again.";
}

} // namespace viewtest
