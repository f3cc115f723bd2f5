// The network roads off the GUI thread: a silent peer costs the time limit once, Cancel ends the work
// within a second, and the busy display keeps ticking while the work waits. The verification client
// against storescp, a refusing and a silent peer.
#include "RexRepository.h"
#include "dicom/EchoScu.h"
#include "dicom/FindScu.h"
#include "dicom/MoveScu.h"
#include "dicom/NetCommon.h"
#include "dicom/StoreScu.h"
#include "platform/Dao.h"
#include "support/DicomPeers.h"

#include <dcmtk/dcmnet/cond.h>
#include <dcmtk/dcmnet/dul.h>

#include <chrono>
#include <functional>
#include <gmock/gmock.h>

namespace fs = std::filesystem;
using namespace mvtest;
using Clock = std::chrono::steady_clock;

namespace
{

const std::string kOwnAE = "MIROVANTA";

// The busy display as the GUI thread sees it: every tick counted, Cancel pressed after a while.
class TickingProgress : public dicom::NetProgress
{
public:
    void Begin(const std::string& title, bool canCancel) override
    {
        titles.push_back(canCancel ? title + " (Cancel)" : title);
        begun = Clock::now();
    }
    bool Step(const std::string&) override
    {
        ++ticks;
        return cancelAfter.count() == 0 || Clock::now() - begun < cancelAfter;
    }
    void End() override { ++ends; }

    std::chrono::milliseconds cancelAfter{0};
    std::vector<std::string> titles;
    int ticks = 0, ends = 0;
    Clock::time_point begun;
};

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

class NetWorkTest : public RexRepositoryTest
{
protected:
    void SetUp() override
    {
        RexRepositoryTest::SetUp();
        if (HasFatalFailure())
            return;
        Limits(2, 2);
        dicom::SetNetProgress(&progress);
        object = home->Root() / "sent.dce";
        ASSERT_TRUE(DumpToDicom("(0008,0016) UI [1.2.840.10008.5.1.4.1.1.9.1.2]\n"
                                "(0008,0018) UI [1.2.826.0.1.3680043.2.1]\n(0010,0020) LO [P-7]\n",
                                object));
        auto db = mv::dao::Database::Open(RepositoryFiles::DatabaseFile());
        db.Execute("INSERT INTO Worklist (pname, dcmpid) VALUES ('Kept^Rex', 'P-9')");
        db.Execute("INSERT INTO RQFindList (pname, dcmpid) VALUES ('Kept^Rex', 'P-9')");
    }
    void TearDown() override
    {
        dicom::SetNetProgress(nullptr);
        RexRepositoryTest::TearDown();
    }
    // Seconds; the connection limit is the ACSE one.
    void Limits(int acse, int dimse)
    {
        app->WriteProfileString("Options", "DICOM Connection Timeout", std::to_string(acse));
        app->WriteProfileString("Options", "DICOM ACSE Timeout", std::to_string(acse));
        app->WriteProfileString("Options", "DICOM DIMSE Timeout", std::to_string(dimse));
    }
    std::string Kept(const std::string& table)
    {
        auto db = mv::dao::Database::Open(RepositoryFiles::DatabaseFile());
        std::string names;
        for (auto rs = db.Query("SELECT pname FROM " + table); !rs.IsEOF(); rs.MoveNext())
            names += rs.GetString("pname") + ";";
        return names;
    }

    struct Road
    {
        const char* name;
        // True when the road reported success.
        std::function<bool(int port)> run;
    };
    std::vector<Road> Roads()
    {
        return {
            {"Send via DICOM", [this](int port)
             { return CPandrelStoreSCU().SendFiles(object.string(), "127.0.0.1", port, "PACS", kOwnAE); }},
            {"Load Worklist",
             [](int port) { return CFindSCU().GetWorklist("127.0.0.1", port, "WL", kOwnAE) == 0; }},
            {"Query PACS",
             [](int port) { return CFindSCU().GetPacsEcgList("127.0.0.1", port, "PACS", kOwnAE, "P") == 0; }},
            {"Retrieve from PACS",
             [this](int port)
             {
                 const fs::path folder = repo / "1.2.3";
                 fs::create_directories(folder);
                 return !PandrelMoveSCU("", "127.0.0.1", unsigned(port), "PACS", kOwnAE, unsigned(FreePort()),
                                        folder.string(), "1.2.3", outcome);
             }},
            {"Verification",
             [](int port) { return CDIMSECmdSCU().SendEcho("127.0.0.1", port, "PACS", kOwnAE).good(); }},
        };
    }

