// One multiplex group of a waveform object: group attributes, channels and interleaved Waveform Data.
#include "dcmwave/libsrc/wvfgroup.h"

#include <cstring>
#include <memory>
#include <new>

// Translates one multiplex group between a DICOM item and a list of channel objects. read() takes
// the group attributes first, because readChannels() needs the bits allocated and the
// interpretation to size the samples, and then builds one WvfChannel per Channel Definition item.
// write() stores the attributes, lets writeWaveformData() check and interleave the samples, and
// ends with writeChannels(). The group owns the listed channels, and their order in the list is
// their column order in Waveform Data. Flags beside optional members decide whether they are
// written.
WvfMplxGroup::WvfMplxGroup()
    : m_timeOffset(DCM_MultiplexGroupTimeOffset), m_timeOffsetSet(false),
      m_triggerTimeOffset(DCM_TriggerTimeOffset), m_triggerTimeOffsetSet(false),
      m_triggerSamplePosition(DCM_TriggerSamplePosition), m_triggerSamplePositionSet(false),
      m_originality(DCM_WaveformOriginality), m_originalitySet(false), m_readChannelCount(0),
      m_samplingFrequency(DCM_SamplingFrequency), m_samplingFrequencySet(false),
      m_label(DCM_MultiplexGroupLabel), m_labelSet(false), m_bitsAllocated(DCM_WaveformBitsAllocated),
      m_bitsAllocatedSet(false), m_interpretation(WVF_SI_NotSet), m_interpretationSet(false),
      m_paddingValue(0), m_paddingValueSet(false)
{
}

WvfMplxGroup::~WvfMplxGroup()
{
    freeMemory();
}

// The group owns its channels, so pointers obtained from getChannel() are invalid after this call.
// The list is left empty, which makes a second call, such as the one from the destructor, do
// nothing.
void WvfMplxGroup::freeMemory()
{
    DCMWAVE_DEBUG("WvfMplxGroup::~WvfMplxGroup(): Freeing Multiplex Group memory");
    while (!m_channels.empty())
    {
        delete m_channels.front();
        m_channels.pop_front();
    }
}

OFCondition WvfMplxGroup::read(DcmItem* item)
{
    if (item == NULL)
        return EC_IllegalParameter;
    DCMWAVE_DEBUG("WvfMplxGroup: Reading Multiplex Group information");
    // The results of these calls are not tested, so a missing or odd attribute does not end the
    // read at this point, even one of type 1. What decides is the channel count below and the
    // checks in readChannels().
    WvfUtils::getAndCheckElementFromDataset(item, m_timeOffset, m_timeOffsetSet, "1", "1C");
    WvfUtils::getAndCheckElementFromDataset(item, m_triggerTimeOffset, m_triggerTimeOffsetSet, "1", "1C");
    WvfUtils::getAndCheckElementFromDataset(item, m_triggerSamplePosition, m_triggerSamplePositionSet, "1",
                                            "3");
    WvfUtils::getAndCheckElementFromDataset(item, m_originality, m_originalitySet, "1", "1");

    bool found = false;
    DcmUnsignedShort channelCount(DCM_NumberOfWaveformChannels);
    OFCondition result = WvfUtils::getAndCheckElementFromDataset(item, channelCount, found, "1", "1");
    if (result.good())
        m_readChannelCount = WvfUtils::getUint16Value(channelCount, 0);
    // The sample count is not kept in the group. readChannels() fetches it again from the item to
    // compare it with the data, and write() derives it from the first channel.
    DcmUnsignedLong sampleCount(DCM_NumberOfWaveformSamples);
    WvfUtils::getAndCheckElementFromDataset(item, sampleCount, found, "1", "1");
    WvfUtils::getAndCheckElementFromDataset(item, m_samplingFrequency, m_samplingFrequencySet, "1", "1");
    WvfUtils::getAndCheckElementFromDataset(item, m_label, m_labelSet, "1", "3");
    WvfUtils::getAndCheckElementFromDataset(item, m_bitsAllocated, m_bitsAllocatedSet, "1", "1");

    DcmCodeString interpretation(DCM_WaveformSampleInterpretation);
    result = WvfUtils::getAndCheckElementFromDataset(item, interpretation, found, "1", "1");
    if (result.good())
    {
        const OFString text = WvfUtils::getStringValueFromElement(interpretation);
        m_interpretation = WvfUtils::stringToSampleInterpretation(text);
        // An unknown text leaves the interpretation at WVF_SI_NotSet and the flag false, and
        // reading goes on. The later check() fails on that value.
        m_interpretationSet = (m_interpretation != WVF_SI_NotSet);
        if (!m_interpretationSet)
        {
            DCMWAVE_DEBUG(
                "WvfMplxGroup: Unknown attribute value for 'Waveform Sample Interpretation': " << text);
        }
    }

    // The padding value is fetched as a plain element because its VR differs between groups: OB
    // holds a byte, otherwise a 16-bit word is read. A byte is widened into the 16-bit member, so
    // 0x80 becomes 0x0080. A value that cannot be read is only logged and the group stays without
    // one.
    DcmElement* padding = NULL;
    result = item->findAndGetElement(DCM_WaveformPaddingValue, padding, OFFalse);
    if (result.good() && padding != NULL)
    {
        Uint16 value = 0;
        if (padding->getVR() == EVR_OB)
        {
            Uint8 byte = 0;
            result = padding->getUint8(byte, 0);
            value = byte;
        }
        else
            result = padding->getUint16(value, 0);
        if (result.good())
            setWaveformPaddingValue(value);
        else
        {
            DCMWAVE_DEBUG(
                "WvfMplxGroup: Unable to read value of attribute 'Waveform Padding Value':" << result.text());
        }
    }

    // A group without channels is no waveform; it is refused rather than read as an empty group.
    if (m_readChannelCount == 0)
    {
        DCMWAVE_ERROR(
            "WvfMplxGroup: Cannot read Multiplex Group: no value for 'Number of Waveform Channels'");
        return makeWvfError(
            "WvfMplxGroup: Cannot read Multiplex Group, no value for 'Number of Waveform Channels'");
    }
    // This has to come last, since the channels are decoded with m_bitsAllocated, m_interpretation
    // and m_readChannelCount as set above.
    return readChannels(item);
}

