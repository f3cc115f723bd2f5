// Tests of the Waveform Annotation module: items, their codes, exclusivity rules, setters and getters.
#include "LogCapture.h"
#include "dcmwave/libsrc/wvfanno.h"

#include <gtest/gtest.h>

namespace
{

using mvtest::LogCapture;

// Fills one code triplet at the given index. findOrCreateSequenceItem returns an existing item
// when there is one, so calling twice with the same index overwrites the first code; use 0, 1 and
// so on for separate codes.
void AddCode(DcmItem& item, const DcmTagKey& sequence, int index, const char* value)
{
    DcmItem* code = NULL;
    item.findOrCreateSequenceItem(sequence, code, index);
    code->putAndInsertString(DCM_CodeValue, value);
    code->putAndInsertString(DCM_CodingSchemeDesignator, "DCM");
    code->putAndInsertString(DCM_CodeMeaning, "meaning");
}

// Feeds read() an item that breaks two rules at once: two concept names where one is allowed, and
// a free text beside a coded name. Both conflicts are settled with a log message, not an error, so
// read() still returns EC_Normal.
TEST(WvfAnnotationItemTest, ConceptNameWinsOverTextAndKeepsItsNumericValue)
{
    DcmItem item;
    item.putAndInsertString(DCM_UnformattedTextValue, "text");
    item.putAndInsertString(DCM_NumericValue, "12");
    AddCode(item, DCM_ConceptNameCodeSequence, 0, "A");
    // The surplus code. Reading keeps the first item only, which is why the written sequence has
    // one item and its code value is "A", not "B".
    AddCode(item, DCM_ConceptNameCodeSequence, 1, "B");
    LogCapture log;
    WvfAnnotationItem annotation;
    EXPECT_EQ(EC_Normal, annotation.read(&item));
    EXPECT_TRUE(
        log.Contains("WvfAnnotationItem: Only one item permitted for 'Concept Name Code Sequence', found at "
                     "least two, ignoring"));
    EXPECT_TRUE(log.Contains("WvfAnnotationItem: Attributes 'Unformatted Text Value' and 'Concept Name Code "
                             "Sequence' cannot be set both, unsetting 'Unformatted Text Value'"));
    OFString text;
    EXPECT_FALSE(annotation.getUnformattedTextValue(text));
    // The measured value belongs to the named concept: it is kept.
    OFList<double> numbers;
    ASSERT_TRUE(annotation.getNumericValue(numbers));
    ASSERT_EQ(1u, numbers.size());
    EXPECT_EQ(12.0, *numbers.begin());

    // Writing into a fresh item shows that the dropped text is gone from the object itself and not
    // merely hidden by the getter.
    DcmItem out;
    ASSERT_TRUE(annotation.write(&out).good());
    EXPECT_FALSE(out.tagExists(DCM_UnformattedTextValue));
    EXPECT_TRUE(out.tagExists(DCM_NumericValue));
    DcmSequenceOfItems* names = NULL;
    ASSERT_TRUE(out.findAndGetSequence(DCM_ConceptNameCodeSequence, names).good());
    EXPECT_EQ(1u, names->card());
    OFString value;
    names->getItem(0)->findAndGetOFString(DCM_CodeValue, value);
    EXPECT_EQ("A", value);
}

TEST(WvfAnnotationItemTest, EmptyConceptNameSequenceIsLogged)
{
    DcmItem item;
    // Inserts the sequence with no items, so the tag exists but there is no code to parse. The
    // failure is logged, and the result of read() is deliberately left unchecked below; what
    // matters is that the numeric value is still read.
    item.insertEmptyElement(DCM_ConceptNameCodeSequence);
    item.putAndInsertString(DCM_NumericValue, "12");
    LogCapture log;
    WvfAnnotationItem annotation;
    annotation.read(&item);
    EXPECT_TRUE(log.Contains("WvfAnnotationItem: Error reading item of 'Concept Name Code Sequence': "));
    OFList<double> numbers;
    EXPECT_TRUE(annotation.getNumericValue(numbers));
    ASSERT_EQ(1u, numbers.size());
    EXPECT_EQ(12, numbers.front());
}

// One row of the reference rules: the range type put into the input, and which of the two
// lower-ranked references should survive next to the sample positions.
struct ReferenceCase
{
    const char* rangeType; // NULL for absent
    bool timeOffsetsKept;
    bool dateTimeKept;
    // NULL when no message is expected. A non-NULL text also means the range type counts as unset,
    // so the written type is expected to be empty.
    const char* unknownMessage;
};

void PrintTo(const ReferenceCase& c, std::ostream* os)
{
    *os << "range type " << (c.rangeType ? c.rangeType : "absent");
}

class ReferenceRulesTest : public ::testing::TestWithParam<ReferenceCase>
{
};

// Sets sample positions, time offsets and date-time together, so that the annotation has to
// choose. With a recognised range type only the sample positions are written; with an absent or
// unknown type there is no basis for choosing and all three are kept.
TEST_P(ReferenceRulesTest, SamplePositionsRankFirst)
{
    const ReferenceCase& c = GetParam();
    DcmItem item;
    if (c.rangeType)
        item.putAndInsertString(DCM_TemporalRangeType, c.rangeType);
    item.putAndInsertString(DCM_ReferencedWaveformChannels, "1\\2");
    item.putAndInsertUint32(DCM_ReferencedSamplePositions, 10);
    item.putAndInsertString(DCM_ReferencedTimeOffsets, "0.5");
    item.putAndInsertString(DCM_ReferencedDateTime, "20240101120000");
    LogCapture log;
    WvfAnnotationItem annotation;
    annotation.read(&item);
    DcmItem out;
    ASSERT_TRUE(annotation.write(&out).good());
    EXPECT_TRUE(out.tagExists(DCM_ReferencedSamplePositions));
    EXPECT_EQ(c.timeOffsetsKept, out.tagExists(DCM_ReferencedTimeOffsets));
    EXPECT_EQ(c.dateTimeKept, out.tagExists(DCM_ReferencedDateTime));
    if (c.unknownMessage)
    {
        EXPECT_TRUE(log.Contains(c.unknownMessage));
    }
    OFString type;
    out.findAndGetOFString(DCM_TemporalRangeType, type);
    // Worked through the cases: "POINT" has no message, so "POINT" is expected back; an absent
    // type gives an empty string; "point" has a message, so an empty string is expected as well.
    EXPECT_EQ(c.rangeType && !c.unknownMessage ? c.rangeType : "", type);
}

// The third case differs from the first in letter case only, which pins down that the range type
// is matched case-sensitively.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReferenceRulesTest,
    ::testing::Values(ReferenceCase{"POINT", false, false, NULL}, ReferenceCase{NULL, true, true, NULL},
                      ReferenceCase{"point", true, true,
                                    "WvfAnnotationItem: Unknown value for 'Temporal Range "
                                    "Type': point"}));

