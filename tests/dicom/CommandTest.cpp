// Export ECG and the DICOM file named on the command line, through a view under the scripted backends,
// checked from outside with dciodvfy, dcmdump and pydicom, and fed with files other systems write.
#include "RexRepository.h"
#include "dicom/DicomTestData.h"
#include "dicom/EcgDicomCommands.h"
#include "dicom/WvfImportPluginPandrel.h"
#include "platform/Dao.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WinApp.h"
#include "repodata/RepositoryDatabase.h"
#include "repodata/RepositoryFiles.h"
#include "support/FsyncWatch.h"
#include "support/TempHome.h"
#include "view/EcgAppState.h"
#include "view/EcgView.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using namespace mvtest;

namespace
{

// Connects the two hooks of the view with the DICOM commands, so the tests go through the view's
// own calls.
class DicomView : public CEcgView
{
public:
    void OnExportEcg() override { dicom::ExportEcg(*this); }
    void OpenCommandLineDicom() override { dicom::OpenCommandLineDicom(*this); }
};

// Gives each test a repository, a message box script, and scripted timers and file dialogs. A test
// calls Show to open a recording, scripts the answer of the dialog, and then runs the command.
class CommandTest : public RexRepositoryTest
{
protected:
    void SetUp() override
    {
        RexRepositoryTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be looked for here before app is used.
        if (HasFatalFailure())
            return;
        // Comes out as the Institution Name (0008,0080) of the exported file.
        app->WriteProfileString("Options", "Institution Name", "Clinic");
        ui::SetTimerBackend(&timers);
        ui::SetFileDialogBackend(&files);
    }
    // Every scripted dialog must have been used and none may have opened unasked. The backends
    // point to members of this fixture and are taken out before those go away; the view is
    // destroyed while the repository of the base class still stands.
    void TearDown() override
    {
        EXPECT_EQ(files.Unexpected(), 0);
        EXPECT_EQ(files.Pending(), 0u);
        ui::SetFileDialogBackend(nullptr);
        ui::SetTimerBackend(nullptr);
        view.reset();
        RexRepositoryTest::TearDown();
    }

    // A view showing a recording of the records, for the given patient.
    void Show(const std::vector<EcgRecord>& records, int patient)
    {
        view = std::make_unique<DicomView>();
        view->m_rcTraces = ViewRect{100, 50, 1100, 550};
        // The date and time in this name are the ones the export test expects as study date and
        // time.
        source = repo / "Rex_0002_00001_20240302_100530.ecg";
        WriteRecording(source, records);
        ASSERT_TRUE(view->m_ecgFile.OpenForUpdate(source, 1));
        view->m_bEcgOpen = true;
        view->m_ecgPath = source.string();
        view->m_patientId = patient;
        view->m_ecgId = ecgId;
        // Together with the owner's last name this gives the patient name Smith^Rex.
        ecg::SetText(view->m_patientInfo.pname, "Rex");
        ecg::SetText(view->m_patientInfo.olastname, "Smith");
    }

    // The answer has to be scripted before the command runs, as the dialog is asked for inside it.
    // The 1 picks the second filter, *.dce. The path is returned whether or not a file was
    // written.
    fs::path ExportDce(const std::string& name)
    {
        const fs::path out = home->Root() / name;
        files.ExpectChoose(out.string(), 1);
        view->OnExportEcg();
        return out;
    }

    std::string Tool(const std::string& command)
    {
        const fs::path out = home->Root() / "tool.txt";
        // The qualifier is needed: googletest's Test class has a private member called Run, which
        // the plain name would find first.
        mvtest::Run(command, out);
        return ReadFile(out);
    }

