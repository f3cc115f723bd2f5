// Recording end to end through the fake ICU server: file name, header, records, time limits, the row
// in the repository, the short-recording warning, the device button and System Info.
#include "ViewFixture.h"

#include "dsp/DSP_FilterBank.h"
#include "platform/ui/CmdTarget.h"
#include "res/Resource.h"

#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;
using mvtest::DataFrameSpec;
using mvtest::FrameBuilder;
using mvtest::WaitUntil;
using namespace std::chrono_literals;

namespace viewtest
{
namespace
{

// Runs a view against a fake ICU server and checks what a recording leaves behind: the bytes of
// the file, its row in the Ecg table, the warning boxes and the log. Prepare comes first in each
// test that talks to the device, after the rows and settings that must be there when the view is
// built. Connected then ticks the view until the device has been spoken to, and Feed passes it
// made-up samples. OnRecordEcg and OnMonitorEcg are toggles, so the same call starts and later
// ends a recording or the monitoring.
class RecordTest : public TcpViewTest
{
protected:
    void Prepare()
    {
        // The peer's settings have to be in place before the view is built, because the view takes
        // its settings during construction.
        peer->Configure(*app, *state);
        view = MakeView();
    }
    bool Connected()
    {
        // Four command characters are the start-up exchange. SystemInfoTest relies on that number
        // when it skips the first four to find its own questions.
        return TickUntil(*view, [&] { return view->m_bConnected && peer->Commands().size() >= 4; });
    }
    // Records while idle: monitoring and recording start together.
    void StartRecordingFromIdle()
    {
        view->OnRecordEcg();
        // Both flags are set by the call itself, before the connection stands, so a recording can
        // be running while no sample has come in yet.
        ASSERT_TRUE(view->m_bMonitoring);
        ASSERT_TRUE(view->m_bRecording);
        ASSERT_TRUE(Connected());
    }
    // Asks the database directly instead of the view, so the count covers what was really stored.
    long long EcgRows() { return std::atoll(Sqlite("SELECT COUNT(*) FROM Ecg").c_str()); }
};

// A sine plus a repeating scatter of -100 to 100, fixed by n alone so that the expected records
// can be computed again. Values stay within 1048 to 3048. For n = 0 the result is 2048 + 0 + 0 -
// 100 = 1948, for n = 1 it is 2048 + 27 + 37 - 100 = 2012.
int Channel1Signal(long n)
{
    return 2048 + int(900 * std::sin(double(n) * 0.031)) + int(n * 37 % 201) - 100;
}
// Differs from channel 1 in height, speed and scatter, so swapped channels cannot pass the
// comparison. It starts at 2048 + 700 + 0 - 48 = 2700 and stays within 1300 to 2796.
int Channel2Signal(long n)
{
    return 2048 + int(700 * std::cos(double(n) * 0.017)) + int(n * 53 % 97) - 48;
}

TEST_F(RecordTest, NamesTheFileByTheRuleAndWritesHeaderRecordsAndRow)
{
    AddPatient(12, "Rex^Max", "2019-05-04 00:00:00", "ACC-7");
    // With 344 as the highest number in the table, the new recording must become 345.
    Sqlite("INSERT INTO Ecg (ecg_ID, patient_ID) VALUES (344, 1)");
    Prepare();
    view->m_patientId = view->GetPatient(12);
    ASSERT_EQ(view->m_patientId, 12);
    // The clock is set by hand because its time goes into both the file name and the ecg_date
    // column.
    view->SetWall(mv::DateTime{2024, 3, 2, 14, 5, 9});

    StartRecordingFromIdle();
    // The caret of the name becomes an underscore, patient 12 is padded to four digits and
    // recording 345 to five, then date and time follow.
    const fs::path expectedPath = repo / "Rex_Max_0012_00345_20240302_140509.ecg";
    EXPECT_EQ(view->m_ecgId, 345);
    EXPECT_EQ(view->m_ecgPath, expectedPath.string());
    EXPECT_EQ(view->m_strPatientTexts[0], "Rex_Max");
    EXPECT_TRUE(fs::exists(expectedPath));

    constexpr long kSamples = 2617;
    // Counters 4094, 4095, 0, 1, ...: the wrap is in order, so no marker comes between the records.
    frames.SetCounter(4093);
    frames.sample = [](int channel, long n) { return channel == 1 ? Channel1Signal(n) : Channel2Signal(n); };
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, kSamples)));

    // The warning names whole seconds: 2617 samples of 0.002 s are 5.234 s, cut to 5. It is
    // announced first because the box appears inside OnRecordEcg.
    boxes.Expect(ShortRecordingWarning(5));
    view->OnRecordEcg();
    EXPECT_FALSE(view->m_bRecording);
    EXPECT_TRUE(view->m_bMonitoring);
    EXPECT_EQ(view->m_nLastRecordedId, 345);
    // The list holds each pause since the view was built, so starting and stopping together took a
    // single one of 100 ms.
    EXPECT_EQ(view->pauses, std::vector<int>{100});

    // Header: magic, version 2, a zero patient block, the lead mode in the recording block, zero comments.
    const std::string bytes = mvtest::ReadFile(expectedPath);
    // A header of 110000 bytes and 16 bytes a record: 110000 + 41872 = 151872.
    ASSERT_EQ(bytes.size(), 110000u + 16u * kSamples);
    // The explicit length is needed because the text contains a zero byte; without it the string
    // would end after eight bytes.
    EXPECT_EQ(bytes.substr(0, 10), std::string("\xAA\xAA\xAA\xAA\x55\x55\x55\x55\x00\x02", 10));
    EXPECT_EQ(bytes.substr(691, 4), std::string("\x03\x00\x00\x00", 4));
    size_t nonZero = 0;
    // Skips the ten bytes and the four-byte field compared above; the rest of the header must be
    // zero. Counting first gives one failure instead of one for each wrong byte.
    for (size_t i = 10; i < 110000; ++i)
        if (bytes[i] != 0 && (i < 691 || i >= 695))
            ++nonZero;
    EXPECT_EQ(nonZero, 0u);

    // Records: lead II of channel 1, leads I and III of the channel-2 word before it, through the
    // baseline filters and times the factor 1.25 of range 2.
    DSP_FilterBank bank1, bank2, bank3;
    double lead1 = 0, lead3 = 0;
    std::vector<EcgRecord> expected;
    for (long n = 0; n < kSamples; ++n)
    {
        const double c1 = Channel1Signal(n) / 2.0;
        const double x = bank1.Step(c1);
        EcgRecord r;
        // The product is formed in double and narrowed once. The comparison below is exact, so
        // another order of rounding could make it fail.
        r.SetChannel(0, float(-x * 1.25));
        r.SetChannel(1, float(lead1));
        r.SetChannel(2, float(lead3));
        expected.push_back(r);
        const double c2 = Channel2Signal(n) / 2.0;
        lead1 = bank2.Step(c2) * 1.25;
        lead3 = bank3.Step(-c1 - c2) * 1.25;
    }
    const std::vector<EcgRecord> records = ReadRecords(expectedPath);
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < records.size(); ++i)
        ASSERT_EQ(records[i], expected[i]) << "record " << i;

    // The row, seen from outside.
    EXPECT_EQ(Sqlite("SELECT patient_ID, ecg_date, ecg_size, ascno FROM Ecg WHERE ecg_ID = 345"),
              "12|2024-03-02 14:05:09|" + std::to_string(bytes.size()) + "|ACC-7");

    // Stopping monitoring shows the recording just made.
    view->OnMonitorEcg();
    EXPECT_FALSE(view->m_bMonitoring);
    EXPECT_TRUE(view->m_bEcgOpen);
    EXPECT_EQ(view->m_ecgId, 345);
    EXPECT_EQ(view->m_ecgPath, expectedPath.string());
    EXPECT_EQ(view->m_ecgFile.GetRecordCount(), kSamples);
    EXPECT_TRUE(view->m_hScrollBar.enabled);
}

