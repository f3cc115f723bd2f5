// Benchmark: the DICOM network clients beside DCMTK's own clients in the same run, against the same
// local peers on 127.0.0.1: a 60 s .dce sent to storescp (vs storescu), a worklist of 1,000 entries
// queried from wlmscpfs (vs findscu), one study retrieved from dcmqrscp (vs movescu to a running
// storescp, and movescu with its own storage service). The DCMTK tools run as whole processes, as a
// user would run them. Aim: each of ours no slower than 1.5x the tool.
#include "bench/BenchRecording.h"
#include "dicom/DicomFile.h"
#include "dicom/FindScu.h"
#include "dicom/MoveScu.h"
#include "dicom/StoreScu.h"
#include "dicom/WvfImportPluginPandrel.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "recording/Fclass.h"
#include "repodata/RepositoryDatabase.h"
#include "repodata/RepositoryFiles.h"
#include "support/DicomPeers.h"
#include "support/TempHome.h"

#include <benchmark/benchmark.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// Compares the program's store, worklist and retrieve clients with the matching DCMTK tools,
// against servers started on this machine. One shared World holds the files, ports and server
// processes; the first benchmark to call Ready builds it. A failed set-up step leaves a text in
// its error field, and every benchmark then skips with that text. Otherwise a benchmark repeats
// one transfer or query and reports bytes or entries processed. The retrieving ones empty their
// receiving folder at the end, so that files do not carry over.
extern char** environ;

namespace
{

namespace fs = std::filesystem;
using mvtest::FreePort;
using mvtest::PeerProcess;

const std::string kOwnAE = "MIROVANTA";
// Both the number of entries written and the number of answers BM_WorklistOurs insists on.
const int kWorklistEntries = 1000;

// Boxes of the clients ("ECG successfully stored !") are counted, not shown.
class QuietBoxes : public ui::MessageBoxBackend
{
public:
    // Answers OK at once, so a box cannot hold up a timed loop. The text is kept because the
    // failure messages of the store and worklist benchmarks quote it.
    int Show(const std::string& text, const std::string&, unsigned) override
    {
        last = text;
        return ui::IDOK;
    }
    std::string last;
};

// Runs a tool to its end, its output to /dev/null; true when it exits with 0.
bool RunTool(const std::vector<std::string>& args)
{
    // The pointers borrow the strings of args without copying them, so args must stay unchanged
    // until the process is started. The closing null marks the end of the list.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Applied in the child only: its standard output and error are redirected, while the
    // benchmark's own report still reaches the terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    // Each step depends on the one before: only a started process can be waited for, and only a
    // normal end has an exit code. A tool killed by a signal therefore counts as failed.
    const bool ok = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                    waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The outcome is held in ok first, so the file actions are released after success and failure
    // alike.
    posix_spawn_file_actions_destroy(&actions);
    return ok;
}

void EmptyFolder(const fs::path& folder)
{
    // With an error code, a folder that cannot be opened gives an empty range instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        fs::remove_all(e.path(), ec);
}

size_t CountFiles(const fs::path& folder)
{
    std::error_code ec;
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder, ec))
        n += e.is_regular_file() ? 1 : 0;
    return n;
}

// Everything the benchmarks share, made once: a private home with settings and a repository, the
// 60 s .dce file and the three peers.
struct World
{
    // Members are destroyed in reverse order. Declared first, the home goes last, after the server
    // processes that keep their logs and data in it and after the application object.
    mvtest::TempHome home;
    QuietBoxes boxes;
    std::unique_ptr<ui::CWinApp> app;
    fs::path dce, stored, worklists, qrStore, moved;
    std::string studyUid;
    int storePort = 0, worklistPort = 0, qrPort = 0, ownPort = 0, storescpPort = 0, movescuPort = 0;
    std::unique_ptr<PeerProcess> storescp, wlm, qr, moveTarget;
    std::string error;

