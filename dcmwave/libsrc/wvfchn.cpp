// One waveform channel: its Channel Definition Sequence item and its samples.
#include "dcmwave/libsrc/wvfchn.h"

#include <cstring>
#include <new>

// The elements start with their tags but no value. This type keeps no set flags; write() takes a
// length of 0 to mean absent.
SourceWaveformSequenceItem::SourceWaveformSequenceItem()
    : m_referencedSOPClassUID(DCM_ReferencedSOPClassUID),
      m_referencedSOPInstanceUID(DCM_ReferencedSOPInstanceUID),
      m_referencedWaveformChannels(DCM_ReferencedWaveformChannels)
{
}

SourceWaveformSequenceItem::~SourceWaveformSequenceItem() {}

void SourceWaveformSequenceItem::clear()
{
    m_referencedSOPClassUID.clear();
    m_referencedSOPInstanceUID.clear();
    m_referencedWaveformChannels.clear();
}

// Fails only on a NULL item. The results of the three lookups are dropped, so an item lacking a
// UID still reads as EC_Normal and the gap shows up later as an element of length 0. The object is
// emptied first, so nothing survives from an earlier read.
OFCondition SourceWaveformSequenceItem::read(DcmItem* item)
{
    if (item == NULL)
        return EC_IllegalCall;
    clear();
    bool found = false;
    WvfUtils::getAndCheckElementFromDataset(item, m_referencedSOPClassUID, found, "1", "1");
    WvfUtils::getAndCheckElementFromDataset(item, m_referencedSOPInstanceUID, found, "1", "1");
    // The multiplicity 2-2n asks for values in pairs: 2, 4, 6 and so on.
    WvfUtils::getAndCheckElementFromDataset(item, m_referencedWaveformChannels, found, "2-2n", "1");
    return EC_Normal;
}

// Writes the elements that have a value and skips the rest, so an empty object adds nothing and
// still returns EC_Normal. The item receives new copies, which leaves the members with this object
// and lets it be written again.
OFCondition SourceWaveformSequenceItem::write(DcmItem* item)
{
    if (item == NULL)
        return EC_IllegalCall;
    OFCondition result = EC_Normal;
    if (m_referencedSOPInstanceUID.getLength() != 0)
    {
        WvfUtils::addElementToDataset(result, item, new DcmUniqueIdentifier(m_referencedSOPInstanceUID));
        if (result.bad())
        {
            DCMWAVE_DEBUG("SourceWaveformSequenceItem: Unable to write 'Referenced SOP Instance UID'");
            return result;
        }
    }
    if (m_referencedSOPClassUID.getLength() != 0)
    {
        WvfUtils::addElementToDataset(result, item, new DcmUniqueIdentifier(m_referencedSOPClassUID));
        if (result.bad())
        {
            DCMWAVE_DEBUG("SourceWaveformSequenceItem: Unable to write 'Referenced SOP Class UID'");
            return result;
        }
    }
    if (m_referencedWaveformChannels.getLength() != 0)
        WvfUtils::addElementToDataset(result, item, new DcmUnsignedShort(m_referencedWaveformChannels));
    return result;
}

// Every flag starts false and m_samples starts NULL, so a new channel counts as empty and can be
// destroyed or cleared at once. The minimum and maximum get an explicit OW because the standard
// allows OB or OW for these tags, which leaves no single default VR.
WvfChannel::WvfChannel()
    : m_samples(NULL), m_channelNumber(DCM_WaveformChannelNumber), m_channelNumberSet(false),
      m_channelLabel(DCM_ChannelLabel), m_channelLabelSet(false), m_channelStatus(DCM_ChannelStatus),
      m_channelStatusSet(false), m_channelSourceSet(false), m_derivation(DCM_ChannelDerivationDescription),
      m_derivationSet(false), m_sensitivity(DCM_ChannelSensitivity), m_sensitivitySet(false),
      m_sensitivityUnitsSet(false), m_correctionFactor(DCM_ChannelSensitivityCorrectionFactor),
      m_correctionFactorSet(false), m_baseline(DCM_ChannelBaseline), m_baselineSet(false),
      m_timeSkew(DCM_ChannelTimeSkew), m_timeSkewSet(false), m_sampleSkew(DCM_ChannelSampleSkew),
      m_sampleSkewSet(false), m_offset(DCM_ChannelOffset), m_offsetSet(false),
      m_bitsStored(DCM_WaveformBitsStored), m_bitsStoredSet(false), m_filterLow(DCM_FilterLowFrequency),
      m_filterLowSet(false), m_filterHigh(DCM_FilterHighFrequency), m_filterHighSet(false),
      m_notchFrequency(DCM_NotchFilterFrequency), m_notchFrequencySet(false),
      m_notchBandwidth(DCM_NotchFilterBandwidth), m_notchBandwidthSet(false),
      m_minimumValue(DcmTag(DCM_ChannelMinimumValue, EVR_OW)), m_minimumValueSet(false),
      m_maximumValue(DcmTag(DCM_ChannelMaximumValue, EVR_OW)), m_maximumValueSet(false)
{
}