OFCondition WvfMplxGroup::readChannels(DcmItem* item)
{
    if (item == NULL)
        return EC_IllegalParameter;
    DcmSequenceOfItems* sequence = NULL;
    OFCondition cond = item->findAndGetSequence(DCM_ChannelDefinitionSequence, sequence, OFFalse);
    if (cond.bad() || sequence == NULL)
    {
        DCMWAVE_ERROR(
            "WvfMplxGroup: Cannot read Multiplex Group: Attribute 'Channel Definition Sequence' not found");
        return cond.bad() ? cond : EC_TagNotFound;
    }
    // The number of items in the sequence wins over the attribute. With an attribute value of 2
    // and three items, three channels are built and the data is split by three; the difference is
    // only logged.
    const unsigned long channels = sequence->card();
    if (channels != m_readChannelCount)
    {
        DCMWAVE_DEBUG("WvfMplxGroup: attribute 'Number of Waveform Channels' and items found in 'Channel "
                      "Definition Sequence' differ, overriding attribute value");
    }
    if (channels == 0)
    {
        DCMWAVE_ERROR(
            "WvfMplxGroup: Cannot read Multiplex Group: 'Channel Definition Sequence' has no items");
        return makeWvfError(
            "WvfMplxGroup: Cannot read Multiplex Group, 'Channel Definition Sequence' has no items");
    }
    DcmElement* waveformData = NULL;
    // The element is looked up once and stays the property of the item. All channels read their
    // samples from it in the loop below.
    cond = item->findAndGetElement(DCM_WaveformData, waveformData, OFFalse);
    if (cond.bad() || waveformData == NULL)
    {
        DCMWAVE_ERROR("WvfMplxGroup: Cannot read Multiplex Group: Attribute 'Waveform Data' not found");
        return EC_IllegalCall;
    }

    const Uint16 bitsAllocated = WvfUtils::getUint16Value(m_bitsAllocated, 0);
    const unsigned int width = wvfSampleWidth(m_interpretation);
    // A width of 0 means that the interpretation gives no width to compare with, so only the lower
    // limit of 8 applies then. That limit also keeps the division by bitsAllocated / 8 below from
    // dividing by zero. A group with 16 bits allocated and an 8-bit interpretation is refused.
    if (!m_bitsAllocatedSet || bitsAllocated < 8 || (width != 0 && bitsAllocated != width))
    {
        DCMWAVE_ERROR("WvfMplxGroup: Cannot read Multiplex Group: 'Waveform Bits Allocated' "
                      << bitsAllocated << " does not fit the sample interpretation");
        return makeWvfError(
            "WvfMplxGroup: Cannot read Multiplex Group, 'Waveform Bits Allocated' does not fit "
            "'Waveform Sample Interpretation'");
    }
    // The length is in bytes. For example, 24000 bytes at 16 bits give 12000 samples, and 12
    // channels then have 1000 each. Both divisions round down, so an incomplete last sample or an
    // incomplete last row across the channels is not counted.
    const unsigned long total = waveformData->getLength() / (bitsAllocated / 8);
    unsigned long perChannel = total / channels;
    DCMWAVE_DEBUG("WvfChannel: Total number of samples: " << total);
    DCMWAVE_DEBUG("WvfChannel: Number of samples per channel: " << perChannel);

    // Number of Waveform Samples tells how much Waveform Data there should be: less is a truncated value,
    // more (an 8-bit value padded to even length) is not sample data.
    Uint32 declared = 0;
    // Without a declared number, or with 0, the count derived from the length stays in force. For
    // example, one 8-bit channel of 999 samples padded to 1000 bytes gives 1000 above, and the
    // declared 999 then replaces it.
    if (item->findAndGetUint32(DCM_NumberOfWaveformSamples, declared, 0, OFFalse).good() && declared > 0)
    {
        if (declared > perChannel)
        {
            DCMWAVE_ERROR(
                "WvfMplxGroup: Cannot read Multiplex Group: 'Waveform Data' holds fewer samples than "
                "'Number of Waveform Samples'");
            // Only a value of a binary VR is known to be cut sample data; anything else is just damaged.
            const DcmEVR vr = waveformData->getVR();
            // The separate code lets a caller tell cut sample data from other errors. EVR_ox is
            // the toolkit's internal VR for data that may be OB or OW.
            if (vr == EVR_OB || vr == EVR_OW || vr == EVR_ox)
                return WVF_EC_TruncatedWaveformData;
            return makeWvfError("WvfMplxGroup: Cannot read Multiplex Group, 'Waveform Data' is too short");
        }
        perChannel = declared;
    }
    if (perChannel == 0)
    {
        DCMWAVE_ERROR("WvfMplxGroup: Cannot read Multiplex Group: 'Waveform Data' holds no samples");
        return makeWvfError("WvfMplxGroup: Cannot read Multiplex Group, 'Waveform Data' holds no samples");
    }

    // Until addChannel() has succeeded the unique_ptr owns the new channel, so each early return
    // frees it. Channels added in earlier rounds stay in the list and are deleted with the group.
    // The cause of a failure goes to the log, while the caller gets EC_IllegalCall.
    for (unsigned long i = 0; i < channels; ++i)
    {
        std::unique_ptr<WvfChannel> channel(new (std::nothrow) WvfChannel());
        if (!channel)
            return EC_MemoryExhausted;
        DCMWAVE_DEBUG("WvfMplxGroup: Initializing channel" << i);
        cond = channel->read(sequence->getItem(i));
        if (cond.bad())
        {
            DCMWAVE_ERROR("WvfMplxGroup: Error(s) initializing channel: " << cond.text());
            return EC_IllegalCall;
        }
        cond = channel->readSamplesFromWvfData(waveformData, m_interpretation, channels, perChannel, i);
        if (cond.bad())
        {
            DCMWAVE_ERROR("WvfMplxGroup: Error initializing samples of one channel: " << cond.text());
            return EC_IllegalCall;
        }
        // Appending keeps the list in the order of the sequence items. writeWaveformData() numbers
        // its columns by that list, so another order would change the layout of the data when it
        // is written again.
        cond = addChannel(channel.get(), -1);
        if (cond.bad())
        {
            DCMWAVE_ERROR("WvfMplxGroup: Error adding channel to Multiplex Group");
            return EC_IllegalCall;
        }
        // The list holds the pointer from here on; without the release the channel would be
        // deleted at the end of this round and the list would point to freed memory.
        channel.release();
    }
    return EC_Normal;
}