    TickingProgress progress;
    fs::path object;
    MoveOutcome outcome;
};

} // namespace

TEST_F(NetWorkTest, SilentPeerCostsTheLimitOnceAndTheDisplayKeepsTicking)
{
    for (const Road& road : Roads())
    {
        SCOPED_TRACE(road.name);
        SilentPeer silent;
        progress = TickingProgress{};
        const auto start = Clock::now();
        EXPECT_FALSE(road.run(silent.Port()));
        const double took = Seconds(start);
        EXPECT_GE(took, 1.8);
        EXPECT_LT(took, 3.5);
        // The GUI thread drew the display all along: a tick every 50 ms.
        EXPECT_GT(progress.ticks, 20);
        EXPECT_EQ(progress.titles, std::vector<std::string>{std::string(road.name) + " (Cancel)"});
        EXPECT_EQ(progress.ends, 1);
        boxes.Clear();
    }
    EXPECT_EQ(outcome.error.rfind("Association Request Failed: ", 0), 0u) << outcome.error;
    EXPECT_EQ(Kept("Worklist"), "Kept^Rex;");
    EXPECT_EQ(Kept("RQFindList"), "Kept^Rex;");
}

TEST_F(NetWorkTest, CancelEndsEachRoadWithinASecondAndChangesNothing)
{
    // Limits far above what the test waits: only Cancel can end the roads in time.
    Limits(20, 20);
    for (const Road& road : Roads())
    {
        SCOPED_TRACE(road.name);
        SilentPeer silent;
        progress = TickingProgress{};
        progress.cancelAfter = std::chrono::milliseconds(300);
        const auto start = Clock::now();
        EXPECT_FALSE(road.run(silent.Port()));
        EXPECT_LT(Seconds(start), 1.3);
        // What failed because of the Cancel is no fault to report.
        EXPECT_THAT(boxes.Texts(), testing::IsEmpty());
        boxes.Clear();
    }
    EXPECT_EQ(outcome.error, "The retrieve was cancelled.");
    EXPECT_THAT(outcome.received, testing::IsEmpty());
    EXPECT_EQ(Kept("Worklist"), "Kept^Rex;");
    EXPECT_EQ(Kept("RQFindList"), "Kept^Rex;");
}

TEST_F(NetWorkTest, APeerSilentAfterTheAssociationCostsOneLimitAndCancelEndsIt)
{
    // storescp takes the association, then sleeps before it answers the store: the DIMSE limit ends
    // the send, and the abort after it does not wait for the peer a second time.
    const int port = FreePort();
    fs::create_directories(home->Root() / "in");
    PeerProcess sleepy(
        {"storescp", "--sleep-during", "30", "-od", (home->Root() / "in").string(), std::to_string(port)},
        home->Root() / "sleepy.log", port);
    ASSERT_TRUE(sleepy.Started());
    Limits(6, 1);
    auto start = Clock::now();
    EXPECT_FALSE(CPandrelStoreSCU().SendFiles(object.string(), "127.0.0.1", port, "PACS", kOwnAE));
    EXPECT_LT(Seconds(start), 3.0);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0].rfind("Store Failed: ", 0), 0u) << boxes.Texts()[0];
    boxes.Clear();

    Limits(20, 20);
    progress.cancelAfter = std::chrono::milliseconds(500);
    start = Clock::now();
    EXPECT_FALSE(CPandrelStoreSCU().SendFiles(object.string(), "127.0.0.1", port, "PACS", kOwnAE));
    EXPECT_LT(Seconds(start), 1.5);
    EXPECT_THAT(boxes.Texts(), testing::IsEmpty());
}

