// Serial device link against a pty: threaded open, slot rows, words, commands, pulled cable.
#include "recording/SerialDeviceLink.h"
#include "support/FakeIcuServer.h"
#include "support/FrameBuilder.h"
#include "support/PtyDevice.h"
#include "support/TempHome.h"

#include "platform/serial/SerialPorts.h"
#include "platform/ui/WinApp.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using mvtest::FrameBuilder;
using mvtest::WaitUntil;

namespace
{

// Holds every open thread before its open until Release(), as a port that is slow to open does.
class OpenGate
{
public:
    OpenGate()
    {
        // The hook belongs to the class, not to one link, and holds a pointer to this gate, so the
        // gate has to stay alive while an open thread is inside it.
        SerialDeviceLink::SetBeforeOpenHook(
            [this](int)
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // Counted before the wait, so Entered() already includes a thread that is still
                // held.
                ++m_entered;
                m_cv.notify_all();
                // Waiting gives up the mutex, which lets Release() and Entered() take it
                // meanwhile. The five seconds keep a test that fails early from hanging the thread
                // for good.
                m_cv.wait_for(lock, std::chrono::seconds(5), [this] { return m_open; });
            });
    }
    ~OpenGate()
    {
        // Let a held thread go first; removing the hook alone would leave it waiting until its
        // time runs out.
        Release();
        SerialDeviceLink::SetBeforeOpenHook(nullptr);
    }
    // The gate stays open from here on: later opens are still counted but pass without a wait.
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    int Entered()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entered;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_entered = 0;
    bool m_open = false;
};

// "Serial Interface" 3: kit port 2.
constexpr int kPort = 2;

class SerialLinkTest : public mvtest::HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        app = std::make_unique<ui::CWinApp>("Mirovanta-Ecg");
        app->SetRegistryKey("Talvo-Telemedicine");
        pty = std::make_unique<mvtest::PtyDevice>(home->Root() / "ttyECG");
        // The link finds its device through this setting, so it has to be written before a test
        // opens the port.
        app->WriteProfileString("Options", mv::SerialPorts::SettingName(kPort), pty->Link().string());
        link.SelectSlot(1);
    }
    void TearDown() override
    {
        link.Close(kPort);
        pty.reset();
        app.reset();
        HomeTest::TearDown();
    }

    // Polls the open as the view's timer does until it ends.
    bool Open()
    {
        pending = false;
        bool connected = link.OpenPortAsync(kPort, pending);
        WaitUntil(
            [&]
            {
                // Call again only while an attempt is pending. Once a failed attempt has ended,
                // another call would start a new open and hide the failure.
                if (!connected && pending)
                    connected = link.OpenPortAsync(kPort, pending);
                return connected || !pending;
            });
        // False stands for a failed open as well as for one that did not end within the wait.
        return connected;
    }

    // Gathers up to n words over several polls. A false "got" means that no word is ready yet, so
    // the poll ends and the next one goes on; after the timeout the words read so far are
    // returned, which may be fewer than n.
    std::vector<uint16_t> ReadWords(size_t n, int timeoutMs = 3000)
    {
        std::vector<uint16_t> words;
        WaitUntil(
            [&]
            {
                bool got = true;
                while (got && words.size() < n)
                {
                    const uint16_t w = link.ReadDeviceWord(got);
                    if (got)
                        words.push_back(w);
                }
                return words.size() >= n;
            },
            timeoutMs);
        return words;
    }

    std::unique_ptr<ui::CWinApp> app;
    std::unique_ptr<mvtest::PtyDevice> pty;
    SerialDeviceLink link;
    bool pending = false;
};

} // namespace

TEST(SerialPortsTest, PortNumberMapsToTheDevicePathOfItsSetting)
{
    // The setting's name counts from 1 and the device path from 0: port 2 gives "SerialDevice3"
    // but "/dev/ttyS2".
    EXPECT_EQ(mv::SerialPorts::SettingName(2), "SerialDevice3");
    EXPECT_EQ(mv::SerialPorts::DevicePath(2), "/dev/ttyS2");
    EXPECT_EQ(mv::SerialPorts::BytesWaiting(-1), -1);
    // kMaxPorts itself is already out of range, and the refusal is -1.
    EXPECT_EQ(mv::SerialPorts::Open(mv::SerialPorts::kMaxPorts, 2048, 2048), -1);
}