// The steps stop at the first failure, so a group that fails early has its later attributes and
// its channels neither checked nor filled in.
bool WvfMplxGroup::check(const bool& invent)
{
    bool result =
        WvfUtils::checkAndInventType1Attrib(m_originality, invent, "DERIVED", m_originalitySet).good();
    if (result)
        result = WvfUtils::checkAndInventType1Attrib(m_samplingFrequency, invent, "", m_samplingFrequencySet)
                     .good();
    // No default is invented for the interpretation, because it decides how the stored bytes are
    // to be understood. The check therefore fails here with or without invent.
    if (m_interpretation == WVF_SI_NotSet)
    {
        DCMWAVE_DEBUG("Waveform Sample Interpretation absent (type 1)");
        if (invent)
        {
            DCMWAVE_DEBUG("Unable to invent 1 attribute value for attribute Waveform Sample Interpretation");
        }
        result = false;
    }
    for (OFListIterator(WvfChannel*) it = m_channels.begin(); result && it != m_channels.end(); ++it)
        result = (*it)->check(invent);
    return result;
}

// Elements are added to the item step by step, and several checks come only afterwards. When an
// error is returned the item can already hold part of the group, so the caller must not take it
// for a complete one.
OFCondition WvfMplxGroup::write(DcmItem* item)
{
    if (item == NULL || m_channels.empty())
        return EC_IllegalCall;
    OFCondition result = EC_Normal;
    if (m_timeOffsetSet)
        WvfUtils::addElementToDataset(result, item, new DcmDecimalString(m_timeOffset));
    if (m_triggerTimeOffsetSet)
        WvfUtils::addElementToDataset(result, item, new DcmDecimalString(m_triggerTimeOffset));
    if (m_triggerSamplePositionSet)
        WvfUtils::addElementToDataset(result, item, new DcmUnsignedLong(m_triggerSamplePosition));
    if (!m_originalitySet)
    {
        DCMWAVE_DEBUG("WvfMplxGroup: 'Waveform Originality' not set, setting value to 'DERIVED'");
        // This changes the group itself and not just the output: the originality counts as set
        // afterwards.
        setWaveformOriginality("DERIVED");
    }
    WvfUtils::addElementToDataset(result, item, new DcmCodeString(m_originality));

    WvfChannel* first = m_channels.front();
    DcmUnsignedShort* channelCount = new DcmUnsignedShort(DCM_NumberOfWaveformChannels);
    channelCount->putUint16(OFstatic_cast(Uint16, m_channels.size() & 0xFFFF), 0);
    WvfUtils::addElementToDataset(result, item, channelCount);
    DcmUnsignedLong* sampleCount = new DcmUnsignedLong(DCM_NumberOfWaveformSamples);
    // The first channel speaks for the whole group here. writeWaveformData() later refuses the
    // group if another channel has a different number of samples.
    sampleCount->putUint32(OFstatic_cast(Uint32, first->getNumberOfSamples()), 0);
    WvfUtils::addElementToDataset(result, item, sampleCount);

    if (m_samplingFrequencySet)
        WvfUtils::addElementToDataset(result, item, new DcmDecimalString(m_samplingFrequency));
    if (m_labelSet)
        WvfUtils::addElementToDataset(result, item, new DcmShortString(m_label));

    if (!m_bitsAllocatedSet)
    {
        Uint16 bitsStored = 0;
        // The bits stored of the first channel stand in for the missing value and are taken over
        // without rounding. The comparison with the sample width further down decides whether they
        // fit: for 16-bit samples a value of 16 passes and 12 is refused.
        if (!first->getWaveformBitsStored(bitsStored) || bitsStored == 0 ||
            setWaveformBitsAllocated(bitsStored).bad())
            return makeWvfError("WvfMplxGroup: Cannot write group, no value for 'Waveform Bits Allocated'");
    }
    WvfUtils::addElementToDataset(result, item, new DcmUnsignedShort(m_bitsAllocated));

    const OFString interpretationText = WvfUtils::sampleInterpretationToString(m_interpretation);
    if (interpretationText.empty())
        return makeWvfError(
            "WvfMplxGroup: Cannot write group, no valid value for 'Waveform Sample Interpretation'");
    DcmCodeString* interpretation = new DcmCodeString(DCM_WaveformSampleInterpretation);
    OFCondition put = interpretation->putOFStringArray(interpretationText);
    if (put.bad())
    {
        // On this path the element has not been handed to addElementToDataset(), so it must be
        // deleted here.
        delete interpretation;
        result = put;
    }
    else
        WvfUtils::addElementToDataset(result, item, interpretation);
    if (result.bad())
        return result;

    const Uint16 bitsAllocated = WvfUtils::getUint16Value(m_bitsAllocated, 0);
    // The allocated bits tell a reader how to split the data, while the interpretation decides how
    // the samples are written. If they differed, the number of samples computed from the length
    // would be wrong, and readChannels() would refuse the group.
    if (bitsAllocated != wvfSampleWidth(m_interpretation))
        return makeWvfError("WvfMplxGroup: Cannot write group, 'Waveform Bits Allocated' does not fit "
                            "'Waveform Sample Interpretation'");
    if (m_paddingValueSet)
    {
        if (bitsAllocated == 16)
            result = item->putAndInsertUint16Array(DcmTag(DCM_WaveformPaddingValue, EVR_OW), &m_paddingValue,
                                                   1, OFTrue);
        else if (bitsAllocated == 8)
        {
            // The member holds 16 bits for both widths, and an 8-bit group keeps only the low
            // byte: 0x0180 is written as 0x80.
            const Uint8 byte = OFstatic_cast(Uint8, m_paddingValue & 0xFF);
            result = item->putAndInsertUint8Array(DcmTag(DCM_WaveformPaddingValue, EVR_OB), &byte, 1, OFTrue);
        }
        if (result.bad())
        {
            DCMWAVE_DEBUG("WvfMplxGroup: Unable to write 'Waveform Padding Value'");
            return result;
        }
    }
    // The data goes first because writeWaveformData() checks that the channels agree in length and
    // width. The Channel Definition Sequence is not created if that fails.
    result = writeWaveformData(item);
    if (result.good())
        result = writeChannels(item);
    return result;
}

