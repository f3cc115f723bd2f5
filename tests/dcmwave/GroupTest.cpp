// Tests of the multiplex group: reading a Waveform Sequence item, the channel list, writing.
#include "LogCapture.h"
#include "dcmwave/libsrc/wvfgroup.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using mvtest::LogCapture;

// Describes a group item to build. The defaults form a valid group: nine words for three channels
// give three samples each. Tests change only the fields they are about, so changing a default here
// affects many of them.
struct GroupItemShape
{
    int channelCount = 3;      // Number of Waveform Channels, -1 for absent
    int items = 3;             // items of the Channel Definition Sequence, -1 for no sequence
    // When absent, as by default, the sample count has to come from the length of the data divided
    // by the channel count.
    long declaredSamples = -1; // Number of Waveform Samples, -1 for absent
    int bitsAllocated = 16;    // -1 for absent
    const char* interpretation = "SS";
    long words = 9; // Waveform Data words (or bytes for OB), -1 for absent
    // Also decides how the data is built. For EVR_LO a fixed text is inserted, and the word count
    // then only says whether there is data at all.
    DcmEVR dataVR = EVR_OW;
};

// Turns a shape into a Waveform Sequence item. A field of -1 leaves its element out, while 0
// writes it with the value 0, so that absent and zero can be tested as separate kinds of damage.
void BuildGroupItem(DcmItem& item, const GroupItemShape& shape)
{
    item.putAndInsertString(DCM_WaveformOriginality, "ORIGINAL");
    if (shape.channelCount >= 0)
        item.putAndInsertUint16(DCM_NumberOfWaveformChannels, static_cast<Uint16>(shape.channelCount));
    if (shape.declaredSamples >= 0)
        item.putAndInsertUint32(DCM_NumberOfWaveformSamples, static_cast<Uint32>(shape.declaredSamples));
    item.putAndInsertString(DCM_SamplingFrequency, "500");
    if (shape.bitsAllocated >= 0)
        item.putAndInsertUint16(DCM_WaveformBitsAllocated, static_cast<Uint16>(shape.bitsAllocated));
    item.putAndInsertString(DCM_WaveformSampleInterpretation, shape.interpretation);
    if (shape.items >= 0)
    {
        // Inserted before the loop so that a count of 0 still yields a sequence, only without
        // items. Without this line that case would be the same as having no sequence.
        item.insertEmptyElement(DCM_ChannelDefinitionSequence);
        for (int i = 0; i < shape.items; ++i)
        {
            DcmItem* channel = NULL;
            item.findOrCreateSequenceItem(DCM_ChannelDefinitionSequence, channel, i);
            DcmItem* code = NULL;
            channel->findOrCreateSequenceItem(DCM_ChannelSourceSequence, code, 0);
            code->putAndInsertString(DCM_CodeValue, "C");
            code->putAndInsertString(DCM_CodingSchemeDesignator, "S");
            code->putAndInsertString(DCM_CodeMeaning, "M");
            // Needed in each item, because reading a channel fails without it and the group would
            // be refused for the wrong reason.
            channel->putAndInsertUint16(DCM_WaveformBitsStored, 16);
        }
    }
    if (shape.words >= 0)
    {
        if (shape.dataVR == EVR_LO)
            item.putAndInsertString(DcmTag(DCM_WaveformData, EVR_LO), "abc\\def");
        else if (shape.dataVR == EVR_OB)
        {
            std::vector<Uint8> bytes(static_cast<size_t>(shape.words));
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<Uint8>(i);
            item.putAndInsertUint8Array(DcmTag(DCM_WaveformData, EVR_OB), bytes.data(), bytes.size());
        }
        else
        {
            // Word i holds the number i, so a sample tells where it came from: with n channels,
            // sample s of zero-based channel c has the value s * n + c.
            std::vector<Uint16> words(static_cast<size_t>(shape.words));
            for (size_t i = 0; i < words.size(); ++i)
                words[i] = static_cast<Uint16>(i);
            item.putAndInsertUint16Array(DcmTag(DCM_WaveformData, EVR_OW), words.data(), words.size());
        }
    }
}

// Counts channels from 1, as getChannel() does, and samples from 0. There is no check for NULL, so
// the channel must exist and have samples.
double SampleOf(WvfMplxGroup& group, unsigned long channel, unsigned long index)
{
    double value = -1;
    group.getChannel(channel)->getSamples()->getSample(index, value);
    return value;
}