TEST_F(RecordTest, MonitoringWithoutRecordingLeavesTheViewEmpty)
{
    Prepare();
    view->OnMonitorEcg();
    ASSERT_TRUE(Connected());
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 500)));
    // The second call ends the monitoring. As nothing was recorded, there is no file to open and
    // no row to find.
    view->OnMonitorEcg();
    EXPECT_FALSE(view->m_bEcgOpen);
    EXPECT_TRUE(view->m_ecgPath.empty());
    EXPECT_EQ(EcgRows(), 0);
}

// Pairs the stored option with the length it stands for: 0 is 30 seconds, 1 is 60 seconds.
struct LimitCase
{
    int setting;
    int seconds;
};

class TimeLimitTest : public RecordTest, public ::testing::WithParamInterface<LimitCase>
{
};

// The device delivers 500 samples a second; the clock moves one second per 500 samples, and only
// the tick reads it (nothing is painted).
TEST_P(TimeLimitTest, StopsAtTheLimitWith500RecordsASecond)
{
    // Written before Prepare, so the view finds the limit when it is built.
    app->WriteProfileInt("Options", "RecTimeLimit", GetParam().setting);
    Prepare();
    StartRecordingFromIdle();
    const std::string path = view->m_ecgPath;
    const int id = view->m_ecgId;
    for (int second = 0; second < GetParam().seconds; ++second)
    {
        ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 500)));
        // The last step is one millisecond short. With the 30-second limit the clock then stands
        // at 29 * 1000 + 999 = 29999 ms, where a tick must still leave the recording running; the
        // next millisecond must end it.
        view->Advance(second + 1 < GetParam().seconds ? 1000ms : 999ms);
    }
    view->OnTimer(CEcgView::kMonitorTimer);
    EXPECT_TRUE(view->m_bRecording);
    view->Advance(1ms);
    view->OnTimer(CEcgView::kMonitorTimer);
    EXPECT_FALSE(view->m_bRecording);
    EXPECT_TRUE(view->m_bMonitoring);
    EXPECT_EQ(view->m_nLastRecordedId, id);

    // For 30 seconds this is 15000 records and a file of 110000 + 240000 = 350000 bytes.
    const long long records = 500LL * GetParam().seconds;
    EXPECT_EQ(ReadRecords(path).size(), size_t(records));
    EXPECT_EQ(fs::file_size(path), uintmax_t(110000 + 16 * records));
    EXPECT_EQ(Sqlite("SELECT ecg_size FROM Ecg WHERE ecg_ID = " + std::to_string(id)),
              std::to_string(fs::file_size(path)));
}