WvfChannel::~WvfChannel()
{
    freeMemory();
}

// Releases all that the channel owns through pointers: the samples and the items of both lists. It
// leaves a NULL pointer and empty lists behind, so it can run again, as it does when clear() is
// followed by the destructor.
void WvfChannel::freeMemory()
{
    delete m_samples;
    m_samples = NULL;
    while (!m_sourceModifiers.empty())
    {
        delete m_sourceModifiers.front();
        m_sourceModifiers.pop_front();
    }
    while (!m_sourceWaveforms.empty())
    {
        delete m_sourceWaveforms.front();
        m_sourceWaveforms.pop_front();
    }
}

// Brings the channel back to its constructed state, samples included. A new attribute has to be
// added both to the element array and to the flag resets below; otherwise a second read() into the
// same object could show the value or flag of the first.
void WvfChannel::clear()
{
    freeMemory();
    DcmElement* elements[] = {&m_channelNumber, &m_channelLabel,     &m_channelStatus,  &m_derivation,
                              &m_sensitivity,   &m_correctionFactor, &m_baseline,       &m_timeSkew,
                              &m_sampleSkew,    &m_offset,           &m_bitsStored,     &m_filterLow,
                              &m_filterHigh,    &m_notchFrequency,   &m_notchBandwidth, &m_minimumValue,
                              &m_maximumValue};
    for (DcmElement* element : elements)
        element->clear();
    // Clearing an element drops its value but not its VR, so the OW chosen in the constructor is
    // put back by hand.
    m_minimumValue.setVR(EVR_OW);
    m_maximumValue.setVR(EVR_OW);
    m_channelSource.clear();
    m_sensitivityUnits.clear();
    m_channelNumberSet = m_channelLabelSet = m_channelStatusSet = m_channelSourceSet = false;
    m_derivationSet = m_sensitivitySet = m_sensitivityUnitsSet = m_correctionFactorSet = false;
    m_baselineSet = m_timeSkewSet = m_sampleSkewSet = m_offsetSet = m_bitsStoredSet = false;
    m_filterLowSet = m_filterHighSet = m_notchFrequencySet = m_notchBandwidthSet = false;
    m_minimumValueSet = m_maximumValueSet = false;
}

// Reads the code of a single-item code sequence into a macro; the macro counts as set on success.
static void readSingleCode(DcmItem* item, const DcmTagKey& tag, CodeSequenceMacro& code, bool& flag,
                           const char* failureText)
{
    // A missing sequence returns quietly with the flag untouched. read() calls clear() beforehand,
    // so the flag is then false and the code counts as absent.
    DcmSequenceOfItems* sequence = NULL;
    if (item->findAndGetSequence(tag, sequence, OFFalse).bad() || sequence == NULL)
        return;
    // Items after the first are ignored. An empty sequence passes NULL on, and the macro's own
    // result then decides whether the flag is raised.
    OFCondition cond = code.read(sequence->card() > 0 ? sequence->getItem(0) : NULL);
    if (cond.good())
        flag = true;
    else
    {
        DCMWAVE_DEBUG(failureText << cond.text());
    }
}

