// Import ECG and Cut & Save through the view, dialogs scripted; rows checked with sqlite3, files by bytes.
#include "RepoFixture.h"

#include "app/EcgAppView.h"
#include "platform/sound/Sound.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/FileDialog.h"
#include "recording/EcgBytes.h"
#include "repodata/RepositoryFiles.h"
#include "repository/DlgImport.h"
#include "repository/RecordingImport.h"
#include "res/Resource.h"
#include "support/FrameBuilder.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace res;
namespace fs = std::filesystem;

namespace repotest
{

namespace
{

// One 16-byte record: three floats in bytes 0 to 11, zeros in 12 and 13, the low byte of i in 14,
// zero in 15. Record(300) holds 300, -150 and 3.25, and 44 in byte 14 (300 - 256). Its content
// depends on i, so a shifted or lost record shows up in a byte comparison.
std::string Record(int i)
{
    std::string r(16, '\0');
    float c[3] = {float(i), float(-i) * 0.5f, 3.25f};
    std::memcpy(r.data(), c, 12);
    r[14] = char(i & 0xFF);
    return r;
}

// A version 2 recording written byte by byte: patient name, ECG mode, n records.
std::string EcgBytes(const std::string& pname, int ecgMode, int n, const std::string& birth = "",
                     const std::string& dcmpid = "")
{
    std::string s;
    const unsigned char magic[9] = {0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55, 0x00};
    // The length is given because the ninth byte is zero: built as a C string, the text would end
    // before it.
    s.assign(reinterpret_cast<const char*>(magic), 9);
    s.push_back(char(2));
    ecgtest::PutText(s, 10, pname);
    ecgtest::PutText(s, 70, birth);
    ecgtest::PutText(s, 115, "Owner");
    ecgtest::PutText(s, 605, dcmpid);
    ecgtest::Put32(s, 691, uint32_t(ecgMode));
    // Fills the rest of the header with zeros, so that record i, counted from 0, begins at 110000
    // + 16 * i. The tests cut their expected bytes at these offsets.
    s.resize(110000, '\0');
    for (int i = 0; i < n; ++i)
        s += Record(i);
    return s;
}

} // namespace

// Fixture for imports driven through the view's menu command. File choices, dialogs and message
// boxes are scripted before the command is sent, and the results are then read back from the
// database, the repository folder and the view. Patients 1 and 2 exist at the start, so the first
// patient an import creates gets number 3.
class ImportTest : public RepoTest
{
protected:
    void SetUp() override
    {
        // The base comes first: the patient row and the source folder below rely on what it sets
        // up.
        RepoTest::SetUp();
        mv::sound::SetSink(&sink);
        ui::SetFileDialogBackend(&files);
        AddPatient(2, "Doe^Rex", "R-2", "Doe", "Jo");
        src = home->Root() / "src";
        fs::create_directories(src);
        // The view is made last, when the sound sink and the file dialog backend it may use are in
        // place; TearDown takes things apart in the opposite order.
        view = std::make_unique<CEcgAppView>();
    }
    void TearDown() override
    {
        view.reset();
        ui::SetFileDialogBackend(nullptr);
        // A scripted file choice that no command asked for fails the test here, so an import that
        // never opened the chooser cannot pass unnoticed.
        EXPECT_EQ(files.Pending(), 0u);
        mv::sound::SetSink(nullptr);
        RepoTest::TearDown();
    }
    fs::path Source(const std::string& name, const std::string& bytes)
    {
        fs::path p = src / name;
        mvtest::WriteFile(p, bytes);
        return p;
    }
    // Scripts the file choice, then sends the menu command. Dialogs and message boxes the import
    // will open must be scripted before this call, since the import has run to its end when it
    // returns.
    void Import(const fs::path& path)
    {
        files.ExpectChoose(path.string());
        view->OnCmdMsg(ID_IMPORT_ECG);
    }
    // Returns void because ASSERT_TRUE can only be used in such functions; this also lets the name
    // be passed directly as a dialog script.
    static void Ok(ui::CDialog& d) { ASSERT_TRUE(d.Click(ui::IDOK)); }
    static void Cancel(ui::CDialog& d) { ASSERT_TRUE(d.Click(ui::IDCANCEL)); }
    std::vector<fs::path> RepoFiles() const
    {
        std::vector<fs::path> out;
        // The database lies in the same folder and is skipped. Directory order is unspecified, so
        // the tests compare the list only where at most one file is expected and otherwise use its
        // size.
        for (const auto& e : fs::directory_iterator(repo))
            if (e.path().filename() != "Ecg.db")
                out.push_back(e.path());
        return out;
    }
    // The row of the one import, with its file: ecg_size equal to the file's size.
    std::string CheckOneRecording(const fs::path& expected)
    {
        EXPECT_EQ(RepoFiles(), std::vector<fs::path>{expected});
        // The query has no WHERE on purpose: a second row would add a line to the result and break
        // the comparison, so this also proves that there is just one recording.
        EXPECT_EQ(Sqlite("SELECT ecg_size FROM Ecg"), std::to_string(fs::file_size(expected)));
        EXPECT_TRUE(view->m_bEcgOpen);
        EXPECT_EQ(view->m_ecgPath, expected.string());
        return mvtest::ReadFile(expected);
    }
    // Patient 2's recording 1 of 5000 records, shown as Open & Manage ECG shows it.
    fs::path ShowRecording()
    {
        AddEcg(1, 2, "1965-06-01 08:00:00", 0);
        // The path is derived from the patient's name, both numbers and the date, so these must
        // agree with the row added above, or the view would look for another file.
        const fs::path shown =
            RepositoryFiles::RecordingPath("Doe^Rex", 2, 1, *mv::DateTime::Parse("1965-06-01 08:00:00"));
        mvtest::WriteFile(shown, EcgBytes("", 3, 5000));
        view->AfterOpenDialog(true, 0, 2, 1);
        EXPECT_TRUE(view->m_bEcgOpen);
        return shown;
    }
    void ExpectShown(const fs::path& shown)
    {
        EXPECT_TRUE(view->m_bEcgOpen);
        EXPECT_TRUE(view->m_ecgFile.IsOpen());
        EXPECT_EQ(view->m_ecgFile.GetRecordCount(), 5000);
        EcgRecord r;
        // Records are counted from 1 here: number 4000 is Record(3999), whose first channel is
        // 3999. Reading from deep in the file shows that it is still usable, not merely flagged as
        // open.
        EXPECT_EQ(view->m_ecgFile.GetRecord(r, 4000).Channel(0), float(3999));
        EXPECT_EQ(view->m_ecgPath, shown.string());
        EXPECT_EQ(view->m_ecgId, 1);
    }
    // The default of two patients is the fixture's starting state; any patient made during a
    // failed import must be gone again.
    void ExpectNothingStored(int patients = 2)
    {
        EXPECT_EQ(Sqlite("SELECT count(*) FROM Ecg"), "0");
        EXPECT_EQ(Sqlite("SELECT count(*) FROM Patient"), std::to_string(patients));
        EXPECT_TRUE(RepoFiles().empty());
    }