OFCondition WvfMplxGroup::writeWaveformData(DcmItem* item)
{
    if (item == NULL)
        return EC_IllegalParameter;
    if (m_channels.empty())
    {
        DCMWAVE_DEBUG("WvfMplxGroup: No channels to write");
        return EC_IllegalCall;
    }
    const unsigned long channels = m_channels.size();
    const unsigned long perChannel = m_channels.front()->getNumberOfSamples();
    const unsigned int width = wvfSampleWidth(m_interpretation);
    if (width == 0)
        return makeWvfError("Waveform Sample Interpretation is not supported");
    // Every channel fills its own column of the interleaved buffer: all must have the first one's length
    // and width, or the buffer would be overrun or hold undefined slots.
    for (OFListIterator(WvfChannel*) it = m_channels.begin(); it != m_channels.end(); ++it)
    {
        WvfSamples* samples = (*it)->getSamples();
        if (samples == NULL)
            return makeWvfError("WvfMplxGroup: Error writing channel, missing sample data");
        if (samples->getNumberOfSamples() != perChannel)
            return makeWvfError(
                "WvfMplxGroup: Error writing channel, channels differ in their number of samples");
        if (samples->getBitsAllocated() != width)
            return makeWvfError("WvfMplxGroup: Error writing channel, sample width does not fit "
                                "'Waveform Sample Interpretation'");
    }
    if (perChannel == 0)
        return makeWvfError("WvfMplxGroup: Error writing channel, channels hold no samples");
    // The product is formed in 64 bits because unsigned long has only 32 on some platforms: 12
    // channels of 400000000 samples make 4800000000, which would wrap there. The limit is the
    // largest even 32-bit length, as DICOM reserves 0xFFFFFFFF for undefined length. For 16-bit
    // samples the doubled count is compared, so 2147483647 samples just pass.
    const unsigned long long total = OFstatic_cast(unsigned long long, channels) * perChannel;
    if (width == 16 && total * 2 > 0xFFFFFFFEULL)
        return makeWvfError("WvfMplxGroup: Error writing channel, too many samples");
    if (width == 8 && total > 0xFFFFFFFEULL)
        return makeWvfError("WvfMplxGroup: Error writing channel, too many samples");

    OFCondition result = EC_Normal;
    const Uint16 bitsAllocated = WvfUtils::getUint16Value(m_bitsAllocated, 0);
    unsigned long k = 0;
    // The casts to Wvf8Samples and Wvf16Samples in the two branches are unchecked. They rest on
    // the loop above, which has compared the width of each channel with this one.
    if (width == 8)
    {
        std::unique_ptr<Uint8[]> buffer(new (std::nothrow) Uint8[total]);
        if (!buffer)
            return EC_MemoryExhausted;
        // k is the column of the channel and the channel count is the step between its samples.
        // With two channels, the first fills slots 0, 2, 4 and the second fills 1, 3, 5.
        for (OFListIterator(WvfChannel*) it = m_channels.begin(); result.good() && it != m_channels.end();
             ++it, ++k)
            result =
                OFstatic_cast(Wvf8Samples*, (*it)->getSamples())->writeInterleaved(buffer.get(), channels, k);
        // The item takes a copy of the bytes, so the buffer can be freed at the end of the block.
        if (result.good() && bitsAllocated == 8)
            result =
                item->putAndInsertUint8Array(DcmTag(DCM_WaveformData, EVR_OB), buffer.get(), total, OFTrue);
    }
    else
    {
        if (bitsAllocated != 16)
            return EC_Normal;
        // The channels are interleaved straight into the element's own value: no second copy of what
        // can be tens of megabytes.
        std::unique_ptr<DcmOtherByteOtherWord> element(
            new (std::nothrow) DcmOtherByteOtherWord(DcmTag(DCM_WaveformData, EVR_OW)));
        Uint16* words = NULL;
        if (!element)
            return EC_MemoryExhausted;
        // The element allocates and owns the array, and words merely points into it. It must not
        // be freed here, and it is valid only as long as the element exists.
        result = element->createUint16Array(OFstatic_cast(Uint32, total), words);
        if (result.good() && words == NULL)
            result = EC_MemoryExhausted;
        for (OFListIterator(WvfChannel*) it = m_channels.begin(); result.good() && it != m_channels.end();
             ++it, ++k)
            result = OFstatic_cast(Wvf16Samples*, (*it)->getSamples())->writeInterleaved(words, channels, k);
        if (result.good())
            result = item->insert(element.get(), OFTrue);
        // After a successful insert the item owns the element, so the unique_ptr has to give it
        // up. If the insert or an earlier step fails, the unique_ptr still frees the element
        // together with its array.
        if (result.good())
            element.release();
    }
    return result;
}