// Loads the channel definition, not the samples. Since clear() also deletes the samples, this must
// run before readSamplesFromWvfData() or allocateSamples(). Apart from a NULL item, only a bad
// result for Waveform Bits Stored makes it fail; other missing or unreadable attributes just leave
// their flag false or their list shorter. A missing Channel Source is therefore reported by
// check(), not here.
OFCondition WvfChannel::read(DcmItem* item)
{
    DCMWAVE_DEBUG("WvfChannel: Reading Channel information");
    if (item == NULL)
        return makeWvfError("NULL pointer");
    clear();
    WvfUtils::getAndCheckElementFromDataset(item, m_channelNumber, m_channelNumberSet, "1", "3");
    WvfUtils::getAndCheckElementFromDataset(item, m_channelLabel, m_channelLabelSet, "1", "3");
    WvfUtils::getAndCheckElementFromDataset(item, m_channelStatus, m_channelStatusSet, "1", "3");
    readSingleCode(item, DCM_ChannelSourceSequence, m_channelSource, m_channelSourceSet, "");

    DcmSequenceOfItems* sequence = NULL;
    if (item->findAndGetSequence(DCM_ChannelSourceModifiersSequence, sequence, OFFalse).good() &&
        sequence != NULL)
    {
        for (unsigned long i = 0; i < sequence->card(); ++i)
        {
            CodeSequenceMacro* code = new CodeSequenceMacro();
            OFCondition cond = code->read(sequence->getItem(i));
            // The list takes over a code that was read well; a bad one is deleted and left out.
            // Positions can thus shift: if the second of three items is bad, the list holds the
            // first and third, and write() puts them out as items 0 and 1.
            if (cond.good())
                m_sourceModifiers.push_back(code);
            else
            {
                DCMWAVE_DEBUG(
                    "WvfChannel: Error reading 'Channel Source Modifier Sequence' item: " << cond.text());
                delete code;
            }
        }
    }
    sequence = NULL;
    if (item->findAndGetSequence(DCM_SourceWaveformSequence, sequence, OFFalse).good() && sequence != NULL)
    {
        for (unsigned long i = 0; i < sequence->card(); ++i)
        {
            DcmItem* sourceItem = sequence->getItem(i);
            // A NULL item is the one case in which the read below fails, so testing for it here is
            // why that result needs no check.
            if (sourceItem == NULL)
            {
                DCMWAVE_DEBUG("WvfChannel: Error reading 'Source Waveform Sequence' item");
                continue;
            }
            SourceWaveformSequenceItem* source = new SourceWaveformSequenceItem();
            source->read(sourceItem);
            m_sourceWaveforms.push_back(source);
        }
    }

    WvfUtils::getAndCheckElementFromDataset(item, m_derivation, m_derivationSet, "1", "3");
    WvfUtils::getAndCheckElementFromDataset(item, m_sensitivity, m_sensitivitySet, "1", "1C");
    // A sensitivity of 0 (or one that is no number) would make every calibrated value 0.
    if (m_sensitivitySet && WvfUtils::getFloat64Value(m_sensitivity) == 0.0)
    {
        DCMWAVE_DEBUG(
            "WvfChannel: Warning: Channel Sensitivity equal to zero. Ignored (internally set to 1)");
        // The setter does the replacement: it is called with 1 and overwrites the stored 0, so
        // getChannelSensitivity() and write() both see 1 from here on.
        setChannelSensitivity(1.0);
    }
    readSingleCode(item, DCM_ChannelSensitivityUnitsSequence, m_sensitivityUnits, m_sensitivityUnitsSet,
                   "WvfChannel: Unable to read 'Channel Sensitivity Units Sequence': ");
    WvfUtils::getAndCheckElementFromDataset(item, m_correctionFactor, m_correctionFactorSet, "1", "1C");
    if (m_correctionFactorSet)
    {
        const double factor = WvfUtils::getFloat64Value(m_correctionFactor);
        if (factor == 0.0)
        {
            DCMWAVE_DEBUG("WvfChannel: Channel Sensitivity Correction Factor equal to 0. Ignored (internally "
                          "set to 1)");
            // The factor passed on is 0, and the setter turns it into 1. A stored "0" thus becomes
            // 1, while a factor such as 0.5 never enters this branch and stays as read.
            setChannelSensitivityCorrectionFactor(factor);
        }
    }
    WvfUtils::getAndCheckElementFromDataset(item, m_baseline, m_baselineSet, "1", "1C");
    WvfUtils::getAndCheckElementFromDataset(item, m_timeSkew, m_timeSkewSet, "1", "1C");
    WvfUtils::getAndCheckElementFromDataset(item, m_sampleSkew, m_sampleSkewSet, "1", "1C");
    WvfUtils::getAndCheckElementFromDataset(item, m_offset, m_offsetSet, "1", "3");
    OFCondition cond = WvfUtils::getAndCheckElementFromDataset(item, m_bitsStored, m_bitsStoredSet, "1", "1");
    // On this failure the attributes read so far stay in the object, while the filter, notch,
    // minimum and maximum values remain cleared. The caller should not use the channel as if it
    // were complete.
    if (cond.bad())
    {
        DCMWAVE_DEBUG("WvfChannel: Cannot read channel, 'Waveform Bits Stored' attribute is missing");
        return cond;
    }
    WvfUtils::getAndCheckElementFromDataset(item, m_filterLow, m_filterLowSet, "1", "3");
    WvfUtils::getAndCheckElementFromDataset(item, m_filterHigh, m_filterHighSet, "1", "3");
    WvfUtils::getAndCheckElementFromDataset(item, m_notchFrequency, m_notchFrequencySet, "1", "3");
    WvfUtils::getAndCheckElementFromDataset(item, m_notchBandwidth, m_notchBandwidthSet, "1", "3");
    WvfUtils::getAndCheckElementFromDataset(item, m_minimumValue, m_minimumValueSet, "1", "3");
    WvfUtils::getAndCheckElementFromDataset(item, m_maximumValue, m_maximumValueSet, "1", "3");
    return EC_Normal;
}