INSTANTIATE_TEST_SUITE_P(Limits, TimeLimitTest, ::testing::Values(LimitCase{0, 30}, LimitCase{1, 60}),
                         [](const ::testing::TestParamInfo<LimitCase>& info)
                         { return std::to_string(info.param.seconds) + "s"; });

TEST_F(RecordTest, RecordsAbout500RecordsASecondOfAPacedDevice)
{
    Prepare();
    StartRecordingFromIdle();
    const std::string bytes = SampleFrames(frames, 1000);
    const auto start = std::chrono::steady_clock::now();
    // Unlike the limit tests, this one runs in real time: 1000 samples at the device's pace should
    // take about two seconds.
    peer->server.Play(bytes, mvtest::FakeIcuServer::DevicePace());
    ASSERT_TRUE(TickUntil(
        *view, [&] { return view->m_nRecordsWritten >= 1000; }, 10000));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = 1000 / seconds;
    // The bounds are wide to allow for a busy machine: they accept between about 1.54 and 3.33
    // seconds for the 1000 records.
    EXPECT_GT(rate, 300);
    EXPECT_LT(rate, 650);
    boxes.Expect(ShortRecordingWarning(2));
    view->OnRecordEcg();
}

// The border lies at 10000 samples, which are exactly 20 seconds and no longer short.
struct ShortCase
{
    long samples;
    bool warned;
};

class ShortRecordingTest : public RecordTest, public ::testing::WithParamInterface<ShortCase>
{
};

TEST_P(ShortRecordingTest, WarnsBelowTwentySeconds)
{
    Prepare();
    StartRecordingFromIdle();
    const std::string path = view->m_ecgPath;
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, GetParam().samples)));
    if (GetParam().warned)
        boxes.Expect(ShortRecordingWarning(int(GetParam().samples * 0.002)));
    view->OnRecordEcg();
    // A short recording is kept and stored.
    EXPECT_EQ(fs::file_size(path), uintmax_t(110000 + 16 * GetParam().samples));
    EXPECT_EQ(EcgRows(), 1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortRecordingTest,
                         ::testing::Values(ShortCase{9999, true}, ShortCase{10000, false},
                                           ShortCase{1, true}));