TEST(WvfMplxGroupTest, ReadsChannelsFromInterleavedData)
{
    GroupItemShape shape;
    // 3000 words over three channels make 1000 samples each. The last sample of channel k is word
    // 999 * 3 + k, which is k + 2997.
    shape.words = 3000;
    DcmItem item;
    BuildGroupItem(item, shape);
    WvfMplxGroup group;
    ASSERT_TRUE(group.read(&item).good());
    ASSERT_EQ(3, group.getNumberOfChannels());
    EXPECT_EQ(1000u, group.getChannel(1)->getNumberOfSamples());
    for (unsigned long k = 0; k < 3; ++k)
    {
        EXPECT_EQ(k, SampleOf(group, k + 1, 0));
        EXPECT_EQ(k + 3, SampleOf(group, k + 1, 1));
        EXPECT_EQ(k + 2997, SampleOf(group, k + 1, 999));
    }
    double frequency = 0;
    EXPECT_TRUE(group.getSamplingFrequency(frequency));
    EXPECT_EQ(500, frequency);
    WVF_SAMPLE_INTERPRETATION interpretation = WVF_SI_NotSet;
    EXPECT_TRUE(group.getWaveformSampleInterpretation(interpretation));
    EXPECT_EQ(WVF_SI_SS, interpretation);
}

TEST(WvfMplxGroupTest, LeftOverWordIsNotRead)
{
    GroupItemShape shape;
    // One word more than 1000 full rows of three. With no declared sample count the division
    // rounds down, and the incomplete last row is ignored instead of failing the read.
    shape.words = 3001;
    DcmItem item;
    BuildGroupItem(item, shape);
    WvfMplxGroup group;
    ASSERT_TRUE(group.read(&item).good());
    EXPECT_EQ(1000u, group.getChannel(3)->getNumberOfSamples());
}

TEST(WvfMplxGroupTest, ItemsOverrideTheChannelCount)
{
    GroupItemShape shape;
    // The attribute promises six channels but only five are defined. The items win, and 50 words
    // then divide evenly into ten samples for each of the five channels.
    shape.channelCount = 6;
    shape.items = 5;
    shape.words = 50;
    DcmItem item;
    BuildGroupItem(item, shape);
    LogCapture log;
    WvfMplxGroup group;
    ASSERT_TRUE(group.read(&item).good());
    EXPECT_EQ(5, group.getNumberOfChannels());
    EXPECT_TRUE(
        log.Contains("WvfMplxGroup: attribute 'Number of Waveform Channels' and items found in 'Channel "
                     "Definition Sequence' differ, overriding attribute value"));
}

TEST(WvfMplxGroupTest, InterpretationText)
{
    GroupItemShape shape;
    // An unknown text is logged but does not end the read at once. The interpretation stays unset,
    // and the failure comes when the first channel's samples are set up, which is why two messages
    // are expected.
    shape.interpretation = "XX";
    DcmItem item;
    BuildGroupItem(item, shape);
    LogCapture log;
    WvfMplxGroup bad;
    EXPECT_EQ(EC_IllegalCall, bad.read(&item));
    EXPECT_TRUE(
        log.Contains("WvfMplxGroup: Unknown attribute value for 'Waveform Sample Interpretation': XX"));
    EXPECT_TRUE(log.Contains("WvfMplxGroup: Error initializing samples of one channel: "));

    // Text values are often padded with spaces. Here they surround the value on both sides and
    // must not keep it from being recognised.
    shape.interpretation = " SS ";
    DcmItem padded;
    BuildGroupItem(padded, shape);
    WvfMplxGroup good;
    ASSERT_TRUE(good.read(&padded).good());
    WVF_SAMPLE_INTERPRETATION interpretation = WVF_SI_NotSet;
    good.getWaveformSampleInterpretation(interpretation);
    EXPECT_EQ(WVF_SI_SS, interpretation);
}

// A damaged group with a name for the failure output. The truncated flag marks the damage that has
// to be reported by its own condition.
struct MalformedGroupCase
{
    const char* name;
    GroupItemShape shape;
    bool truncated;
};

// Makes GoogleTest print the name of the case in place of the raw bytes of the struct.
void PrintTo(const MalformedGroupCase& c, std::ostream* os)
{
    *os << c.name;
}

