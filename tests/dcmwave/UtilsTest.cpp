// Tests of the library helpers and the code macros: value checks, invention, inserts, texts.
#include "LogCapture.h"
#include "dcmwave/libsrc/wvfmacro.h"

#include <gtest/gtest.h>

namespace
{

using mvtest::LogCapture;

// Tests the static helpers of WvfUtils and two macro classes against single DICOM elements and
// small items. Element checks run from a table: one ValueCase describes the element to build, the
// count rule and type to check it against, and the expected result and log text. The other tests
// call the helpers directly, and several pass a flag or result in and out, so the value it holds
// before the call matters.
struct ValueCase
{
    const char* name;
    int values; // number of US values, -1 for a sequence of two items
    const char* vm;
    const char* type;
    // Whether the attribute counts as found, independent of how many values it has.
    bool present;
    bool expected;
    const char* message; // expected end of the log line, empty when none
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on failure instead
// of the raw bytes of the struct, so it must stay in the namespace of ValueCase.
void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name;
}

class CheckElementValueTest : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(CheckElementValueTest, ChecksCountAndPresence)
{
    const ValueCase& c = GetParam();
    LogCapture log;
    bool result = false;
    if (c.values < 0)
    {
        DcmSequenceOfItems sequence(DCM_ChannelSourceSequence);
        sequence.append(new DcmItem());
        sequence.append(new DcmItem());
        result = WvfUtils::checkElementValue(sequence, c.vm, c.type, c.present);
    }
    else
    {
        DcmUnsignedShort element(DCM_ReferencedWaveformChannels);
        // Values 1, 2, ... go to positions 0, 1, ..., so the VM equals c.values; with 0 the loop
        // does not run and the element stays empty.
        for (int i = 0; i < c.values; ++i)
            element.putUint16(static_cast<Uint16>(i + 1), i);
        result = WvfUtils::checkElementValue(element, c.vm, c.type, c.present);
    }
    EXPECT_EQ(c.expected, result);
    if (*c.message)
    {
        EXPECT_TRUE(log.Contains(c.message)) << c.name;
    }
    else
    {
        EXPECT_TRUE(log.Lines().empty()) << c.name;
    }
}

// The rule 2-2n wants pairs: 4 values pass, 3 fail. An empty element fails for type 1C when
// present and passes when absent, whereas type 2 is the reverse: it must be present but may be
// empty. For a sequence the items are counted, which the message shows as #items instead of VM.
const ValueCase valueCases[] = {
    {"three values for 2-2n", 3, "2-2n", "1", true, false, "ReferencedWaveformChannels VM != 2-2n"},
    {"four values for 2-2n", 4, "2-2n", "1", true, true, ""},
    {"two values for 1", 2, "1", "3", true, false, "ReferencedWaveformChannels VM != 1"},
    {"one value for 2", 1, "2", "1C", true, false, " VM != 2"},
    {"any count for 1-n", 5, "1-n", "1", true, true, ""},
    {"empty present 1C", 0, "1", "1C", true, false, "ReferencedWaveformChannels empty (type 1C)"},
    {"empty absent 1C", 0, "1", "1C", false, true, ""},
    {"absent type 1", 0, "1", "1", false, false, "ReferencedWaveformChannels absent (type 1)"},
    {"absent type 2", 0, "1", "2", false, false, " absent (type 2)"},
    {"empty present 2", 0, "1", "2", true, true, ""},
    {"sequence of two for 1", -1, "1", "1", true, false, "ChannelSourceSequence #items != 1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CheckElementValueTest, ::testing::ValuesIn(valueCases));

TEST(WvfUtilsTest, CheckAndInventType1Attrib)
{
    LogCapture log;
    DcmCodeString modality(DCM_Modality);
    bool flag = true; // flagged but empty counts as missing
    EXPECT_EQ(EC_IllegalParameter, WvfUtils::checkAndInventType1Attrib(modality, false, "UNKNOWN", flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(log.Contains("WvfUtils: Missing type 1 attribute value for attribute Modality"));

    // An empty default cannot fill a type 1 value, so the call fails even though inventing is
    // allowed.
    EXPECT_EQ(EC_IllegalParameter, WvfUtils::checkAndInventType1Attrib(modality, true, "", flag));
    EXPECT_TRUE(log.Contains("WvfUtils: Unable to invent 1 attribute value for attribute Modality"));

    EXPECT_TRUE(WvfUtils::checkAndInventType1Attrib(modality, true, "UNKNOWN", flag).good());
    EXPECT_TRUE(flag);
    EXPECT_TRUE(
        log.Contains("WvfUtils: Inserted missing type 1 attribute value for attribute Modality: UNKNOWN"));
    EXPECT_EQ("UNKNOWN", WvfUtils::getStringValueFromElement(modality));

    log.Clear();
    // The value is already there from the previous call, so neither permission nor default is
    // needed and nothing is logged.
    EXPECT_TRUE(WvfUtils::checkAndInventType1Attrib(modality, false, "", flag).good());
    EXPECT_TRUE(log.Lines().empty());
}

TEST(WvfUtilsTest, AddElementAfterFailureInsertsNothing)
{
    LogCapture log;
    DcmItem item;
    OFCondition result = EC_IllegalCall;
    DcmLongString* element = new DcmLongString(DCM_Manufacturer);
    element->putString("X");
    // An error already in result is passed through and blocks the insert, so a chain of calls can
    // be checked once at the end.
    EXPECT_EQ(EC_IllegalCall, WvfUtils::addElementToDataset(result, &item, element));
    EXPECT_EQ(EC_IllegalCall, result);
    EXPECT_FALSE(item.tagExists(DCM_Manufacturer));
    EXPECT_TRUE(log.Contains("WvfUtils: Unable to insert attribute Manufacturer into DICOM item"));

    // The old error would hide the null case, so result is reset first. A null element is reported
    // as exhausted memory, as after a failed allocation.
    result = EC_Normal;
    EXPECT_EQ(EC_MemoryExhausted, WvfUtils::addElementToDataset(result, &item, NULL));
}

TEST(WvfUtilsTest, AddElementReplacesSameTag)
{
    DcmItem item;
    OFCondition result = EC_Normal;
    DcmLongString* first = new DcmLongString(DCM_Manufacturer);
    first->putString("A");
    DcmLongString* second = new DcmLongString(DCM_Manufacturer);
    second->putString("B");
    WvfUtils::addElementToDataset(result, &item, first);
    // A plain DcmItem::insert() refuses a second element with the same tag by default; the helper
    // replaces the first one.
    WvfUtils::addElementToDataset(result, &item, second);
    ASSERT_TRUE(result.good());
    OFString value;
    item.findAndGetOFString(DCM_Manufacturer, value);
    EXPECT_EQ("B", value);
}

TEST(WvfUtilsTest, TextsOfNumbersAndEnumerations)
{
    OFList<double> values;
    EXPECT_EQ("", WvfUtils::doubleListToString(values));
    values.push_back(1.5);
    values.push_back(2);
    values.push_back(0.25);
    // The backslash separates values in DICOM; whole numbers lose the decimal point, and 1/3 below
    // stops at six digits.
    EXPECT_EQ("1.5\\2\\0.25", WvfUtils::doubleListToString(values));
    EXPECT_EQ("500", WvfUtils::doubleToString(500));
    EXPECT_EQ("0", WvfUtils::doubleToString(0));
    EXPECT_EQ("5.6", WvfUtils::doubleToString(5.6));
    EXPECT_EQ("0.333333", WvfUtils::doubleToString(1.0 / 3));

    EXPECT_EQ(WVF_SI_SS, WvfUtils::stringToSampleInterpretation("SS"));
    // Lookup is case-sensitive: "ss" is unknown and gives the not-set value, just as "point" gives
    // 6 below.
    EXPECT_EQ(WVF_SI_NotSet, WvfUtils::stringToSampleInterpretation("ss"));
    EXPECT_EQ("AB", WvfUtils::sampleInterpretationToString(WVF_SI_AB));
    EXPECT_EQ("", WvfUtils::sampleInterpretationToString(WVF_SI_NotSet));
    EXPECT_EQ(0, WvfUtils::stringToTemporalRangeType("POINT"));
    EXPECT_EQ(6, WvfUtils::stringToTemporalRangeType("point"));
    EXPECT_EQ("END", WvfUtils::temporalRangeTypeToString(5));
    EXPECT_EQ("", WvfUtils::temporalRangeTypeToString(7));
    EXPECT_EQ(8u, WvfUtils::getCurrentDate().length());
    EXPECT_EQ(6u, WvfUtils::getCurrentTime().length());
    EXPECT_EQ(14u, WvfUtils::getCurrentDateTime().length());
}

TEST(WvfUtilsTest, SingleValuedTextStaysOneValueAndFitsItsVR)
{
    DcmLongString id(DCM_PatientID);
    // Stored unchanged, the text would be three values, so the backslashes become slashes.
    ASSERT_TRUE(WvfUtils::putSingleValue(id, "A\\B\\C").good());
    EXPECT_EQ(1u, id.getVM());
    EXPECT_EQ("A/B/C", WvfUtils::getStringValueFromElement(id));

    DcmShortString sh(DCM_AccessionNumber);
    WvfUtils::putSingleValue(sh, "12345678901234567890");
    EXPECT_EQ("1234567890123456", WvfUtils::getStringValueFromElement(sh));

    // 63 ASCII bytes and a two-byte character: the cut must not split the character.
    DcmPersonName name(DCM_PatientName);
    const OFString longName = OFString(63, 'x') + "\xC3\xBC" + "yz";
    // A cut at the 64-character limit of a person name, counted in bytes, would keep \xC3 as byte
    // 64 without its second half, so the result ends at 63.
    WvfUtils::putSingleValue(name, longName);
    EXPECT_EQ(OFString(63, 'x'), WvfUtils::getStringValueFromElement(name));

    // Short Text holds a backslash as a character.
    DcmShortText text(DCM_UnformattedTextValue);
    WvfUtils::putSingleValue(text, "a\\b");
    EXPECT_EQ("a\\b", WvfUtils::getStringValueFromElement(text));
}

TEST(WvfUtilsTest, GetAndCheckFromDatasetStaysInTheItem)
{
    DcmItem item;
    DcmItem* nested = NULL;
    item.findOrCreateSequenceItem(DCM_ChannelSourceSequence, nested, 0);
    // This code value lies one level deeper; a search into sequences would wrongly find it for the
    // outer item.
    nested->putAndInsertString(DCM_CodeValue, "inner");
    DcmShortString code(DCM_CodeValue);
    bool found = true;
    LogCapture log;
    EXPECT_EQ(EC_IllegalParameter, WvfUtils::getAndCheckElementFromDataset(&item, code, found, "1", "1"));
    EXPECT_FALSE(found);
    EXPECT_TRUE(log.Contains("CodeValue absent (type 1)"));

    OFString value = "old";
    EXPECT_TRUE(WvfUtils::getAndCheckStringValueFromDataset(&item, DCM_CodeValue, value, "1", "1").bad());
    EXPECT_EQ("", value);
    // Type 3 is optional, so the same absence is no error.
    EXPECT_EQ(EC_Normal, WvfUtils::getAndCheckElementFromDataset(&item, code, found, "1", "3"));
}

TEST(WvfUtilsTest, ElementWithWrongVRIsTakenThroughItsText)
{
    DcmItem item;
    // The tag normally has VR US; forcing LO makes the helper convert the text "16" to a number,
    // while "sixteen" further down makes it fail.
    DcmLongString* wrong = new DcmLongString(DcmTag(DCM_WaveformBitsStored, EVR_LO));
    wrong->putString("16");
    item.insert(wrong);
    DcmUnsignedShort bits(DCM_WaveformBitsStored);
    ASSERT_TRUE(WvfUtils::getElementFromDataset(&item, bits).good());
    EXPECT_EQ(16, WvfUtils::getUint16Value(bits, 0));

    DcmItem other;
    DcmLongString* text = new DcmLongString(DcmTag(DCM_WaveformBitsStored, EVR_LO));
    text->putString("sixteen");
    other.insert(text);
    DcmUnsignedShort bits2(DCM_WaveformBitsStored);
    EXPECT_TRUE(WvfUtils::getElementFromDataset(&other, bits2).bad());
}

TEST(CodeSequenceMacroTest, ReadWithoutMeaningAndCheck)
{
    DcmItem item;
    item.putAndInsertString(DCM_CodeValue, "uV");
    item.putAndInsertString(DCM_CodingSchemeDesignator, "UCUM");
    LogCapture log;
    CodeSequenceMacro code;
    EXPECT_EQ(EC_Normal, code.read(&item));
    EXPECT_TRUE(log.Contains("CodeMeaning absent (type 1)"));
    EXPECT_FALSE(code.check(false));
    EXPECT_TRUE(log.Contains("WvfUtils: Missing type 1 attribute value for attribute CodeMeaning"));
    // There is no default for a code meaning, so even check(true) cannot complete the code.
    EXPECT_FALSE(code.check(true));
    EXPECT_TRUE(log.Contains("WvfUtils: Unable to invent 1 attribute value for attribute CodeMeaning"));

    DcmItem out;
    // write() succeeds although the check failed, and leaves out the attributes without value.
    ASSERT_TRUE(code.write(&out).good());
    EXPECT_TRUE(out.tagExists(DCM_CodeValue));
    EXPECT_TRUE(out.tagExists(DCM_CodingSchemeDesignator));
    EXPECT_FALSE(out.tagExists(DCM_CodingSchemeVersion));
    EXPECT_FALSE(out.tagExists(DCM_CodeMeaning));

    code.setCodeMeaning("microvolt");
    EXPECT_TRUE(code.check(false));
    EXPECT_STREQ("Nullpointer Exception", code.read(NULL).text());
    EXPECT_EQ(OFM_dcmwave, code.read(NULL).module());
    EXPECT_EQ(WVF_EC_CODE, code.read(NULL).code());
    EXPECT_EQ(EC_IllegalCall, code.write(NULL));

    CodeSequenceMacro copy;
    // The copy has its own elements: clearing it leaves the source valid. The read(NULL) calls
    // above did not disturb the source either.
    copy = code;
    copy.clear();
    EXPECT_FALSE(copy.check(false));
    EXPECT_TRUE(code.check(false));
}

TEST(PersonIdentificationMacroTest, WritesOnlyInstitutionName)
{
    PersonIdentificationMacro macro;
    DcmItem item;
    // Nothing set is not an error: the call succeeds and adds no element.
    EXPECT_TRUE(macro.write(&item).good());
    EXPECT_EQ(0u, item.card());
    macro.setInstitutionName("Tierklinik Nord");
    EXPECT_TRUE(macro.write(&item).good());
    EXPECT_EQ(1u, item.card());
    OFString value;
    item.findAndGetOFString(DCM_InstitutionName, value);
    EXPECT_EQ("Tierklinik Nord", value);
    EXPECT_EQ(EC_IllegalCall, macro.write(NULL));
}

} // namespace