TEST_F(RecordTest, ARecordingThatGetsNoRecordIsRemovedWithItsRow)
{
    // The ICU server refuses the port request: not one sample arrives.
    Prepare();
    // Replaces the port that Prepare configured. It has to happen before the recording starts,
    // since that is when the view begins to connect.
    state->m_strServerPort = std::to_string(mvtest::UnusedPort());
    view->OnRecordEcg();
    ASSERT_TRUE(view->m_bRecording);
    const std::string path = view->m_ecgPath;
    ASSERT_TRUE(fs::exists(path));
    // File and row are made when the recording starts, not with the first sample, so both must be
    // taken back if none arrives.
    EXPECT_EQ(EcgRows(), 1);
    for (int i = 0; i < 20; ++i)
        view->OnTimer(CEcgView::kMonitorTimer);
    EXPECT_FALSE(view->m_bConnected);

    boxes.Expect(NoDataRecordingWarning());
    view->OnRecordEcg();
    EXPECT_FALSE(view->m_bRecording);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(EcgRows(), 0);
    EXPECT_EQ(view->m_nLastRecordedId, -1);
    EXPECT_NE(LogText().find("no ECG data arrived, the recording is not kept: " + path), std::string::npos);
    // Monitoring ends with nothing to show.
    view->OnMonitorEcg();
    EXPECT_FALSE(view->m_bEcgOpen);
    EXPECT_TRUE(view->m_ecgPath.empty());

    // Closing the view during such a recording keeps nothing either.
    view->SetWall(mv::DateTime{2024, 3, 2, 15, 0, 0});
    view->OnRecordEcg();
    ASSERT_TRUE(view->m_bRecording);
    const std::string second = view->m_ecgPath;
    ASSERT_TRUE(fs::exists(second));
    // Destroying the view has to do the clean-up by itself. The path was copied before, because
    // the view's own member is gone afterwards.
    view.reset();
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(EcgRows(), 0);
}

TEST_F(RecordTest, TheDeviceButtonHeldForFourFramesStartsARecording)
{
    Prepare();
    view->OnMonitorEcg();
    ASSERT_TRUE(Connected());
    const auto held = DataFrameSpec::With(2, false, true);
    // Six held frames in all, but with a released one in the middle there are never four in a row,
    // so the count has to start again.
    std::string bytes = frames.DataFrames(3, held);
    bytes += frames.Data();
    bytes += frames.DataFrames(3, held);
    ASSERT_TRUE(Feed(*view, *peer, bytes));
    EXPECT_FALSE(view->m_bRecording);
    EXPECT_EQ(EcgRows(), 0);

    ASSERT_TRUE(Feed(*view, *peer, frames.Data(held)));
    EXPECT_TRUE(view->m_bRecording);
    EXPECT_EQ(EcgRows(), 1);
    const std::string path = view->m_ecgPath;

    // Holding it longer does not stop the recording; its records start after the fourth frame.
    const long long before = view->m_nSampleCounter;
    ASSERT_TRUE(Feed(*view, *peer, frames.DataFrames(6, held)));
    EXPECT_TRUE(view->m_bRecording);
    boxes.Expect(ShortRecordingWarning(0));
    view->OnRecordEcg();
    EXPECT_EQ(ReadRecords(path).size(), size_t(view->m_nSampleCounter - before));
}

TEST_F(RecordTest, WithoutADatabaseTheRecordingDoesNotStart)
{
    Prepare();
    view->OnMonitorEcg();
    ASSERT_TRUE(Connected());
    // Removed only once the device is connected, so that the start of the recording fails while
    // monitoring goes on.
    fs::remove(db);
    boxes.Expect("The ECG cannot be recorded: the repository database cannot be opened.");
    view->OnRecordEcg();
    EXPECT_FALSE(view->m_bRecording);
    EXPECT_TRUE(view->m_bMonitoring);
    EXPECT_EQ(view->m_ecgId, -1);
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 300)));
    // Samples were fed after the refusal, so this also shows that no file is made later.
    for (const auto& entry : fs::directory_iterator(repo))
        ADD_FAILURE() << "unexpected file " << entry.path();
}