TEST_F(SerialLinkTest, OpensOnItsThreadThenReadsWordsAndSendsCommands)
{
    ASSERT_TRUE(Open());
    EXPECT_FALSE(pending);
    const SerialSlotRow& row = SerialDeviceLink::SlotRow(1);
    EXPECT_EQ(row.connected, 1);
    EXPECT_EQ(row.failed, 0);
    EXPECT_EQ(row.busy, 0);
    EXPECT_EQ(row.port, kPort);
    EXPECT_FALSE(link.CheckCarrier());
    // The line as the device sees it: 115200 baud, 8 data bits, no parity, one stop bit, RTS/CTS.
    termios line{};
    ASSERT_TRUE(pty->TerminalSettings(line));
    EXPECT_EQ(cfgetispeed(&line), speed_t(B115200));
    EXPECT_EQ(cfgetospeed(&line), speed_t(B115200));
    // The mask keeps the parity and second stop bit flags in the comparison, so this also proves
    // that both are off.
    EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), tcflag_t(CS8 | CRTSCTS));

    // Starts true so that the check shows the read itself clearing it: the device has sent nothing
    // yet.
    bool got = true;
    link.ReadByte(got);
    EXPECT_FALSE(got);

    link.SendDeviceCommand(DeviceCommand::RangeCharacter(2));
    link.SendDeviceCommand(DeviceCommand::kAllTraces);
    EXPECT_EQ(pty->Read(2000, 4), "\\2\\A");

    FrameBuilder fb;
    fb.SetCounter(4094);
    std::vector<uint16_t> expected;
    std::string bytes;
    for (auto w : {fb.DataWords(), fb.StatusWords(7, 8, 9), fb.DataWords(), fb.EventWords(1),
                   fb.DataWords(mvtest::DataFrameSpec::With(2, false, true))})
    {
        // The words and their encoded bytes are built side by side. All five frames then go out in
        // one write, so the reader has to find the frame borders itself.
        expected.insert(expected.end(), w.begin(), w.end());
        bytes += FrameBuilder::Encode(w);
    }
    ASSERT_TRUE(pty->Write(bytes));
    EXPECT_EQ(ReadWords(expected.size()), expected);
}

TEST_F(SerialLinkTest, MissingDeviceFailsAndTheNextTickTriesAgain)
{
    app->WriteProfileString("Options", mv::SerialPorts::SettingName(kPort),
                            (home->Root() / "no-such-tty").string());
    EXPECT_FALSE(Open());
    EXPECT_FALSE(pending);
    // The failed mark does not block the row: the second Open() below succeeds without selecting
    // the slot again.
    EXPECT_EQ(SerialDeviceLink::SlotRow(1).failed, 1);
    EXPECT_TRUE(link.CheckCarrier());

    // The device appears: the next open finds it.
    app->WriteProfileString("Options", mv::SerialPorts::SettingName(kPort), pty->Link().string());
    EXPECT_TRUE(Open());
}

TEST_F(SerialLinkTest, SecondOpenWhileTheThreadRunsStartsNothing)
{
    SerialSlotRow& row = SerialDeviceLink::SlotRow(1);
    // Stands in for a running open thread without starting one.
    row.busy = 1;
    pending = false;
    EXPECT_FALSE(link.OpenPortAsync(kPort, pending));
    EXPECT_FALSE(pending);
    // Still -1, so the refused call did not claim the row for this port.
    EXPECT_EQ(row.port, -1);
    // The row is shared by the whole class and outlives this test; left busy, it would make later
    // opens on slot 1 start nothing.
    row.busy = 0;
}

TEST_F(SerialLinkTest, WithoutASlotNothingOpens)
{
    SerialDeviceLink other;
    other.SelectSlot(4);
    // Slot 4 is refused and leaves the link with no slot at all.
    EXPECT_EQ(other.Slot(), -1);
    // Starts true to show that the call itself clears it; a poller would otherwise wait for an
    // open that does not exist.
    bool p = true;
    EXPECT_FALSE(other.OpenPortAsync(kPort, p));
    EXPECT_FALSE(p);
}