// Picks one channel out of the interleaved Waveform Data and stores a copy in a new sample object.
// Samples lie as one value per channel for each point in time, so value i of channel k among N
// channels is at i * N + k. Waveform Bits Stored keeps the value from read(), because the
// channel's own setSamples() is not used here.
OFCondition WvfChannel::readSamplesFromWvfData(DcmElement* waveformData,
                                               WVF_SAMPLE_INTERPRETATION interpretation,
                                               const unsigned long& numberOfChannels,
                                               const unsigned long& samplesPerChannel,
                                               const unsigned long& channelIndex)
{
    if (waveformData == NULL)
        return EC_IllegalParameter;
    DCMWAVE_DEBUG("WvfChannel: Reading channel samples from Waveform Data element");
    const unsigned int width = wvfSampleWidth(interpretation);
    if (width == 0)
        return EC_IllegalCall;
    WvfSamples* buffer = NULL;
    if (width == 8)
        buffer = new (std::nothrow) Wvf8Samples();
    else
        buffer = new (std::nothrow) Wvf16Samples();
    if (buffer == NULL)
        return EC_MemoryExhausted;
    // The old samples go only after the new object exists, so running out of memory above leaves
    // them in place. Any later failure leaves the channel with the new object, not yet filled, and
    // the old samples are gone.
    delete m_samples;
    m_samples = buffer;

    // This will point into the value held by waveformData and must not be deleted. The samples are
    // copied out below, so the same element can serve each channel in turn.
    Uint8* raw = NULL;
    OFCondition cond = EC_Normal;
    const DcmEVR vr = waveformData->getVR();
    // The VR of the element, not the sample width, chooses the accessor: 8-bit samples may well be
    // stored as OW, and asking such an element for bytes would fail. The width decides only when
    // the VR is neither OB nor OW.
    bool fetch8 = (vr == EVR_OB);
    if (vr != EVR_OB && vr != EVR_OW && vr != EVR_ox)
    {
        DCMWAVE_DEBUG(
            "Invalid VR for Attribute 'Waveform Data' (expecting OB or OW): " << DcmVR(vr).getVRName());
        if (width == 8)
        {
            DCMWAVE_DEBUG("Try to read 8 bit data based on 'Waveform Sample Interpretation' attribute");
        }
        else
        {
            DCMWAVE_DEBUG("Try to read 16 bit data based on 'Waveform Sample Interpretation' attribute");
        }
        fetch8 = (width == 8);
    }
    if (fetch8)
        cond = waveformData->getUint8Array(raw);
    else
    {
        Uint16* words = NULL;
        cond = waveformData->getUint16Array(words);
        // Both routes end in a byte pointer, so that the size check and the copy loops need no
        // second version for data fetched as words.
        raw = OFreinterpret_cast(Uint8*, words);
    }
    if (cond.bad())
        return cond;

    // Stay within the value whatever the counts the file claims: every word i * N + k for i < S must exist.
    const unsigned long long bytes = waveformData->getLength();
    // Here a word is one sample of the given width, and a trailing partial sample is not counted:
    // 3999 bytes of 16-bit data hold 1999 words.
    const unsigned long long words = bytes / (width / 8);
    // With 2 channels of 1000 samples, 2000 words are needed, so 1999 are refused. More than
    // needed is accepted, which lets padding pass: 3 channels of 5 8-bit samples need 15 bytes and
    // may come in 16. The product is formed as unsigned long long so that it does not wrap where
    // unsigned long has 32 bits. The channel index counts from 0 and must stay below the number of
    // channels, or the loops would pick up a neighbour's values.
    if (numberOfChannels == 0 || samplesPerChannel == 0 || channelIndex >= numberOfChannels || raw == NULL ||
        OFstatic_cast(unsigned long long, samplesPerChannel) * numberOfChannels > words)
    {
        return makeWvfError("WvfChannel: Waveform Data does not hold the samples of this channel");
    }

    const unsigned long count = samplesPerChannel;
    if (width == 8)
    {
        Uint8* data = new (std::nothrow) Uint8[count];
        if (data == NULL)
            return EC_MemoryExhausted;
        for (unsigned long i = 0; i < count; ++i)
            data[i] = raw[i * numberOfChannels + channelIndex];
        return m_samples->setSamples(count, data);
    }
    Uint16* data = new (std::nothrow) Uint16[count];
    if (data == NULL)
        return EC_MemoryExhausted;
    // The index counts samples and is doubled to get a byte offset: with 3 channels and index 1,
    // sample 2 is word 7, at byte 14. memcpy is used because raw is a byte pointer that need not
    // be aligned for Uint16.
    for (unsigned long i = 0; i < count; ++i)
        memcpy(&data[i], raw + 2 * (i * numberOfChannels + channelIndex), 2);
    return m_samples->setSamples(count, OFreinterpret_cast(Uint8*, data));
}