OFCondition WvfMplxGroup::writeChannels(DcmItem* item)
{
    DCMWAVE_DEBUG("WvfMplxGroup: Writing Channel Definition Sequence");
    if (item == NULL)
        return EC_IllegalParameter;
    const signed long channels = OFstatic_cast(signed long, m_channels.size());
    DcmItem* channelItem = NULL;
    // Asking for the last index creates the sequence and all items up to it in one go. For 12
    // channels item 11 is requested, and the loop below then only has to look up items 0 to 11.
    if (channels == 0 ||
        item->findOrCreateSequenceItem(DCM_ChannelDefinitionSequence, channelItem, channels - 1).bad())
        return makeWvfError(
            "Unable to create attribute 'Channel Definition Sequence' or corresponding items");
    OFString errors;
    signed long i = 0;
    for (OFListIterator(WvfChannel*) it = m_channels.begin(); it != m_channels.end(); ++it, ++i)
    {
        OFCondition cond = item->findAndGetSequenceItem(DCM_ChannelDefinitionSequence, channelItem, i);
        if (cond.bad())
        {
            errors +=
                "WvfMplxGroup: Unable to read from 'Channel Definition Sequence' or corresponding items': ";
            errors += cond.text();
            // An error in one channel does not stop the others. The texts are collected and
            // returned as a single error after the loop.
            continue;
        }
        cond = (*it)->write(channelItem);
        if (cond.bad())
            errors += cond.text();
    }
    if (!errors.empty())
        return makeWvfError(errors);
    return EC_Normal;
}