class MalformedGroupTest : public ::testing::TestWithParam<MalformedGroupCase>
{
};

// Refusal has two parts: the right condition, and a group left in a consistent state. The
// comparison works in both directions, so cut data must give the special condition and other
// damage must not.
TEST_P(MalformedGroupTest, IsRefusedCleanly)
{
    DcmItem item;
    BuildGroupItem(item, GetParam().shape);
    WvfMplxGroup group;
    const OFCondition cond = group.read(&item);
    EXPECT_TRUE(cond.bad()) << GetParam().name;
    // Cut data has a condition of its own; other damage does not pass for it.
    EXPECT_EQ(cond == WVF_EC_TruncatedWaveformData, GetParam().truncated)
        << GetParam().name << ": " << cond.text();
    // After a failed read the group may hold no channels, and then the loop does nothing. Any
    // channel that is left must have samples, so that callers never meet a half-built one.
    for (Uint16 i = 1; i <= group.getNumberOfChannels(); ++i)
        EXPECT_GT(group.getChannel(i)->getNumberOfSamples(), 0u);
}

// Starts from the valid default shape and applies one change, so that a refusal can only be due to
// that change. The change is a plain function pointer, which means the lambdas passed in cannot
// capture anything.
MalformedGroupCase Malformed(const char* name, void (*change)(GroupItemShape&), bool truncated = false)
{
    MalformedGroupCase c{name, GroupItemShape(), truncated};
    change(c.shape);
    return c;
}

// Two cases depend on arithmetic. "Fewer words than channels" has 2 words for 3 channels, which is
// not even one sample each. "Truncated" declares 4 samples for 3 channels and so needs 12 words,
// but the default data has 9; it is the only case with the flag set, because only there does the
// data fall short of a declared count.
const MalformedGroupCase malformedCases[] = {
    Malformed("no channel count", [](GroupItemShape& s) { s.channelCount = -1; }),
    Malformed("channel count 0", [](GroupItemShape& s) { s.channelCount = 0; }),
    Malformed("no channel definitions", [](GroupItemShape& s) { s.items = -1; }),
    Malformed("channel definitions without items", [](GroupItemShape& s) { s.items = 0; }),
    Malformed("no waveform data", [](GroupItemShape& s) { s.words = -1; }),
    Malformed("empty waveform data", [](GroupItemShape& s) { s.words = 0; }),
    Malformed("fewer words than channels", [](GroupItemShape& s) { s.words = 2; }),
    Malformed("bits allocated absent", [](GroupItemShape& s) { s.bitsAllocated = -1; }),
    Malformed("bits allocated 0", [](GroupItemShape& s) { s.bitsAllocated = 0; }),
    Malformed("bits allocated 4", [](GroupItemShape& s) { s.bitsAllocated = 4; }),
    Malformed("8-bit allocation with SS", [](GroupItemShape& s) { s.bitsAllocated = 8; }),
    Malformed("8-bit interpretation with 16-bit data", [](GroupItemShape& s) { s.interpretation = "SB"; }),
    Malformed(
        "truncated waveform data", [](GroupItemShape& s) { s.declaredSamples = 4; }, true),
    Malformed("waveform data with a text VR", [](GroupItemShape& s) { s.dataVR = EVR_LO; }),
};

INSTANTIATE_TEST_SUITE_P(Cases, MalformedGroupTest, ::testing::ValuesIn(malformedCases));

// Six bytes would make six 8-bit samples if only the length counted. The declared count of 5 keeps
// the pad byte from showing up as a sample.
TEST(WvfMplxGroupTest, DeclaredSampleCountBoundsTheChannels)
{
    GroupItemShape shape;
    shape.channelCount = 1;
    shape.items = 1;
    shape.bitsAllocated = 8;
    shape.interpretation = "SB";
    shape.dataVR = EVR_OB;
    shape.words = 6; // five samples and the pad byte of an even length
    shape.declaredSamples = 5;
    DcmItem item;
    BuildGroupItem(item, shape);
    WvfMplxGroup group;
    ASSERT_TRUE(group.read(&item).good());
    EXPECT_EQ(5u, group.getChannel(1)->getNumberOfSamples());
}

