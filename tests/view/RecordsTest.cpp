// The view's repository records (patient block, ECG row, file names, file sizes) and what the view
// takes from the settings when it is built.
#include "ViewFixture.h"

#include "view/AcousticBeat.h"

#include <cstring>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace viewtest
{
namespace
{

// Calls the view's record methods directly, with no device connected: rows are put into the test
// database or values into the settings, the view is built, and its members, the log and the
// database are compared. Loading a patient fills both the texts and the fixed-size block for the
// file, and the first of those texts later becomes part of the file name. The date used in that
// name is the one a loaded ECG row leaves in the view.
class RecordsTest : public ViewTest
{
protected:
    void TearDown() override
    {
        // The view goes first, while everything the base class set up for it still exists.
        view.reset();
        // The provider is set for the whole class, not for one view, so it would otherwise stay in
        // force for later tests.
        CEcgView::SetScreenSizeProvider(nullptr);
        ViewTest::TearDown();
    }
    std::unique_ptr<TestView> view;
};

TEST_F(RecordsTest, GetPatientLoadsTheRowIntoTheTextsAndTheFileBlock)
{
    AddPatient(5, "Bello", "1905-01-07 00:00:00", "A-1");
    view = MakeView();
    EXPECT_EQ(view->GetPatient(5), 5);
    const std::vector<std::string> texts(view->m_strPatientTexts, view->m_strPatientTexts + 5);
    // The same birth date appears in two forms: with the month's name in the texts, all in digits
    // in the file block.
    EXPECT_EQ(texts, (std::vector<std::string>{"Bello", "07. Jan 1905", "male", "Canine", "Owner"}));
    EXPECT_EQ(view->m_strDcmPatientId, "DCM-5");
    EXPECT_EQ(view->m_strAccessionNo, "A-1");
    const PatientInfo& p = view->m_patientInfo;
    EXPECT_STREQ(p.pname, "Bello");
    EXPECT_STREQ(p.pbirthdate, "07.01.1905");
    EXPECT_STREQ(p.pgender, "male");
    EXPECT_STREQ(p.pspecies, "Canine");
    EXPECT_STREQ(p.olastname, "Owner");
    EXPECT_STREQ(p.ocity, "");
    EXPECT_STREQ(p.dcmpid, "DCM-5");
}

TEST_F(RecordsTest, ADeletedPatientFallsBackToThePlaceholderWhoseBlockStaysEmpty)
{
    view = MakeView();
    EXPECT_EQ(view->m_patientId, 1);
    // No row has number 99, so the returned number is that of the placeholder, not the one asked
    // for. Callers have to go on with the result.
    EXPECT_EQ(view->GetPatient(99), 1);
    EXPECT_EQ(view->m_strPatientTexts[0], "Patient");
    EXPECT_EQ(view->m_strPatientTexts[1], "01. Jan 1900");
    EXPECT_EQ(view->m_strPatientTexts[10], "Remark");
    const PatientInfo empty{};
    // The texts show the placeholder's row, but the block meant for the file stays zero in each
    // byte.
    EXPECT_EQ(std::memcmp(&view->m_patientInfo, &empty, sizeof empty), 0);
}

TEST_F(RecordsTest, LongTextsStayWithinTheirFieldsAndKeepWholeCharacters)
{
    AddPatient(6, std::string(100, 'N'));
    // 8 plain bytes, then two-byte characters: the 10-byte field can hold 9 bytes, so the cut falls inside
    // one.
    Sqlite("UPDATE Patient SET pgender = 'abcdefgh' || char(252) || char(252) WHERE patient_ID = 6");
    view = MakeView();
    ASSERT_EQ(view->GetPatient(6), 6);
    // 59 characters and the closing zero fill the field; the rest of the 100 is dropped.
    EXPECT_EQ(std::string(view->m_patientInfo.pname), std::string(59, 'N'));
    // Eight plain bytes leave room for one more, which would be the first half of a two-byte
    // character. That half is dropped too, so eight remain.
    EXPECT_EQ(std::string(view->m_patientInfo.pgender), "abcdefgh");
    // The text in the view is not bound to the field's size and keeps its full length.
    EXPECT_EQ(view->m_strPatientTexts[0].size(), 100u);
}

TEST_F(RecordsTest, WithoutTheDatabaseTheRecordsAreEmptiedAndLogged)
{
    AddPatient(5, "Bello", "", "A-1");
    view = MakeView();
    // Loads a real patient first, so that there is something to empty when the database is gone.
    ASSERT_EQ(view->GetPatient(5), 5);
    const fs::path file = repo / "x.ecg";
    // A header and one 16-byte record. The file itself can be measured, so the later failure comes
    // from the database alone.
    mvtest::WriteFile(file, std::string(110016, '\0'));
    fs::remove(db);

    // Not even the placeholder can be read now, so the result is -1 instead of 1.
    EXPECT_EQ(view->GetPatient(5), -1);
    for (const std::string& t : view->m_strPatientTexts)
        EXPECT_EQ(t, "");
    EXPECT_EQ(view->m_strDcmPatientId, "");
    // The accession number is the exception: it keeps the value of the patient loaded before.
    EXPECT_EQ(view->m_strAccessionNo, "A-1");
    const PatientInfo empty{};
    // Comparing the whole block also finds remains of the earlier patient behind a closing zero.
    EXPECT_EQ(std::memcmp(&view->m_patientInfo, &empty, sizeof empty), 0);
    EXPECT_EQ(view->GetEcgRecord(1), -1);
    EXPECT_EQ(view->m_ecgDate, (mv::DateTime{1900, 1, 1, 0, 0, 0}));
    EXPECT_EQ(view->WriteEcgSize(file.string(), 1), -1);
    // SQLite by default creates a missing file when it opens it. A failed load must not leave an
    // empty database behind.
    EXPECT_FALSE(fs::exists(db));
    const std::string logText = LogText();
    EXPECT_NE(logText.find("Failed to open database: GetPatient"), std::string::npos);
    EXPECT_NE(logText.find("Failed to open Database EcgView: Write file size to database"),
              std::string::npos);
}

TEST_F(RecordsTest, GetEcgRecordLoadsTheDateOrReportsAMissingRow)
{
    Sqlite("INSERT INTO Ecg (ecg_ID, patient_ID, ecg_date) VALUES (7, 1, '2015-03-04 10:15:00')");
    view = MakeView();
    EXPECT_EQ(view->GetEcgRecord(7), 7);
    EXPECT_EQ(view->m_ecgDate, (mv::DateTime{2015, 3, 4, 10, 15, 0}));
    EXPECT_EQ(view->GetEcgRecord(8), -1);
    // A missing row resets the date, so that of the recording loaded before cannot slip into a
    // file name.
    EXPECT_EQ(view->m_ecgDate, (mv::DateTime{1900, 1, 1, 0, 0, 0}));
}

struct NameCase
{
    std::string patientName;
    int patientId;
    int ecgId;
    std::string fileName; // empty: no path
    // The name text as the call leaves it. A caret is replaced in the text itself, characters a
    // file name cannot hold are replaced in the file name alone.
    std::string textAfter;
};

class FileNameTest : public RecordsTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(FileNameTest, FollowsTheNamingRuleInsideTheRepositoryFolder)
{
    view = MakeView();
    view->m_strPatientTexts[0] = GetParam().patientName;
    view->m_ecgDate = mv::DateTime{2015, 3, 4, 10, 15, 0};
    // A leftover value that shows whether the call touched the result path: it is emptied when no
    // name can be made and kept otherwise.
    view->m_resultPath = "old.pda";
    view->MakeEcgFileName(GetParam().patientId, GetParam().ecgId);
    EXPECT_EQ(view->m_strPatientTexts[0], GetParam().textAfter);
    if (GetParam().fileName.empty())
    {
        EXPECT_EQ(view->m_ecgPath, "");
        EXPECT_EQ(view->m_resultPath, "");
        return;
    }
    EXPECT_EQ(view->m_ecgPath, (repo / GetParam().fileName).string());
    // Slashes in a patient's name must not lead to another folder.
    EXPECT_EQ(fs::path(view->m_ecgPath).parent_path(), repo);
    EXPECT_EQ(view->m_resultPath, "old.pda");
}

// The widths are minimums: 12 becomes 0012 but 12345 stays whole, 345 becomes 00345 but 123456
// stays whole. Each slash or other forbidden character turns into one space. A number of -1 for
// either the patient or the recording gives no path and leaves the caret alone.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameTest,
    ::testing::Values(NameCase{"Rex", 12, 345, "Rex_0012_00345_20150304_101500.ecg", "Rex"},
                      NameCase{"Doe^Rex", 1, 1, "Doe_Rex_0001_00001_20150304_101500.ecg", "Doe_Rex"},
                      NameCase{"Rex", 12345, 7, "Rex_12345_00007_20150304_101500.ecg", "Rex"},
                      NameCase{"Rex", 12, 123456, "Rex_0012_123456_20150304_101500.ecg", "Rex"},
                      NameCase{"../../etc/x", 2, 3, ".. .. etc x_0002_00003_20150304_101500.ecg",
                               "../../etc/x"},
                      NameCase{"a\\b:c*d?e\"f<g>h|i", 2, 3,
                               "a b c d e f g h i_0002_00003_20150304_101500.ecg", "a\\b:c*d?e\"f<g>h|i"},
                      NameCase{"Doe^Rex", 3, -1, "", "Doe^Rex"}, NameCase{"Doe^Rex", -1, 3, "", "Doe^Rex"}));

TEST_F(RecordsTest, ALongNameStillGivesAFileTheSystemCanMake)
{
    view = MakeView();
    // 100 characters of four bytes each: the whole name would not fit into 255 bytes with its numbers.
    std::string name;
    // Gives 400 bytes. Beside the 31 bytes of numbers and extension, at most 224 fit, which is 56
    // such characters.
    for (int i = 0; i < 100; ++i)
        name += "\xf0\x9f\x90\xb6";
    view->m_strPatientTexts[0] = name;
    view->m_ecgDate = mv::DateTime{2015, 3, 4, 10, 15, 0};
    view->MakeEcgFileName(1, 2);
    const std::string file = fs::path(view->m_ecgPath).filename().string();
    EXPECT_LE(file.size(), 255u);
    EXPECT_EQ(file.substr(file.size() - 31), "_0001_00002_20150304_101500.ecg");
    EXPECT_LT(file.size(), name.size());
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // file name begins with the uncut part of the patient's name.
    EXPECT_EQ(file.rfind(name.substr(0, file.size() - 31), 0), 0u);
    // Whole characters only, and the same name gives the same path again.
    EXPECT_EQ((file.size() - 31) % 4, 0u);
    const std::string first = view->m_ecgPath;
    // The second call works on the text the first one left, so shortening must not change the
    // outcome.
    view->MakeEcgFileName(1, 2);
    EXPECT_EQ(view->m_ecgPath, first);
    // Making the file for real shows that the file system accepts the name.
    EXPECT_EQ(view->m_ecgFile.Create(view->m_ecgPath), 1);
    view->m_ecgFile.FinishCreate();
    EXPECT_TRUE(fs::exists(view->m_ecgPath));
}

TEST_F(RecordsTest, WriteEcgSizeStoresTheFileLengthOrLeavesTheRow)
{
    Sqlite("INSERT INTO Ecg (ecg_ID, patient_ID) VALUES (4, 1)");
    view = MakeView();
    const fs::path missing = repo / "missing.ecg";
    EXPECT_EQ(view->WriteEcgSize(missing.string(), 4), -1);
    EXPECT_NE(LogText().find("Failed to open file: " + missing.string() + " Write file size to database"),
              std::string::npos);
    // The column must still be NULL: a failed measurement stores neither 0 nor -1.
    EXPECT_EQ(Sqlite("SELECT ecg_size IS NULL FROM Ecg WHERE ecg_ID = 4"), "1");

    const fs::path file = repo / "four.ecg";
    mvtest::WriteFile(file, std::string(110000 + 16 * 3, '\0'));
    EXPECT_EQ(view->WriteEcgSize(file.string(), 4), 0);
    EXPECT_EQ(Sqlite("SELECT ecg_size FROM Ecg WHERE ecg_ID = 4"), "110048");
    // No row of that number: nothing is stored, and that is no success.
    EXPECT_EQ(view->WriteEcgSize(file.string(), 5), -1);
}

TEST_F(RecordsTest, ConstructionReadsTheDeviceSectionAndItsDefaults)
{
    struct Case
    {
        int device;
        const char* section;
        int serverDevice;
    };
    // Devices 3 and 7 have sections of their own. 8 and -1 are out of range and fall back to the
    // plain section and server device 0, like device 0.
    for (const Case& c : {Case{0, "Options", 0}, Case{3, "Options3", 3}, Case{7, "Options7", 7},
                          Case{8, "Options", 0}, Case{-1, "Options", 0}})
    {
        state->m_nDeviceIndex = c.device;
        // The value differs for each case (140, 143, 147, 148, 139), so neither another section
        // nor a value left by an earlier round could pass.
        app->WriteProfileInt(c.section, "Upper Frequency", 140 + c.device);
        auto v = MakeView();
        EXPECT_STREQ(v->m_pszSection, c.section) << c.device;
        EXPECT_EQ(v->m_nServerDevice, c.serverDevice) << c.device;
        EXPECT_EQ(v->m_nUpperFrequency, 140 + c.device) << c.device;
        // The default is 0, so reading 1 shows that the placeholder's number was really stored in
        // the section.
        EXPECT_EQ(app->GetProfileInt(c.section, "Patient ID", 0), 1) << c.device;
    }
}

TEST_F(RecordsTest, ConstructionSetsPaperHeightFiltersAndTheToneRow)
{
    struct Case
    {
        int width, height;
        int rows, amplitude;
    };
    // The shape of the screen decides: 1400 by 1000 is a ratio of 1.4 and gets 30 rows, 1410 by
    // 1000 is 1.41 and gets 20. The amplitude is 100 for each row.
    for (const Case& c : {Case{1400, 1000, 30, 3000}, Case{1410, 1000, 20, 2000}, Case{1280, 1024, 30, 3000}})
    {
        // Captures the case by value, because the provider stays installed after this round of the
        // loop.
        CEcgView::SetScreenSizeProvider([c] { return std::pair<int, int>(c.width, c.height); });
        auto v = MakeView();
        EXPECT_EQ(v->m_nGridRowsCm, c.rows) << c.width;
        EXPECT_EQ(v->m_nBaseAmplitude, c.amplitude) << c.width;
        EXPECT_EQ(v->m_nAmplitudeUnits, c.amplitude) << c.width;
    }

    struct FilterCase
    {
        int f50, f60, af;
        int mains;
    };
    // With both mains filters switched on, 50 Hz wins; with neither, the banks hold 0.
    for (const FilterCase& c : {FilterCase{1, 1, 0, 50}, FilterCase{0, 1, 1, 60}, FilterCase{0, 0, 0, 0}})
    {
        app->WriteProfileInt("Options", "Filter 50 Hz", c.f50);
        app->WriteProfileInt("Options", "Filter 60 Hz", c.f60);
        app->WriteProfileInt("Options", "Filter AF", c.af);
        auto v = MakeView();
        EXPECT_EQ(v->m_bankCh1.m_nMains, c.mains);
        EXPECT_EQ(v->m_bankHr.m_nMains, c.mains);
        EXPECT_EQ(v->m_filterIII.m_nMains, c.mains);
        EXPECT_EQ(v->m_filterI.m_bArtifact, c.af == 1);
        // The artifact filter is kept out of the heart-rate bank even in the case that switches it
        // on for the leads.
        EXPECT_FALSE(v->m_bankHr.m_bArtifact);
    }

    // The row belongs to the device number and outlives a single view. It is filled with other
    // values here to show that building a view sets it back to the silent beat tone.
    AcousticBeat::Row& row = *AcousticBeat::RowOf(0);
    row.count = 5;
    row.frequency = 2000;
    row.duration = 2000;
    auto v = MakeView();
    EXPECT_EQ(row.state, -1);
    EXPECT_EQ(row.count, 0);
    EXPECT_EQ(row.frequency, 1000);
    EXPECT_EQ(row.duration, 90);
    EXPECT_EQ(v->m_ecgId, -1);
    EXPECT_EQ(v->m_ecgPath, "");
    EXPECT_EQ(v->m_nMonitorTimer, -1);
}

} // namespace
} // namespace viewtest