// On success the group takes ownership and will delete the channel; on an error it stays with the
// caller. The new channel is put before the one now at that position. With three channels,
// position 1 makes it the second, while 3 is refused because there is nothing to insert before.
// For the same reason an empty group accepts only -1 or lower negative values. Values below -1
// count as 0.
OFCondition WvfMplxGroup::addChannel(WvfChannel* channel, long position)
{
    if (channel == NULL)
        return EC_IllegalParameter;
    const long count = OFstatic_cast(long, m_channels.size());
    if (position == -1)
    {
        m_channels.push_back(channel);
        return EC_Normal;
    }
    if (position >= count)
        return makeWvfError("Not enough m_channels to add channel at this position");
    if (position < 0)
        position = 0;
    OFListIterator(WvfChannel*) it = m_channels.begin();
    for (long i = 0; i < position; ++i)
        ++it;
    m_channels.insert(it, channel);
    return EC_Normal;
}

// With three channels, index 3 gives list position 2, the last one, and index 4 gives NULL. The
// group keeps ownership of the returned channel.
WvfChannel* WvfMplxGroup::getChannel(const unsigned long& index)
{
    if (m_channels.empty() || index > m_channels.size())
        return NULL;
    unsigned long position = index == 0 ? 0 : index - 1;
    OFListIterator(WvfChannel*) it = m_channels.begin();
    while (position-- > 0)
        ++it;
    return *it;
}