TEST_F(NetWorkTest, EchoAnsweredRefusedAndUnanswered)
{
    const int port = FreePort();
    {
        PeerProcess storescp({"storescp", std::to_string(port)}, home->Root() / "echo.log", port);
        ASSERT_TRUE(storescp.Started());
        CDIMSECmdSCU echo;
        const OFCondition cond = echo.SendEcho("127.0.0.1", port, "ANY", kOwnAE);
        EXPECT_TRUE(cond.good()) << cond.text();
        EXPECT_EQ(echo.LastStatus(), STATUS_Success);
    }
    {
        PeerProcess refusing({"storescp", "--refuse", std::to_string(port)}, home->Root() / "refuse.log",
                             port);
        ASSERT_TRUE(refusing.Started());
        CDIMSECmdSCU echo;
        const OFCondition cond = echo.SendEcho("127.0.0.1", port, "ANY", kOwnAE);
        EXPECT_TRUE(cond == DUL_ASSOCIATIONREJECTED) << cond.text();
        EXPECT_EQ(echo.LastStatus(), 0xFFFF);
    }
    // A peer that takes the connection and never answers: the limit, once.
    {
        SilentPeer silent;
        const auto start = Clock::now();
        const OFCondition cond = CDIMSECmdSCU().SendEcho("127.0.0.1", silent.Port(), "ANY", kOwnAE);
        EXPECT_TRUE(cond == DUL_READTIMEOUT) << cond.text();
        EXPECT_LT(Seconds(start), 3.5);
    }
    // Nothing listens: the connection fails at once.
    const OFCondition down = CDIMSECmdSCU().SendEcho("127.0.0.1", FreePort(), "ANY", kOwnAE);
    EXPECT_TRUE(down.bad());
    EXPECT_THAT(boxes.Texts(), testing::IsEmpty());
}

TEST_F(NetWorkTest, ARetrieveKeptPendingEndsAtItsOverallLimitAndSoonAfterCancel)
{
    const int port = FreePort();
    PeerProcess pacs(
        {"python3", std::string(MV_DICOM_TEST_SCRIPTS) + "/pending_move_peer.py", std::to_string(port), "40"},
        home->Root() / "pending.log", port);
    ASSERT_TRUE(pacs.Started());
    const fs::path folder = repo / "1.2.3";
    fs::create_directories(folder);
    auto retrieve = [&]
    {
        return PandrelMoveSCU("", "127.0.0.1", unsigned(port), "PACS", kOwnAE, unsigned(FreePort()),
                              folder.string(), "1.2.3", outcome);
    };

    // A pending answer every 200 ms, each well within the per-message limit: the limit of the whole
    // retrieve (ten per-message limits) ends it.
    Limits(2, 1);
    auto start = Clock::now();
    EXPECT_TRUE(retrieve());
    double took = Seconds(start);
    EXPECT_GE(took, 9.5);
    EXPECT_LT(took, 12.0);
    EXPECT_EQ(outcome.error.rfind("The retrieve did not end within 10 seconds", 0), 0u) << outcome.error;

    // Cancel sends a C-CANCEL; the PACS goes on answering pending, and one per-message limit later the
    // retrieve has ended.
    Limits(2, 2);
    progress.cancelAfter = std::chrono::milliseconds(500);
    start = Clock::now();
    EXPECT_TRUE(retrieve());
    took = Seconds(start);
    EXPECT_GE(took, 2.3);
    EXPECT_LT(took, 3.5);
    EXPECT_EQ(outcome.error, "The retrieve was cancelled.");
    EXPECT_NE(pacs.Log().find("C-CANCEL"), std::string::npos) << pacs.Log();
    EXPECT_THAT(outcome.received, testing::IsEmpty());
}