// Covers the two ways of counting in the channel list: getChannel() counts from 1 and treats 0
// like 1, while addChannel() and removeChannel() count positions from 0.
TEST(WvfMplxGroupTest, ChannelList)
{
    WvfMplxGroup group;
    EXPECT_EQ(NULL, group.getChannel(0));
    EXPECT_EQ(EC_IllegalParameter, group.removeChannel(0));
    std::vector<WvfChannel*> channels;
    for (int i = 0; i < 6; ++i)
    {
        channels.push_back(new WvfChannel());
        // Position -1 appends, so the pointers in the vector and the channels in the group have
        // the same order. The vector only serves to compare pointers; the test does not delete
        // channels it has handed over.
        ASSERT_TRUE(group.addChannel(channels.back(), -1).good());
    }
    EXPECT_EQ(channels[0], group.getChannel(0));
    EXPECT_EQ(channels[0], group.getChannel(1));
    EXPECT_EQ(channels[5], group.getChannel(6));
    EXPECT_EQ(NULL, group.getChannel(7));

    WvfChannel* extra = new WvfChannel();
    // With six channels the positions run from 0 to 5. Position 6 is refused and not taken as a
    // request to append, and the channel remains with the caller, who can add it again below.
    OFCondition cond = group.addChannel(extra, 6);
    EXPECT_STREQ("Not enough m_channels to add channel at this position", cond.text());
    // A negative position other than -1 inserts at the front: -5 makes this the first channel.
    ASSERT_TRUE(group.addChannel(extra, -5).good());
    EXPECT_EQ(extra, group.getChannel(1));
    WvfChannel* second = new WvfChannel();
    ASSERT_TRUE(group.addChannel(second, 1).good());
    EXPECT_EQ(second, group.getChannel(2));

    ASSERT_EQ(8, group.getNumberOfChannels());
    // The list is now extra, second, then the original six. Removing position 0 twice brings back
    // the six, and removing position 3 takes out channels[3]. That leaves five, with channels[4]
    // as the fourth, and position 5 is then out of range.
    ASSERT_TRUE(group.removeChannel(0).good());
    ASSERT_TRUE(group.removeChannel(0).good());
    ASSERT_TRUE(group.removeChannel(3).good()); // the fourth of the six
    EXPECT_EQ(channels[4], group.getChannel(4));
    EXPECT_EQ(EC_IllegalParameter, group.removeChannel(5));
}

// Makes a channel whose samples count up from base, with a source code filled in. The caller gets
// a raw pointer and is expected to pass it on to addChannel().
WvfChannel* NewChannel(unsigned long samples, WVF_SAMPLE_INTERPRETATION interpretation, Sint16 base)
{
    WvfChannel* channel = new WvfChannel();
    channel->allocateSamples(samples, interpretation);
    for (unsigned long i = 0; i < samples; ++i)
    {
        // The value handed to setSample() must have the type that fits the buffer width, so each
        // branch declares its own. For 8-bit buffers the sum is cut to its low byte.
        if (channel->getSamples()->getBitsAllocated() == 16)
        {
            const Sint16 value = static_cast<Sint16>(base + i);
            channel->getSamples()->setSample(i, value);
        }
        else
        {
            const Uint8 value = static_cast<Uint8>(base + i);
            channel->getSamples()->setSample(i, value);
        }
    }
    CodeSequenceMacro source;
    source.setCodeValue("C");
    source.setCodingSchemeDesignator("S");
    source.setCodeMeaning("M");
    channel->setChannelSource(source);
    return channel;
}