    std::unique_ptr<DicomView> view;
    ui::ScriptedTimers timers;
    ui::ScriptedFileDialogs files;
    // The recording that Show wrote, kept so that an export can be compared with it. Each call of
    // Show writes it again.
    fs::path source;
};

// Covers the dialog request, the checks by dciodvfy and dcmdump, and the samples as decoded by
// pydicom and compared with the source recording.
TEST_F(CommandTest, DceFilePassesTheOutsideToolsWithThePatientValues)
{
    Show(DeviceLikeRecords(3000), patientId);
    const fs::path out = ExportDce("export.dce");
    ASSERT_TRUE(fs::exists(out));
    const ui::FileDialogRequest& request = files.Requests().at(0);
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.defaultExtension, "ecg");
    EXPECT_EQ(request.flags, unsigned(ui::OFN_OVERWRITEPROMPT));
    // The proposed name has no extension, which leaves it to the chosen filter.
    EXPECT_EQ(fs::path(request.initialPath).filename(), "Rex_0002_00001_20240302_100530");
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[1].second, "*.dce");

    const std::string verify = Tool("dciodvfy '" + out.string() + "'");
    EXPECT_EQ(verify.find("Error"), std::string::npos) << verify;

    const std::string dump = Tool("dcmdump '" + out.string() + "'");
    for (const char* want : {"(0010,0010) PN [Smith^Rex]", "(0010,2297) PN [^Anna]", "(0010,2298) CS [OWNER]",
                             "(0008,0020) DA [20240302]", "(0008,0030) TM [100530.0000]",
                             "(0010,0020) LO [P-7]", "(0008,0050) SH [ACC-1]", "(0008,0080) LO [Clinic]",
                             "(0008,0070) LO [Talvo Telemedicine]", "(0002,0010) UI =LittleEndianExplicit"})
        EXPECT_NE(dump.find(want), std::string::npos) << want << "\n" << dump.substr(0, 3000);

    // pydicom decodes the samples the import wrote.
    const std::string decoded = Tool("/usr/bin/python3 '" + (ScriptFolder() / "dump_samples.py").string() +
                                     "' '" + out.string() + "'");
    // Each line of interest reads "lead", the name and then the samples; lines of another kind are
    // skipped.
    std::istringstream in(decoded);
    std::string line;
    std::map<std::string, std::vector<int>> leads;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string kind, name;
        words >> kind >> name;
        if (kind != "lead")
            continue;
        int v;
        while (words >> v)
            leads[name].push_back(v);
    }
    // Checked before the map is indexed, because the index operator would add an empty entry for a
    // missing name.
    ASSERT_EQ(leads.size(), 6u) << decoded.substr(0, 500);
    const std::vector<EcgRecord> records = ReadRecords(source);
    ASSERT_EQ(leads["I"].size(), records.size());
    // j walks over the records and p over the exported samples; a record with a negative code is
    // no sample and does not advance p. Channel 0 of a record is lead II and channel 1 is lead I,
    // so the two are crossed over here.
    for (size_t j = 0, p = 0; j < records.size(); ++j)
    {
        if (records[j].code < 0)
            continue;
        ASSERT_EQ(leads["I"][p], WvfImportPluginPandrel::scaleSample(records[j].Channel(1))) << p;
        ASSERT_EQ(leads["II"][p], WvfImportPluginPandrel::scaleSample(records[j].Channel(0))) << p;
        ++p;
    }
    EXPECT_EQ(view->InvalidateCount() > 0, true);
}

TEST_F(CommandTest, EveryExportIsANewStudySeriesAndInstance)
{
    Show(DeviceLikeRecords(500), patientId);
    const fs::path a = ExportDce("a.DcE"); // the extension is compared upper-cased
    const fs::path b = ExportDce("b.dce");
    // Prints the study, series and instance UID of a file, one line each and in the same order for
    // both files, so that they can be compared line by line.
    auto uids = [&](const fs::path& f)
    {
        std::string s;
        for (const char* tag : {"0020,000d", "0020,000e", "0008,0018"})
            s += Tool("dcmdump +P " + std::string(tag) + " '" + f.string() + "'");
        return s;
    };
    const std::string ua = uids(a), ub = uids(b);
    // Proves that dcmdump found something; with two empty outputs the loop below would compare
    // nothing and pass.
    EXPECT_NE(ua.find("UI ["), std::string::npos) << ua;
    std::istringstream la(ua), lb(ub);
    std::string x, y;
    while (std::getline(la, x) && std::getline(lb, y))
        EXPECT_NE(x, y);
}