// The channel is deleted and not handed back, so pointers to it become invalid. removeChannel(0)
// takes away the channel that getChannel(1) returns, and the channels behind it move up one
// position.
OFCondition WvfMplxGroup::removeChannel(const unsigned long& index)
{
    if (index >= m_channels.size())
        return EC_IllegalParameter;
    OFListIterator(WvfChannel*) it = m_channels.begin();
    for (unsigned long i = 0; i < index; ++i)
        ++it;
    delete *it;
    m_channels.erase(it);
    return EC_Normal;
}

Uint16 WvfMplxGroup::getNumberOfChannels()
{
    return OFstatic_cast(Uint16, m_channels.size());
}

bool WvfMplxGroup::getSamplingFrequency(double& value)
{
    // The output is overwritten even when no frequency is set, so a caller has to look at the
    // return value before using it.
    value = WvfUtils::getFloat64Value(m_samplingFrequency);
    return m_samplingFrequencySet;
}

bool WvfMplxGroup::getWaveformSampleInterpretation(WVF_SAMPLE_INTERPRETATION& value)
{
    value = m_interpretation;
    return m_interpretationSet;
}

// The number is stored as text, since a decimal string element holds characters. The flag is
// raised only when the element accepts the text; after a failure it keeps its former state.
OFCondition WvfMplxGroup::setMultiplexGroupTimeOffset(const double& value)
{
    OFCondition cond = m_timeOffset.putOFStringArray(WvfUtils::doubleToString(value));
    if (cond.good())
        m_timeOffsetSet = true;
    return cond;
}

OFCondition WvfMplxGroup::setSamplingFrequency(const double& value)
{
    OFCondition cond = m_samplingFrequency.putOFStringArray(WvfUtils::doubleToString(value));
    if (cond.good())
        m_samplingFrequencySet = true;
    return cond;
}

OFCondition WvfMplxGroup::setWaveformOriginality(const OFString& value)
{
    OFCondition cond = WvfUtils::putSingleValue(m_originality, value);
    if (cond.good())
        m_originalitySet = true;
    return cond;
}

OFCondition WvfMplxGroup::setWaveformSampleInterpretation(const WVF_SAMPLE_INTERPRETATION& value)
{
    m_interpretation = value;
    m_interpretationSet = true;
    return EC_Normal;
}

// The value is not compared with the sample interpretation here, so the two setters can be called
// in either order. write() refuses the group if they do not match.
OFCondition WvfMplxGroup::setWaveformBitsAllocated(const Uint16& value)
{
    OFCondition cond = m_bitsAllocated.putUint16(value, 0);
    if (cond.good())
        m_bitsAllocatedSet = true;
    return cond;
}

OFCondition WvfMplxGroup::setWaveformPaddingValue(const Uint16& value)
{
    m_paddingValue = value;
    m_paddingValueSet = true;
    return EC_Normal;
}