TEST_F(RecordTest, NoTickRunsInsideABoxShownByATick)
{
    // A modal box keeps the timers running, as the window system's own loop does. A tick inside it
    // would decode while the recording is half started and drop what it decoded.
    struct TickingBoxes : ui::MessageBoxBackend
    {
        CEcgView* view = nullptr;
        int shown = 0;
        long long decodedInside = 0;
        int Show(const std::string&, const std::string&, unsigned) override
        {
            ++shown;
            const long long before = view->m_nSampleCounter;
            for (int i = 0; i < 30; ++i)
            {
                // Thirty ticks with 5 ms between them keep each box open for at least 150 ms, time
                // enough for waiting frames to be picked up if a nested tick did read.
                view->OnTimer(CEcgView::kMonitorTimer);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            decodedInside += view->m_nSampleCounter - before;
            return ui::IDOK;
        }
    } ticking;
    Prepare();
    view->OnMonitorEcg();
    ASSERT_TRUE(Connected());
    // Without the database each start by the button ends in a box, and that box is shown from
    // within a tick.
    fs::remove(db);
    // Set before the backend is installed, because Show uses the pointer at once.
    ticking.view = view.get();
    ui::SetMessageBoxBackend(&ticking);
    const auto held = DataFrameSpec::With(2, false, true);
    // Everything is on its way before the first tick, so a nested tick would find frames to decode.
    ASSERT_TRUE(peer->Send(frames.DataFrames(8, held)));
    const bool done = TickUntil(
        *view, [&] { return ticking.shown >= 2 && peer->Drained(); }, 8000);
    // Put back before the next ASSERT can leave the test, since the other backend is a local
    // object that ends with it.
    ui::SetMessageBoxBackend(&boxes);
    ASSERT_TRUE(done) << ticking.shown;
    EXPECT_EQ(ticking.decodedInside, 0);
    EXPECT_FALSE(view->m_bRecording);
}

TEST_F(RecordTest, AFileThatCannotBeMadeLeavesNoRowAndNoRecording)
{
    Prepare();
    view->OnMonitorEcg();
    ASSERT_TRUE(Connected());
    // A folder where the recording file would go.
    const mv::DateTime now = mv::DateTime::FromTime(view->WallNow());
    char name[64];
    // Must equal the name the view will build: placeholder patient 1, first recording 1 and the
    // view's own clock to the second.
    std::snprintf(name, sizeof name, "Patient_0001_00001_%04d%02d%02d_%02d%02d%02d.ecg", now.year, now.month,
                  now.day, now.hour, now.minute, now.second);
    fs::create_directories(repo / name);
    boxes.Expect("Could not open file !");
    view->OnRecordEcg();
    EXPECT_FALSE(view->m_bRecording);
    EXPECT_EQ(EcgRows(), 0);
    // Samples after the failed start must not bring the recording back to life.
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 300)));
    EXPECT_FALSE(view->m_bRecording);
}

TEST_F(RecordTest, AFileOfTheNameStaysAsItIsAndNothingIsRecorded)
{
    Prepare();
    view->OnMonitorEcg();
    ASSERT_TRUE(Connected());
    const mv::DateTime now = mv::DateTime::FromTime(view->WallNow());
    char name[64];
    std::snprintf(name, sizeof name, "Patient_0001_00001_%04d%02d%02d_%02d%02d%02d.ecg", now.year, now.month,
                  now.day, now.hour, now.minute, now.second);
    mvtest::WriteFile(repo / name, "another recording");
    boxes.Expect("Could not open file !");
    view->OnRecordEcg();
    EXPECT_FALSE(view->m_bRecording);
    EXPECT_EQ(EcgRows(), 0);
    // The old content shows that creating a recording does not cut or overwrite a file already
    // there.
    EXPECT_EQ(mvtest::ReadFile(repo / name), "another recording");
}