TEST(WvfMplxGroupTest, WritesSixChannelsTakingBitsFromTheFirst)
{
    WvfMplxGroup group;
    group.setSamplingFrequency(500);
    group.setWaveformSampleInterpretation(WVF_SI_SS);
    // Channel k starts at k * 100, so in the interleaved data word s * 6 + k should hold k * 100 +
    // s. Bits allocated is left unset on purpose, for write() to take it from the first channel.
    for (int k = 0; k < 6; ++k)
        group.addChannel(NewChannel(10000, WVF_SI_SS, static_cast<Sint16>(k * 100)), -1);
    LogCapture log;
    DcmItem item;
    ASSERT_TRUE(group.write(&item).good());
    EXPECT_TRUE(log.Contains("WvfMplxGroup: 'Waveform Originality' not set, setting value to 'DERIVED'"));
    Uint16 value16 = 0;
    Uint32 value32 = 0;
    OFString text;
    item.findAndGetUint16(DCM_WaveformBitsAllocated, value16);
    EXPECT_EQ(16, value16);
    item.findAndGetUint16(DCM_NumberOfWaveformChannels, value16);
    EXPECT_EQ(6, value16);
    item.findAndGetUint32(DCM_NumberOfWaveformSamples, value32);
    EXPECT_EQ(10000u, value32);
    item.findAndGetOFString(DCM_WaveformOriginality, text);
    EXPECT_EQ("DERIVED", text);
    item.findAndGetOFString(DCM_SamplingFrequency, text);
    EXPECT_EQ("500", text);
    DcmElement* data = NULL;
    ASSERT_TRUE(item.findAndGetElement(DCM_WaveformData, data).good());
    EXPECT_EQ(EVR_OW, data->getVR());
    // Six channels of 10000 samples at two bytes each: 6 * 10000 * 2 = 120000 bytes.
    EXPECT_EQ(120000u, data->getLength());
    const Uint16* words = NULL;
    item.findAndGetUint16Array(DCM_WaveformData, words);
    EXPECT_EQ(0, words[0]);
    EXPECT_EQ(100, words[1]);
    // Word 11 is sample 1 of the sixth channel: 500 + 1.
    EXPECT_EQ(501, words[6 * 1 + 5]);
    DcmSequenceOfItems* channels = NULL;
    ASSERT_TRUE(item.findAndGetSequence(DCM_ChannelDefinitionSequence, channels).good());
    EXPECT_EQ(6u, channels->card());

    // The written item reads back into the same samples.
    WvfMplxGroup back;
    ASSERT_TRUE(back.read(&item).good());
    EXPECT_EQ(6, back.getNumberOfChannels());
    // The last sample of the last channel, 500 + 9999. It comes out right only if channel count,
    // sample count and interleaving all agree.
    EXPECT_EQ(10499, SampleOf(back, 6, 9999));
}

TEST(WvfMplxGroupTest, WriteRefusesWhatCannotBeWrittenWhole)
{
    DcmItem item;
    WvfMplxGroup empty;
    EXPECT_EQ(EC_IllegalCall, empty.write(&item));
    // The refusal comes before anything is inserted, so the caller's item is still empty.
    EXPECT_EQ(0u, item.card());
    EXPECT_EQ(EC_IllegalCall, empty.write(NULL));

    WvfMplxGroup twelveBits;
    twelveBits.setWaveformSampleInterpretation(WVF_SI_SS);
    // Contradicts the 16-bit buffer of the channel. An explicit value is not replaced by the
    // channel's own, and no waveform data is left in the item.
    twelveBits.setWaveformBitsAllocated(12);
    twelveBits.addChannel(NewChannel(4, WVF_SI_SS, 0), -1);
    DcmItem twelveItem;
    EXPECT_TRUE(twelveBits.write(&twelveItem).bad());
    EXPECT_FALSE(twelveItem.tagExists(DCM_WaveformData));

    WvfMplxGroup uneven;
    uneven.setWaveformSampleInterpretation(WVF_SI_SS);
    uneven.addChannel(NewChannel(4, WVF_SI_SS, 0), -1);
    // Interleaving needs one sample from each channel per row, so channels of 4 and 5 samples
    // cannot be written together.
    uneven.addChannel(NewChannel(5, WVF_SI_SS, 0), -1);
    DcmItem unevenItem;
    EXPECT_TRUE(uneven.write(&unevenItem).bad());

    // The channel was allocated as SS, but the group does not take the interpretation from it, as
    // it does with the bits allocated. It has to be set on the group.
    WvfMplxGroup noInterpretation;
    noInterpretation.addChannel(NewChannel(4, WVF_SI_SS, 0), -1);
    DcmItem noInterpretationItem;
    EXPECT_STREQ("WvfMplxGroup: Cannot write group, no valid value for 'Waveform Sample Interpretation'",
                 noInterpretation.write(&noInterpretationItem).text());

    WvfMplxGroup noSamples;
    noSamples.setWaveformSampleInterpretation(WVF_SI_SS);
    // Set by hand because the channel has no buffer to take the width from. This lets write() get
    // as far as the missing samples, which is the error wanted here.
    noSamples.setWaveformBitsAllocated(16);
    noSamples.addChannel(new WvfChannel(), -1);
    DcmItem noSamplesItem;
    EXPECT_STREQ("WvfMplxGroup: Error writing channel, missing sample data",
                 noSamples.write(&noSamplesItem).text());

    WvfMplxGroup zeroSamples;
    zeroSamples.setWaveformSampleInterpretation(WVF_SI_SS);
    // Differs from the case above: a buffer was allocated, but for zero samples.
    zeroSamples.addChannel(NewChannel(0, WVF_SI_SS, 0), -1);
    DcmItem zeroItem;
    EXPECT_TRUE(zeroSamples.write(&zeroItem).bad());

    WvfMplxGroup mixedWidth;
    mixedWidth.setWaveformSampleInterpretation(WVF_SI_SS);
    mixedWidth.addChannel(NewChannel(4, WVF_SI_SS, 0), -1);
    // The first channel has 16-bit samples and the second 8-bit ones, which cannot share one data
    // element.
    mixedWidth.addChannel(NewChannel(4, WVF_SI_SB, 0), -1);
    DcmItem mixedItem;
    EXPECT_TRUE(mixedWidth.write(&mixedItem).bad());
}