// Gives the channel a fresh buffer for count samples. Unlike readSamplesFromWvfData(), it drops
// the old samples first, so after any failure the channel has none and getNumberOfSamples()
// returns 0.
OFCondition WvfChannel::allocateSamples(const unsigned long& count,
                                        const WVF_SAMPLE_INTERPRETATION& interpretation)
{
    delete m_samples;
    m_samples = NULL;
    if (OFstatic_cast(int, interpretation) > 5 || OFstatic_cast(int, interpretation) < 0)
        return makeWvfError("Waveform Sample Interpretation not (yet?) supported");
    WvfSamples* buffer = NULL;
    bool isSigned = false;
    switch (interpretation)
    {
    case WVF_SI_SB:
        isSigned = true;
        buffer = new (std::nothrow) Wvf8Samples();
        break;
    case WVF_SI_SS:
        isSigned = true;
        buffer = new (std::nothrow) Wvf16Samples();
        break;
    case WVF_SI_US:
        buffer = new (std::nothrow) Wvf16Samples();
        break;
    // Every remaining interpretation within the accepted range 0 to 5 gets unsigned 8-bit samples.
    // A further 16-bit or signed kind would need a case of its own above.
    default:
        buffer = new (std::nothrow) Wvf8Samples();
        break;
    }
    if (buffer == NULL)
        return EC_MemoryExhausted;
    OFCondition cond = buffer->allocate(count, isSigned);
    // On success the channel takes over the buffer, and setSamples() also sets Waveform Bits
    // Stored to the allocated width. On failure nothing else holds the buffer, so it is deleted
    // here.
    if (cond.good())
        setSamples(buffer);
    else
        delete buffer;
    return cond;
}

