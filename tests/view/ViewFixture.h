// The ECG view tests' fixture: a repository under the test's home, the recording sound sink, and the
// device peers (fake ICU server, pty) behind one interface.
#pragma once

#include "platform/LogFile.h"
#include "platform/sound/Sound.h"
#include "platform/ui/WinApp.h"
#include "support/DeviceWords.h"
#include "support/FakeIcuServer.h"
#include "support/FrameBuilder.h"
#include "support/PtyDevice.h"
#include "support/TempHome.h"
#include "support/ViewFixture.h"
#include "view/EcgAppState.h"
#include "view/EcgView.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace viewtest
{

// The far end of the view's device link.
class DevicePeer
{
public:
    virtual ~DevicePeer() = default;
    virtual const char* Name() const = 0;
    // Points the application state and the settings at this peer.
    virtual void Configure(ui::CWinApp& app, CEcgAppState& state) = 0;
    virtual bool Send(const std::string& bytes) = 0;
    // Every byte the view has sent so far.
    virtual std::string Commands() = 0;
    // Pulls the cable / closes the stream; Replug makes the device reachable again.
    virtual void Unplug() = 0;
    virtual void Replug() = 0;
    // True once everything sent has left the peer.
    virtual bool Drained() = 0;
};

enum class Link
{
    Tcp,
    Serial,
};

class TcpPeer : public DevicePeer
{
public:
    TcpPeer() { server.Start(); }
    ~TcpPeer() override { server.Stop(); }
    const char* Name() const override { return "Tcp"; }
    void Configure(ui::CWinApp& app, CEcgAppState& state) override;
    bool Send(const std::string& bytes) override;
    std::string Commands() override { return server.ReceivedCommands(); }
    void Unplug() override { server.CloseStreamClient(); }
    void Replug() override {}
    bool Drained() override { return server.QueuedBytes() == 0; }

    static constexpr const char* kLabel = "Bed-7";
    mvtest::FakeIcuServer server;
};

class SerialPeer : public DevicePeer
{
public:
    explicit SerialPeer(const std::filesystem::path& link) : pty(link) {}
    const char* Name() const override { return "Serial"; }
    void Configure(ui::CWinApp& app, CEcgAppState& state) override;
    bool Send(const std::string& bytes) override { return pty.Write(bytes); }
    std::string Commands() override;
    void Unplug() override { pty.Close(); }
    void Replug() override { pty.Recreate(); }
    bool Drained() override { return true; }

    // "Serial Interface" 3: port 2 of the serial port table.
    static constexpr int kInterface = 3;
    mvtest::PtyDevice pty;

private:
    std::string m_received;
};

// Private home, settings, a fresh repository database, the daily log and the sound sink.
class ViewTest : public ViewFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Calls the monitor timer until cond holds; false when timeoutMs passed first.
    bool TickUntil(TestView& view, const std::function<bool()>& cond, int timeoutMs = 8000);
    // Starts monitoring and ticks until the link is connected and the first commands arrived.
    bool StartMonitoring(TestView& view, DevicePeer& peer);
    // Sends the bytes in pieces and ticks until the view has taken all their channel-1 samples.
    bool Feed(TestView& view, DevicePeer& peer, const std::string& bytes, int timeoutMs = 15000);

    // Runs the sqlite3 tool on the repository database.
    std::string Sqlite(const std::string& sql) const;
    // Adds a patient row with the given number.
    void AddPatient(int id, const std::string& name, const std::string& birth = "",
                    const std::string& ascno = "");
    std::string LogText() const;
    // Waits until no tone thread runs for the device.
    bool WaitSilent(int device = 0, int timeoutMs = 5000);

    std::filesystem::path repo;
    std::filesystem::path db;
    std::unique_ptr<CLogFile> log;
    mv::sound::RecordingSink sink{0.01};
};

// A view test against the ICU server stand-in: the peer is made before each test; the view and the peer
// end after it.
class TcpViewTest : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        peer = std::make_unique<TcpPeer>();
    }
    void TearDown() override
    {
        view.reset();
        peer.reset();
        ViewTest::TearDown();
    }

    std::unique_ptr<TcpPeer> peer;
    std::unique_ptr<TestView> view;
    mvtest::FrameBuilder frames;
};

// Frames whose channel-1 words number exactly samples; the last frame is filled up with text words.
std::string SampleFrames(mvtest::FrameBuilder& builder, long samples, int range = 2);

// A channel-1 signal with a 16 ms pulse every period samples on a flat baseline.
std::function<int(int, long)> PacedSignal(int period);

using mvtest::Channel1Words;

// The records of an .ecg file, read from its bytes.
std::vector<EcgRecord> ReadRecords(const std::filesystem::path& file);

// The warning of a recording shorter than 20 s.
std::string ShortRecordingWarning(int seconds);
// The warning of a recording that got no record at all, and was therefore removed.
std::string NoDataRecordingWarning();

} // namespace viewtest
