// The DICOM network services against real peers on 127.0.0.1: DCMTK's storescp, dcmqrscp and wlmscpfs,
// and Orthanc; each test writes its own settings and stops what it started.
#include "RexRepository.h"
#include "dicom/DicomTestData.h"
#include "dicom/EcgDicomCommands.h"
#include "dicom/FindScu.h"
#include "dicom/MoveScu.h"
#include "dicom/NetCommands.h"
#include "dicom/NetCommon.h"
#include "dicom/PacsRoads.h"
#include "dicom/StoreScu.h"
#include "platform/Dao.h"
#include "platform/ui/WinApp.h"
#include "repodata/RepositoryDatabase.h"
#include "repodata/RepositoryFiles.h"
#include "support/AnswerPeer.h"
#include "support/DicomPeers.h"
#include "support/SqliteTool.h"
#include "support/TempHome.h"
#include "view/EcgAppState.h"
#include "view/EcgView.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace mvtest;
using mv::dao::Database;

namespace
{

// Our own title in each role: the caller of an association, the move destination, and the entry in
// the tables of dcmqrscp and Orthanc. These have to agree, because a C-MOVE names its destination
// by title only.
const std::string kOwnAE = "MIROVANTA";

// Returns what the command wrote to standard output and standard error together, since Run joins
// the two. Each call overwrites the same file in the temporary folder, so two calls must not run
// at the same time.
std::string Tool(const std::string& command)
{
    const fs::path out = fs::temp_directory_path() / "net-tool.txt";
    mvtest::Run(command, out);
    return ReadFile(out);
}

class NetTest : public RexRepositoryTest
{
protected:
    void SetUp() override
    {
        RexRepositoryTest::SetUp();
        // A fatal assertion in the base class returns only from its own SetUp. Without this test
        // the lines below would go on with an app or state that may not be there.
        if (HasFatalFailure())
            return;
        // Two seconds each, so that the test with a silent peer ends well within the five seconds
        // it allows.
        app->WriteProfileString("Options", "DICOM ACSE Timeout", "2");
        app->WriteProfileString("Options", "DICOM DIMSE Timeout", "2");
        app->WriteProfileString("Options", "DICOM Connection Timeout", "2");
        // Chosen once per test, because the same number goes into the settings, into the peer's
        // table of move destinations and into the direct calls of PandrelMoveSCU.
        ownPort = FreePort();
        state->m_strAESCU = kOwnAE;
        state->m_strLocalMoveScuPort = std::to_string(ownPort);
        state->m_strInstitutionName = "Clinic";
        state->m_strPacsServer = "127.0.0.1";
        state->m_strWorklistServer = "127.0.0.1";
    }
    void TearDown() override
    {
        // The view holds a recording of the repository open, so it goes before the base class
        // takes down the environment the view was built in.
        view.reset();
        RexRepositoryTest::TearDown();
    }
    // Orthanc may answer an association only after seconds on a loaded machine; the short limits are for
    // the tests' own peers.
    void OrthancTimeouts()
    {
        // Replaces the two seconds from SetUp. The tests with an Orthanc peer call this before
        // their first association with it.
        app->WriteProfileString("Options", "DICOM ACSE Timeout", "15");
        app->WriteProfileString("Options", "DICOM DIMSE Timeout", "15");
        app->WriteProfileString("Options", "DICOM Connection Timeout", "15");
    }
    void Pacs(int port, const std::string& ae)
    {
        state->m_strPacsServerPort = std::to_string(port);
        state->m_strAESCP = ae;
    }
    // A view showing a recording of n records of the patient.
    void Show(uint32_t n, const std::string& accession = "ACC-1")
    {
        // The view reads the DICOM settings when it is built: keep the test's own.
        const Saved saved = Copy();
        // On a second call the assignment destroys the earlier view, and with it the open
        // recording, before WriteRecording creates the file again under the same name.
        view = std::make_unique<CEcgView>();
        Restore(saved);
        // The date and time in this name matter: the retrieve test expects the filed ECG to carry
        // 2024-03-02 10:05:30.
        source = repo / "Rex_0002_00001_20240302_100530.ecg";
        WriteRecording(source, DeviceLikeRecords(n));
        // This assertion ends only Show, not the test that called it; the fields below then stay
        // unset.
        ASSERT_TRUE(view->m_ecgFile.OpenForUpdate(source, 1));
        view->m_bEcgOpen = true;
        view->m_ecgPath = source.string();
        view->m_patientId = patientId;
        view->m_ecgId = ecgId;
        // SentFile has ACC-1 built into its name, so a test that uses SentFile after SendViaDicom
        // has to keep the default accession number.
        view->m_strAccessionNo = accession;
    }
    // Nine settings by position. Copy and Restore must keep the same order: index 4, for example,
    // is m_strWLAESCP in both. A tenth setting needs the array size and both functions changed
    // together.
    struct Saved
    {
        std::string v[9];
    };
    Saved Copy() const
    {
        const CEcgAppState& a = *state;
        return {{a.m_strAESCU, a.m_strAESCP, a.m_strPacsServer, a.m_strPacsServerPort, a.m_strWLAESCP,
                 a.m_strWorklistServer, a.m_strWorklistServerPort, a.m_strLocalMoveScuPort,
                 a.m_strInstitutionName}};
    }
    void Restore(const Saved& s)
    {
        CEcgAppState& a = *state;
        a.m_strAESCU = s.v[0], a.m_strAESCP = s.v[1], a.m_strPacsServer = s.v[2],
        a.m_strPacsServerPort = s.v[3];
        a.m_strWLAESCP = s.v[4], a.m_strWorklistServer = s.v[5], a.m_strWorklistServerPort = s.v[6];
        a.m_strLocalMoveScuPort = s.v[7], a.m_strInstitutionName = s.v[8];
    }
    // Hands over the messages since the last call and empties the store, so each check sees only
    // those of the step before it. A step whose messages are left behind would add them to the
    // next comparison.
    std::vector<std::string> TakeBoxes()
    {
        std::vector<std::string> texts = boxes.Texts();
        boxes.Clear();
        return texts;
    }
    // The name SendFileName gives for the recording of Show: the .ecg ending dropped, then an
    // underscore, the accession number and .dce.
    fs::path SentFile() const { return repo / "Rex_0002_00001_20240302_100530_ACC-1.dce"; }
    // Opens its own connection on each call, so it reads what the program has left in the database
    // rather than anything held in memory. The columns are fetched by name, so a SELECT * works
    // whatever the order of the table's columns.
    std::vector<std::vector<std::string>> Rows(const std::string& sql,
                                               const std::vector<std::string>& columns)
    {
        auto db = Database::Open(RepositoryFiles::DatabaseFile());
        std::vector<std::vector<std::string>> rows;
        for (auto rs = db.Query(sql); !rs.IsEOF(); rs.MoveNext())
        {
            rows.emplace_back();
            for (const std::string& c : columns)
                rows.back().push_back(rs.GetString(c));
        }
        return rows;
    }
    int Count(const std::string& table)
    {
        // The count is given the alias n because Rows fetches by column name. The table name goes
        // into the statement as it is, so it has to be a fixed name from the test.
        return std::stoi(Rows("SELECT count(*) AS n FROM " + table, {"n"})[0][0]);
    }