// The channel keeps ownership, and the result is NULL while there are no samples. The pointer goes
// stale when the samples are replaced or the channel is cleared, read again or destroyed.
WvfSamples* WvfChannel::getSamples()
{
    return m_samples;
}

unsigned long WvfChannel::getNumberOfSamples()
{
    return m_samples != NULL ? m_samples->getNumberOfSamples() : 0;
}

// Unlike the other getters here, this one assigns value even when the attribute is not set, so
// callers must go by the returned flag.
bool WvfChannel::getWaveformBitsStored(Uint16& value)
{
    value = WvfUtils::getUint16Value(m_bitsStored, 0);
    return m_bitsStoredSet;
}

bool WvfChannel::getChannelSource(CodeSequenceMacro& code)
{
    if (m_channelSourceSet)
        code = m_channelSource;
    return m_channelSourceSet;
}

// If the attribute is not set, value is left as the caller passed it, so a default can be put in
// beforehand. The getters below for correction factor, baseline and units work the same way.
bool WvfChannel::getChannelSensitivity(double& value)
{
    if (m_sensitivitySet)
        value = WvfUtils::getFloat64Value(m_sensitivity);
    return m_sensitivitySet;
}

bool WvfChannel::getChannelSensitivityCorrectionFactor(double& value)
{
    if (m_correctionFactorSet)
        value = WvfUtils::getFloat64Value(m_correctionFactor);
    return m_correctionFactorSet;
}

bool WvfChannel::getChannelBaseline(double& value)
{
    if (m_baselineSet)
        value = WvfUtils::getFloat64Value(m_baseline);
    return m_baselineSet;
}

bool WvfChannel::getChannelSensitivityUnits(CodeSequenceMacro& code)
{
    if (m_sensitivityUnitsSet)
        code = m_sensitivityUnits;
    return m_sensitivityUnitsSet;
}

// Stores a number as decimal text and raises the flag only if the element accepts it. A failed
// call does not lower a flag that was already set.
static OFCondition putNumber(DcmElement& element, bool& flag, const double& value)
{
    OFCondition cond = element.putOFStringArray(WvfUtils::doubleToString(value));
    if (cond.good())
        flag = true;
    return cond;
}

// Zero is replaced by 1, with a debug message and a normal result, so a caller that passes 0 is
// not told through the return value. read() relies on the correction factor's setter doing the
// same.
OFCondition WvfChannel::setChannelSensitivity(const double& value)
{
    if (value == 0.0)
    {
        DCMWAVE_DEBUG("WvfChannel: Warning: Channel Sensitivity equal to 0. Ignored (internally set to 1)");
        return putNumber(m_sensitivity, m_sensitivitySet, 1.0);
    }
    return putNumber(m_sensitivity, m_sensitivitySet, value);
}

OFCondition WvfChannel::setChannelSensitivityCorrectionFactor(const double& value)
{
    if (value == 0.0)
    {
        DCMWAVE_DEBUG(
            "WvfChannel: Warning: Channel Sensitivity Correction Factor equal to 0. Ignored (internally "
            "set to 1)");
        return putNumber(m_correctionFactor, m_correctionFactorSet, 1.0);
    }
    return putNumber(m_correctionFactor, m_correctionFactorSet, value);
}

// Zero is stored as given: the baseline is an offset, not a factor, so 0 is an ordinary value for
// it.
OFCondition WvfChannel::setChannelBaseline(const double& value)
{
    return putNumber(m_baseline, m_baselineSet, value);
}

// Units can be set without a sensitivity, but write() puts them out only when a sensitivity is set
// too.
OFCondition WvfChannel::setChannelSensitivityUnits(const CodeSequenceMacro& code)
{
    m_sensitivityUnits = code;
    m_sensitivityUnitsSet = true;
    return EC_Normal;
}

OFCondition WvfChannel::setChannelSource(const CodeSequenceMacro& code)
{
    m_channelSource = code;
    m_channelSourceSet = true;
    return EC_Normal;
}