    mv::sound::RecordingSink sink{0.01};
    ui::ScriptedFileDialogs files;
    fs::path src;
    std::unique_ptr<CEcgAppView> view;
};

TEST_F(ImportTest, EcgWithoutPatientIsCopiedForTheActivePatient)
{
    const std::string bytes = EcgBytes("", 4, 3000);
    // The digits in the name give date and time, 2024-03-05 14:22:33, which the date dialog then
    // offers as its preset.
    const fs::path source = Source("other_20240305-142233.ecg", bytes);
    dialogs.Expect(IDD_IMPORT,
                   [](ui::CDialog& d)
                   {
                       auto& dlg = static_cast<CDlgImport&>(d);
                       EXPECT_TRUE(dlg.m_bPreset);
                       // The seconds are checked in the dialog because they must survive its plain
                       // confirmation: the row and the file name below both end in 33.
                       EXPECT_EQ(dlg.GetDateTimeValue(IDC_IMPORT_TIME).second, 33);
                       Ok(d);
                   });
    Import(source);
    EXPECT_EQ(files.Requests().at(0).defaultExtension, "dat");
    const fs::path expected = repo / "Patient_0001_00001_20240305_142233.ecg";
    const std::string out = CheckOneRecording(expected);
    EXPECT_EQ(Sqlite("SELECT patient_ID, ecg_date FROM Ecg"), "1|2024-03-05 14:22:33");
    // Header and recording block of the source, patient block zero, the records as they were.
    EXPECT_EQ(out.substr(0, 10), bytes.substr(0, 10));
    // These 655 bytes cover offsets 10 to 664, where the texts written at 10, 70, 115 and 605 lie.
    // The owner's name in the source must therefore be gone, while the mode at 691 stays.
    EXPECT_EQ(out.substr(10, 655), std::string(655, '\0'));
    EXPECT_EQ(ecgtest::Get32(out, 691), 4u);
    // The stored file may be longer than the source, so its records are compared over exactly 3000
    // * 16 bytes and not up to its end.
    ASSERT_GE(out.size(), bytes.size());
    EXPECT_EQ(out.substr(110000, 3000 * 16), bytes.substr(110000));
    EXPECT_EQ(view->m_ecgFile.GetRecordCount(), 3000);
    // Follows from the mode 4 written into the source's header.
    EXPECT_TRUE(view->m_bFoetusMode);
}

TEST_F(ImportTest, EcgWithPatientGoesToTheChosenOrANewPatient)
{
    // An existing patient chosen in the list becomes the active one.
    const fs::path first = Source("a.ecg", EcgBytes("Rex", 3, 500));
    dialogs.Expect(IDD_IMPORT,
                   [](ui::CDialog& d)
                   {
                       ASSERT_TRUE(d.PickDateTime(IDC_IMPORT_DATE, mv::DateTime{1965, 4, 12, 0, 0, 0}));
                       ASSERT_TRUE(d.PickDateTime(IDC_IMPORT_TIME, mv::DateTime{1965, 4, 12, 9, 30, 0}));
                       Ok(d);
                   });
    dialogs.Expect(IDD_IMPORT_ECG,
                   [](ui::CDialog& d)
                   {
                       auto& dlg = static_cast<CDlgImportECG&>(d);
                       // The list offers patient 1 only; patient 2 is in the database but not
                       // among the choices.
                       ASSERT_EQ(dlg.m_patientIds, (std::vector<int>{1}));
                       // Closing the dialog counts as cancelling: the date was already confirmed,
                       // yet no row, patient or file may remain.
                       d.Close();
                   });
    Import(first); // cancelled in the patient dialog
    ExpectNothingStored();

    dialogs.Expect(IDD_IMPORT,
                   [](ui::CDialog& d)
                   {
                       ASSERT_TRUE(d.PickDateTime(IDC_IMPORT_DATE, mv::DateTime{1965, 4, 12, 0, 0, 0}));
                       ASSERT_TRUE(d.PickDateTime(IDC_IMPORT_TIME, mv::DateTime{1965, 4, 12, 9, 30, 0}));
                       Ok(d);
                   });
    dialogs.Expect(IDD_IMPORT_ECG,
                   [](ui::CDialog& d)
                   {
                       ASSERT_TRUE(d.Click(IDC_IMPORT_NEW_PATIENT));
                       Ok(d);
                   });
    // The values show three conversions. The slash in the name becomes a space in the row, while
    // the question mark stays there and is replaced only in the file name. The birth date is read
    // day first, so 05.03.2015 is the fifth of March.
    const fs::path second = Source("b.ecg", EcgBytes("A/B?C", 3, 500, "05.03.2015", "X-9"));
    Import(second);
    EXPECT_EQ(Sqlite("SELECT pname, pbirthdate, dcmpid, olastname FROM Patient WHERE patient_ID = 3"),
              "A B?C|2015-03-05 00:00:00|X-9|Owner");
    // Dates before 1970 keep their year.
    const fs::path expected = repo / "A B C_0003_00001_19650412_093000.ecg";
    CheckOneRecording(expected);
    EXPECT_EQ(Sqlite("SELECT patient_ID, ecg_date FROM Ecg"), "3|1965-04-12 09:30:00");
    EXPECT_EQ(view->m_patientId, 3);
    // The new patient becomes the active one both in the view and in the stored options.
    EXPECT_EQ(app->GetProfileInt("Options", "Patient ID", 0), 3);
}

// Recordings of the older program hold their header texts in CP1252.
TEST_F(ImportTest, EcgHeaderTextsInCp1252MakeAPatientInUtf8)
{
    dialogs.Expect(IDD_IMPORT,
                   [](ui::CDialog& d)
                   {
                       ASSERT_TRUE(d.PickDateTime(IDC_IMPORT_DATE, mv::DateTime{2015, 3, 4, 0, 0, 0}));
                       ASSERT_TRUE(d.PickDateTime(IDC_IMPORT_TIME, mv::DateTime{2015, 3, 4, 10, 15, 0}));
                       Ok(d);
                   });
    dialogs.Expect(IDD_IMPORT_ECG,
                   [](ui::CDialog& d)
                   {
                       // The single byte E4 of the header arrives in the dialog already as the two
                       // UTF-8 bytes C3 A4, so conversion happens before the patient dialog, not
                       // only when the row is written.
                       EXPECT_EQ(d.GetDlgItemText(IDC_IMPORT_PNAME), "B\xC3\xA4r");
                       ASSERT_TRUE(d.Click(IDC_IMPORT_NEW_PATIENT));
                       Ok(d);
                   });
    Import(Source("old.ecg", EcgBytes("B\xE4r", 3, 500)));
    EXPECT_EQ(Sqlite("SELECT pname FROM Patient WHERE patient_ID = 3"), "B\xC3\xA4r");
    CheckOneRecording(repo / "B\xC3\xA4r_0003_00001_20150304_101500.ecg");
}

TEST_F(ImportTest, HeaderlessFloatFileIsConverted)
{
    std::string bytes;
    // The fourth float of each record is a marker. The values mix positive, zero and negative
    // ones, because the conversion treats them differently.
    const float markers[10] = {5, -1000, -2.5f, -0.5f, 0, 1, 2, 3, 4, 5};
    for (float m : markers)
    {
        float r[4] = {1.5f, -2.0f, 7.0f, m};
        bytes.append(reinterpret_cast<const char*>(r), 16);
    }
    // These four bytes are a quarter of a record and must be dropped: the count at the end is 10,
    // not 11.
    bytes += "tail"; // not a whole record
    dialogs.Expect(IDD_IMPORT,
                   [](ui::CDialog& d)
                   {
                       // The name holds no date, so nothing is preset and the script has to pick
                       // one.
                       EXPECT_FALSE(static_cast<CDlgImport&>(d).m_bPreset);
                       ASSERT_TRUE(d.PickDateTime(IDC_IMPORT_DATE, mv::DateTime{2020, 1, 2, 0, 0, 0}));
                       ASSERT_TRUE(d.PickDateTime(IDC_IMPORT_TIME, mv::DateTime{2020, 1, 2, 3, 4, 5}));
                       Ok(d);
                   });
    Import(Source("old.ECG", bytes));
    // A picked time loses its seconds: 03:04:05 is stored as 030400. Seconds taken from a file
    // name are kept, as the first test shows.
    const std::string out = CheckOneRecording(repo / "Patient_0001_00001_20200102_030400.ecg");
    ASSERT_GE(out.size(), 110000u + 10 * 16);
    // Reads bytes 12 and 13 of a record as a signed 16-bit number, low byte first. The bytes go
    // through uint8_t because a plain char may be signed and would spoil the upper bits.
    auto code = [&](int i) {
        return int16_t(
            uint16_t(uint8_t(out[110000 + 16 * i + 12]) | uint8_t(out[110000 + 16 * i + 13]) << 8));
    };
    // Marker 5 leaves the code at 0 and is found in byte 14 instead. The negative markers become
    // codes: -1000 gives -100, -2.5 gives -2 and -0.5 gives -3.
    EXPECT_EQ(code(0), 0);
    EXPECT_EQ(uint8_t(out[110000 + 14]), 5);
    EXPECT_EQ(code(1), -100);
    EXPECT_EQ(code(2), -2);
    EXPECT_EQ(code(3), -3);
    EXPECT_EQ(view->m_ecgFile.GetRecordCount(), 10);
}

TEST_F(ImportTest, CardStreamIsConvertedWithTheChosenFilters)
{
    // This setting must be made before the import, as the filter dialog takes its preselected
    // mains frequency from it: 1 ticks the 60 Hz box, and the filter bank ends up with 60.
    state->m_nPowerFrequency = 1;
    mvtest::FrameBuilder fb;
    // The zeros after the last frame stand in the stream without being frames; the import has to
    // get past them and still succeed.
    const std::string stream = fb.DataFrames(200) + std::string(4000, '\0');
    dialogs.Expect(IDD_IMPORT, Ok);
    dialogs.Expect(IDD_IMPORT_FILTER,
                   [](ui::CDialog& d)
                   {
                       EXPECT_EQ(d.IsDlgButtonChecked(IDC_60HZ_FILTER), 1);
                       // The artefact filter is switched on by hand, unlike the mains filter, so
                       // both a preset and a changed choice are followed through to the filter
                       // bank.
                       ASSERT_TRUE(d.Click(IDC_IMPORT_ARTEFACT));
                       Ok(d);
                   });
    Import(Source("card_20230101_101010.dat", stream));
    const std::string out = CheckOneRecording(repo / "Patient_0001_00001_20230101_101010.ecg");
    EXPECT_EQ(out[9], char(2));
    EXPECT_EQ(out.substr(10, 655), std::string(655, '\0'));
    // The bound is 190 * 32 = 6080 records for 200 frames, which leaves room for some records lost
    // in the conversion.
    EXPECT_GT(view->m_ecgFile.GetRecordCount(), 190 * 32);
    EXPECT_EQ(view->m_sdCard.FilterBank(0).m_nMains, 60);
    EXPECT_TRUE(view->m_sdCard.FilterBank(0).m_bArtifact);
    EXPECT_TRUE(view->m_hScrollBar.enabled);
}

TEST_F(ImportTest, DicomFilesFindOrMakeTheirPatients)
{
    // Numbers 7 and 8 are taken, so the first patient made by an import is 9.
    AddPatient(7, "Kept", "P-7", "Keeper", "K");
    AddPatient(8, "Empty", "", "Nobody", "N");
    // Each argument describes one file, its fields parted by bars: file name, patient's name,
    // Patient ID, recording date, time, birth date, sex. Empty fields test what the import does
    // with missing values.
    const std::string cmd = "/usr/bin/python3 '" + std::string(MV_IMPORT_TEST_SCRIPTS) +
                            "/make_import_dce.py' '" + src.string() +
                            "' 'a.dce|Miller^Bello|D-1|20150304|101500.25|20120101|M' " +
                            "'b.dce|Bello||19650412|0930||F' 'c.dce|Miller^||2015|||' " +
                            "'d.dce|^Bello|P-7|20150313|101500||' 'e.DCE|../../x^y/z|D-2|20150304|101500||'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Name parts: Miller^Bello gives owner Miller and patient Bello, while Miller^ without a
    // second part keeps the whole text as patient name. A bare year is no full date and becomes
    // 1900-01-01. File d carries the known id P-7, so patient 7 keeps its own name and empty
    // fields. In file e the slashes turn into spaces, so the name cannot lead out of the
    // repository folder.
    struct Case
    {
        const char* file;
        int patient;
        const char* row;
        const char* name;
    } cases[] = {
        {"a.dce", 9, "9|Bello|Miller|D-1|M|2012-01-01 00:00:00", "Bello_0009_00001_20150304_101500.ecg"},
        // An empty Patient ID is no id: never patient 8, always a new patient.
        {"b.dce", 10, "10|Bello|||F|1900-01-01 00:00:00", "Bello_0010_00002_19650412_093000.ecg"},
        {"c.dce", 11, "11|Miller^|Miller|||1900-01-01 00:00:00", "Miller__0011_00003_19000101_000000.ecg"},
        {"d.dce", 7, "7|Kept|Keeper|P-7||", "Kept_0007_00004_20150313_101500.ecg"},
        {"e.DCE", 12, "12|y z|.. .. x|D-2||1900-01-01 00:00:00", "y z_0012_00005_20150304_101500.ecg"},
    };
    // Counts the imports and doubles as the expected ecg_ID, since the table is empty at the start
    // and each case adds one row.
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // No dialog is scripted: patient and date come from the DICOM file itself.
        Import(src / c.file);
        ++n;
        EXPECT_EQ(view->m_patientId, c.patient);
        EXPECT_EQ(
            Sqlite("SELECT patient_ID, pname, olastname, dcmpid, pgender, pbirthdate FROM Patient WHERE "
                   "patient_ID = " +
                   std::to_string(c.patient)),
            c.row);
        const fs::path file = repo / c.name;
        ASSERT_TRUE(fs::exists(file));
        EXPECT_EQ(Sqlite("SELECT ecg_size, patient_ID FROM Ecg WHERE ecg_ID = " + std::to_string(n)),
                  std::to_string(fs::file_size(file)) + "|" + std::to_string(c.patient));
        // The accession number differs from file to file, which ties the row to the very file
        // imported.
        EXPECT_EQ(Sqlite("SELECT ascno FROM Ecg WHERE ecg_ID = " + std::to_string(n)),
                  std::string("ACC-") + c.file);
        EXPECT_EQ(ecgtest::Get32(mvtest::ReadFile(file), 691), 3u);
        EXPECT_EQ(view->m_ecgFile.GetRecordCount(), 1000);
        EXPECT_TRUE(view->m_bEcgOpen);
    }
    // The source time was 101500.25; the fraction of a second is dropped.
    EXPECT_EQ(Sqlite("SELECT ecg_date FROM Ecg WHERE ecg_ID = 1"), "2015-03-04 10:15:00");
    EXPECT_EQ(RepoFiles().size(), 5u);
    EXPECT_EQ(app->GetProfileInt("Options", "Patient ID", 0), 12);
}