    // wlmscpfs serving the worklist files of folder/WLSCP, and the settings pointing at it.
    std::unique_ptr<PeerProcess> StartWorklist(const fs::path& folder)
    {
        const int port = FreePort();
        // wlmscpfs looks for the entries in a subfolder named after the called title and expects a
        // file called lockfile in it. The subfolder must exist already, which is why the tests
        // make it first.
        std::ofstream(folder / "WLSCP" / "lockfile");
        // The option -dfr keeps wlmscpfs from rejecting entries with missing attributes; the
        // second entry of kWorklistDump, for one, has no accession number and no study UID.
        auto wlm = std::make_unique<PeerProcess>(
            std::vector<std::string>{"wlmscpfs", "-dfr", "-dfp", folder.string(), std::to_string(port)},
            home->Root() / "wlm.log", port);
        state->m_strWorklistServerPort = std::to_string(port);
        // Has to equal the name of the subfolder, or wlmscpfs finds no worklist for the title.
        state->m_strWLAESCP = "WLSCP";
        return wlm;
    }

    // dcmqrscp as "PACS" with its storage area; the program is a known move destination unless left out.
    std::unique_ptr<PeerProcess> StartQr(int& port, bool knowsUs = true)
    {
        // The port goes back to the caller through the reference, to be passed on to Pacs or to
        // PandrelMoveSCU.
        port = FreePort();
        qrStore = home->Root() / "qr";
        fs::create_directories(qrStore);
        const fs::path cfg = home->Root() / "dcmqrscp.cfg";
        // The temporary stream closes at the end of this statement, so the whole configuration is
        // on disk before dcmqrscp starts. With knowsUs false the host table is empty: a C-MOVE to
        // our title then has no destination, while storing and querying still work because the
        // storage area is open to ANY peer.
        std::ofstream(cfg) << "NetworkTCPPort = " << port << "\nMaxPDUSize = 16384\nMaxAssociations = 16\n"
                           << "HostTable BEGIN\n"
                           << (knowsUs ? "mirovanta = (" + kOwnAE + ", 127.0.0.1, " +
                                             std::to_string(ownPort) + ")\n"
                                       : std::string())
                           << "HostTable END\nVendorTable BEGIN\nVendorTable END\nAETable BEGIN\nPACS "
                           << qrStore.string() << " RW (200, 1024mb) ANY\nAETable END\n";
        return std::make_unique<PeerProcess>(
            std::vector<std::string>{"dcmqrscp", "-c", cfg.string(), std::to_string(port)},
            home->Root() / "dcmqrscp.log", port);
    }