TEST(WvfAnnotationItemTest, SettersAndGetters)
{
    WvfAnnotationItem item;
    OFList<Uint32> positions;
    positions.push_back(10);
    positions.push_back(20);
    ASSERT_TRUE(item.setReferencedSamplePositions(positions).good());
    OFList<Uint32> read;
    // The list starts with a 1 to show that the getter appends instead of replacing: the result is
    // 1, 10, 20. Callers that reuse a list must clear it first.
    read.push_back(1);
    EXPECT_TRUE(item.getReferencedSamplePositions(read));
    ASSERT_EQ(3u, read.size());
    read.pop_front();
    EXPECT_EQ(10u, read.front());
    EXPECT_EQ(20u, read.back());

    OFList<double> zero;
    // Zero is a real measurement and has to be written as "0", not mistaken for a value that was
    // never set.
    zero.push_back(0);
    item.setNumericValue(zero);
    DcmItem out;
    item.setTemporalRangeType(WVF_TRT_NotSet);
    ASSERT_TRUE(item.write(&out).good());
    OFString text;
    out.findAndGetOFString(DCM_NumericValue, text);
    EXPECT_EQ("0", text);
    EXPECT_FALSE(out.tagExists(DCM_TemporalRangeType));

    // Forces a number into the enumeration by a cast. Writing still succeeds, but the outcome
    // differs from WVF_TRT_NotSet above: there the element is left out, here it is inserted
    // without a value.
    item.setTemporalRangeType(static_cast<WVF_TEMPORAL_RANGE_TYPE>(7));
    DcmItem seven;
    ASSERT_TRUE(item.write(&seven).good());
    ASSERT_TRUE(seven.tagExists(DCM_TemporalRangeType));
    EXPECT_FALSE(seven.tagExistsWithValue(DCM_TemporalRangeType));

    // An empty list is accepted, and the getter then returns true without adding anything. A true
    // result therefore does not promise at least one channel.
    OFList<Uint16> none;
    EXPECT_TRUE(item.setReferencedWaveformChannels(none).good());
    OFList<Uint16> channels;
    EXPECT_TRUE(item.getReferencedWaveformChannels(channels));
    EXPECT_TRUE(channels.empty());
    EXPECT_EQ(EC_IllegalCall, item.write(NULL));
}

