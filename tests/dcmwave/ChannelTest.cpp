// Tests of the channel definition: reading an item, de-interleaving samples, writing an item.
#include "LogCapture.h"
#include "dcmwave/libsrc/wvfchn.h"

#include <gtest/gtest.h>

namespace
{

using mvtest::LogCapture;

// Returns all values of an element joined by backslashes, such as "1\2", where findAndGetOFString
// would give the first one only. The condition is ignored, so an absent element and an empty one
// both come back as an empty string; use tagExists to tell them apart.
OFString StringOf(DcmItem& item, const DcmTagKey& tag)
{
    OFString value;
    item.findAndGetOFStringArray(tag, value, OFFalse);
    return value;
}

// A minimal Channel Definition Sequence item with a source code and the given bits stored.
void FillChannelItem(DcmItem& item, bool withBitsStored = true, bool withSource = true)
{
    if (withSource)
    {
        DcmItem* code = NULL;
        item.findOrCreateSequenceItem(DCM_ChannelSourceSequence, code, 0);
        code->putAndInsertString(DCM_CodeValue, "5.6.3-9-1");
        code->putAndInsertString(DCM_CodingSchemeDesignator, "SCPECG");
        code->putAndInsertString(DCM_CodeMeaning, "Lead I");
    }
    // WvfChannel::read() refuses an item without this attribute, so a test that leaves it out
    // stops at reading and never gets to check().
    if (withBitsStored)
        item.putAndInsertUint16(DCM_WaveformBitsStored, 16);
}

TEST(WvfChannelTest, DeinterleavesItsColumn)
{
    // Three channels with three samples each, stored sample by sample. The channel at index 1
    // takes words 1, 4 and 7, that is 20, 21 and 22. The arguments after the interpretation are
    // channel count, sample count and zero-based channel index.
    const Uint16 words[] = {10, 20, 30, 11, 21, 31, 12, 22, 32};
    DcmOtherByteOtherWord data(DcmTag(DCM_WaveformData, EVR_OW));
    data.putUint16Array(words, 9);
    WvfChannel channel;
    ASSERT_TRUE(channel.readSamplesFromWvfData(&data, WVF_SI_SS, 3, 3, 1).good());
    ASSERT_EQ(3u, channel.getNumberOfSamples());
    double value = 0;
    for (unsigned long i = 0; i < 3; ++i)
    {
        channel.getSamples()->getSample(i, value);
        EXPECT_EQ(20 + i, value);
    }
}

TEST(WvfChannelTest, DeinterleavingStaysWithinTheValue)
{
    const Uint16 words[] = {1, 2, 3, 4, 5};
    DcmOtherByteOtherWord data(DcmTag(DCM_WaveformData, EVR_OW));
    data.putUint16Array(words, 5);
    WvfChannel channel;
    // The last word needed is (samples - 1) * channels + index, here 1 * 3 + 2 = 5, while the five
    // words end at index 4.
    EXPECT_TRUE(channel.readSamplesFromWvfData(&data, WVF_SI_SS, 3, 2, 2).bad()); // word 5 does not exist
    // The next three calls fail on the layout itself, before the size of the data matters: no
    // channels, no samples, and an index equal to the channel count.
    EXPECT_TRUE(channel.readSamplesFromWvfData(&data, WVF_SI_SS, 0, 2, 0).bad());
    EXPECT_TRUE(channel.readSamplesFromWvfData(&data, WVF_SI_SS, 2, 0, 0).bad());
    EXPECT_TRUE(channel.readSamplesFromWvfData(&data, WVF_SI_SS, 2, 2, 2).bad());
    // Needs words 1 and 3 only. The unused fifth word is no reason to refuse the data.
    EXPECT_TRUE(channel.readSamplesFromWvfData(&data, WVF_SI_SS, 2, 2, 1).good());
    // Without an interpretation the sample width is unknown, so nothing can be read even though
    // the other arguments fit the data.
    EXPECT_EQ(EC_IllegalCall, channel.readSamplesFromWvfData(&data, WVF_SI_NotSet, 1, 1, 0));
    EXPECT_EQ(EC_IllegalParameter, channel.readSamplesFromWvfData(NULL, WVF_SI_SS, 1, 1, 0));
}

TEST(WvfChannelTest, WidthFollowsInterpretationWhateverTheVR)
{
    // The bytes are stored as OB but read as 16-bit samples. Each pair is put together with the
    // low byte first, so 01 02 becomes 0x0201 and 03 04 becomes 0x0403.
    const Uint8 bytes[] = {0x01, 0x02, 0x03, 0x04};
    DcmOtherByteOtherWord ob(DcmTag(DCM_WaveformData, EVR_OB));
    ob.putUint8Array(bytes, 4);
    WvfChannel words;
    ASSERT_TRUE(words.readSamplesFromWvfData(&ob, WVF_SI_SS, 1, 2, 0).good());
    double value = 0;
    words.getSamples()->getSample(0, value);
    EXPECT_EQ(0x0201, value);
    words.getSamples()->getSample(1, value);
    EXPECT_EQ(0x0403, value);

    // The opposite direction: two OW words read as 8-bit samples. Each word yields its low byte
    // first, so the samples are 1, 2, 3, 4, and the sample count passed below is 4, not 2.
    const Uint16 pair[] = {0x0201, 0x0403};
    DcmOtherByteOtherWord ow(DcmTag(DCM_WaveformData, EVR_OW));
    ow.putUint16Array(pair, 2);
    WvfChannel bytesChannel;
    ASSERT_TRUE(bytesChannel.readSamplesFromWvfData(&ow, WVF_SI_UB, 1, 4, 0).good());
    for (unsigned long i = 0; i < 4; ++i)
    {
        bytesChannel.getSamples()->getSample(i, value);
        EXPECT_EQ(i + 1, value);
    }
    // A channel read from a file keeps the buffers' default signedness, even for UB.
    EXPECT_TRUE(bytesChannel.getSamples()->isSigned());
}

TEST(WvfChannelTest, WaveformDataUnderAnotherVRIsReadByTheInterpretation)
{
    LogCapture log;
    const Uint8 bytes[] = {5, 6};
    // UN is neither OB nor OW. Reading logs this and goes on, taking the sample width from the
    // interpretation: SB means one byte per sample, so two bytes make two samples.
    DcmOtherByteOtherWord un(DcmTag(DCM_WaveformData, EVR_UN));
    un.putUint8Array(bytes, 2);
    WvfChannel channel;
    EXPECT_TRUE(channel.readSamplesFromWvfData(&un, WVF_SI_SB, 1, 2, 0).good());
    EXPECT_TRUE(log.Contains("Invalid VR for Attribute 'Waveform Data' (expecting OB or OW): UN"));
    EXPECT_TRUE(log.Contains("Try to read 8 bit data based on 'Waveform Sample Interpretation' attribute"));
}

TEST(WvfChannelTest, AllocatedBuffersFollowTheInterpretation)
{
    WvfChannel channel;
    EXPECT_EQ(0u, channel.getNumberOfSamples());
    // Allocation takes width and signedness from the interpretation and also sets Waveform Bits
    // Stored, which nobody set here. The signedness is where it differs from reading, which leaves
    // the default in place.
    ASSERT_TRUE(channel.allocateSamples(4, WVF_SI_US).good());
    EXPECT_FALSE(channel.getSamples()->isSigned());
    EXPECT_EQ(16, channel.getSamples()->getBitsAllocated());
    Uint16 bits = 0;
    EXPECT_TRUE(channel.getWaveformBitsStored(bits));
    EXPECT_EQ(16, bits);
    ASSERT_TRUE(channel.allocateSamples(4, WVF_SI_UB).good());
    EXPECT_FALSE(channel.getSamples()->isSigned());
    ASSERT_TRUE(channel.allocateSamples(4, WVF_SI_SB).good());
    EXPECT_TRUE(channel.getSamples()->isSigned());
    // A failed allocation does not keep the earlier buffer: the four SB samples are gone and
    // getSamples() returns NULL. Callers have to check the result before using the samples.
    OFCondition cond = channel.allocateSamples(4, WVF_SI_NotSet);
    EXPECT_STREQ("Waveform Sample Interpretation not (yet?) supported", cond.text());
    EXPECT_EQ(NULL, channel.getSamples());
    EXPECT_STREQ("Nullpointer Exception", channel.setSamples(NULL).text());
}

// A sensitivity as it may stand in a file. Zero, empty and non-numeric texts are expected to end
// the same way, so the text is all that a case needs.
struct SensitivityCase
{
    const char* text;
};

void PrintTo(const SensitivityCase& c, std::ostream* os)
{
    *os << "sensitivity '" << c.text << "'";
}

class SensitivityTest : public ::testing::TestWithParam<SensitivityCase>
{
};

// A sensitivity of zero would wipe out the signal when samples are scaled by it. Reading therefore
// replaces it with 1 and succeeds, and the replacement, not the text from the file, is what gets
// written.
TEST_P(SensitivityTest, UnusableSensitivityBecomesOne)
{
    DcmItem item;
    FillChannelItem(item);
    item.putAndInsertString(DCM_ChannelSensitivity, GetParam().text);
    item.putAndInsertString(DCM_ChannelSensitivityCorrectionFactor, "0");
    LogCapture log;
    WvfChannel channel;
    ASSERT_TRUE(channel.read(&item).good());
    EXPECT_TRUE(log.Contains(
        "WvfChannel: Warning: Channel Sensitivity equal to zero. Ignored (internally set to 1)"));
    // The correction factor is reported twice, once without and once with "Warning:" in the text.
    // Neither message contains the other, so both have to be logged for the two checks to pass.
    EXPECT_TRUE(
        log.Contains("WvfChannel: Channel Sensitivity Correction Factor equal to 0. Ignored (internally set "
                     "to 1)"));
    EXPECT_TRUE(log.Contains("WvfChannel: Warning: Channel Sensitivity Correction Factor equal to 0. Ignored "
                             "(internally set to 1)"));
    DcmItem out;
    ASSERT_TRUE(channel.write(&out).good());
    EXPECT_EQ("1", StringOf(out, DCM_ChannelSensitivity));
    EXPECT_EQ("1", StringOf(out, DCM_ChannelSensitivityCorrectionFactor));
}

INSTANTIATE_TEST_SUITE_P(Values, SensitivityTest,
                         ::testing::Values(SensitivityCase{"0"}, SensitivityCase{""},
                                           SensitivityCase{"abc"}));

// Separates the two stages of validation. Missing bits stored stop read() itself, while a missing
// channel source gets through read() and is found only by check().
TEST(WvfChannelTest, ReadNeedsBitsStoredAndCheckNeedsSource)
{
    LogCapture log;
    DcmItem noBits;
    FillChannelItem(noBits, false);
    WvfChannel channel;
    EXPECT_EQ(EC_IllegalParameter, channel.read(&noBits));
    EXPECT_TRUE(log.Contains("WvfChannel: Cannot read channel, 'Waveform Bits Stored' attribute is missing"));

    DcmItem noSource;
    FillChannelItem(noSource, true, false);
    ASSERT_TRUE(channel.read(&noSource).good());
    // Empties the log so that the negative check below sees only messages from the next check()
    // call.
    log.Clear();
    EXPECT_FALSE(channel.check(false));
    EXPECT_TRUE(log.Contains("Channel Source Sequence absent (type 1)"));
    EXPECT_FALSE(log.Contains("Unable to invent"));
    // Passing true asks check() to fill in missing values. A channel source cannot be made up, so
    // the result stays false and a second message says why.
    EXPECT_FALSE(channel.check(true));
    EXPECT_TRUE(log.Contains("Unable to invent 1 attribute value for attribute Channel Source Sequence"));

    DcmItem full;
    FillChannelItem(full);
    ASSERT_TRUE(channel.read(&full).good());
    EXPECT_TRUE(channel.check(false));
    EXPECT_STREQ("NULL pointer", channel.read(NULL).text());
}

TEST(WvfChannelTest, SourceSequenceWithoutItemsLeavesSourceUnset)
{
    DcmItem item;
    FillChannelItem(item, true, false);
    // The sequence is present but has no item to read a code from. This is logged and tolerated,
    // and the channel then behaves as if the sequence were absent.
    item.insertEmptyElement(DCM_ChannelSourceSequence);
    LogCapture log;
    WvfChannel channel;
    ASSERT_TRUE(channel.read(&item).good());
    EXPECT_TRUE(log.Contains("Nullpointer Exception"));
    EXPECT_FALSE(channel.check(false));
}

TEST(WvfChannelTest, WriteSkewsAndSensitivityGroup)
{
    CodeSequenceMacro units;
    units.setCodeValue("uV");
    units.setCodingSchemeDesignator("UCUM");
    units.setCodeMeaning("microvolt");

    // Units, baseline and correction factor only have meaning together with a sensitivity. They
    // are set here without one, and write() leaves all three out while still succeeding. With no
    // skew set either, it writes a time skew of 0.
    WvfChannel noSensitivity;
    noSensitivity.setChannelSensitivityUnits(units);
    noSensitivity.setChannelBaseline(0);
    noSensitivity.setChannelSensitivityCorrectionFactor(1);
    DcmItem first;
    ASSERT_TRUE(noSensitivity.write(&first).good());
    EXPECT_EQ("0", StringOf(first, DCM_ChannelTimeSkew));
    EXPECT_FALSE(first.tagExists(DCM_ChannelSensitivityUnitsSequence));
    EXPECT_FALSE(first.tagExists(DCM_ChannelBaseline));
    EXPECT_FALSE(first.tagExists(DCM_ChannelSensitivityCorrectionFactor));

    // Gives both skews although only one may be written. The time skew wins and the sample skew is
    // dropped.
    DcmItem both;
    both.putAndInsertString(DCM_ChannelTimeSkew, "2");
    both.putAndInsertString(DCM_ChannelSampleSkew, "3");
    FillChannelItem(both);
    WvfChannel channel;
    ASSERT_TRUE(channel.read(&both).good());
    // Setting the sensitivity is what lets units and baseline through this time. The baseline of 0
    // is written as "0", so an explicit zero is not confused with an unset value.
    channel.setChannelSensitivity(5.6);
    channel.setChannelSensitivityUnits(units);
    channel.setChannelBaseline(0);
    DcmItem out;
    ASSERT_TRUE(channel.write(&out).good());
    EXPECT_EQ("2", StringOf(out, DCM_ChannelTimeSkew));
    EXPECT_FALSE(out.tagExists(DCM_ChannelSampleSkew));
    EXPECT_EQ("5.6", StringOf(out, DCM_ChannelSensitivity));
    EXPECT_EQ("0", StringOf(out, DCM_ChannelBaseline));
    DcmItem* unitItem = NULL;
    ASSERT_TRUE(out.findAndGetSequenceItem(DCM_ChannelSensitivityUnitsSequence, unitItem, 0).good());
    EXPECT_EQ("microvolt", StringOf(*unitItem, DCM_CodeMeaning));
    DcmItem* sourceItem = NULL;
    ASSERT_TRUE(out.findAndGetSequenceItem(DCM_ChannelSourceSequence, sourceItem, 0).good());
    EXPECT_EQ("Lead I", StringOf(*sourceItem, DCM_CodeMeaning));
    EXPECT_EQ("16", StringOf(out, DCM_WaveformBitsStored));
    EXPECT_EQ(EC_IllegalParameter, channel.write(NULL));
}

TEST(WvfChannelTest, SourceWaveformItemsAndModifiersRoundTrip)
{
    DcmItem item;
    FillChannelItem(item);
    DcmItem* source = NULL;
    item.findOrCreateSequenceItem(DCM_SourceWaveformSequence, source, 0);
    // The class UID is present but empty. Writing omits the element instead of copying it empty,
    // and its two neighbours are still written.
    source->putAndInsertString(DCM_ReferencedSOPClassUID, "");
    source->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.3");
    source->putAndInsertString(DCM_ReferencedWaveformChannels, "1\\2");
    DcmItem* modifier = NULL;
    // Asking for index 1 in a new sequence creates items 0 and 1. The next call goes back to item
    // 0, and only that one gets a code value; the count of 2 at the end shows that the empty item
    // is not dropped.
    item.findOrCreateSequenceItem(DCM_ChannelSourceModifiersSequence, modifier, 1);
    item.findAndGetSequenceItem(DCM_ChannelSourceModifiersSequence, modifier, 0);
    modifier->putAndInsertString(DCM_CodeValue, "M1");
    WvfChannel channel;
    ASSERT_TRUE(channel.read(&item).good());
    DcmItem out;
    ASSERT_TRUE(channel.write(&out).good());
    DcmItem* written = NULL;
    ASSERT_TRUE(out.findAndGetSequenceItem(DCM_SourceWaveformSequence, written, 0).good());
    EXPECT_FALSE(written->tagExists(DCM_ReferencedSOPClassUID));
    EXPECT_EQ("1.2.3", StringOf(*written, DCM_ReferencedSOPInstanceUID));
    EXPECT_EQ("1\\2", StringOf(*written, DCM_ReferencedWaveformChannels));
    DcmSequenceOfItems* modifiers = NULL;
    ASSERT_TRUE(out.findAndGetSequence(DCM_ChannelSourceModifiersSequence, modifiers).good());
    EXPECT_EQ(2u, modifiers->card());
}

} // namespace