TEST_F(RecordTest, ClosingTheViewWhileRecordingFinishesTheFileAndStoresItsSize)
{
    Prepare();
    StartRecordingFromIdle();
    const std::string path = view->m_ecgPath;
    const int id = view->m_ecgId;
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 700)));
    // 700 samples are 1.4 seconds, yet no warning is announced here: closing finishes the file and
    // stores 110000 + 11200 = 121200 bytes.
    view.reset();
    EXPECT_EQ(fs::file_size(path), uintmax_t(110000 + 16 * 700));
    EXPECT_EQ(Sqlite("SELECT ecg_size FROM Ecg WHERE ecg_ID = " + std::to_string(id)),
              std::to_string(110000 + 16 * 700));
}

// The answer is the raw reply with its carriage return, the other text is what the dialog must
// show for it.
struct BatteryCase
{
    const char* answer;
    const char* shown;
};

class SystemInfoTest : public RecordTest, public ::testing::WithParamInterface<BatteryCase>
{
};

TEST_P(SystemInfoTest, AsksTheDeviceForSerialNumberFirmwareAndBattery)
{
    Prepare();
    view->OnMonitorEcg();
    ASSERT_TRUE(Connected());
    // The device answers each question as soon as it has arrived.
    size_t seen = peer->Commands().size();
    view->onPause = [&](int ms)
    {
        // Only the 380 ms pauses are waits for an answer. The recording started later in this test
        // pauses too, and must not be answered.
        if (ms != 380)
            return;
        ASSERT_TRUE(WaitUntil([&] { return peer->Commands().size() >= seen + 2; }));
        const std::string commands = peer->Commands();
        // A question is a backslash and a letter. With four characters seen before, the letters
        // stand at positions 5, 7 and 9.
        const char letter = commands[seen + 1];
        seen += 2;
        const std::string answer = letter == 'S'   ? "SN-0042\r"
                                   : letter == 'V' ? "V2.13\r"
                                   : letter == 'B' ? GetParam().answer
                                                   : "?";
        peer->Send(frames.Data(DataFrameSpec::With(2, false, false, answer)));
        ASSERT_TRUE(WaitUntil([&] { return peer->Drained(); }));
        // Leaves the bytes a moment to cross the socket before the view goes on and reads them.
        std::this_thread::sleep_for(20ms);
    };
    ui::CCmdUI enabled(res::ID_SYSTEM_INFO);
    view->OnUpdateCmdMsg(enabled);
    EXPECT_TRUE(enabled.m_bEnabled);

    view->OnSystemInfo();
    EXPECT_EQ(peer->Commands().substr(4), "\\S\\V\\B");
    EXPECT_EQ(view->pauses, (std::vector<int>{380, 380, 380}));
    view->pauses.clear();
    ASSERT_EQ(view->shown.size(), 1u);
    EXPECT_EQ(view->shown[0].serialNumber, "SN-0042");
    EXPECT_EQ(view->shown[0].firmware, "V2.13");
    EXPECT_EQ(view->shown[0].battery, GetParam().shown);

    // Not while recording, and without monitoring the dialog shows no answers.
    view->OnRecordEcg();
    ui::CCmdUI recording(res::ID_SYSTEM_INFO);
    view->OnUpdateCmdMsg(recording);
    EXPECT_FALSE(recording.m_bEnabled);
    // Ending the monitoring also ends the recording, which got no sample and so brings up the
    // other warning.
    boxes.Expect(NoDataRecordingWarning());
    view->OnMonitorEcg();
    view->OnSystemInfo();
    ASSERT_EQ(view->shown.size(), 2u);
    EXPECT_EQ(view->shown[1].serialNumber, "");
    EXPECT_EQ(view->shown[1].battery, "");
}

// Three digits are hundredths shown with one rounded decimal: 372 gives 3.7 and 099 gives 1.0. A
// reply of two digits gives a dash.
INSTANTIATE_TEST_SUITE_P(Battery, SystemInfoTest,
                         ::testing::Values(BatteryCase{"372\r", "3.7"}, BatteryCase{"37\r", "-"},
                                           BatteryCase{"099\r", "1.0"}));

} // namespace
} // namespace viewtest