TEST(WvfAnnotationItemTest, CheckTestsReferencedChannels)
{
    LogCapture log;
    WvfAnnotationItem item;
    EXPECT_FALSE(item.check(false)); // Referenced Waveform Channels is type 1
    // Referenced channels come in pairs of group and channel number, so the count has to be even.
    // Three values fail the 2-2n rule; removing one leaves a single complete pair and the check
    // passes.
    OFList<Uint16> three;
    three.push_back(1);
    three.push_back(2);
    three.push_back(3);
    item.setReferencedWaveformChannels(three);
    EXPECT_FALSE(item.check(false));
    EXPECT_TRUE(log.Contains("ReferencedWaveformChannels VM != 2-2n"));
    three.pop_back();
    item.setReferencedWaveformChannels(three);
    EXPECT_TRUE(item.check(false));
}

TEST(WvfAnnotationModuleTest, ReadWriteAndItems)
{
    WvfAnnotationModule module;
    DcmDataset none;
    LogCapture log;
    // A missing sequence is reported as a condition of the module's own, yet the module stays
    // usable: it counts zero items, and getItem() answers an index out of range with NULL.
    OFCondition cond = module.read(&none);
    EXPECT_STREQ("No Waveform Annotation Sequence present", cond.text());
    EXPECT_EQ(OFM_dcmwave, cond.module());
    EXPECT_EQ(0u, module.getNumberOfItems());
    EXPECT_EQ(NULL, module.getItem(0));
    DcmDataset empty;
    // Having no items is not an error for write(). It succeeds and adds no empty sequence to the
    // dataset.
    ASSERT_TRUE(module.write(&empty).good());
    EXPECT_FALSE(empty.tagExists(DCM_WaveformAnnotationSequence));
    EXPECT_STREQ("Nullpointer exception", module.write(NULL).text());
    EXPECT_EQ(EC_IllegalCall, module.addItem(NULL));

    DcmDataset dataset;
    // Builds two annotations that differ in text, in position (0 and 100) and in units, which only
    // the second one has. The differences let the checks below tell whether items were mixed up or
    // reordered.
    for (int i = 0; i < 2; ++i)
    {
        DcmItem* item = NULL;
        dataset.findOrCreateSequenceItem(DCM_WaveformAnnotationSequence, item, i);
        item->putAndInsertString(DCM_UnformattedTextValue, i == 0 ? "R" : "UNKNOWN");
        item->putAndInsertString(DCM_ReferencedWaveformChannels, "1\\2");
        item->putAndInsertString(DCM_TemporalRangeType, "POINT");
        item->putAndInsertUint32(DCM_ReferencedSamplePositions, static_cast<Uint32>(i * 100));
        if (i == 1)
            AddCode(*item, DCM_MeasurementUnitsCodeSequence, 0, "ms");
    }
    ASSERT_TRUE(module.read(&dataset).good());
    ASSERT_EQ(2u, module.getNumberOfItems());
    EXPECT_EQ(NULL, module.getItem(2));
    OFString text;
    EXPECT_TRUE(module.getItem(1)->getUnformattedTextValue(text));
    EXPECT_EQ("UNKNOWN", text);
    OFList<Uint32> positions;
    module.getItem(0)->getReferencedSamplePositions(positions);
    EXPECT_EQ(0u, positions.front()); // positions count from 0
    EXPECT_TRUE(module.check(false));

    DcmDataset out;
    ASSERT_TRUE(module.write(&out).good());
    // Index 1 is the second annotation, the only one given units, so finding them here proves that
    // order and nested codes survive reading and writing.
    DcmItem* second = NULL;
    ASSERT_TRUE(out.findAndGetSequenceItem(DCM_WaveformAnnotationSequence, second, 1).good());
    EXPECT_TRUE(second->tagExists(DCM_MeasurementUnitsCodeSequence));
}

TEST(ConceptCodeItemTest, ModifiersAndNullItems)
{
    DcmItem item;
    item.putAndInsertString(DCM_CodeValue, "X");
    item.putAndInsertString(DCM_CodingSchemeDesignator, "DCM");
    item.putAndInsertString(DCM_CodeMeaning, "x");
    // Unlike the concept name of an annotation, a code may carry several modifiers, so both must
    // still be there after writing.
    AddCode(item, DCM_ModifierCodeSequence, 0, "M1");
    AddCode(item, DCM_ModifierCodeSequence, 1, "M2");
    ConceptCodeItem code;
    ASSERT_TRUE(code.read(&item).good());
    EXPECT_TRUE(code.check(false));
    DcmItem out;
    ASSERT_TRUE(code.write(&out).good());
    DcmSequenceOfItems* modifiers = NULL;
    ASSERT_TRUE(out.findAndGetSequence(DCM_ModifierCodeSequence, modifiers).good());
    EXPECT_EQ(2u, modifiers->card());
    // EXPECT_STREQ compares case-sensitively, and the two texts differ: read() says "Exception",
    // write() says "exception". Keep them apart when editing.
    EXPECT_STREQ("Nullpointer Exception", code.read(NULL).text());
    EXPECT_STREQ("Nullpointer exception", code.write(NULL).text());
}

} // namespace