    std::unique_ptr<CEcgView> view;
    fs::path source, qrStore;
    int ownPort = 0;
};

// Three entries in the text form of a DICOM dump. The first is complete, the second has a name
// without a caret and no accession number, and the third is of modality CT. The last has no row in
// kWorklistRows, so a query that fails to ask for ECG entries only shows up as an extra row.
const char* kWorklistDump[] = {
    "(0008,0005) CS [ISO_IR 100]\n(0008,0050) SH [ACC-77]\n(0010,0010) PN [Miller^Rex]\n(0010,0020) LO "
    "[P-77]\n"
    "(0010,2297) PN [Miller^Anna]\n(0020,000d) UI [1.2.826.0.1.77]\n(0032,1060) LO [Resting ECG]\n"
    "(0040,0100) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n"
    "(0008,0060) CS [ECG]\n(0040,0002) DA [20240305]\n(0040,0020) CS [SCHEDULED]\n"
    "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n",
    "(0008,0005) CS [ISO_IR 100]\n(0010,0010) PN [Bello]\n(0010,0020) LO [P-78]\n"
    "(0032,1060) LO [Holter review]\n"
    "(0040,0100) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n"
    "(0008,0060) CS [ECG]\n(0040,0002) DA [20240306]\n(0040,0020) CS [SCHEDULED]\n"
    "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n",
    "(0008,0005) CS [ISO_IR 100]\n(0010,0010) PN [Other^CT]\n(0010,0020) LO [P-79]\n"
    "(0040,0100) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n"
    "(0008,0060) CS [CT]\n(0040,0002) DA [20240306]\n(0040,0020) CS [SCHEDULED]\n"
    "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n",
};

void WriteWorklist(const fs::path& folder)
{
    // Creates the folder as well, so this has to run before StartWorklist puts the lockfile there.
    fs::create_directories(folder);
    // The count matches kWorklistDump and must grow with it. The ending .wl is needed: wlmscpfs
    // passes over files with another one.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(DumpToDicom(kWorklistDump[i], folder / ("entry" + std::to_string(i) + ".wl")));
}

// The worklist as the table must hold it, ordered by pname: pname, ofirstname, dcmpid, ascno, oremark,
// accession.
const std::vector<std::vector<std::string>> kWorklistRows = {
    {"Bello", "", "P-78", "Mar 06, 2024", "Holter review", ""},
    {"Miller^Rex", "Anna", "P-77", "Mar 05, 2024", "1.2.826.0.1.77", "ACC-77"},
};

// Lets the warnings of dciodvfy pass and fails on the word Error, printing the whole output so
// that the attribute at fault can be seen.
void ExpectValidObject(const fs::path& file)
{
    const std::string out = Tool("dciodvfy '" + file.string() + "'");
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
}

TEST(NetValues, FileNamesLengthAndValueChecks)
{
    // The ending is dropped only in lower case, so Rex.ECG keeps it inside the new name. A slash
    // in an accession number becomes a space: A/../B turns into \"A .. B\" and the file stays in
    // /r.
    struct Case
    {
        const char* path;
        const char* accession;
        const char* name;
    } cases[] = {
        {"/r/Rex_0002.ecg", "A77", "/r/Rex_0002_A77.dce"},
        {"/r/Rex_0002.ecg", "", "/r/Rex_0002.dce"},
        {"/r/Grace.ecg", "", "/r/Grace.dce"},
        {"/r/Rex.ECG", "A77", "/r/Rex.ECG_A77.dce"},
        {"/r/Rex.ecg", "Mar 05, 2015 14:03:22", "/r/Rex.dce"}, // a date text is no accession number
        {"/r/Rex.ecg", "A/../B", "/r/Rex_A .. B.dce"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dicom::SendFileName(c.path, c.accession), c.name) << c.path << " " << c.accession;
    // At 500 records a second 9999 records last 19.998 seconds, told as 19 because the fraction is
    // cut. 10000 records are exactly 20 seconds, the shortest length accepted, and give an empty
    // text.
    EXPECT_NE(dicom::LengthRefusal(9999).find("(19 sec.)"), std::string::npos);
    EXPECT_EQ(dicom::LengthRefusal(10000), "");
    // A DICOM UID holds at most 64 characters, so the lists test both sides of that limit with 64
    // and 65 digits.
    for (const std::string& uid : {std::string("1.2.3"), std::string("1"), std::string(64, '1')})
        EXPECT_TRUE(dicom::IsValidUid(uid)) << uid;
    for (const std::string& uid :
         {std::string(), std::string("../evil"), std::string("1..2"), std::string(".1"), std::string("1."),
          std::string("1.2a"), std::string(65, '1')})
        EXPECT_FALSE(dicom::IsValidUid(uid)) << uid;
    // Reads past leading blanks, takes a sign and digits, and stops at the first other character.
    // A text without digits gives 0, and a negative number comes back as it is, so a range check
    // is up to the caller.
    EXPECT_EQ(dicom::PortNumber("  104x"), 104);
    EXPECT_EQ(dicom::PortNumber("-5"), -5);
    EXPECT_EQ(dicom::PortNumber("abc"), 0);
}

TEST(NetValues, DateTextsOfAnswers)
{
    // The first two rows differ only in the fraction of the time: 101500 leaves the texts joined
    // as sent, 101500.25 gives the readable form and loses its fraction. Month 13 in the third row
    // also falls back to the joined texts. A scheduled date has no such fallback: February 30
    // gives a text that says so.
    struct Case
    {
        const char* date;
        const char* time;
        const char* scheduled;
        const char* text;
    } cases[] = {
        {"20240302", "101500", nullptr, "20240302-101500"},
        {"20240302", "101500.25", nullptr, "Mar 02, 2024 10:15:00"},
        {"20241302", "101500.25", nullptr, "20241302-101500.25"},
        {"20240302", nullptr, nullptr, ""},
        // No whole date or time: the texts are kept as they came, not taken apart.
        {"20241", "101500.25", nullptr, "20241-101500.25"},
        {"2024030", "10150000", nullptr, "2024030-10150000"},
        {"2024-3-2", "101500.25", nullptr, "2024-3-2-101500.25"},
        {"20240302", "10:15:00", nullptr, "20240302-10:15:00"},
        {"", "101500.25", nullptr, "-101500.25"},
        {nullptr, nullptr, "20240305", "Mar 05, 2024"},
        {nullptr, nullptr, "20240230", "invalid date 20240230"},
    };
    for (const Case& c : cases)
    {
        DcmDataset d;
        // A null pointer leaves the attribute out of the dataset, while an empty text puts an
        // empty one in. The table needs both: the row without a time gives an empty text, the row
        // with an empty date still gives -101500.25.
        if (c.date)
            d.putAndInsertString(DCM_StudyDate, c.date);
        if (c.time)
            d.putAndInsertString(DCM_StudyTime, c.time);
        if (c.scheduled)
        {
            DcmItem* item = nullptr;
            d.findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, item, 0);
            item->putAndInsertString(DCM_ScheduledProcedureStepStartDate, c.scheduled);
        }
        EXPECT_EQ(DcmFindSCUPandrelCallback::DateText(d), c.text);
    }
    EXPECT_EQ(DcmFindSCUPandrelCallback::AfterCaret("Smith^Anna"), "Anna");
    // With nothing after the caret the whole text comes back, caret included, not an empty name.
    EXPECT_EQ(DcmFindSCUPandrelCallback::AfterCaret("Smith^"), "Smith^");
    EXPECT_EQ(DcmFindSCUPandrelCallback::AfterCaret("Anna"), "Anna");
}

// The refusal comes first, so the missing .dce file proves that a recording that is too short is
// turned away before anything is written. The accepted one is then followed to the file the peer
// received.
TEST_F(NetTest, SendStoresTheObjectInStorescpAndShortRecordingsAreRefused)
{
    const int port = FreePort();
    const fs::path out = home->Root() / "received";
    fs::create_directories(out);
    PeerProcess storescp({"storescp", "-aet", "STORESCP", "-od", out.string(), std::to_string(port)},
                         home->Root() / "storescp.log", port);
    ASSERT_TRUE(storescp.Started());
    Pacs(port, "STORESCP");

    // One record below the limit of 10000.
    Show(9999);
    EXPECT_FALSE(dicom::SendViaDicom(*view));
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{dicom::LengthRefusal(9999)});
    EXPECT_FALSE(fs::exists(repo / "Rex_0002_00001_20240302_100530_ACC-1.dce"));

    Show(10000);
    EXPECT_TRUE(dicom::SendViaDicom(*view));
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"ECG successfully stored !"});
    ASSERT_TRUE(fs::exists(SentFile()));
    std::vector<fs::path> received;
    for (const auto& e : fs::directory_iterator(out))
        received.push_back(e.path());
    // Also guards the index 0 used below.
    ASSERT_EQ(received.size(), 1u);
    ExpectValidObject(received[0]);
    // dcmdump prints text values in square brackets and known UIDs as an equals sign with their
    // name, so the brackets make sure that the whole value matches and not just a part of it.
    const std::string dump = Tool("dcmdump '" + received[0].string() + "'");
    EXPECT_NE(dump.find("[ACC-1]"), std::string::npos);
    EXPECT_NE(dump.find("[Smith^Rex]"), std::string::npos);
    EXPECT_NE(dump.find("=GeneralECGWaveformStorage"), std::string::npos);
    // The settings must come through a send unchanged.
    EXPECT_EQ(state->m_strPacsServerPort, std::to_string(port));
}