// Patient 1 gets the source file as it is, any other patient used here a file with a new header.
// The extension decides about the format, and one that is neither .ecg nor .dce gives no file.
TEST_F(CommandTest, EcgExportCopiesOrRewritesTheHeader)
{
    // The placeholder patient: a byte-for-byte copy.
    Show(DeviceLikeRecords(800), 1);
    const fs::path copy = home->Root() / "copy.ecg";
    files.ExpectChoose((home->Root() / "copy").string(), 0); // the extension of the chosen filter is added
    view->OnExportEcg();
    EXPECT_EQ(ReadFile(copy), ReadFile(source));
    // Another patient: a new recording with the patient's block.
    Show(DeviceLikeRecords(800), patientId);
    const fs::path own = home->Root() / "own.ecg";
    files.ExpectChoose(own.string());
    view->OnExportEcg();
    Fclass back;
    ASSERT_TRUE(back.OpenForUpdate(own, 1));
    EXPECT_EQ(ecg::Text(back.GetPatientInfo().pname), "Rex");
    // Only the header changes, the 800 records are all there.
    EXPECT_EQ(back.GetRecordCount(), 800);
    // No partial files beside the results.
    for (const auto& entry : fs::directory_iterator(home->Root()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    // Another extension writes nothing; cancel writes nothing either.
    files.ExpectChoose((home->Root() / "notes.txt").string());
    view->OnExportEcg();
    EXPECT_FALSE(fs::exists(home->Root() / "notes.txt"));
    files.ExpectCancel();
    view->OnExportEcg();
}

// Each failure is told in one message box. In the first case no dialog is scripted, so one that
// opened too early would be counted as unexpected in TearDown.
TEST_F(CommandTest, FailuresLeaveNothingBehind)
{
    // No samples: refused before the dialog.
    Show({Marker(-100, 1)}, patientId);
    boxes.Expect("This ECG holds no samples: there is nothing to export.");
    view->OnExportEcg();
    // A folder that cannot be written: the reason is told and nothing is left.
    Show(DeviceLikeRecords(400), patientId);
    const fs::path locked = home->Root() / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // Root may write to the folder in spite of its permissions, so the failure cannot be produced
    // there and the step is left out.
    if (::geteuid() != 0)
    {
        boxes.Expect("Conversion error: Cannot save to output file\ncannot create a file in " +
                     locked.string() + ": Permission denied");
        ExportDce("locked/x.dce");
        EXPECT_TRUE(fs::is_empty(locked));
    }
    // Given back so that the folder can be removed with the rest of the home.
    fs::permissions(locked, fs::perms::owner_all);
    // An existing file is replaced whole.
    WriteFile(home->Root() / "old.dce", "old");
    ExportDce("old.dce");
    // 400 samples in six leads of 16 bits are already 4800 bytes, far above the 3 bytes of the old
    // content.
    EXPECT_GT(fs::file_size(home->Root() / "old.dce"), 1000u);
}

// FsyncWatch records each flush near the target, together with what the target held at that
// moment. From this the order is proved: write the temporary file, flush it, rename it, flush the
// folder.
TEST_F(CommandTest, DceIsSavedThroughAFlushedTemporaryFileAndRenamed)
{
    Show(DeviceLikeRecords(400), patientId);
    const fs::path folder = home->Root() / "saved";
    fs::create_directories(folder);
    const fs::path out = folder / "old.dce";
    WriteFile(out, "old");
    {
        // An interrupted save: the old file stays whole and nothing else is left beside it.
        FsyncWatch watch(out);
        // Makes the flush of the file fail, which the command must report as an error instead of
        // going on to the rename.
        watch.failFiles = true;
        boxes.Expect("Conversion error: Cannot save to output file\ncannot write " + out.string() +
                     ": Input/output error");
        ExportDce("saved/old.dce");
        // Just the failed flush of the file: the folder was not reached.
        EXPECT_EQ(watch.Near().size(), 1u);
        EXPECT_EQ(ReadFile(out), "old");
        // The one entry is old.dce itself, so the temporary file was removed.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
    // The first watch ended with its block, so this one starts with an empty list.
    FsyncWatch watch(out);
    ExportDce("saved/old.dce");
    const std::vector<FsyncWatch::Sync> syncs = watch.Near();
    // Fatal, because both entries are indexed below.
    ASSERT_EQ(syncs.size(), 2u);
    // The whole new file is flushed under another name while the target still holds the old bytes,
    // then the folder that holds the new name.
    EXPECT_FALSE(syncs[0].folder);
    EXPECT_NE(syncs[0].file.filename(), out.filename());
    EXPECT_EQ(syncs[0].target, "old");
    // The flushed size equals the final one, so nothing was written after the flush.
    EXPECT_EQ(syncs[0].size, static_cast<long long>(fs::file_size(out)));
    EXPECT_TRUE(syncs[1].folder);
    // The target already holds the new bytes when the folder is flushed, so the rename lies
    // between the two flushes.
    EXPECT_EQ(syncs[1].target, ReadFile(out));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// ---- The command line ----

class CommandLineTest : public CommandTest
{
protected:
    // Runs the script once for the whole suite, as the tests only read the files. The process id
    // in the folder name keeps test runs at the same time apart.
    static void SetUpTestSuite()
    {
        outside = fs::temp_directory_path() / ("mv-outside-" + std::to_string(::getpid()));
        fs::create_directories(outside);
        ASSERT_EQ(mvtest::Run("/usr/bin/python3 '" + (ScriptFolder() / "make_outside.py").string() + "' '" +
                              outside.string() + "'"),
                  0);
    }
    static void TearDownTestSuite() { fs::remove_all(outside); }

    // Opens the file as the command line names it; the records shown.
    std::vector<EcgRecord> Open(const std::string& commandLine)
    {
        // A new view for every call; the old one is destroyed and takes its temporary file with
        // it.
        view = std::make_unique<DicomView>();
        view->m_rcTraces = ViewRect{100, 50, 1100, 550};
        state->m_strCommandLine = commandLine;
        state->m_bStartedWithDicomFile = true;
        // Activation is what starts the opening, so the command line and the flag have to be set
        // before.
        view->OnActivateView(true);
        std::vector<EcgRecord> out;
        // An empty result stands for a refused file.
        if (!view->m_bEcgOpen)
            return out;
        EcgRecord r;
        // Records are numbered from 1.
        for (int32_t i = 1; i <= view->m_ecgFile.GetRecordCount(); ++i)
            out.push_back(view->m_ecgFile.GetRecord(r, uint32_t(i)));
        return out;
    }

    // Leads I, II, III in record units against the sines the files were made of.
    static void ExpectLeads(const std::vector<EcgRecord>& records, size_t edge, double tolerance,
                            bool withIAndIII = true)
    {
        // Leaves out edge records at both ends. Adding edge to j, rather than taking it from the
        // size, avoids an unsigned wrap when there are fewer records than that.
        for (size_t j = edge; j + edge < records.size(); ++j)
        {
            const double t = j / 500.0;
            // One record unit is 5.6 units of the sine, so the amplitude of 800 becomes about
            // 142.9 and the 1200 of lead II about 214.3.
            const double i = 800.0 * std::sin(2 * M_PI * 5.0 * t) / 5.6;
            const double ii = 1200.0 * std::sin(2 * M_PI * 3.0 * t + 0.5) / 5.6;
            ASSERT_NEAR(records[j].Channel(0), ii, tolerance) << "II at " << j;
            if (withIAndIII)
            {
                ASSERT_NEAR(records[j].Channel(1), i, tolerance) << "I at " << j;
                // Lead III is II minus I, so the deviations of two leads come together and the
                // limit is one unit wider.
                ASSERT_NEAR(records[j].Channel(2), ii - i, tolerance + 1) << "III at " << j;
            }
        }
    }

    // Shared by the suite: set in SetUpTestSuite and removed after the last test.
    static fs::path outside;
};

fs::path CommandLineTest::outside;

// Files of different rates, encodings and units must all end up at 500 records a second in the
// same record units. The 5000 records are 10 s of signal, whatever the rate of the file.
TEST_F(CommandLineTest, OtherSystemsFilesShowAtTheirTrueRateLeadsAndAmplitude)
{
    struct Case
    {
        const char* file;
        size_t records;
        size_t edge;
        double tolerance;
    } cases[] = {
        {"twelve_1000.dce", 5000, 40, 2.0}, {"two_250.dce", 5000, 40, 2.0},
        {"unsigned.dce", 2000, 0, 1.5},     {"scaled.dce", 2000, 0, 1.5},
        {"millivolt.dce", 2000, 0, 1.5},    {"un_encoded.dce", 2000, 40, 2.0},
    };
    for (const Case& c : cases)
    {
        // Adds the file name to failures reported from within ExpectLeads.
        SCOPED_TRACE(c.file);
        const std::vector<EcgRecord> records = Open((outside / c.file).string());
        ASSERT_EQ(records.size(), c.records);
        ExpectLeads(records, c.edge, c.tolerance);
        EXPECT_EQ(view->m_strDicomPatientName, "Other^Bello");
        EXPECT_EQ(view->m_strDicomBirthDate, "20150304");
        EXPECT_EQ(view->m_dicomStudyDate, (mv::DateTime{2015, 3, 4, 10, 15, 0}));
    }
    // Beats keep their place in time; a measured value under a concept name gives no code.
    std::vector<EcgRecord> twelve = Open((outside / "twelve_1000.dce").string());
    // Collects each record with a code under its index. Comparing the whole map also catches beats
    // that should not be there.
    std::map<size_t, int> beats;
    for (size_t j = 0; j < twelve.size(); ++j)
        if (twelve[j].code != 0)
            beats[j] = twelve[j].value;
    EXPECT_EQ(beats, (std::map<size_t, int>{{500, 812}, {900, 800}, {1300, 790}}));
    std::vector<EcgRecord> two = Open((outside / "two_250.dce").string());
    EXPECT_EQ(two[0].code, 1); // a beat at position 0 does not stop the rest
    EXPECT_EQ(two[500].code, 1);
    EXPECT_EQ(two[500].value, 905);
    // One channel is lead II.
    std::vector<EcgRecord> one = Open((outside / "one_channel.dce").string());
    ASSERT_EQ(one.size(), 1000u);
    ExpectLeads(one, 0, 1.5, false);
    EXPECT_EQ(one[100].Channel(1), 0.0f);
}

// The converted recording is a temporary file whose life is tied to the view. Quotes round the
// path must make no difference, and activating the view again must not make a second file.
TEST_F(CommandLineTest, QuotedAndBarePathsShowTheSameAndActivationDoesNotConvertAgain)
{
    const std::string file = (outside / "scaled.dce").string();
    const std::vector<EcgRecord> bare = Open(file);
    const std::vector<EcgRecord> quoted = Open("\"" + file + "\"");
    ASSERT_FALSE(bare.empty());
    EXPECT_EQ(bare, quoted);
    const std::string temp = view->m_strDicomTempPath;
    ASSERT_TRUE(fs::exists(temp));
    EXPECT_EQ(fs::path(temp).parent_path(), fs::path(std::getenv("TMPDIR")));
    view->OnActivateView(false);
    view->OnActivateView(true);
    EXPECT_EQ(view->m_strDicomTempPath, temp);
    // Counts the files with the prefix PDIMP. A result of 1 also shows that the file of the first
    // view is gone.
    size_t tempFiles = 0;
    for (const auto& e : fs::directory_iterator(fs::path(temp).parent_path()))
        tempFiles += e.path().filename().string().rfind("PDIMP", 0) == 0;
    EXPECT_EQ(tempFiles, 1u);
    // Closing the recording removes its temporary file; so does the end of the view.
    view->CloseEcg();
    EXPECT_FALSE(fs::exists(temp));
    Open(file);
    const std::string second = view->m_strDicomTempPath;
    view.reset();
    EXPECT_FALSE(fs::exists(second));
}

// Covers another SOP class, sampling rates outside 50 to 20000 Hz, a file that is not DICOM and
// one that does not exist. None may show records or leave a temporary file.
TEST_F(CommandLineTest, FilesThatAreNoEcgAreRefused)
{
    // A conversion that fails names the file and the reason.
    const std::string conversion = "Conversion error for file ";
    const std::string band = " Hz is outside the 50 to 20000 Hz of an ECG";
    // A message that begins with a line break follows the text naming the file; one that does not
    // stands alone in the box.
    struct Case
    {
        const char* file;
        std::string message;
    } cases[] = {{"audio.dce", "\nUnsopported SOP Class: Only Basic Voice Audio Waveform Storage supported"},
                 {"rate_1e9.dce", "\nSampling Frequency 1e+09" + band},
                 {"rate_0.001.dce", "\nSampling Frequency 0.001" + band},
                 {"rate_negative.dce", "\nSampling Frequency -500" + band},
                 {"rate_25000.dce", "\nSampling Frequency 25000" + band},
                 {"rate_49.dce", "\nSampling Frequency 49.9" + band},
                 {"not_dicom.dce", "Error loading DICOM file"},
                 {"missing.dce", "Error loading DICOM file"}};
    for (const Case& c : cases)
    {
        const std::string path = (outside / c.file).string();
        boxes.Expect(c.message[0] == '\n' ? conversion + path + c.message : c.message);
        EXPECT_TRUE(Open(path).empty()) << c.file;
        EXPECT_TRUE(view->m_strDicomTempPath.empty());
    }
    // The edges of the band are ECG rates.
    EXPECT_EQ(Open((outside / "rate_50.dce").string()).size(), 1000u);
    EXPECT_EQ(Open((outside / "rate_20000.dce").string()).size(), 1000u);
    // The last file opened well and still has its temporary file, so the view must go before the
    // folder is searched.
    view.reset();
    for (const auto& e : fs::directory_iterator(std::getenv("TMPDIR")))
        EXPECT_NE(e.path().filename().string().rfind("PDIMP", 0), 0u) << e.path();
}

// Fractions of a second are dropped and an empty time is midnight. An empty date becomes 1 January
// 1900 and keeps the time, but a date with month 13 or too few digits resets the time as well, so
// 20151304 with 101500 gives midnight of that day.
TEST(StudyDateTime, FixedPositionsGiveADefinedMoment)
{
    struct Case
    {
        const char* date;
        const char* time;
        mv::DateTime expected;
    } cases[] = {
        {"20150304", "101500.123", {2015, 3, 4, 10, 15, 0}},
        {"", "101500", {1900, 1, 1, 10, 15, 0}},
        {"20151304", "101500", {1900, 1, 1, 0, 0, 0}},
        {"2015", "10", {1900, 1, 1, 0, 0, 0}},
        {"20150304", "", {2015, 3, 4, 0, 0, 0}},
        {"2015030", "1015", {1900, 1, 1, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dicom::StudyDateTime(c.date, c.time), c.expected) << c.date << " " << c.time;
    // Doubled quotes in front and a single one at the end are all removed, while the blank inside
    // the path stays.
    EXPECT_EQ(dicom::CommandLinePath("\"\"/a b/c.dce\""), "/a b/c.dce");
    EXPECT_EQ(dicom::CommandLinePath("/x.dce"), "/x.dce");
}

} // namespace