// Takes ownership of the samples, which must therefore come from new and not be deleted by the
// caller. NULL is refused and leaves the present samples as they are.
OFCondition WvfChannel::setSamples(WvfSamples* samples)
{
    if (samples == NULL)
        return makeWvfError("Nullpointer Exception");
    // Handing back the object already held is allowed; without this test it would be deleted and
    // then kept as a dangling pointer.
    if (samples != m_samples)
        delete m_samples;
    m_samples = samples;
    // This overwrites any earlier Waveform Bits Stored. For 12 significant bits in 16-bit samples,
    // call setWaveformBitsStored(12) after this method; in the other order the value ends up as
    // 16.
    setWaveformBitsStored(samples->getBitsAllocated());
    return EC_Normal;
}

OFCondition WvfChannel::setWaveformBitsStored(const Uint16& value)
{
    OFCondition cond = m_bitsStored.putUint16(value, 0);
    if (cond.good())
        m_bitsStoredSet = true;
    return cond;
}

// Tests just the Channel Source, the one attribute for which no value can be made up. The invent
// argument affects the debug output but neither the result nor the channel. write() does not call
// this method and leaves out a missing source without an error.
bool WvfChannel::check(const bool& invent)
{
    if (m_channelSourceSet)
        return true;
    DCMWAVE_DEBUG("Channel Source Sequence absent (type 1)");
    if (invent)
    {
        DCMWAVE_DEBUG("Unable to invent 1 attribute value for attribute Channel Source Sequence");
    }
    return false;
}

// Writes one code into item 0 of a single-item code sequence.
static OFCondition writeSingleCode(DcmItem* item, const DcmTag& tag, CodeSequenceMacro& code)
{
    DcmItem* codeItem = NULL;
    // The item is created if the sequence does not have one yet, so writing into the same target
    // again reuses item 0 instead of appending.
    OFCondition cond = item->findOrCreateSequenceItem(tag, codeItem, 0);
    if (cond.good())
        cond = code.write(codeItem);
    return cond;
}