TEST_F(NetTest, SendFaultsEndCleanlyWithTheirMessage)
{
    Show(10000);
    // Writes the object without any traffic; the valid file serves each of the network faults
    // below.
    ASSERT_TRUE(dicom::WriteDicomFile(*view, SentFile(), "Error loading ECG File"));
    const std::string peerText = [](int p) { return "\nPACS: PACS at 127.0.0.1:" + std::to_string(p); }(0);

    // Peer down.
    const int down = FreePort();
    // One object makes all the calls, so the later ones also show that an earlier failure does not
    // spoil the next send.
    CPandrelStoreSCU store;
    EXPECT_FALSE(store.SendFiles(SentFile(), "127.0.0.1", down, "PACS", kOwnAE));
    auto texts = TakeBoxes();
    ASSERT_EQ(texts.size(), 1u);
    // The search starts at position 0 and must match there, so this tests how the message begins.
    // What follows comes from the network library and is left open.
    EXPECT_EQ(texts[0].rfind("Association Request Failed: ", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find("PACS at 127.0.0.1:" + std::to_string(down)), std::string::npos);

    // A peer that takes the connection and never answers: the ACSE time-out ends it.
    {
        SilentPeer silent;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(store.SendFiles(SentFile(), "127.0.0.1", silent.Port(), "PACS", kOwnAE));
        // The ACSE time-out is two seconds here; the margin is for a slow machine, yet a much
        // longer default would still fail the test.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        texts = TakeBoxes();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].rfind("Association Request Failed: ", 0), 0u) << texts[0];
    }

    // A peer that refuses the association.
    {
        const int port = FreePort();
        // With --refuse storescp runs but rejects every association, which has to give another
        // message than a peer that is down.
        PeerProcess refusing({"storescp", "--refuse", std::to_string(port)}, home->Root() / "refuse.log",
                             port);
        ASSERT_TRUE(refusing.Started());
        EXPECT_FALSE(store.SendFiles(SentFile(), "127.0.0.1", port, "PACS", kOwnAE));
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Association Rejected\nPACS: PACS at 127.0.0.1:" +
                                                        std::to_string(port)});
    }

    // Files that are no DICOM object or do not exist never reach the network.
    const fs::path text = home->Root() / "note.dce";
    WriteFile(text, "not dicom");
    // The port has no listener. Had either call tried to connect, its box would read Association
    // Request Failed instead of naming the file.
    EXPECT_FALSE(store.SendFiles(text, "127.0.0.1", down, "PACS", kOwnAE));
    EXPECT_FALSE(store.SendFiles(home->Root() / "missing.dce", "127.0.0.1", down, "PACS", kOwnAE));
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Bad DICOM file: ", "cannot access file: "}));
}

TEST_F(NetTest, StoreStatusesOfThePeerAreToldAsTheyAre)
{
    Show(10000);
    ASSERT_TRUE(dicom::WriteDicomFile(*view, SentFile(), "Error loading ECG File"));
    // The number in each line is that of the store request it answers, so the three sends below
    // must keep this order: refused, stored with a warning, stored with a detail.
    AnswerPeer peer(home->Root() / "peer", {"STORE 1 0xA700", "STORE 2 0xB000", "STORE 3 0x0000 detail"});
    ASSERT_TRUE(peer.Started());
    const std::string where =
        "\nPACS: " + std::string(AnswerPeer::kAE) + " at 127.0.0.1:" + std::to_string(peer.Port());
    CPandrelStoreSCU store;

    // Refused: a failure, never "stored".
    EXPECT_FALSE(store.SendFiles(SentFile(), "127.0.0.1", peer.Port(), AnswerPeer::kAE, kOwnAE));
    // The exact status stays available after the failed send, next to the text in the box.
    EXPECT_EQ(store.LastStatus(), 0xA700);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{
                               "The PACS did not store the ECG: status 0xA700 (Out of resources)" + where});
    // A warning: stored.
    EXPECT_TRUE(store.SendFiles(SentFile(), "127.0.0.1", peer.Port(), AnswerPeer::kAE, kOwnAE));
    EXPECT_EQ(TakeBoxes(),
              std::vector<std::string>{
                  "ECG successfully stored !\nThe PACS answered with the warning status 0xB000 (Warning)."});
    // Stored with a status detail: its own box after the confirmation.
    EXPECT_TRUE(store.SendFiles(SentFile(), "127.0.0.1", peer.Port(), AnswerPeer::kAE, kOwnAE));
    const auto texts = TakeBoxes();
    // Stops the test before texts[1] is read from a shorter list.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "ECG successfully stored !");
    EXPECT_EQ(texts[1].rfind("Status Detail:", 0), 0u) << texts[1];
    EXPECT_NE(texts[1].find("Stored with a changed patient name"), std::string::npos) << texts[1];
}

TEST_F(NetTest, QueryAnswersAreReadDefensivelyAndAFailedQueryKeepsTheTable)
{
    const fs::path folder = home->Root() / "peer";
    fs::create_directories(folder);
    // A short study date beside a long time, and a multi-valued accession number.
    ASSERT_TRUE(
        DumpToDicom("(0008,0020) DA [20241]\n(0008,0030) TM [101500.25]\n(0008,0050) SH [ACC-1\\ACC-2]\n"
                    "(0010,0010) PN [Short^Date]\n(0010,0020) LO [P-1]\n",
                    folder / "short.dcm"));
    ASSERT_TRUE(
        DumpToDicom("(0008,0050) SH [ACC-3]\n(0010,0010) PN [Whole^Rex]\n(0010,0020) LO [P-2]\n"
                    "(0040,0100) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined "
                    "length)\n(0040,0002) DA [20241]\n(fffe,e00d) na (ItemDelimitationItem)\n"
                    "(fffe,e0dd) na (SequenceDelimitationItem)\n",
                    folder / "scheduled.dcm"));
    // The first query gets both files and a success status. The second gets one file and then a
    // failure, so an answer has already arrived when the query turns out to have failed.
    AnswerPeer peer(folder, {"FIND 1 0x0000 " + (folder / "short.dcm").string() + " " +
                                 (folder / "scheduled.dcm").string(),
                             "FIND 2 0xC001 " + (folder / "short.dcm").string()});
    ASSERT_TRUE(peer.Started());
    state->m_strWorklistServerPort = std::to_string(peer.Port());
    state->m_strWLAESCP = AnswerPeer::kAE;
    ASSERT_EQ(dicom::LoadWorklist(), 0);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
    // The date 20241 is too short to take apart and is joined with the time as sent; as a
    // scheduled date it gives the invalid date text. An accession number of two values, ACC-1 and
    // ACC-2, is stored as empty rather than as one of them.
    const std::vector<std::vector<std::string>> rows = {
        {"Short^Date", "P-1", "20241-101500.25", ""},
        {"Whole^Rex", "P-2", "invalid date 20241", "ACC-3"},
    };
    const std::vector<std::string> columns = {"pname", "dcmpid", "ascno", "accession"};
    EXPECT_EQ(Rows("SELECT * FROM Worklist ORDER BY pname", columns), rows);

    // A failure status after one answer: the query failed, and the table is as it was.
    EXPECT_EQ(dicom::LoadWorklist(), 1);
    EXPECT_EQ(TakeBoxes(),
              std::vector<std::string>{"The query failed: status 0xC001 (Cannot understand)\nPeer: " +
                                       std::string(AnswerPeer::kAE) +
                                       " at 127.0.0.1:" + std::to_string(peer.Port())});
    EXPECT_EQ(Rows("SELECT * FROM Worklist ORDER BY pname", columns), rows);
}