    World()
    {
        // Set before any other step, so that a box raised during set-up is caught too.
        ui::SetMessageBoxBackend(&boxes);
        app = std::make_unique<ui::CWinApp>("Mirovanta-Ecg");
        app->SetRegistryKey("Talvo-Telemedicine");
        const fs::path repo = home.Root() / "repo";
        fs::create_directories(repo);
        app->WriteProfileString("Options", "Repository Path", repo.string());
        if (!repository::CreateRepositoryDatabase(RepositoryFiles::DatabaseFile()) ||
            !repository::UpgradeRepositoryDatabase(RepositoryFiles::DatabaseFile()))
        {
            error = "no repository";
            return;
        }
        dce = home.Root() / "minute.dce";
        if (!MakeDce())
        {
            error = "cannot write the .dce";
            return;
        }

        stored = home.Root() / "stored";
        fs::create_directories(stored);
        // The port goes both to the tool's command line and to the PeerProcess, and the store
        // benchmarks read it from this member; all of them must agree.
        storePort = FreePort();
        storescp = std::make_unique<PeerProcess>(std::vector<std::string>{"storescp", "-aet", "STORESCP",
                                                                          "-od", stored.string(),
                                                                          std::to_string(storePort)},
                                                 home.Root() / "storescp.log", storePort);

        worklists = home.Root() / "wl";
        if (!MakeWorklist())
        {
            error = "cannot write the worklist";
            return;
        }
        worklistPort = FreePort();
        wlm = std::make_unique<PeerProcess>(std::vector<std::string>{"wlmscpfs", "-dfr", "-dfp",
                                                                     worklists.string(),
                                                                     std::to_string(worklistPort)},
                                            home.Root() / "wlm.log", worklistPort);

        // The call has filled in error itself when it returns false.
        if (!StartQr())
            return;
        // Reached only when StartQr succeeded, so all four pointers are set here.
        if (!storescp->Started() || !wlm->Started() || !qr->Started() || !moveTarget->Started())
            error = "a peer did not start";
    }
    // The backend is a member of this object, so the pointer to it has to be withdrawn before the
    // member is gone.
    ~World() { ui::SetMessageBoxBackend(nullptr); }

    // 60 s of a recording as Export ECG writes it.
    bool MakeDce()
    {
        const fs::path ecg = home.Root() / "minute.ecg";
        // 30,000 records, a multiple of 1,000 as the writer requires.
        benchrec::WriteSineRecording(ecg, 60 * 500);
        DcmDataset dataset;
        std::string why;
        if (!benchrec::RecordingToDataset(ecg, dataset))
            return false;
        dataset.putAndInsertString(DCM_PatientName, "Smith^Rex");
        dataset.putAndInsertString(DCM_PatientID, "P-7");
        OFString uid;
        // The retrieve benchmarks select the study by this UID, so a dataset without one fails the
        // set-up.
        dataset.findAndGetOFString(DCM_StudyInstanceUID, uid);
        studyUid = uid.c_str();
        return !studyUid.empty() && dicom::SaveDicomFileAtomically(dataset, dce, why);
    }

    // 1,000 scheduled ECG procedures, names with "^", every tenth without its optional keys.
    bool MakeWorklist()
    {
        // wlmscpfs takes the name of a folder under its data path as the AE title it serves, so
        // this name must match the title the worklist clients call.
        const fs::path folder = worklists / "WLSCP";
        fs::create_directories(folder);
        // wlmscpfs expects a file of this name in each AE folder and does not serve a folder that
        // lacks it. The temporary stream creates it empty and closes it at the end of the
        // statement.
        std::ofstream(folder / "lockfile");
        for (int i = 0; i < kWorklistEntries; ++i)
        {
            DcmFileFormat file;
            DcmDataset* d = file.getDataset();
            const std::string n = std::to_string(i);
            d->putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 100");
            d->putAndInsertString(DCM_PatientName, ("Miller" + n + "^Rex").c_str());
            d->putAndInsertString(DCM_PatientID, ("P-" + n).c_str());
            // Entries 0, 10, 20 up to 990 go without these four values, so 100 of the 1,000
            // answers have gaps that both clients must cope with.
            if (i % 10 != 0)
            {
                d->putAndInsertString(DCM_AccessionNumber, ("ACC-" + n).c_str());
                d->putAndInsertString(DCM_ResponsiblePerson, "Miller^Anna");
                d->putAndInsertString(DCM_StudyInstanceUID, ("1.2.826.0.1.77." + n).c_str());
                d->putAndInsertString(DCM_RequestedProcedureDescription, "Resting ECG");
            }
            DcmItem* step = nullptr;
            // Creates the sequence and its first item when they are absent. The dataset owns the
            // item, so step is not freed here.
            d->findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0);
            step->putAndInsertString(DCM_Modality, "ECG");
            step->putAndInsertString(DCM_ScheduledProcedureStepStartDate, "20240305");
            step->putAndInsertString(DCM_ScheduledProcedureStepStatus, "SCHEDULED");
            // One file for each entry; wlmscpfs reads its entries from files ending in .wl.
            if (file.saveFile((folder / ("entry" + n + ".wl")).c_str(), EXS_LittleEndianExplicit).bad())
                return false;
        }
        return true;
    }

    // dcmqrscp holding the study; it knows the program, storescp and movescu as move destinations.
    bool StartQr()
    {
        // One port for each role: dcmqrscp itself, the program as receiver, the running storescp,
        // and the storage service inside movescu. They are chosen before the configuration is
        // written, because a move request names its destination by AE title alone and dcmqrscp
        // looks up host and port in its HostTable.
        qrPort = FreePort();
        ownPort = FreePort();
        storescpPort = FreePort();
        movescuPort = FreePort();
        qrStore = home.Root() / "qr";
        moved = home.Root() / "moved";
        fs::create_directories(qrStore);
        fs::create_directories(moved);
        const fs::path indexed = qrStore / "study.dcm";
        // The copy has to lie in the storage area before the index is made, since dcmqridx records
        // files where they are.
        fs::copy_file(dce, indexed);
        // Finished before dcmqrscp starts, so the server finds the study at the first request.
        if (!RunTool({"dcmqridx", qrStore.string(), indexed.string()}))
        {
            error = "dcmqridx failed";
            return false;
        }
        const fs::path cfg = home.Root() / "dcmqrscp.cfg";
        // The temporary stream is closed at the end of the statement, so the file is complete when
        // dcmqrscp opens it.
        std::ofstream(cfg) << "NetworkTCPPort = " << qrPort << "\nMaxPDUSize = 16384\nMaxAssociations = 16\n"
                           << "HostTable BEGIN\n"
                           << "mirovanta = (" << kOwnAE << ", 127.0.0.1, " << ownPort << ")\n"
                           << "storescp = (STORESCP, 127.0.0.1, " << storescpPort << ")\n"
                           << "movescu = (MOVESCU, 127.0.0.1, " << movescuPort << ")\n"
                           << "HostTable END\nVendorTable BEGIN\nVendorTable END\nAETable BEGIN\nPACS "
                           << qrStore.string() << " RW (200, 1024mb) ANY\nAETable END\n";
        qr = std::make_unique<PeerProcess>(
            std::vector<std::string>{"dcmqrscp", "-c", cfg.string(), std::to_string(qrPort)},
            home.Root() / "dcmqrscp.log", qrPort);
        moveTarget = std::make_unique<PeerProcess>(std::vector<std::string>{"storescp", "-aet", "STORESCP",
                                                                            "-od", moved.string(),
                                                                            std::to_string(storescpPort)},
                                                   home.Root() / "move-storescp.log", storescpPort);
        return true;
    }
};