// Writes the channel definition from the attributes whose flag is set; the samples are not part of
// it. The result is carried from step to step, and elements go in as new copies because the item
// takes ownership of what is inserted. After a failure the item may already hold some of the
// attributes.
OFCondition WvfChannel::write(DcmItem* item)
{
    DCMWAVE_DEBUG("WvfChannel: Writing channel to item");
    if (item == NULL)
        return EC_IllegalParameter;
    OFCondition result = EC_Normal;
    if (m_channelNumberSet)
        WvfUtils::addElementToDataset(result, item, new DcmIntegerString(m_channelNumber));
    if (m_channelLabelSet)
        WvfUtils::addElementToDataset(result, item, new DcmShortString(m_channelLabel));
    if (m_channelStatusSet)
        WvfUtils::addElementToDataset(result, item, new DcmCodeString(m_channelStatus));
    if (m_channelSourceSet && result.good())
        result = writeSingleCode(item, DCM_ChannelSourceSequence, m_channelSource);
    if (result.bad())
    {
        DCMWAVE_DEBUG("WvfChannel: Unable to write 'Channel Source Sequence'");
        return result;
    }
    if (!m_sourceModifiers.empty())
    {
        DcmItem* codeItem = NULL;
        // Asking for the last index creates all the items up to it in one go: for 3 modifiers,
        // index 2 yields items 0 to 2, which the loop then fetches and fills. The test for an
        // empty list matters, since the index would otherwise be -1, which the toolkit reads as
        // the last existing item.
        result = item->findOrCreateSequenceItem(DCM_ChannelSourceModifiersSequence, codeItem,
                                                OFstatic_cast(signed long, m_sourceModifiers.size()) - 1);
        signed long i = 0;
        for (OFListIterator(CodeSequenceMacro*) it = m_sourceModifiers.begin();
             result.good() && it != m_sourceModifiers.end(); ++it, ++i)
        {
            result = item->findAndGetSequenceItem(DCM_ChannelSourceModifiersSequence, codeItem, i);
            if (result.good())
                result = (*it)->write(codeItem);
        }
        if (result.bad())
        {
            DCMWAVE_DEBUG("WvfChannel: Unable to write 'Channel Source Modifiers Sequence'");
            return result;
        }
    }
    if (!m_sourceWaveforms.empty())
    {
        DcmItem* sourceItem = NULL;
        // Same scheme as for the modifiers: the items are created up to the last index, then
        // filled in list order.
        result = item->findOrCreateSequenceItem(DCM_SourceWaveformSequence, sourceItem,
                                                OFstatic_cast(signed long, m_sourceWaveforms.size()) - 1);
        signed long i = 0;
        for (OFListIterator(SourceWaveformSequenceItem*) it = m_sourceWaveforms.begin();
             result.good() && it != m_sourceWaveforms.end(); ++it, ++i)
        {
            result = item->findAndGetSequenceItem(DCM_SourceWaveformSequence, sourceItem, i);
            if (result.good())
                result = (*it)->write(sourceItem);
        }
        if (result.bad())
        {
            DCMWAVE_DEBUG("WvfChannel: Unable to write 'Source Waveform Sequence'");
            return result;
        }
    }
    if (m_derivationSet)
        WvfUtils::addElementToDataset(result, item, new DcmLongString(m_derivation));
    // Units, correction factor and baseline have meaning only together with a sensitivity. If it
    // is not set they are left out, even when their own flags are true.
    if (m_sensitivitySet)
    {
        WvfUtils::addElementToDataset(result, item, new DcmDecimalString(m_sensitivity));
        if (m_sensitivityUnitsSet && result.good())
        {
            result = writeSingleCode(item, DCM_ChannelSensitivityUnitsSequence, m_sensitivityUnits);
            if (result.bad())
            {
                DCMWAVE_DEBUG("WvfChannel: Unable to write 'Channel Sensitivity Units Sequence'");
                return result;
            }
        }
        if (m_correctionFactorSet)
            WvfUtils::addElementToDataset(result, item, new DcmDecimalString(m_correctionFactor));
        if (m_baselineSet)
            WvfUtils::addElementToDataset(result, item, new DcmDecimalString(m_baseline));
    }
    // One skew is written, and the time skew wins if both are set. A channel read with both thus
    // loses its sample skew in the output.
    if (m_timeSkewSet)
        WvfUtils::addElementToDataset(result, item, new DcmDecimalString(m_timeSkew));
    else if (m_sampleSkewSet)
        WvfUtils::addElementToDataset(result, item, new DcmDecimalString(m_sampleSkew));
    else
    {
        DCMWAVE_DEBUG(
            "WvfChannel: Neither 'Channel Time Skew' nor 'Channel Sample Skew' set, inventing Channel "
            "Time Skew with value '0'");
        // The invented 0 goes into the output alone: m_timeSkew and its flag do not change, so the
        // channel itself still counts as having no skew.
        DcmDecimalString* skew = new DcmDecimalString(DCM_ChannelTimeSkew);
        skew->putOFStringArray("0");
        WvfUtils::addElementToDataset(result, item, skew);
    }
    if (m_offsetSet)
        WvfUtils::addElementToDataset(result, item, new DcmDecimalString(m_offset));
    if (m_bitsStoredSet)
        WvfUtils::addElementToDataset(result, item, new DcmUnsignedShort(m_bitsStored));
    if (m_filterLowSet)
        WvfUtils::addElementToDataset(result, item, new DcmDecimalString(m_filterLow));
    if (m_filterHighSet)
        WvfUtils::addElementToDataset(result, item, new DcmDecimalString(m_filterHigh));
    if (m_notchFrequencySet)
        WvfUtils::addElementToDataset(result, item, new DcmDecimalString(m_notchFrequency));
    if (m_notchBandwidthSet)
        WvfUtils::addElementToDataset(result, item, new DcmDecimalString(m_notchBandwidth));
    if (m_minimumValueSet)
        WvfUtils::addElementToDataset(result, item, new DcmOtherByteOtherWord(m_minimumValue));
    if (m_maximumValueSet)
        WvfUtils::addElementToDataset(result, item, new DcmOtherByteOtherWord(m_maximumValue));
    return result;
}