TEST_F(NetTest, RetrieveAnswersBadInstanceUidsAndTakesEveryConvertedClass)
{
    Show(10000);
    ASSERT_TRUE(dicom::WriteDicomFile(*view, SentFile(), "Error loading ECG File"));
    const fs::path folder = home->Root() / "peer";
    fs::create_directories(folder);
    // Each object is a copy of the sent file with one change, and answer is the status our storage
    // service has to give it. The first two get an instance UID that is not valid; the third keeps
    // its valid UID and changes only the SOP class.
    struct Object
    {
        const char* name;
        const char* change;
        const char* answer;
    } objects[] = {
        {"abc.dcm", "(0008,0018)=abc", "0xC000"},
        {"dots.dcm", "(0008,0018)=1..2", "0xC000"},
        {"hemodynamic.dcm", "(0008,0016)=1.2.840.10008.5.1.4.1.1.9.2.1", "0x0000"},
    };
    // One script line: the status of the move, the port to store to, then the files to send. The
    // loop adds the files, so the line has to be complete before AnswerPeer is built from it.
    std::string row = "MOVE 1 0x0000 " + std::to_string(ownPort);
    for (const Object& o : objects)
    {
        const fs::path file = folder / o.name;
        fs::copy_file(SentFile(), file);
        // The option -nb stops dcmodify from leaving a backup copy beside the file.
        ASSERT_EQ(mvtest::Run("dcmodify -nb -m '" + std::string(o.change) + "' '" + file.string() + "'"), 0);
        row += " " + file.string();
    }
    AnswerPeer peer(folder, {row});
    ASSERT_TRUE(peer.Started());
    const fs::path study = home->Root() / "study";
    fs::create_directories(study);
    MoveOutcome outcome;
    // The result is true when the move failed, which is why the error text is printed on an
    // unexpected true. Two refused objects do not make it fail here, since the peer ends the move
    // with 0x0000.
    EXPECT_FALSE(PandrelMoveSCU("", "127.0.0.1", unsigned(peer.Port()), AnswerPeer::kAE, kOwnAE,
                                unsigned(ownPort), study.string(), "1.2.3", outcome))
        << outcome.error;
    const std::string log = peer.Log();
    for (const Object& o : objects)
        EXPECT_NE(log.find("sub-store " + (folder / o.name).string() + " " + o.answer + "\n"),
                  std::string::npos)
            << o.name << "\n"
            << log;
    // Only the hemodynamic object, under its own valid UID.
    ASSERT_EQ(outcome.received.size(), 1u);
    // Counts every entry of the folder, so a partly written file of a refused object would be
    // noticed as well.
    EXPECT_EQ(std::distance(fs::directory_iterator(study), fs::directory_iterator()), 1);
    DcmFileFormat received;
    ASSERT_TRUE(received.loadFile(outcome.received[0].c_str()).good());
    OFString sopClass;
    // The class must arrive as sent, not turned into the class the program writes itself.
    received.getDataset()->findAndGetOFString(DCM_SOPClassUID, sopClass);
    EXPECT_EQ(sopClass, "1.2.840.10008.5.1.4.1.1.9.2.1");
}

TEST_F(NetTest, WorklistFromWlmscpfsFillsTheTableAndThePickFindsOrAddsThePatient)
{
    const fs::path db = home->Root() / "wl";
    // Comes before StartWorklist, which needs the WLSCP folder for its lockfile.
    WriteWorklist(db / "WLSCP");
    auto wlm = StartWorklist(db);
    ASSERT_TRUE(wlm->Started());
    ASSERT_EQ(dicom::LoadWorklist(), 0) << wlm->Log();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
    EXPECT_EQ(Rows("SELECT * FROM Worklist ORDER BY pname",
                   {"pname", "ofirstname", "dcmpid", "ascno", "oremark", "accession"}),
              kWorklistRows);

    // The pick: a new patient the first time, the same one the second time; its accession number is the
    // answer's.
    const auto ids = Rows("SELECT wlid FROM Worklist ORDER BY pname", {"wlid"});
    // The ids are in the order of pname, so ids[1] is Miller^Rex and ids[0] is Bello.
    int picked = 0, again = 0;
    ASSERT_TRUE(dicom::PickWorklistEntry(std::stoi(ids[1][0]), picked));
    ASSERT_TRUE(dicom::PickWorklistEntry(std::stoi(ids[1][0]), again));
    EXPECT_EQ(picked, again);
    // The pick splits the name: what stands before the caret becomes olastname, what follows
    // becomes pname. The ascno of the patient takes the accession number, whereas the ascno of the
    // worklist row holds the date.
    EXPECT_EQ(Rows("SELECT pname, olastname, ofirstname, dcmpid, ascno FROM Patient WHERE Patient_ID = " +
                       std::to_string(picked),
                   {"pname", "olastname", "ofirstname", "dcmpid", "ascno"}),
              (std::vector<std::vector<std::string>>{{"Rex", "Miller", "Anna", "P-77", "ACC-77"}}));
    int bello = 0;
    // An entry without a caret or an accession number can be picked too, and it gets a patient of
    // its own.
    ASSERT_TRUE(dicom::PickWorklistEntry(std::stoi(ids[0][0]), bello));
    EXPECT_NE(bello, picked);

    // A worklist peer that is down leaves the table as it was.
    state->m_strWorklistServerPort = std::to_string(FreePort());
    EXPECT_EQ(dicom::LoadWorklist(), 1);
    EXPECT_EQ(TakeBoxes().size(), 1u);
    // Both rows of the earlier load are still there.
    EXPECT_EQ(Rows("SELECT pname FROM Worklist", {"pname"}).size(), 2u);
}

