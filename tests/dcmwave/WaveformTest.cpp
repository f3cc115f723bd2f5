// Tests of the waveform object: a six-lead 500 Hz object written, saved, checked by outside tools and read
// back.
#include "LogCapture.h"
#include "WaveTestData.h"
#include "support/TempHome.h"

#include <dcmtk/dcmdata/dcfilefo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace
{

using mvtest::LogCapture;
namespace fs = std::filesystem;

// Runs an installed tool on a file of the test and returns what it printed (stdout and stderr).
std::string RunTool(const std::string& tool, const fs::path& file)
{
    // The single quotes keep a path with blanks together in the shell, and 2>&1 merges both
    // streams so that messages on stderr are searched too.
    const std::string command = tool + " '" + file.string() + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    // A pipe that cannot be opened gives an empty text, so a caller that looks only for the
    // absence of errors has to check for some expected output as well.
    if (pipe == NULL)
        return output;
    char buffer[4096];
    size_t n = 0;
    // The buffer is not null-terminated, so the byte count of each read decides how much is
    // appended. A count of 0 means the end of the output or a read error.
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    // The exit status is dropped; the tests judge a tool by its text alone.
    pclose(pipe);
    return output;
}

// Keeps the lines that begin with "Error". A search with rfind at position 0 matches a prefix
// only, so "Error - x" counts and "Warning - Error" does not.
std::vector<std::string> ErrorLines(const std::string& output)
{
    std::vector<std::string> errors;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Error", 0) == 0)
            errors.push_back(line);
    return errors;
}

// Saved as the Export ECG command saves a .dce file.
OFCondition SaveFile(DcmDataset& dataset, const fs::path& file)
{
    // DcmFileFormat takes a deep copy of the dataset by default, so the caller still owns and can
    // go on using its own.
    DcmFileFormat fileFormat(&dataset);
    // Explicit little endian is the transfer syntax the dump check expects in (0002,0010), and
    // EWM_fileformat writes the preamble and meta header in front of the dataset.
    return fileFormat.saveFile(file.c_str(), EXS_LittleEndianExplicit, EET_UndefinedLength, EGL_recalcGL,
                               EPD_noChange, 0, 0, EWM_fileformat);
}

// Reads a tag at the top level only. All values come joined by backslashes, so a text that was
// split by accident is seen whole. The status is ignored: a missing tag gives an empty string just
// like an empty one, and tests that must tell them apart use tagExists.
OFString Written(DcmDataset& dataset, const DcmTagKey& tag)
{
    OFString value;
    dataset.findAndGetOFStringArray(tag, value, OFFalse);
    return value;
}

// Files of the tests live in the home folder that HomeTest provides.
class WaveformTest : public mvtest::HomeTest
{
protected:
    fs::path File(const char* name) const { return home->Root() / name; }
};

// Checks one object in three ways: its dump must hold the expected elements, dciodvfy must report
// no errors, and a second object read from the file must give the same values, samples and
// annotations.
TEST_F(WaveformTest, SixLeadObjectPassesOutsideChecksAndReadsBack)
{
    const unsigned long samples = 5000;
    std::unique_ptr<EcgWaveForm> waveform = mvtest::MakeEcgWaveform(samples);
    mvtest::SetExportValues(*waveform);
    DcmDataset dataset;
    ASSERT_EQ(EC_Normal, waveform->write(&dataset, true, true));
    const fs::path file = File("ecg.dce");
    ASSERT_TRUE(SaveFile(dataset, file).good());

    const std::string dump = RunTool("dcmdump", file);
    // Each text is looked for anywhere in the dump, so the order here does not matter and a
    // repeated tag needs only one match. The last entry, 401, is the position of the second beat.
    const char* expected[] = {"(0002,0010) UI =LittleEndianExplicit",
                              "(0008,0016) UI =GeneralECGWaveformStorage",
                              "(0008,0060) CS [ECG]",
                              "(0008,0070) LO [Talvo Telemedicine]",
                              "(0008,0080) LO [Tierklinik Nord]",
                              "(0010,0010) PN [Smith^Rex]",
                              "(0010,0020) LO [P-0042]",
                              "(0010,2297) PN [^Anna]",
                              "(0010,2298) CS [OWNER]",
                              "(0008,0050) SH [A1234]",
                              "(0008,0030) TM [100530.0000]",
                              "(0020,0013) IS [1]",
                              "(0040,0555) SQ",
                              "(003a,0004) CS [ORIGINAL]",
                              "(003a,0005) US 6",
                              "(003a,0010) UL 5000",
                              "(003a,001a) DS [500]",
                              "(5400,1004) US 16",
                              "(5400,1006) CS [SS]",
                              "(5400,1010) OW",
                              "(003a,0210) DS [1]",
                              "(003a,0214) DS [0]",
                              "(003a,021a) US 16",
                              "(0008,0104) LO [microvolt]",
                              "(0008,0104) LO [-aVR]",
                              "(0070,0006) ST [USER_MARK_1]",
                              "(0040,a132) UL 401"};
    for (const char* text : expected)
        EXPECT_NE(std::string::npos, dump.find(text)) << text;
    EXPECT_EQ(std::string::npos, dump.find("(0008,0005)")); // all texts are ASCII

    const std::string verify = RunTool("dciodvfy", file);
    // Shows that the tool really ran and recognised the object. Without this, a tool that is not
    // installed would print no line starting with "Error" and the next check would pass.
    EXPECT_NE(std::string::npos, verify.find("GeneralECG")) << verify;
    EXPECT_TRUE(ErrorLines(verify).empty()) << verify;

    DcmFileFormat loaded;
    ASSERT_TRUE(loaded.loadFile(file.c_str()).good());
    EcgWaveForm back;
    ASSERT_EQ(EC_Normal, back.read(loaded.getDataset()));
    OFString value;
    EXPECT_TRUE(back.getSOPClassUID(value));
    EXPECT_EQ(mvtest::GENERAL_ECG_SOP_CLASS, value);
    back.getPatientName(value);
    EXPECT_EQ("Smith^Rex", value);
    back.getPatientID(value);
    EXPECT_EQ("P-0042", value);
    back.getResponsiblePerson(value);
    EXPECT_EQ("^Anna", value);
    back.getStudyDate(value);
    EXPECT_EQ("20240315", value);
    back.getStudyTime(value);
    EXPECT_EQ("100530.0000", value);
    back.getAccessionNumber(value);
    EXPECT_EQ("A1234", value);
    back.getModality(value);
    EXPECT_EQ("ECG", value);
    EXPECT_TRUE(back.getStudyID(value));
    EXPECT_EQ("", value);
    // A new object makes its own series UID, so equal values show that read replaced it with the
    // one from the file.
    OFString original, copy;
    waveform->getSeriesInstanceUID(original);
    back.getSeriesInstanceUID(copy);
    EXPECT_EQ(original, copy);

    // Groups are numbered from 1, and a number past the last one gives a null pointer.
    WvfMplxGroup* group = back.getMultiplexGroup(1);
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(nullptr, back.getMultiplexGroup(2));
    // A fatal check, because the loop below fetches channels 1 to 6 without testing the pointers.
    ASSERT_EQ(6, group->getNumberOfChannels());
    double frequency = 0;
    EXPECT_TRUE(group->getSamplingFrequency(frequency));
    EXPECT_EQ(500, frequency);
    for (unsigned c = 1; c <= 6; ++c)
    {
        WvfChannel* channel = group->getChannel(c);
        ASSERT_EQ(samples, channel->getNumberOfSamples());
        Uint8* data = NULL;
        unsigned long bytes = 0;
        ASSERT_TRUE(channel->getSamples()->getSamples(bytes, data).good());
        // Two bytes for each 16-bit sample: 5000 samples are 10000 bytes. The size is settled
        // before the words are read through the pointer.
        ASSERT_EQ(2 * samples, bytes);
        const Sint16* words = reinterpret_cast<const Sint16*>(data);
        // ASSERT stops at the first wrong sample; with EXPECT a shifted signal could print up to
        // 30000 failures.
        for (unsigned long i = 0; i < samples; ++i)
            ASSERT_EQ(mvtest::TestSample(c, i), words[i]) << "channel " << c << " sample " << i;
    }

    WvfAnnotationModule* annotations = back.getAnnotationModule();
    ASSERT_EQ(waveform->getAnnotationModule()->getNumberOfItems(), annotations->getNumberOfItems());
    // Stops one before the end because the last item is the user mark, not a beat. With 5000
    // samples there are 14 items and k runs from 0 to 12. Items are counted from 0, unlike groups
    // and channels.
    for (unsigned long k = 0; k + 1 < annotations->getNumberOfItems(); ++k)
    {
        WvfAnnotationItem* item = annotations->getItem(k);
        EXPECT_TRUE(item->getUnformattedTextValue(value));
        EXPECT_EQ("R", value);
        OFList<Uint32> positions;
        EXPECT_TRUE(item->getReferencedSamplePositions(positions));
        ASSERT_EQ(1u, positions.size());
        EXPECT_EQ(mvtest::TestBeatPosition(k), positions.front());
        OFList<Uint16> channels;
        item->getReferencedWaveformChannels(channels);
        // One pair, group 1 and channel 2.
        ASSERT_EQ(2u, channels.size());
        EXPECT_EQ(1, channels.front());
        EXPECT_EQ(2, channels.back());
        OFList<double> numbers;
        item->getNumericValue(numbers);
        EXPECT_EQ(800, numbers.front());
    }
}

// Two objects made one after the other must differ in instance, series and study UID. A find
// result of 0 means that the UID begins with the given root; the part after the root is what makes
// it unique.
TEST_F(WaveformTest, EveryObjectHasFreshUIDs)
{
    EcgWaveForm first;
    EcgWaveForm second;
    OFString a, b;
    first.getSOPInstanceUID(a);
    second.getSOPInstanceUID(b);
    EXPECT_NE(a, b);
    EXPECT_EQ(0u, a.find("1.2.276.0.7230010.3.1.4."));
    first.getSeriesInstanceUID(a);
    second.getSeriesInstanceUID(b);
    EXPECT_NE(a, b);
    EXPECT_EQ(0u, a.find("1.2.276.0.7230010.3.1.3."));

    // The study UIDs are compared as written, so this part needs both objects in datasets.
    DcmDataset one, two;
    ASSERT_TRUE(first.write(&one, false, false).good());
    ASSERT_TRUE(second.write(&two, false, false).good());
    EXPECT_NE(Written(one, DCM_StudyInstanceUID), Written(two, DCM_StudyInstanceUID));
    EXPECT_EQ(0u, Written(one, DCM_StudyInstanceUID).find("1.2.276.0.7230010.3.1.2."));
    EXPECT_EQ("1.2.276.0.7230010.3.0.3.6.0", Written(one, DCM_InstanceCreatorUID));
}

TEST_F(WaveformTest, NonAsciiTextsAreWrittenAsUtf8)
{
    std::unique_ptr<EcgWaveForm> waveform = mvtest::MakeEcgWaveform(1000);
    // A hex escape in C++ takes in every hex digit that follows. These texts work because the
    // letters after the escapes, l and r, are not hex digits; a letter from a to f would need a
    // split literal.
    mvtest::SetExportValues(*waveform, "M\xC3\xBCller^Bello", "^J\xC3\xB6rg");
    DcmDataset dataset;
    ASSERT_TRUE(waveform->write(&dataset, true, true).good());
    // ISO_IR 192 is the DICOM name for UTF-8. It appears here because of the umlauts; the object
    // with ASCII texts is written without a character set.
    EXPECT_EQ("ISO_IR 192", Written(dataset, DCM_SpecificCharacterSet));
    const fs::path file = File("utf8.dce");
    ASSERT_TRUE(SaveFile(dataset, file).good());
    const std::string verify = RunTool("dciodvfy", file);
    EXPECT_TRUE(ErrorLines(verify).empty()) << verify;

    DcmFileFormat loaded;
    ASSERT_TRUE(loaded.loadFile(file.c_str()).good());
    EcgWaveForm back;
    ASSERT_TRUE(back.read(loaded.getDataset()).good());
    OFString value;
    back.getPatientName(value);
    EXPECT_EQ("M\xC3\xBCller^Bello", value);
    back.getResponsiblePerson(value);
    EXPECT_EQ("^J\xC3\xB6rg", value);
}

// One text in the bytes of a declared character set and the UTF-8 it must be read as.
struct CharsetCase
{
    // Also becomes the suffix of the test name, so it has to be unique and made of letters, digits
    // and underscores.
    const char* name;
    const char* charset; // nullptr: no Specific Character Set
    const char* raw;
    const char* utf8;
};

// Lets googletest print the case by its name in failure messages instead of dumping the bytes of
// the struct.
std::ostream& operator<<(std::ostream& out, const CharsetCase& c)
{
    return out << c.name;
}

// Joins the home folder of WaveformTest with the case parameter.
class WaveformCharsetTest : public WaveformTest, public ::testing::WithParamInterface<CharsetCase>
{
};

// Texts are UTF-8 once read, whatever the object declares; bytes that are not UTF-8 are never passed on.
TEST_P(WaveformCharsetTest, TextsAreReadAsUtf8)
{
    const CharsetCase c = GetParam();
    std::unique_ptr<EcgWaveForm> waveform = mvtest::MakeEcgWaveform(100);
    DcmDataset dataset;
    ASSERT_TRUE(waveform->write(&dataset, true, true).good());
    // The object may or may not have written a character set of its own, so the element is either
    // overwritten or deleted to leave exactly what the case declares.
    if (c.charset)
        dataset.putAndInsertString(DCM_SpecificCharacterSet, c.charset);
    else
        dataset.findAndDeleteElement(DCM_SpecificCharacterSet);
    // Goes into the dataset directly, past the setter of the waveform, so that the raw bytes reach
    // read unchanged.
    dataset.putAndInsertString(DCM_PatientName, c.raw);
    EcgWaveForm back;
    ASSERT_TRUE(back.read(&dataset).good());
    OFString value;
    back.getPatientName(value);
    EXPECT_EQ(c.utf8, value);
    // The caller's dataset is left as it was.
    EXPECT_EQ(c.raw, Written(dataset, DCM_PatientName));
}

// The latin2 case shows that the declared set is used: byte F8 is r with caron there (C5 99), but
// o with stroke in Latin-1. The others show the fallback when the set is missing, unknown or
// contradicted by the bytes: valid UTF-8 stays as it is, anything else is taken as Latin-1, so FC
// becomes C3 BC.
INSTANTIATE_TEST_SUITE_P(
    Charsets, WaveformCharsetTest,
    ::testing::Values(CharsetCase{"latin1", "ISO_IR 100", "M\xFCller^Bello", "M\xC3\xBCller^Bello"},
                      CharsetCase{"latin2", "ISO_IR 101", "Dvo\xF8\xE1k", "Dvo\xC5\x99\xC3\xA1k"},
                      CharsetCase{"none", nullptr, "M\xFCller^Bello", "M\xC3\xBCller^Bello"},
                      CharsetCase{"none_utf8", nullptr, "M\xC3\xBCller", "M\xC3\xBCller"},
                      CharsetCase{"ascii", "ISO_IR 6", "M\xFCller", "M\xC3\xBCller"},
                      CharsetCase{"declared_utf8_but_not", "ISO_IR 192", "M\xFCller", "M\xC3\xBCller"},
                      CharsetCase{"unknown", "ISO_IR 999", "M\xFCller", "M\xC3\xBCller"}),
    [](const ::testing::TestParamInfo<CharsetCase>& info) { return std::string(info.param.name); });

// A backslash separates values in DICOM, so an ID of 12\34 would turn into two values; it is
// written as 12/34. A name of 80 characters is cut to 64.
TEST_F(WaveformTest, SingleValuedTextsStaySingleAndFit)
{
    EcgWaveForm waveform;
    waveform.setPatientID("12\\34");
    waveform.setPatientName(OFString(80, 'N'));
    DcmDataset dataset;
    ASSERT_TRUE(waveform.write(&dataset, true, true).good());
    EXPECT_EQ("12/34", Written(dataset, DCM_PatientID));
    EXPECT_EQ(OFString(64, 'N'), Written(dataset, DCM_PatientName));
}

TEST_F(WaveformTest, NewObjectDefaultsAndEmptyWrite)
{
    EcgWaveForm waveform;
    // Preset so that a getter which leaves its argument alone is noticed.
    OFString value = "x";
    EXPECT_TRUE(waveform.getSOPClassUID(value));
    EXPECT_EQ("", value);
    EXPECT_TRUE(waveform.getModality(value));
    EXPECT_EQ("UNKNOWN", value);
    EXPECT_TRUE(waveform.check(true));
    DcmDataset dataset;
    ASSERT_TRUE(waveform.write(&dataset, true, true).good());
    EXPECT_TRUE(dataset.tagExists(DCM_SOPClassUID));
    EXPECT_EQ("", Written(dataset, DCM_SOPClassUID));
    // The two sequences are present with no items, which differs from being left out.
    DcmSequenceOfItems* sequence = NULL;
    ASSERT_TRUE(dataset.findAndGetSequence(DCM_WaveformSequence, sequence).good());
    EXPECT_EQ(0u, sequence->card());
    ASSERT_TRUE(dataset.findAndGetSequence(DCM_AcquisitionContextSequence, sequence).good());
    EXPECT_EQ(0u, sequence->card());
    EXPECT_EQ("1", Written(dataset, DCM_SeriesNumber));
    EXPECT_FALSE(dataset.tagExists(DCM_SpecificCharacterSet));
    // A null dataset is an illegal parameter for write, while read reports an illegal call for it.
    EXPECT_EQ(EC_IllegalParameter, waveform.write(NULL, true, true));
}

// The second argument of write asks for a check beforehand. With it, the group without channels is
// refused before anything is put into the dataset. Without it, writing starts and fails at the
// group itself.
TEST_F(WaveformTest, FailedPartsMakeTheWriteFail)
{
    // Has to exist before the writes, as it collects the messages they log.
    LogCapture log;
    EcgWaveForm unchecked;
    unchecked.addMultiplexGroup(new WvfMplxGroup(), 0);
    DcmDataset refused;
    EXPECT_EQ(EC_IllegalCall, unchecked.write(&refused, true, false));
    EXPECT_TRUE(
        log.Contains("WvfWaveform: Unable to write object to DICOM, object data not complete or valid"));
    EXPECT_EQ(0u, refused.card());

    DcmDataset partial;
    EXPECT_TRUE(unchecked.write(&partial, false, false).bad());
    EXPECT_TRUE(log.Contains("WvfWaveform: Error writing Multiplex Group: "));
}

// Position 0 appends, position 1 puts the new group in front, and a position past the last group
// is an error. When asked for group 0, getMultiplexGroup returns the first one, the same as for 1.
TEST_F(WaveformTest, GroupPositions)
{
    // The array parameter is a pointer, so the lambda fills the caller's array; the same array is
    // used again for each new object.
    auto makeObject = [](WvfMplxGroup* groups[3])
    {
        std::unique_ptr<EcgWaveForm> waveform(new EcgWaveForm());
        for (int i = 0; i < 3; ++i)
        {
            groups[i] = new WvfMplxGroup();
            waveform->addMultiplexGroup(groups[i], 0);
        }
        return waveform;
    };
    WvfMplxGroup* groups[3];
    std::unique_ptr<EcgWaveForm> appended = makeObject(groups);
    EXPECT_EQ(groups[0], appended->getMultiplexGroup(0));
    EXPECT_EQ(groups[0], appended->getMultiplexGroup(1));
    EXPECT_EQ(nullptr, appended->getMultiplexGroup(4));
    WvfMplxGroup* extra = new WvfMplxGroup();
    ASSERT_TRUE(appended->addMultiplexGroup(extra, 0).good());
    EXPECT_EQ(extra, appended->getMultiplexGroup(4));

    std::unique_ptr<EcgWaveForm> front = makeObject(groups);
    extra = new WvfMplxGroup();
    ASSERT_TRUE(front->addMultiplexGroup(extra, 1).good());
    EXPECT_EQ(extra, front->getMultiplexGroup(1));

    std::unique_ptr<EcgWaveForm> beyond = makeObject(groups);
    // A refused group stays with the caller, so the unique_ptr frees it. The groups that were
    // accepted are not freed here.
    std::unique_ptr<WvfMplxGroup> refused(new WvfMplxGroup());
    EXPECT_STREQ("Index out of bounds", beyond->addMultiplexGroup(refused.get(), 4).text());
    EXPECT_EQ(nullptr, beyond->getMultiplexGroup(4));
}

// Follows the order in which read works: SOP class first, then patient and the like, then the
// waveform. What an earlier step has stored stays after a later one fails.
TEST_F(WaveformTest, ReadOfIncompleteDatasets)
{
    EcgWaveForm waveform;
    EXPECT_EQ(EC_IllegalCall, waveform.read(NULL));
    DcmDataset noClass;
    noClass.putAndInsertString(DCM_PatientName, "X^Y");
    OFCondition cond = waveform.read(&noClass);
    EXPECT_STREQ("Dataset does not contain SOP Class information", cond.text());
    OFString value;
    // The missing class stops read before it gets to the name.
    EXPECT_FALSE(waveform.getPatientName(value));

    OFString ownInstance;
    waveform.getSOPInstanceUID(ownInstance);
    DcmDataset noWaveform;
    noWaveform.putAndInsertString(DCM_SOPClassUID, mvtest::GENERAL_ECG_SOP_CLASS);
    noWaveform.putAndInsertString(DCM_SOPInstanceUID, "1.2.3.4");
    noWaveform.putAndInsertString(DCM_PatientName, "X^Y");
    noWaveform.putAndInsertString(DCM_Manufacturer, "Maker");
    cond = waveform.read(&noWaveform);
    EXPECT_STREQ("WvfWaveform: No Waveform Sequence found", cond.text());
    EXPECT_EQ(OFM_dcmwave, cond.module());
    EXPECT_EQ(WVF_EC_CODE, cond.code());
    // The name was taken over although the read failed as a whole.
    EXPECT_TRUE(waveform.getPatientName(value));
    EXPECT_EQ("X^Y", value);
    waveform.getSOPInstanceUID(value);
    EXPECT_EQ(ownInstance, value);

    // A sequence that is present but empty gives another error than a missing one.
    noWaveform.insertEmptyElement(DCM_WaveformSequence);
    EcgWaveForm empty;
    EXPECT_STREQ("No Multiplex Groups found in DICOM file", empty.read(&noWaveform).text());
}

TEST_F(WaveformTest, DamagedWaveformsAreRefused)
{
    std::unique_ptr<EcgWaveForm> waveform = mvtest::MakeEcgWaveform(200, 3);
    DcmDataset dataset;
    ASSERT_TRUE(waveform->write(&dataset, true, true).good());
    DcmItem* group = NULL;
    ASSERT_TRUE(dataset.findAndGetSequenceItem(DCM_WaveformSequence, group, 0).good());

    // A named change to the group item. Lambdas without captures convert to the plain function
    // pointer, and truncated is set only where the data are too short for the declared counts.
    struct Damage
    {
        const char* name;
        void (*apply)(DcmItem&);
        bool truncated = false;
    };
    // Three channels of 200 samples are 1200 bytes. Declaring 201 samples would need 1206, and the
    // four words of the truncated case are only 8 bytes.
    const Damage damages[] = {
        {"no channel definitions", [](DcmItem& g) { g.findAndDeleteElement(DCM_ChannelDefinitionSequence); }},
        {"channel count 0", [](DcmItem& g) { g.putAndInsertUint16(DCM_NumberOfWaveformChannels, 0); }},
        {"sample count beyond the data",
         [](DcmItem& g) { g.putAndInsertUint32(DCM_NumberOfWaveformSamples, 201); }, true},
        {"bits allocated 0", [](DcmItem& g) { g.putAndInsertUint16(DCM_WaveformBitsAllocated, 0); }},
        {"8-bit interpretation",
         [](DcmItem& g) { g.putAndInsertString(DCM_WaveformSampleInterpretation, "UB"); }},
        {"truncated waveform data",
         [](DcmItem& g)
         {
             const Uint16 words[] = {1, 2, 3, 4};
             g.putAndInsertUint16Array(DcmTag(DCM_WaveformData, EVR_OW), words, 4);
         },
         true},
        {"waveform data as text",
         [](DcmItem& g) { g.putAndInsertString(DcmTag(DCM_WaveformData, EVR_LT), "abc"); }},
    };
    for (const Damage& damage : damages)
    {
        // Each damage works on a fresh copy, so the changes do not add up.
        DcmDataset copy(dataset);
        DcmItem* item = NULL;
        ASSERT_TRUE(copy.findAndGetSequenceItem(DCM_WaveformSequence, item, 0).good());
        damage.apply(*item);
        EcgWaveForm back;
        const OFCondition cond = back.read(&copy);
        EXPECT_TRUE(cond.bad()) << damage.name;
        // Compares two truth values: the truncation error must come for the marked cases and for
        // no other.
        EXPECT_EQ(cond == WVF_EC_TruncatedWaveformData, damage.truncated)
            << damage.name << ": " << cond.text();
    }
}

TEST_F(WaveformTest, TruncatedFileIsRefusedOrReadCleanly)
{
    std::unique_ptr<EcgWaveForm> waveform = mvtest::MakeEcgWaveform(2000);
    DcmDataset dataset;
    ASSERT_TRUE(waveform->write(&dataset, true, true).good());
    const fs::path file = File("whole.dce");
    ASSERT_TRUE(SaveFile(dataset, file).good());
    const std::string bytes = mvtest::ReadFile(file);
    // Waveform Data is the last element of the group item; cutting into it leaves a value shorter than
    // declared.
    for (size_t keep :
         {bytes.size() - 10, bytes.size() / 2, static_cast<size_t>(400), static_cast<size_t>(140)})
    {
        // The same file is written anew for each length.
        const fs::path cut = File("cut.dce");
        mvtest::WriteFile(cut, bytes.substr(0, keep));
        DcmFileFormat loaded;
        // Refusing to load is an accepted outcome; only a file that loads has to be refused by
        // read. At 140 bytes there are just 8 left after the 128-byte preamble and the "DICM"
        // prefix.
        if (loaded.loadFile(cut.c_str()).bad())
            continue;
        EcgWaveForm back;
        EXPECT_TRUE(back.read(loaded.getDataset()).bad()) << keep;
    }
}

// The dictionary is global to the process. The results are therefore stored while it is empty and
// checked only after it is loaded again, since a failed ASSERT in between would leave it empty for
// the tests that follow.
TEST_F(WaveformTest, RefusesToWorkWithoutDictionary)
{
    ASSERT_TRUE(dcmDataDict.isDictionaryLoaded());
    dcmDataDict.wrlock().clear();
    // The write lock has to be released first, because isDictionaryLoaded takes the read lock
    // itself.
    dcmDataDict.wrunlock();
    const bool cleared = !dcmDataDict.isDictionaryLoaded();
    EcgWaveForm waveform;
    DcmDataset dataset;
    const OFCondition written = waveform.write(&dataset, true, true);
    const OFCondition read = waveform.read(&dataset);
    dcmDataDict.wrlock().reloadDictionaries(OFTrue, OFTrue);
    dcmDataDict.wrunlock();
    ASSERT_TRUE(dcmDataDict.isDictionaryLoaded());
    ASSERT_TRUE(cleared);
    EXPECT_STREQ("no Dictionary loaded", written.text());
    EXPECT_STREQ("no Dictionary loaded", read.text());
}

} // namespace
