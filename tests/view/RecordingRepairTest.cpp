// A recording survives the end of its program: records reach the file on every tick and the disk once a
// second, the file stays locked while it is written, and the start-up repair finishes what was left.
#include "ViewFixture.h"

#include "platform/UniqueFd.h"
#include "recording/FileLock.h"
#include "support/OtherProcessLock.h"
#include "view/RecordingRepair.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace viewtest
{
namespace
{

// The bytes of a recording as it stands on the disk: header, n sample records k = 1 .. n, extra bytes.
std::string RecordingBytes(int n, const std::string& tail = "")
{
    std::string s("\xAA\xAA\xAA\xAA\x55\x55\x55\x55\x00\x02", 10);
    s.resize(110000, '\0');
    s[691] = 3;
    for (int k = 1; k <= n; ++k)
    {
        EcgRecord r;
        r.SetChannel(0, float(k));
        unsigned char b[16];
        r.Encode(b);
        s.append(reinterpret_cast<const char*>(b), 16);
    }
    return s + tail;
}

class CrashSafeRecordingTest : public TcpViewTest
{
};

TEST_F(CrashSafeRecordingTest, RecordsReachTheFileEveryTickAndTheDiskAtMostOnceASecond)
{
    peer->Configure(*app, *state);
    view = MakeView();
    view->OnRecordEcg();
    ASSERT_TRUE(view->m_bRecording);
    ASSERT_TRUE(TickUntil(*view, [&] { return view->m_bConnected && peer->Commands().size() >= 4; }));
    const fs::path file = view->m_ecgPath;
    EXPECT_EQ(mvtest::LockInOtherProcess(file), mv::CFileLock::Result::Busy)
        << "the file is locked while recording";
    const auto started = view->m_lastRecordSync;

    // Each fed piece is in the file, seen from outside, while the recording goes on.
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 400)));
    EXPECT_EQ(view->m_nRecordsWritten, 400);
    EXPECT_EQ(fs::file_size(file), 110000u + 16u * 400);
    EXPECT_EQ(ReadRecords(file).size(), 400u);
    EXPECT_EQ(view->m_lastRecordSync, started) << "no second has passed: no sync yet";

    view->Advance(1000ms);
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 300)));
    EXPECT_EQ(fs::file_size(file), 110000u + 16u * 700);
    EXPECT_EQ(view->m_lastRecordSync, started + 1000ms) << "a second passed: synced once";
    EXPECT_GT(view->m_nRecordsSynced, 400);

    view->Advance(600ms);
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 200)));
    EXPECT_EQ(fs::file_size(file), 110000u + 16u * 900);
    EXPECT_EQ(view->m_lastRecordSync, started + 1000ms) << "less than a second since the last sync";
    // A tick without new records still syncs what is pending once the second is over.
    view->Advance(400ms);
    view->OnTimer(CEcgView::kMonitorTimer);
    EXPECT_EQ(view->m_lastRecordSync, started + 2000ms);
    EXPECT_EQ(view->m_nRecordsSynced, 900);
    EXPECT_EQ(Sqlite("SELECT ecg_size IS NULL FROM Ecg WHERE ecg_ID = " + std::to_string(view->m_ecgId)),
              "1");

    boxes.Expect(ShortRecordingWarning(1));
    const int id = view->m_ecgId;
    view->OnRecordEcg();
    EXPECT_EQ(Sqlite("SELECT ecg_size FROM Ecg WHERE ecg_ID = " + std::to_string(id)),
              std::to_string(110000 + 16 * 900));
    EXPECT_EQ(mvtest::LockInOtherProcess(file), mv::CFileLock::Result::Locked)
        << "the lock ends with the recording";
}

TEST_F(CrashSafeRecordingTest, AFailedOnceASecondSyncIsToldWhenTheRecordingEnds)
{
    peer->Configure(*app, *state);
    view = MakeView();
    view->OnRecordEcg();
    ASSERT_TRUE(view->m_bRecording);
    ASSERT_TRUE(TickUntil(*view, [&] { return view->m_bConnected && peer->Commands().size() >= 4; }));
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 400)));
    EXPECT_FALSE(view->m_bRecordWriteFailed);

    int syncs = 0;
    mv::SetFsyncHook([&](int) { return ++syncs, errno = EIO, -1; });
    view->Advance(1000ms);
    ASSERT_TRUE(Feed(*view, *peer, SampleFrames(frames, 300)));
    mv::SetFsyncHook({});
    EXPECT_GT(syncs, 0);
    EXPECT_TRUE(view->m_bRecordWriteFailed) << "the records may not be on the disk";

    boxes.Expect("Failed to write to file!");
    boxes.Expect(ShortRecordingWarning(1));
    view->OnRecordEcg();
    EXPECT_TRUE(boxes.Unconsumed().empty());
    EXPECT_TRUE(boxes.Unexpected().empty());
}