// wlmscpfs answers with no character set by default, so Latin-1 bytes of its files arrive as they are:
// they are stored, and make the patient, in UTF-8.
TEST_F(NetTest, WorklistAnswersInLatin1AreStoredAsUtf8)
{
    // A hex escape in a string takes in all the hex digits after it, so a name with a letter from
    // a to f right behind the escaped byte would need the literal split in two.
    const fs::path db = home->Root() / "wl";
    fs::create_directories(db / "WLSCP");
    ASSERT_TRUE(
        DumpToDicom("(0008,0005) CS [ISO_IR 100]\n(0010,0010) PN [M\xFCller^B\xE4r]\n(0010,0020) LO "
                    "[P-80]\n(0010,2297) PN [M\xFCller^J\xF6rg]\n(0032,1060) LO [K\xFChlung]\n"
                    "(0040,0100) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with "
                    "undefined length)\n(0008,0060) CS [ECG]\n(0040,0002) DA [20240305]\n(0040,0020) CS "
                    "[SCHEDULED]\n(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na "
                    "(SequenceDelimitationItem)\n",
                    db / "WLSCP" / "latin1.wl"));
    auto wlm = StartWorklist(db);
    ASSERT_TRUE(wlm->Started());
    ASSERT_EQ(dicom::LoadWorklist(), 0) << wlm->Log();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
    // Read with the SQLite tool and not through Rows, so that the bytes are seen without the
    // program's own database code in between. The Latin-1 byte FC must be stored as C3 BC, E4 as
    // C3 A4 and F6 as C3 B6.
    const fs::path file = RepositoryFiles::DatabaseFile();
    EXPECT_EQ(mvtest::Sqlite(file, "SELECT pname, ofirstname, oremark FROM Worklist"),
              "M\xC3\xBCller^B\xC3\xA4r|J\xC3\xB6rg|K\xC3\xBChlung");
    const auto ids = Rows("SELECT wlid FROM Worklist", {"wlid"});
    ASSERT_EQ(ids.size(), 1u);
    int picked = 0;
    ASSERT_TRUE(dicom::PickWorklistEntry(std::stoi(ids[0][0]), picked));
    // The patient is made from the converted texts, so its two name parts are checked as UTF-8
    // again.
    EXPECT_EQ(mvtest::Sqlite(file, "SELECT pname, olastname FROM Patient WHERE patient_ID = " +
                                       std::to_string(picked)),
              "B\xC3\xA4r|M\xC3\xBCller");
}

// The pick files a worklist entry under the patient of exactly its id, case included, the last of
// several; an id in other case is another animal.
TEST_F(NetTest, WorklistPickMatchesThePatientIdExactly)
{
    // The lambda closes its connection before the first pick. The fixture's own patient has the id
    // P-7 too, so Twin, added later, is the second one with it.
    const int twin = [&]
    {
        auto db = Database::Open(RepositoryFiles::DatabaseFile());
        db.Execute("INSERT INTO Worklist (wlid, dcmpid, pname, ofirstname, ascno, oremark, accession) VALUES "
                   "(1, 'P-7', 'Smith^Rex', '', '', '', 'A-1'), (2, 'p-7', 'Smith^Max', '', '', '', 'A-2')");
        return int(db.Insert("INSERT INTO Patient (pname, dcmpid) VALUES ('Twin', 'P-7')"));
    }();
    int same = 0, other = 0;
    ASSERT_TRUE(dicom::PickWorklistEntry(1, same));
    EXPECT_EQ(same, twin);
    // The entry with p-7 finds neither of the two P-7 patients, so the pick adds a new one, named
    // from the part after the caret.
    ASSERT_TRUE(dicom::PickWorklistEntry(2, other));
    EXPECT_NE(other, twin);
    EXPECT_NE(other, patientId);
    EXPECT_EQ(Rows("SELECT pname, dcmpid FROM Patient WHERE Patient_ID = " + std::to_string(other),
                   {"pname", "dcmpid"}),
              (std::vector<std::vector<std::string>>{{"Max", "p-7"}}));
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
}

TEST_F(NetTest, DcmqrscpStoresFindsAndReturnsTheStudy)
{
    int port = 0;
    auto qr = StartQr(port);
    ASSERT_TRUE(qr->Started());
    Pacs(port, "PACS");
    Show(10000);
    ASSERT_TRUE(dicom::SendViaDicom(*view)) << qr->Log();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"ECG successfully stored !"});
    // dcmqrscp keeps the index of a storage area in this file, so its presence shows that the
    // object was registered there.
    EXPECT_TRUE(fs::exists(qrStore / "index.dat"));
    ExpectValidObject(SentFile());

    ASSERT_EQ(dicom::QueryPacs(""), 0) << qr->Log();
    auto rows = Rows("SELECT rqid, pname, dcmpid, StudyInstanceUID FROM RQFindList",
                     {"rqid", "pname", "dcmpid", "StudyInstanceUID"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "Smith^Rex");
    EXPECT_EQ(rows[0][2], "P-7");
    // The study UID is what RetrievePacsStudy works with later, and it refuses one that is not
    // valid.
    ASSERT_TRUE(dicom::IsValidUid(rows[0][3]));
    // A query replaces the earlier list: one without a match leaves the table empty. P- then finds
    // P-7, so the text is matched as the beginning of the id.
    ASSERT_EQ(dicom::QueryPacs("Q-"), 0);
    EXPECT_EQ(Rows("SELECT rqid FROM RQFindList", {"rqid"}).size(), 0u);
    ASSERT_EQ(dicom::QueryPacs("P-"), 0);
    // Read again, because the queries in between have rebuilt the table and the old rqid need not
    // exist any more.
    rows = Rows("SELECT rqid FROM RQFindList", {"rqid"});
    ASSERT_EQ(rows.size(), 1u);

    // Another animal whose id differs only in case is not this study's patient.
    Database::Open(RepositoryFiles::DatabaseFile())
        .Execute("INSERT INTO Patient (pname, dcmpid) VALUES ('Other', 'p-7')");
    int pid = 0;
    int64_t newEcg = 0;
    ASSERT_TRUE(dicom::RetrievePacsStudy(std::stoi(rows[0][0]), pid, newEcg)) << qr->Log();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
    // The study goes to the fixture's patient with P-7, although the p-7 patient was added later.
    EXPECT_EQ(pid, patientId);
    const auto ecg =
        Rows("SELECT ecg_date, ascno, ecg_size FROM Ecg WHERE ecg_ID = " + std::to_string(newEcg),
             {"ecg_date", "ascno", "ecg_size"});
    ASSERT_EQ(ecg.size(), 1u);
    EXPECT_EQ(ecg[0][0], "2024-03-02 10:05:30");
    EXPECT_EQ(ecg[0][1], "ACC-1");
    // Builds the path from the stored date, as the program must be able to do to find the file
    // again.
    const fs::path filed =
        RepositoryFiles::RecordingPath("Rex", pid, newEcg, *mv::DateTime::Parse(ecg[0][0]));
    ASSERT_TRUE(fs::exists(filed));
    EXPECT_EQ(std::to_string(fs::file_size(filed)), ecg[0][2]);
    // Compares the number of records, markers included, but not their values.
    EXPECT_EQ(ReadRecords(filed).size(), ReadRecords(source).size());
}

