// The serial port list: the system's ports, the paths the settings name, probing, and the names.
#include "platform/serial/SerialPortList.h"
#include "platform/serial/SerialPorts.h"
#include "platform/ui/WinApp.h"
#include "support/PtyDevice.h"
#include "support/TempHome.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{

// Checks how the port list is put together from the system's ports and the paths in the settings,
// and how missing names are filled in. The fixture points one setting at a live pty and another at
// a path with no device, so a plain listing shows both and a probing one only the first. The
// settings have to be written before the list is built. Since the system's own ports differ from
// machine to machine, the tests look up their own paths with Find() and do not check the list's
// length.
class SerialPortListTest : public mvtest::HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        app = std::make_unique<ui::CWinApp>("Mirovanta-Ecg");
        app->SetRegistryKey("Talvo-Telemedicine");
        pty = std::make_unique<mvtest::PtyDevice>(home->Root() / "ttyECG");
        app->WriteProfileString("Options", mv::SerialPorts::SettingName(0), pty->Link().string());
        app->WriteProfileString("Options", mv::SerialPorts::SettingName(4),
                                (home->Root() / "ttyGone").string());
    }
    void TearDown() override
    {
        pty.reset();
        app.reset();
        HomeTest::TearDown();
    }

    // The result points into the given vector, so it is valid only while that vector lives and is
    // not changed; nullptr means the path is not listed.
    const SerialPortInfo* Find(const std::vector<SerialPortInfo>& ports, const std::string& path)
    {
        auto it = std::find_if(ports.begin(), ports.end(),
                               [&](const SerialPortInfo& p) { return p.strDevPath == path; });
        return it == ports.end() ? nullptr : &*it;
    }

    std::unique_ptr<ui::CWinApp> app;
    std::unique_ptr<mvtest::PtyDevice> pty;
};

} // namespace

TEST_F(SerialPortListTest, SettingsPathsJoinTheListAndProbingDropsWhatCannotOpen)
{
    std::vector<SerialPortInfo> all;
    ASSERT_NO_THROW(EnumerateSerialPorts(all, false));
    const SerialPortInfo* ecg = Find(all, pty->Link().string());
    ASSERT_NE(ecg, nullptr);
    EXPECT_EQ(ecg->strPortName, "ttyECG");
    EXPECT_EQ(ecg->strFriendlyName, "ttyECG");
    EXPECT_EQ(ecg->strPortDesc, "ttyECG");
    EXPECT_EQ(ecg->bUsbDevice, 0);
    // Without probing, a path from the settings is listed even though nothing exists there.
    EXPECT_NE(Find(all, (home->Root() / "ttyGone").string()), nullptr);
    // Each path once, even when a setting names a port the system lists.
    for (const SerialPortInfo& p : all)
        EXPECT_EQ(std::count_if(all.begin(), all.end(),
                                [&](const SerialPortInfo& q) { return q.strDevPath == p.strDevPath; }),
                  1);

    std::vector<SerialPortInfo> usable;
    EnumerateSerialPorts(usable, true);
    EXPECT_NE(Find(usable, pty->Link().string()), nullptr);
    EXPECT_EQ(Find(usable, (home->Root() / "ttyGone").string()), nullptr);

    // A port another program holds is not offered by the probe.
    const int held = ::open(pty->Link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The lock belongs to this open descriptor, not to the process, so the probe's own open
    // conflicts with it although both run in the same program.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    std::vector<SerialPortInfo> whileHeld;
    EnumerateSerialPorts(whileHeld, true);
    EXPECT_EQ(Find(whileHeld, pty->Link().string()), nullptr);
    ::close(held);
}

TEST(SerialPortNamesTest, EmptyNamesAreFilledFromThePortName)
{
    struct Case
    {
        std::string friendly, desc, wantFriendly, wantDesc;
    };
    // An empty friendly name takes the port name. An empty description takes the friendly name up
    // to " (" when that name ends in ")": "FT232R USB UART (ttyUSB0)" gives "FT232R USB UART". A
    // description that is already set is kept.
    const Case cases[] = {
        {"", "", "ttyUSB0", "ttyUSB0"},
        {"FT232R USB UART (ttyUSB0)", "", "FT232R USB UART (ttyUSB0)", "FT232R USB UART"},
        {"Modem (ttyACM0)", "Own text", "Modem (ttyACM0)", "Own text"},
        // " (" at the very start, or no ")" at the end: kept whole.
        {" (ttyUSB0)", "", " (ttyUSB0)", " (ttyUSB0)"},
        {"Adapter (ttyUSB0) v2", "", "Adapter (ttyUSB0) v2", "Adapter (ttyUSB0) v2"},
    };
    for (const Case& c : cases)
    {
        SerialPortInfo info;
        // The same for each case, so the differences come from the friendly name and description
        // alone.
        info.strPortName = "ttyUSB0";
        info.strFriendlyName = c.friendly;
        info.strPortDesc = c.desc;
        CompleteSerialPortNames(info);
        EXPECT_EQ(info.strFriendlyName, c.wantFriendly) << c.friendly;
        EXPECT_EQ(info.strPortDesc, c.wantDesc) << c.friendly;
    }
}