TEST_F(ImportTest, DicomFilesThatCannotBeConvertedLeaveNoPatientRowOrFile)
{
    // New Patient IDs: the patient made for the file goes again; a known one stays as it was.
    const std::string cmd = "/usr/bin/python3 '" + std::string(MV_IMPORT_TEST_SCRIPTS) +
                            "/make_import_dce.py' '" + src.string() +
                            "' 'fast.dce|New^One|NEW-1|20150304|101500||M|1e9' " +
                            "'slow.dce|New^Two|NEW-2|20150304|101500||F|0.001' " +
                            "'known.dce|Doe^Rex|R-2|20150304|101500||F|25000'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The whole table is kept, not just its count, so that a changed field of an existing patient
    // is noticed too, for example a sex taken over from known.dce.
    const std::string before = Sqlite("SELECT * FROM Patient ORDER BY Patient_ID");
    const int shown = view->m_patientId;
    struct Case
    {
        const char* file;
        // The rate as the message prints it, which is not always how it was passed to the script:
        // 1e9 appears as 1e+09.
        const char* rate;
    } cases[] = {{"fast.dce", "1e+09"}, {"slow.dce", "0.001"}, {"known.dce", "25000"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        boxes.Expect("Conversion error for file " + (src / c.file).string() + "\nSampling Frequency " +
                     c.rate + " Hz is outside the 50 to 20000 Hz of an ECG");
        Import(src / c.file);
        ExpectNothingStored();
        EXPECT_EQ(Sqlite("SELECT * FROM Patient ORDER BY Patient_ID"), before);
        // The active patient must not move either, although a patient may have been made and
        // removed on the way.
        EXPECT_EQ(view->m_patientId, shown);
    }
}

// A Latin-1 Patient's Name in a file that names no character set is stored, and names its file, in UTF-8.
TEST_F(ImportTest, DicomNamesWithoutACharacterSetAreStoredAsUtf8)
{
    // The script receives the name in UTF-8; the check on the file's bytes below makes sure that
    // the import really gets Latin-1.
    const std::string cmd = "/usr/bin/python3 '" + std::string(MV_IMPORT_TEST_SCRIPTS) +
                            "/make_import_dce.py' '" + src.string() +
                            "' 'l.dce|M\xC3\xBCller^B\xC3\xA4r|L-1|20150304|101500||'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // pydicom writes the letters in Latin-1 when no character set is named.
    ASSERT_NE(mvtest::ReadFile(src / "l.dce").find("M\xFCller^B\xE4r"), std::string::npos);
    Import(src / "l.dce");
    EXPECT_EQ(Sqlite("SELECT pname, olastname FROM Patient WHERE dcmpid = 'L-1'"),
              "B\xC3\xA4r|M\xC3\xBCller");
    CheckOneRecording(repo / "B\xC3\xA4r_0003_00001_20150304_101500.ecg");
}

// A Patient ID names the patient with exactly that id, case included; of several, the last.
TEST_F(ImportTest, DicomPatientIdsMatchExactlyAndTheLastOfSeveralWins)
{
    // Two patients share T-1, and the one with the higher number, 8, is expected to get the
    // recording.
    AddPatient(7, "TwinA", "T-1");
    AddPatient(8, "TwinB", "T-1");
    // Differs from the id in b.dce only by case. It must not match, so that import makes patient
    // 10.
    AddPatient(9, "Lower", "t-2");
    const std::string cmd =
        "/usr/bin/python3 '" + std::string(MV_IMPORT_TEST_SCRIPTS) + "/make_import_dce.py' '" + src.string() +
        "' 'a.dce|Miller^Bello|T-1|20150304|101500||' 'b.dce|Miller^Rex|T-2|20150304|101500||'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Import(src / "a.dce");
    EXPECT_EQ(view->m_patientId, 8);
    Import(src / "b.dce");
    EXPECT_EQ(view->m_patientId, 10);
    EXPECT_EQ(Sqlite("SELECT pname, dcmpid FROM Patient WHERE patient_ID = 10"), "Rex|T-2");
    // One line per recording, in the order of import: the first went to patient 8, the second to
    // patient 10.
    EXPECT_EQ(Sqlite("SELECT patient_ID FROM Ecg ORDER BY ecg_ID"), "8\n10");
}

// A DICOM file shown from the command line gives way to an imported one: its temporary recording and
// its path go with it.
TEST_F(ImportTest, AnImportEndsTheCommandLineDicomFile)
{
    const std::string cmd =
        "/usr/bin/python3 '" + std::string(MV_IMPORT_TEST_SCRIPTS) + "/make_import_dce.py' '" + src.string() +
        "' 'shown.dce|Miller^Bello|D-1|20150305|101500||' 'b.dce|Miller^Rex|D-2|20150304|101500||'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Sets up the state of a program started with a DICOM file; activating the view then loads
    // that file through a temporary recording.
    state->m_strCommandLine = (src / "shown.dce").string();
    state->m_bStartedWithDicomFile = true;
    view->OnActivateView(true);
    ASSERT_TRUE(view->m_bEcgOpen);
    // A copy is needed, because the import empties the view's member and the deleted file could
    // not be checked by name afterwards.
    const std::string temp = view->m_strDicomTempPath;
    ASSERT_FALSE(temp.empty());
    ASSERT_TRUE(fs::exists(temp));
    Import(src / "b.dce");
    EXPECT_FALSE(state->m_bStartedWithDicomFile);
    EXPECT_TRUE(view->m_bEcgOpen);
    // Patient 3 shows that merely displaying shown.dce created no patient: the imported file gets
    // the first free number.
    EXPECT_EQ(view->m_ecgPath, (repo / "Rex_0003_00001_20150304_101500.ecg").string());
    EXPECT_TRUE(view->m_strDicomTempPath.empty());
    EXPECT_TRUE(view->m_strDicomSourcePath.empty());
    EXPECT_FALSE(fs::exists(temp));
}

TEST_F(ImportTest, FailuresLeaveNoRowAndNoFile)
{
    // Each failure: what the user sees, and nothing stored.
    const fs::path good = Source("good.ecg", EcgBytes("", 3, 100));
    // The name has no date, but the date dialog can still be confirmed or cancelled as it stands.
    const fs::path card = Source("c.dat", mvtest::FrameBuilder().DataFrames(10));

    boxes.Expect("The file cannot be read:\n" + (src / "missing.ecg").string());
    Import(src / "missing.ecg");
    ExpectNothingStored();

    boxes.Expect("Failed to import file!");
    Import(Source("notes.txt", "text"));
    ExpectNothingStored();

    boxes.Expect("Error loading DICOM file");
    Import(Source("bad.dce", "not dicom"));
    ExpectNothingStored();

    // Cancelling in the chooser ends the import at once, so no dialog is scripted for it.
    files.ExpectCancel();
    view->OnCmdMsg(ID_IMPORT_ECG);
    dialogs.Expect(IDD_IMPORT, Cancel);
    Import(good);
    dialogs.Expect(IDD_IMPORT, Cancel);
    Import(card);
    // Here the date is confirmed and the import stops one step later, when a recording number has
    // already been given out.
    dialogs.Expect(IDD_IMPORT, Ok);
    dialogs.Expect(IDD_IMPORT_FILTER, Cancel);
    Import(card);
    ExpectNothingStored();

    // A file of the new name already in the repository (here: the source itself) is never overwritten.
    // (The cancelled filter dialog took number 1: numbers are not given twice.)
    const fs::path own = repo / "Patient_0001_00002_20240305_142233.ecg";
    mvtest::WriteFile(own, EcgBytes("", 3, 10));
    dialogs.Expect(IDD_IMPORT, Ok);
    boxes.Expect(
        "The ECG cannot be imported: the file\n" + own.string() +
        "\ncannot be created (the file to import is the repository's own file of that name). Nothing "
        "was stored.");
    Import(own);
    // The source is also the target here, so opening it for writing would have destroyed the
    // recording; it must be unchanged byte for byte.
    EXPECT_EQ(mvtest::ReadFile(own), EcgBytes("", 3, 10));
    // Put there by the test and not by an import, so it has to go before the folder is checked for
    // being empty.
    fs::remove(own);
    ExpectNothingStored();

    // A full disk: the copy cannot be written.
    {
        ::signal(SIGXFSZ, SIG_IGN);
        // Keeps the present limit for restoring it. With SIGXFSZ ignored, a write past the limit
        // fails with an error instead of ending the test program.
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        // Must be written before the limit is lowered: with 110000 + 200000 * 16 = 3310000 bytes
        // it is itself larger than the 1048576 allowed afterwards.
        const fs::path big = Source("big.ecg", EcgBytes("", 3, 200000));
        rlimit small = old;
        // Only the soft limit is lowered, since an unprivileged process could not raise a lowered
        // hard limit again.
        small.rlim_cur = 1 << 20;
        ::setrlimit(RLIMIT_FSIZE, &small);
        dialogs.Expect(IDD_IMPORT, Ok);
        boxes.Expect("Failed to import file!");
        Import(big);
        ::setrlimit(RLIMIT_FSIZE, &old);
        // Checked after the limit is back. The copy broke off in the middle, so the partly written
        // file and its row must both have been removed.
        ExpectNothingStored();
        EXPECT_FALSE(view->m_bEcgOpen);
    }
    // A folder no file can be made in (immutable for root, read-only otherwise).
    {
        // The folder's flags are read and set through this descriptor, which stays open until they
        // have been restored.
        int fd = ::open(repo.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        bool immutable = false;
        // Permission bits do not stop root, so the immutable flag is used for it. The comma
        // expression sets the flag in the value just read and then writes it back; immutable is
        // true only if both calls worked.
        if (::geteuid() == 0)
            immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                        (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        else
            fs::permissions(repo, fs::perms::owner_read | fs::perms::owner_exec);
        // Where root cannot set the flag, as on a file system without it, the folder stays
        // writable and this part is skipped.
        if (::geteuid() != 0 || immutable)
        {
            dialogs.Expect(IDD_IMPORT, Ok);
            Import(good);
            ASSERT_FALSE(boxes.Texts().empty());
            // Only the closing sentence is checked, and the box is then cleared because it was not
            // scripted beforehand.
            EXPECT_NE(boxes.Texts().back().find("Nothing was stored."), std::string::npos);
            boxes.Clear();
            if (immutable)
            {
                // The flag has to go before the permissions are restored, as an immutable folder
                // refuses a change of its mode.
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            fs::permissions(repo, fs::perms::owner_all);
            ExpectNothingStored();
        }
        ::close(fd);
    }
}

// An import that goes no further than its dialogs, its row or its first look at the source leaves the
// shown recording as it was, readable.
TEST_F(ImportTest, AnImportThatStopsLeavesTheShownRecordingWhole)
{
    const fs::path shown = ShowRecording();
    const fs::path withPatient = Source("a.ecg", EcgBytes("Rex", 3, 500));
    // A complete header without a single record, so the file is recognised but has nothing to
    // import.
    const fs::path empty = Source("empty.ecg", EcgBytes("", 3, 0));
    const fs::path card = Source("c.dat", mvtest::FrameBuilder().DataFrames(10));
    // Lies in the repository folder, where RepoFiles would count it; the database must have its
    // own name back before the checks.
    const fs::path moved = repo / "moved.db";
    const struct
    {
        const char* name;
        fs::path source;
        // Run just before its own import, so that each case finds only its own expected dialogs
        // and boxes.
        std::function<void()> script;
    } cases[] = {
        {"date dialog cancelled", withPatient, [&] { dialogs.Expect(IDD_IMPORT, Cancel); }},
        {"patient dialog cancelled", withPatient,
         [&]
         {
             dialogs.Expect(IDD_IMPORT, Ok);
             dialogs.Expect(IDD_IMPORT_ECG, Cancel);
         }},
        {"source too short", empty, [&] { boxes.Expect("Import File empty"); }},
        {"database gone at the row step", card,
         [&]
         {
             dialogs.Expect(IDD_IMPORT,
                            [&](ui::CDialog& d)
                            {
                                // The database vanishes while the date dialog is open: whatever
                                // the import does before that dialog still finds it, and the step
                                // that stores the row does not. No filter dialog is scripted,
                                // because for a card stream the row comes first.
                                fs::rename(db, moved);
                                Ok(d);
                            });
             boxes.Expect("The ECG cannot be imported: the repository database cannot be opened. Nothing "
                          "was stored.");
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.script();
        Import(c.source);
        if (fs::exists(moved))
            fs::rename(moved, db);
        // The shown recording must still be open and readable with its 5000 records, not just
        // named by the view.
        ExpectShown(shown);
        EXPECT_EQ(Sqlite("SELECT count(*) FROM Ecg"), "1");
        // The shown file is the only one left, so the stopped import has put nothing beside it.
        EXPECT_EQ(RepoFiles(), std::vector<fs::path>{shown});
    }
}

// A new recording is shown from its start, whatever page offset the one before had; the wait cursor
// shows while it is copied or converted, and the arrow after; a cancelled import shows none.
TEST_F(ImportTest, ANewRecordingStartsAtOffsetZeroAfterTheWaitCursor)
{
    ShowRecording();
    const std::string make = "/usr/bin/python3 '" + std::string(MV_IMPORT_TEST_SCRIPTS) +
                             "/make_import_dce.py' '" + src.string() +
                             "' 'a.dce|Miller^Bello|D-1|20150304|101500||'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    ui::ScriptedCursors cursors;
    ui::SetCursorBackend(&cursors);
    const struct
    {
        const char* name;
        fs::path source;
        // The dialogs this kind of file opens, in order; a DICOM file needs none.
        std::vector<int> dialogs;
    } cases[] = {
        {".ecg", Source("a_20240305-142233.ecg", EcgBytes("", 3, 3000)), {IDD_IMPORT}},
        {".dat",
         Source("card_20230101_101010.dat", mvtest::FrameBuilder().DataFrames(200)),
         {IDD_IMPORT, IDD_IMPORT_FILTER}},
        {".dce", src / "a.dce", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Goes back to recording 1, as the case before left its own new recording on display.
        view->AfterOpenDialog(true, 0, 2, 1);
        // Any offset other than zero would do; it makes the reset visible after the import.
        view->m_nPageOffset = 250;
        // Emptied after opening recording 1, so that only the cursor changes of the import are
        // compared.
        cursors.busy.clear();
        for (int id : c.dialogs)
            dialogs.Expect(id, Ok);
        Import(c.source);
        // Proves that the new recording is shown; otherwise the offset might be that of a reopened
        // recording 1.
        EXPECT_NE(view->m_ecgId, 1);
        EXPECT_TRUE(view->m_bEcgOpen);
        EXPECT_EQ(view->m_nPageOffset, 0);
        // Exactly one change to the wait cursor and one back, with no flicker between copying and
        // showing.
        EXPECT_EQ(cursors.busy, (std::vector<bool>{true, false}));
        EXPECT_FALSE(ui::IsBusy());
    }
    cursors.busy.clear();
    dialogs.Expect(IDD_IMPORT, Cancel);
    Import(src / "a_20240305-142233.ecg");
    EXPECT_TRUE(cursors.busy.empty());
    // The scripted cursors are local to this test and must not stay registered beyond it.
    ui::SetCursorBackend(nullptr);
}

// A name typed without extension is the default extension's, dat, whatever filter is chosen; the
// chooser is not asked to refuse a name that exists only with its extension.
TEST_F(ImportTest, ATypedNameWithoutExtensionTakesTheDatRoad)
{
    Source("card_20230101_101010.dat", mvtest::FrameBuilder().DataFrames(200));
    for (int filter : {0, 1})
    {
        SCOPED_TRACE(filter);
        dialogs.Expect(IDD_IMPORT, Ok);
        // That the filter dialog opens at all shows the file was taken as a card stream.
        // Cancelling there is enough, and keeps the repository empty for the final check.
        dialogs.Expect(IDD_IMPORT_FILTER, Cancel);
        files.ExpectChoose((src / "card_20230101_101010").string(), filter);
        view->OnCmdMsg(ID_IMPORT_ECG);
    }
    EXPECT_EQ(files.Requests().at(0).flags & ui::OFN_FILEMUSTEXIST, unsigned(ui::OFN_FILEMUSTEXIST));
    ExpectNothingStored();
}

TEST_F(ImportTest, CutAndSaveFilesTheSection)
{
    // Shown: a recording of 5000 records of patient 2.
    AddEcg(1, 2, "1965-06-01 08:00:00", 0);
    // The active patient is set to the owner of the recording, under whom the sections are to be
    // filed.
    view->m_patientId = 2;
    const fs::path shown =
        RepositoryFiles::RecordingPath("Doe^Rex", 2, 1, *mv::DateTime::Parse("1965-06-01 08:00:00"));
    mvtest::WriteFile(shown, EcgBytes("", 3, 5000));
    view->AfterOpenDialog(true, 0, 2, 1);
    ASSERT_TRUE(view->m_bEcgOpen);

    // No section has been marked yet, so the menu command must be disabled.
    ui::CCmdUI cmd{ID_CUT_SAVE};
    view->OnUpdateCmdMsg(cmd);
    EXPECT_FALSE(cmd.m_bEnabled);

    // The first case has its cursors in reverse order, which must make no difference. The date is
    // that of the section's start in whole seconds: a start at 1000 is two seconds into the
    // recording, one at 499 still within the first second.
    struct Case
    {
        int c1, c2;
        const char* date;
    } cases[] = {{3000, 1000, "1965-06-01 08:00:02"}, {499, 1999, "1965-06-01 08:00:00"}};
    // Number 1 is the shown recording, so the sections are stored as 2 and 3.
    int ecgId = 1;
    for (const Case& c : cases)
    {
        // After a cut the view shows the section, so the full recording must be opened again
        // before the next one.
        view->AfterOpenDialog(true, 0, 2, 1);
        view->m_xCursor[0] = c.c1;
        view->m_xCursor[1] = c.c2;
        view->OnCutAndSave();
        ++ecgId;
        const int from = std::min(c.c1, c.c2), to = std::max(c.c1, c.c2);
        EXPECT_EQ(Sqlite("SELECT patient_ID, ecg_date FROM Ecg WHERE ecg_ID = " + std::to_string(ecgId)),
                  std::string("2|") + c.date);
        const fs::path out =
            RepositoryFiles::RecordingPath("Doe_Rex", 2, ecgId, *mv::DateTime::Parse(c.date));
        ASSERT_TRUE(fs::exists(out)) << out;
        const std::string bytes = mvtest::ReadFile(out);
        EXPECT_EQ(Sqlite("SELECT ecg_size FROM Ecg WHERE ecg_ID = " + std::to_string(ecgId)),
                  std::to_string(bytes.size()));
        std::string section;
        // The start belongs to the section and the end does not. Cursors count records from 1, so
        // the cut from 1000 to 3000 holds Record(999) to Record(2998), 2000 records in all.
        for (int i = from; i < to; ++i)
            section += Record(i - 1);
        EXPECT_EQ(bytes.substr(110000, section.size()), section);
        EXPECT_EQ(view->m_ecgFile.GetRecordCount(), to - from);
        // Saving resets the cursor, so the old mark does not lie over the newly shown section.
        EXPECT_EQ(view->m_xCursor[0], -100);
        EXPECT_TRUE(view->m_bEcgOpen);
    }
    // The wait cursor shows while the section is cut and saved, the arrow after.
    {
        ui::ScriptedCursors cursors;
        ui::SetCursorBackend(&cursors);
        // Opened after the scripted cursors are registered, and yet the list holds a single pair,
        // which belongs to the cut.
        view->AfterOpenDialog(true, 0, 2, 1);
        view->m_xCursor[0] = 10;
        view->m_xCursor[1] = 20;
        view->OnCutAndSave();
        ui::SetCursorBackend(nullptr);
        EXPECT_EQ(cursors.busy, (std::vector<bool>{true, false}));
        // The shown recording, the two sections of the loop and this one.
        EXPECT_EQ(Sqlite("SELECT count(*) FROM Ecg"), "4");
    }
    // A section beyond the recording: nothing stored, the user told.
    view->AfterOpenDialog(true, 0, 2, 1);
    view->m_xCursor[0] = 100;
    // Lies beyond the 5000 records, so the section cannot be read in full.
    view->m_xCursor[1] = 9000;
    boxes.Expect("Failed to save cut file!");
    view->OnCutAndSave();
    EXPECT_EQ(Sqlite("SELECT count(*) FROM Ecg"), "4");
    // Still one file for each of the four rows: the failed cut has left no partial file behind.
    EXPECT_EQ(RepoFiles().size(), 4u);
}

} // namespace repotest