World& TheWorld()
{
    // Built when a benchmark first asks for it, and only once: a failed set-up is not repeated,
    // and its error stays for the benchmarks that follow.
    static World world;
    return world;
}

bool Ready(benchmark::State& state)
{
    // Called ahead of the timed loops, so starting the servers and writing 1,000 worklist files is
    // not part of a result.
    if (!TheWorld().error.empty())
    {
        state.SkipWithError(TheWorld().error.c_str());
        return false;
    }
    return true;
}

void BM_StoreOurs(benchmark::State& state)
{
    if (!Ready(state))
        return;
    World& w = TheWorld();
    // One client object serves all rounds, so its construction is not timed, whereas a storescu
    // round includes starting a process.
    CPandrelStoreSCU store;
    for (auto _ : state)
        if (!store.SendFiles(w.dce.string(), "127.0.0.1", w.storePort, "STORESCP", kOwnAE))
        {
            state.SkipWithError(("send failed: " + w.boxes.last).c_str());
            break;
        }
    // Rounds times file size: 10 rounds of a 400,000-byte file count as 4,000,000 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(w.dce)));
}
// Wall-clock time, as much of a round is spent waiting for the server, which this process's CPU
// time would not show.
BENCHMARK(BM_StoreOurs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoreStorescu(benchmark::State& state)
{
    if (!Ready(state))
        return;
    World& w = TheWorld();
    for (auto _ : state)
        if (!RunTool({"storescu", "-aet", kOwnAE, "-aec", "STORESCP", "127.0.0.1",
                      std::to_string(w.storePort), w.dce.string()}))
        {
            state.SkipWithError("storescu failed");
            break;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(w.dce)));
    // Placed after the loop so that deleting files is not timed.
    EmptyFolder(w.stored);
}
BENCHMARK(BM_StoreStorescu)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorklistOurs(benchmark::State& state)
{
    if (!Ready(state))
        return;
    World& w = TheWorld();
    CFindSCU find;
    // A round counts only when the result is 0 and all 1,000 answers arrived; a list cut short
    // would otherwise look like a fast one.
    for (auto _ : state)
        if (find.GetWorklist("127.0.0.1", w.worklistPort, "WLSCP", kOwnAE) != 0 ||
            find.Answers().Records().size() != size_t(kWorklistEntries))
        {
            state.SkipWithError(("worklist failed: " + w.boxes.last).c_str());
            break;
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWorklistEntries);
}
BENCHMARK(BM_WorklistOurs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorklistFindscu(benchmark::State& state)
{
    if (!Ready(state))
        return;
    World& w = TheWorld();
    std::vector<std::string> args{"findscu", "-W", "-aet", kOwnAE, "-aec", "WLSCP"};
    // Asks for the program's own keys, so the server does the same matching and sends the same
    // attributes to both clients. The list is built once, outside the timing.
    for (const std::string& key : CFindSCU::WorklistKeys())
    {
        args.push_back("-k");
        args.push_back(key);
    }
    args.push_back("127.0.0.1");
    args.push_back(std::to_string(w.worklistPort));
    for (auto _ : state)
        if (!RunTool(args))
        {
            state.SkipWithError("findscu failed");
            break;
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWorklistEntries);
}
BENCHMARK(BM_WorklistFindscu)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RetrieveOurs(benchmark::State& state)
{
    if (!Ready(state))
        return;
    World& w = TheWorld();
    const fs::path folder = w.home.Root() / "retrieved";
    fs::create_directories(folder);
    for (auto _ : state)
    {
        // A new outcome each round, so the count checked below starts from an empty list.
        MoveOutcome outcome;
        // A true result is the failure here. Success must also have brought exactly one file,
        // since the study holds one.
        if (PandrelMoveSCU("", "127.0.0.1", unsigned(w.qrPort), "PACS", kOwnAE, unsigned(w.ownPort),
                           folder.string(), w.studyUid, outcome) ||
            outcome.received.size() != 1)
        {
            state.SkipWithError(("retrieve failed: " + outcome.error).c_str());
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(w.dce)));
    // The folder is emptied only after the last round, outside the timing.
    EmptyFolder(folder);
}
BENCHMARK(BM_RetrieveOurs)->Unit(benchmark::kMillisecond)->UseRealTime();

// Builds a study-level move request: 0008,0052 is the query level and 0020,000D the Study Instance
// UID. The destination has to be a title from the HostTable written in StartQr, or dcmqrscp cannot
// tell where to send the study.
std::vector<std::string> MoveArgs(const std::string& destination)
{
    World& w = TheWorld();
    return {"movescu",   "-S",
            "-aet",      kOwnAE,
            "-aec",      "PACS",
            "-aem",      destination,
            "-k",        "0008,0052=STUDY",
            "-k",        "0020,000D=" + w.studyUid,
            "127.0.0.1", std::to_string(w.qrPort)};
}

// movescu asks dcmqrscp to send the study to storescp, which runs all along.
void BM_RetrieveMovescuToStorescp(benchmark::State& state)
{
    if (!Ready(state))
        return;
    World& w = TheWorld();
    const std::vector<std::string> args = MoveArgs("STORESCP");
    for (auto _ : state)
        if (!RunTool(args))
        {
            state.SkipWithError("movescu failed");
            break;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(w.dce)));
    // The file arrives in another process, so the folder is checked besides movescu's exit code.
    // storescp names files after the SOP Instance UID, so repeated rounds overwrite the same file
    // and leave 1, not one for each round.
    if (CountFiles(w.moved) != 1)
        state.SkipWithError("storescp did not receive the study");
    EmptyFolder(w.moved);
}
BENCHMARK(BM_RetrieveMovescuToStorescp)->Unit(benchmark::kMillisecond)->UseRealTime();