TEST_F(NetTest, RetrieveFaultsLeaveNoRowsAndNoFiles)
{
    // A move destination the PACS does not know: the C-MOVE fails with its status.
    int port = 0;
    // The second argument leaves our title out of the host table. The send below still succeeds,
    // so the first failure is the C-MOVE.
    auto qr = StartQr(port, false);
    ASSERT_TRUE(qr->Started());
    Pacs(port, "PACS");
    Show(10000);
    ASSERT_TRUE(dicom::SendViaDicom(*view));
    // Drops the message of the successful send, so that the next call returns only what the
    // retrieve says.
    TakeBoxes();
    ASSERT_EQ(dicom::QueryPacs(""), 0);
    const auto rows = Rows("SELECT rqid FROM RQFindList", {"rqid"});
    ASSERT_EQ(rows.size(), 1u);
    // Taken just before the retrieve, so that any row it leaves behind changes one of the counts.
    const int patients = Count("Patient"), ecgs = Count("Ecg");
    int pid = 0;
    int64_t newEcg = 0;
    EXPECT_FALSE(dicom::RetrievePacsStudy(std::stoi(rows[0][0]), pid, newEcg));
    auto texts = TakeBoxes();
    ASSERT_EQ(texts.size(), 1u);
    // 0xA801 is the DICOM status for a move destination that is not known.
    EXPECT_EQ(texts[0].rfind(
                  "Failed to retrieve file from PACS\nThe PACS could not send the study: status 0xA801", 0),
              0u)
        << texts[0];
    EXPECT_EQ(Count("Patient"), patients);
    EXPECT_EQ(Count("Ecg"), ecgs);

    // A study UID that would leave the repository folder is refused before any traffic.
    {
        // The block closes the connection before the retrieve opens the database itself. The row
        // keeps its rqid; only the UID changes.
        auto db = Database::Open(RepositoryFiles::DatabaseFile());
        db.Execute("UPDATE RQFindList SET StudyInstanceUID = '../../evil'");
    }
    EXPECT_FALSE(dicom::RetrievePacsStudy(std::stoi(rows[0][0]), pid, newEcg));
    texts = TakeBoxes();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("no valid Study Instance UID"), std::string::npos);
    EXPECT_FALSE(fs::exists(repo.parent_path() / "evil"));
}

TEST_F(NetTest, RetrievedObjectOfARateNoEcgHasIsRefusedAndLeavesNothing)
{
    int port = 0;
    auto qr = StartQr(port);
    ASSERT_TRUE(qr->Started());
    Pacs(port, "PACS");
    Show(10000);
    // An object as another system might send it: Sampling Frequency 1e9 under a patient the repository
    // does not know yet.
    const fs::path object = home->Root() / "fast.dce";
    ASSERT_TRUE(dicom::WriteDicomFile(*view, object, "Error loading Mirovanta File"));
    // The options -gin, -gst and -gse give the object new instance, study and series UIDs, so it
    // stands as a study of its own. The path with [0] reaches the sampling frequency inside the
    // first waveform group.
    ASSERT_EQ(
        mvtest::Run(
            "dcmodify -nb -gin -gst -gse -m '(0010,0020)=FAST-1' -m '(5400,0100)[0].(003a,001a)=1e9' '" +
            object.string() + "'"),
        0);
    // storescu sends this file as it is. SendViaDicom cannot be used, since it works from the
    // recording in the view and not from a changed file.
    ASSERT_EQ(
        mvtest::Run("storescu -aec PACS 127.0.0.1 " + std::to_string(port) + " '" + object.string() + "'"), 0)
        << qr->Log();
    ASSERT_EQ(dicom::QueryPacs("FAST-"), 0) << qr->Log();
    const auto rows = Rows("SELECT rqid FROM RQFindList", {"rqid"});
    ASSERT_EQ(rows.size(), 1u);
    const int patients = Count("Patient"), ecgs = Count("Ecg");
    // Counted before the retrieve, for comparison with the entries left after it.
    const size_t files = std::distance(fs::directory_iterator(repo), fs::directory_iterator());
    int pid = 0;
    int64_t newEcg = 0;
    EXPECT_FALSE(dicom::RetrievePacsStudy(std::stoi(rows[0][0]), pid, newEcg)) << qr->Log();
    const auto texts = TakeBoxes();
    ASSERT_EQ(texts.size(), 1u);
    // Only the start is fixed, because the rest of the path depends on the received study.
    EXPECT_EQ(texts[0].rfind("Conversion error for file " + repo.string() + "/", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find("\nSampling Frequency 1e+09 Hz is outside the 50 to 20000 Hz of an ECG"),
              std::string::npos)
        << texts[0];
    EXPECT_EQ(Count("Patient"), patients);
    EXPECT_EQ(Count("Ecg"), ecgs);
    // Only the folder of the received study is new; no recording or temporary file is left.
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(repo), fs::directory_iterator())), files + 1);
    // Looks into subfolders too, since a leftover recording could lie beside the received file.
    // The recording made by Show is the one .ecg file allowed.
    for (const auto& e : fs::recursive_directory_iterator(repo))
        EXPECT_TRUE(e.path() == source || e.path().extension() != ".ecg") << e.path();
}