TEST(WvfMplxGroupTest, PaddingValueByWidth)
{
    WvfMplxGroup words;
    words.setWaveformSampleInterpretation(WVF_SI_SS);
    // The same padding value is given to both groups, and the sample width decides how it is
    // written: two bytes as OW here, and the low byte 0xFF as OB in the 8-bit group below.
    words.setWaveformPaddingValue(0xFFFF);
    words.addChannel(NewChannel(2, WVF_SI_SS, 0), -1);
    DcmItem wordItem;
    ASSERT_TRUE(words.write(&wordItem).good());
    DcmElement* padding = NULL;
    ASSERT_TRUE(wordItem.findAndGetElement(DCM_WaveformPaddingValue, padding).good());
    EXPECT_EQ(EVR_OW, padding->getVR());
    EXPECT_EQ(2u, padding->getLength());

    WvfMplxGroup bytes;
    bytes.setWaveformSampleInterpretation(WVF_SI_SB);
    bytes.setWaveformPaddingValue(0xFFFF);
    // Three 8-bit samples make an odd number of bytes, but DICOM values have even length. Reading
    // back must still give 3 samples and not 4, which relies on the written sample count.
    bytes.addChannel(NewChannel(3, WVF_SI_SB, 0), -1);
    DcmItem byteItem;
    ASSERT_TRUE(bytes.write(&byteItem).good());
    ASSERT_TRUE(byteItem.findAndGetElement(DCM_WaveformPaddingValue, padding).good());
    EXPECT_EQ(EVR_OB, padding->getVR());
    Uint8* value = NULL;
    padding->getUint8Array(value);
    EXPECT_EQ(0xFF, value[0]);
    DcmElement* data = NULL;
    ASSERT_TRUE(byteItem.findAndGetElement(DCM_WaveformData, data).good());
    EXPECT_EQ(EVR_OB, data->getVR());

    WvfMplxGroup back;
    ASSERT_TRUE(back.read(&byteItem).good());
    EXPECT_EQ(3u, back.getChannel(1)->getNumberOfSamples());
}

TEST(WvfMplxGroupTest, Check)
{
    LogCapture log;
    WvfMplxGroup group;
    EXPECT_FALSE(group.check(false));
    group.setSamplingFrequency(500);
    EXPECT_FALSE(group.check(false)); // originality missing
    // The overall result is false, yet the invented originality stays in the group. A check with
    // true changes the object even when it fails.
    EXPECT_FALSE(group.check(true));  // originality invented, interpretation missing
    EXPECT_TRUE(log.Contains("Waveform Sample Interpretation absent (type 1)"));
    EXPECT_TRUE(
        log.Contains("Unable to invent 1 attribute value for attribute Waveform Sample Interpretation"));
    group.setWaveformSampleInterpretation(WVF_SI_SS);
    // No channel has been added so far, and check() does not object. A group can pass here and
    // still be refused by write(), which needs at least one channel.
    EXPECT_TRUE(group.check(false)); // originality kept from the invention
    group.addChannel(new WvfChannel(), -1);
    // The group's own attributes are complete now, so the failure comes from its channel.
    // Inventing values does not help, as a channel source cannot be invented.
    EXPECT_FALSE(group.check(true)); // a channel without source
}

} // namespace