class RepairTest : public ViewTest
{
protected:
    fs::path Rex(int ecg, const char* time = "20240302_140509") const
    {
        return repo / ("Rex_Max_0012_" + std::string(ecg < 10 ? "0000" : "000") + std::to_string(ecg) + "_" +
                       time + ".ecg");
    }
    void AddRow(int ecg, int patient, const std::string& size = "NULL",
                const std::string& date = "2024-03-02 14:05:09")
    {
        Sqlite("INSERT INTO Ecg (ecg_ID, patient_ID, ecg_date, ecg_size) VALUES (" + std::to_string(ecg) +
               ", " + std::to_string(patient) + ", '" + date + "', " + size + ")");
    }
    std::string Row(int ecg)
    {
        return Sqlite("SELECT ecg_ID, ecg_size FROM Ecg WHERE ecg_ID = " + std::to_string(ecg));
    }
};

TEST_F(RepairTest, UnfinishedRecordingsAreFinishedRemovedOrLeftAlone)
{
    AddPatient(12, "Rex^Max");
    // 20: 1234 records and a partial one; 21: the header only, as the unmended program left it;
    // 22: records, but another running instance still writes it; 23: finished (has a size);
    // 24: no file; 25: a patient that is gone, named as the placeholder patient; 26: no date.
    mvtest::WriteFile(Rex(20), RecordingBytes(1234, "abcde"));
    AddRow(20, 12);
    mvtest::WriteFile(Rex(21), RecordingBytes(0).substr(0, 101200));
    AddRow(21, 12);
    mvtest::WriteFile(Rex(22), RecordingBytes(10));
    AddRow(22, 12);
    mvtest::WriteFile(Rex(23), "not touched");
    AddRow(23, 12, "11");
    AddRow(24, 12);
    const std::string placeholder = Sqlite("SELECT pname FROM Patient WHERE patient_ID = 1");
    const fs::path orphan = repo / (placeholder + "_0099_00025_20240302_140509.ecg");
    mvtest::WriteFile(orphan, RecordingBytes(2));
    AddRow(25, 99);
    AddRow(26, 12, "NULL", "");

    mv::CFileLock other;
    {
        // The other instance's lock is taken in another process.
        mvtest::OtherProcessLock held(Rex(22));
        ASSERT_TRUE(held.held);

        RecordingRepair::Summary s = RecordingRepair::FinishUnfinishedRecordings();
        EXPECT_EQ(s.finished, 2);
        EXPECT_EQ(s.removed, 1);
        EXPECT_EQ(s.busy, 1);
        EXPECT_EQ(s.left, 2);
    }

    // Finished: whole records only, the header as it was, the size in the row.
    const std::string finished = mvtest::ReadFile(Rex(20));
    EXPECT_EQ(finished, RecordingBytes(1234));
    EXPECT_EQ(Row(20), "20|" + std::to_string(110000 + 16 * 1234));
    EXPECT_EQ(Row(25), "25|" + std::to_string(110000 + 16 * 2));
    // Removed with its row.
    EXPECT_FALSE(fs::exists(Rex(21)));
    EXPECT_EQ(Row(21), "");
    // Left alone.
    EXPECT_EQ(mvtest::ReadFile(Rex(22)), RecordingBytes(10));
    EXPECT_EQ(Row(22), "22|");
    EXPECT_EQ(mvtest::ReadFile(Rex(23)), "not touched");
    EXPECT_EQ(Row(23), "23|11");
    EXPECT_EQ(Row(24), "24|");
    EXPECT_EQ(Row(26), "26|");

    const std::string log = LogText();
    EXPECT_NE(log.find("Unfinished recording finished: " + Rex(20).string() + " (1234 records, 2 s)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Unfinished recording without records removed with its row: " + Rex(21).string()),
              std::string::npos);
    EXPECT_NE(
        log.find("Unfinished recording still written by another instance, left alone: " + Rex(22).string()),
        std::string::npos);

    // Once the other instance is gone, the next start finishes that one too; nothing else changes.
    RecordingRepair::Summary again = RecordingRepair::FinishUnfinishedRecordings();
    EXPECT_EQ(again.finished, 1);
    EXPECT_EQ(again.removed, 0);
    EXPECT_EQ(again.busy, 0);
    EXPECT_EQ(Row(22), "22|" + std::to_string(110000 + 16 * 10));
    EXPECT_EQ(mvtest::ReadFile(Rex(20)), finished);
}

TEST_F(RepairTest, ARepairWhoseSyncFailsIsLeftUnfinished)
{
    AddPatient(12, "Rex^Max");
    mvtest::WriteFile(Rex(20), RecordingBytes(12, "ab"));
    AddRow(20, 12);
    mv::SetFsyncHook([](int) { return errno = EIO, -1; });
    RecordingRepair::Summary s = RecordingRepair::FinishUnfinishedRecordings();
    mv::SetFsyncHook({});
    EXPECT_EQ(s.finished, 0);
    EXPECT_EQ(s.left, 1);
    EXPECT_EQ(Row(20), "20|") << "no size for a file that may not be on the disk";
    EXPECT_NE(
        LogText().find("Unfinished recording could not be repaired, left as it is: " + Rex(20).string()),
        std::string::npos);
}

TEST_F(RepairTest, RepositoryThatCannotBeOpenedIsLeftAlone)
{
    app->WriteProfileString("Options", "Repository Path", (home->Root() / "nowhere").string());
    RecordingRepair::Summary s = RecordingRepair::FinishUnfinishedRecordings();
    EXPECT_EQ(s.finished + s.removed + s.busy + s.left, 0);
    EXPECT_NE(LogText().find("Unfinished recordings not looked at"), std::string::npos);
}

} // namespace
} // namespace viewtest