// movescu with its own storage service on a port, as the program retrieves.
void BM_RetrieveMovescuOwnPort(benchmark::State& state)
{
    if (!Ready(state))
        return;
    World& w = TheWorld();
    const fs::path folder = w.home.Root() / "movescu-out";
    fs::create_directories(folder);
    std::vector<std::string> args = MoveArgs("MOVESCU");
    // Goes in right behind the program name, which keeps the options ahead of the closing address
    // and port.
    args.insert(args.begin() + 1, {"--port", std::to_string(w.movescuPort), "-od", folder.string()});
    // The title has to be the one the HostTable ties to movescuPort, because movescu is the
    // receiver itself. The four inserted arguments move -aet from index 2 to 6, so the search
    // finds it and index 7 is replaced.
    args[std::find(args.begin(), args.end(), "-aet") - args.begin() + 1] = "MOVESCU";
    for (auto _ : state)
        if (!RunTool(args))
        {
            state.SkipWithError("movescu failed");
            break;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(w.dce)));
    // Again 1 file however many rounds ran, since each round receives the same object under the
    // same name.
    if (CountFiles(folder) != 1)
        state.SkipWithError("movescu did not receive the study");
    EmptyFolder(folder);
}
BENCHMARK(BM_RetrieveMovescuOwnPort)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