TEST_F(SerialLinkTest, PulledCableIsSeenAndTheReopenedLinkReadsAgain)
{
    ASSERT_TRUE(Open());
    pty->Close();
    // The loss may take a moment to show, hence the polling. Once it is reported, the row no
    // longer counts as connected either.
    EXPECT_TRUE(WaitUntil([&] { return link.CheckCarrier(); }));
    EXPECT_EQ(SerialDeviceLink::SlotRow(1).connected, 0);

    pty->Recreate();
    // The old port has to be given up before the new open, even though its device is already gone.
    link.Close(kPort);
    EXPECT_EQ(link.Port(), -1);
    ASSERT_TRUE(Open());
    EXPECT_FALSE(link.CheckCarrier());
    FrameBuilder fb;
    ASSERT_TRUE(pty->Write(fb.Data()));
    EXPECT_EQ(ReadWords(64).size(), 64u);
}

TEST_F(SerialLinkTest, WritesNeverBlockWhenTheDeviceDoesNotRead)
{
    ASSERT_TRUE(Open());
    // The device reads nothing: the line fills, then the transmit queue; then bytes are refused.
    int refused = 0;
    // Ends at the first refusal, so the count is 0 or 1. The upper bound ends the loop if nothing
    // is refused.
    for (int i = 0; i < 200000 && refused == 0; ++i)
        if (mv::SerialPorts::PutByte(kPort, 'x') < 0)
            ++refused;
    EXPECT_EQ(refused, 1);
    // With the queue full, this send has to return as well instead of waiting for room.
    link.SendByte('y');
    // What was queued goes out once the device reads again.
    EXPECT_FALSE(pty->Read(2000, 1).empty());
}

TEST_F(SerialLinkTest, StoppingDuringAnOpenClosesThePortWhenTheOpenEnds)
{
    SerialSlotRow& row = SerialDeviceLink::SlotRow(1);
    // Declared inside the test so that it is destroyed, and a held thread released, before
    // TearDown() closes the link.
    OpenGate gate;
    pending = false;
    EXPECT_FALSE(link.OpenPortAsync(kPort, pending));
    EXPECT_TRUE(pending);
    // Only now is the thread surely inside its open, so the stop below falls in the middle of it.
    ASSERT_TRUE(WaitUntil([&] { return gate.Entered() == 1; }));

    // Monitoring stops as the view stops it: the slot selected again, then the port closed.
    link.SelectSlot(1);
    link.Close(kPort);
    // Close() returned without waiting: the thread is still held at the gate, so the row stays
    // busy.
    EXPECT_EQ(row.busy, 1);
    gate.Release();
    // The thread clears busy when it is done; checking the port earlier could catch the open
    // halfway.
    ASSERT_TRUE(WaitUntil([&] { return row.busy == 0; }));
    EXPECT_FALSE(mv::SerialPorts::IsOpen(kPort));
    // The given-up attempt reports nothing.
    EXPECT_EQ(row.connected, 0);
    EXPECT_EQ(row.failed, 0);
}

TEST_F(SerialLinkTest, RowReusedDuringAnOpenWaitsForItsThreadAndDiscardsItsResult)
{
    SerialSlotRow& row = SerialDeviceLink::SlotRow(1);
    OpenGate gate;
    pending = false;
    EXPECT_FALSE(link.OpenPortAsync(kPort, pending));
    ASSERT_TRUE(WaitUntil([&] { return gate.Entered() == 1; }));

    // Monitoring restarts while the first open still runs: no second thread, no wait on the GUI thread.
    link.SelectSlot(1);
    pending = false;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.OpenPortAsync(kPort, pending));
    // A held thread may stay at the gate for five seconds, so a call that waited for it would far
    // exceed 100 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    // The running open belongs to the earlier selection, so the caller is not told to wait for it.
    EXPECT_FALSE(pending);
    EXPECT_EQ(gate.Entered(), 1);

    gate.Release();
    ASSERT_TRUE(WaitUntil([&] { return row.busy == 0; }));
    EXPECT_EQ(row.connected, 0);
    EXPECT_FALSE(mv::SerialPorts::IsOpen(kPort));

    // The next tick's open is the row's own and works.
    ASSERT_TRUE(Open());
    // One entry from the discarded open and one from this one, which the open gate let straight
    // through.
    EXPECT_EQ(gate.Entered(), 2);
    link.SendDeviceCommand(DeviceCommand::kAllTraces);
    EXPECT_EQ(pty->Read(2000, 2), "\\A");
}