TEST_F(NetTest, StorageServiceRefusesBadUidsAndForeignPeers)
{
    // An object whose SOP Instance UID climbs out of the folder, served by dcmqrscp.
    int port = 0;
    auto qr = StartQr(port);
    ASSERT_TRUE(qr->Started());
    Show(10000);
    ASSERT_TRUE(dicom::WriteDicomFile(*view, SentFile(), "Error loading ECG File"));
    const fs::path bad = qrStore / "bad.dcm";
    // The change is made to a copy, so SentFile keeps its valid UIDs for the second half of the
    // test.
    fs::copy_file(SentFile(), bad);
    ASSERT_EQ(mvtest::Run("dcmodify -nb -m '(0008,0018)=../../evil' '" + bad.string() + "'"), 0);
    // Enters the file into dcmqrscp's index directly. Without an entry the C-MOVE would find no
    // such study and the storage service would not be put to the test.
    ASSERT_EQ(mvtest::Run("dcmqridx '" + qrStore.string() + "' '" + bad.string() + "'"), 0);
    const std::string study = Tool("dcmdump +P 0020,000d -q '" + bad.string() + "'");
    const size_t open = study.find('['), close = study.find(']');
    ASSERT_NE(open, std::string::npos);
    // Cuts the UID from between the brackets: for [1.2] the positions are 0 and 4, so three
    // characters are taken from position 1.
    const std::string uid = study.substr(open + 1, close - open - 1);
    const fs::path folder = home->Root() / "study";
    fs::create_directories(folder);
    MoveOutcome outcome;
    // The returned value is not looked at; what counts is that nothing was taken in and nothing
    // was written.
    PandrelMoveSCU("", "127.0.0.1", unsigned(port), "PACS", kOwnAE, unsigned(ownPort), folder.string(), uid,
                   outcome);
    EXPECT_TRUE(outcome.received.empty());
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_FALSE(fs::exists(home->Root() / "evil"));
    // From the study folder ../../evil leads to the folder above the home root, which is this
    // path. The line before covers one level less.
    EXPECT_FALSE(fs::exists(folder.parent_path().parent_path() / "evil"));
    qr.reset();

    // Orthanc stores as "ORTHANC"; a retrieve that expects the PACS "OTHERPACS" refuses its association.
    OrthancPeer orthanc(home->Root() / "orthanc", kOwnAE, ownPort);
    ASSERT_TRUE(orthanc.Started()) << orthanc.Log();
    OrthancTimeouts();
    orthanc.Upload(SentFile());
    OFString studyUid;
    {
        DcmFileFormat f;
        ASSERT_TRUE(f.loadFile(SentFile().c_str()).good());
        f.getDataset()->findAndGetOFString(DCM_StudyInstanceUID, studyUid);
    }
    // True means the move failed. The object itself is valid, so the empty folder comes from the
    // refused association and not from a bad UID.
    EXPECT_TRUE(PandrelMoveSCU("", "127.0.0.1", unsigned(orthanc.DicomPort()), "OTHERPACS", kOwnAE,
                               unsigned(ownPort), folder.string(), studyUid.c_str(), outcome));
    EXPECT_TRUE(outcome.received.empty());
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(NetTest, OrthancWorklistSendQueryAndRetrieve)
{
    OrthancPeer orthanc(home->Root() / "orthanc", kOwnAE, ownPort);
    ASSERT_TRUE(orthanc.Started()) << orthanc.Log();
    OrthancTimeouts();
    // The entries are written into the folder of the running server, so the query has to find
    // files added after the start.
    WriteWorklist(orthanc.WorklistFolder());
    // Orthanc serves the worklist and the storage on the same port, so both pairs of settings get
    // the same number and title.
    state->m_strWorklistServerPort = std::to_string(orthanc.DicomPort());
    state->m_strWLAESCP = "ORTHANC";
    ASSERT_EQ(dicom::LoadWorklist(), 0) << orthanc.Log();
    EXPECT_EQ(Rows("SELECT * FROM Worklist ORDER BY pname",
                   {"pname", "ofirstname", "dcmpid", "ascno", "oremark", "accession"}),
              kWorklistRows);

    Pacs(orthanc.DicomPort(), "ORTHANC");
    Show(10000);
    ASSERT_TRUE(dicom::SendViaDicom(*view)) << orthanc.Log();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"ECG successfully stored !"});
    const std::string instances = orthanc.Get("/instances");
    // Orthanc lists its instances as a JSON array of quoted ids, so two quotation marks mean
    // exactly one stored instance.
    EXPECT_EQ(std::count(instances.begin(), instances.end(), '"'), 2) << instances;
    ExpectValidObject(SentFile());

    ASSERT_EQ(dicom::QueryPacs("P-7"), 0);
    const auto rows = Rows("SELECT rqid, pname FROM RQFindList", {"rqid", "pname"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "Smith^Rex");
    int pid = 0;
    int64_t newEcg = 0;
    ASSERT_TRUE(dicom::RetrievePacsStudy(std::stoi(rows[0][0]), pid, newEcg)) << orthanc.Log();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
    const auto ecg = Rows("SELECT ecg_date FROM Ecg WHERE ecg_ID = " + std::to_string(newEcg), {"ecg_date"});
    ASSERT_EQ(ecg.size(), 1u);
    // The file must lie where the stored date says it is.
    EXPECT_TRUE(
        fs::exists(RepositoryFiles::RecordingPath("Rex", pid, newEcg, *mv::DateTime::Parse(ecg[0][0]))));
}

TEST_F(NetTest, OrthancRefusingTheObjectIsAFailure)
{
    // The last argument sets Orthanc up to refuse the object; the other arguments are those of the
    // tests above.
    OrthancPeer orthanc(home->Root() / "orthanc", kOwnAE, ownPort, true);
    ASSERT_TRUE(orthanc.Started()) << orthanc.Log();
    OrthancTimeouts();
    Pacs(orthanc.DicomPort(), "ORTHANC");
    Show(10000);
    EXPECT_FALSE(dicom::SendViaDicom(*view));
    const auto texts = TakeBoxes();
    ASSERT_EQ(texts.size(), 1u);
    // Orthanc refuses a store it does not allow by aborting the association.
    EXPECT_EQ(texts[0],
              "Peer Aborted Association\nPACS: ORTHANC at 127.0.0.1:" + std::to_string(orthanc.DicomPort()));
    // The object is written before the sending starts and stays in the repository when the send
    // fails.
    EXPECT_TRUE(fs::exists(SentFile()));
    // An empty array has no quotation mark, so none of the object was kept by the peer.
    EXPECT_EQ(orthanc.Get("/instances").find('"'), std::string::npos);
}

} // namespace
