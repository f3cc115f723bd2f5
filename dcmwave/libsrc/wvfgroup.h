// One multiplex group of a waveform object: group attributes, channels and interleaved Waveform Data.
#pragma once

#include "dcmwave/libsrc/wvfchn.h"

// Holds the attributes of one multiplex group together with the channels that share its sampling
// frequency and sample format. A caller fills it through read(), or through the setters and
// addChannel(), and then uses check() and write(). The group deletes its channels, which is why it
// cannot be copied. readChannels(), writeWaveformData() and writeChannels() are steps of read()
// and write() and rely on the group attributes being in place.
class WvfMplxGroup
{
public:
    WvfMplxGroup();
    ~WvfMplxGroup();
    WvfMplxGroup(const WvfMplxGroup&) = delete;
    WvfMplxGroup& operator=(const WvfMplxGroup&) = delete;

    OFCondition read(DcmItem* item);
    OFCondition readChannels(DcmItem* item);
    OFCondition write(DcmItem* item);
    OFCondition writeWaveformData(DcmItem* item);
    OFCondition writeChannels(DcmItem* item);
    bool check(const bool& invent);
    void freeMemory();

    // Positions count from 0 (-1 appends); getChannel counts from 1 (0 also gives the first).
    OFCondition addChannel(WvfChannel* channel, long position);
    WvfChannel* getChannel(const unsigned long& index);
    OFCondition removeChannel(const unsigned long& index);
    Uint16 getNumberOfChannels();

    bool getSamplingFrequency(double& value);
    bool getWaveformSampleInterpretation(WVF_SAMPLE_INTERPRETATION& value);
    OFCondition setMultiplexGroupTimeOffset(const double& value);
    OFCondition setSamplingFrequency(const double& value);
    OFCondition setWaveformOriginality(const OFString& value);
    OFCondition setWaveformSampleInterpretation(const WVF_SAMPLE_INTERPRETATION& value);
    OFCondition setWaveformBitsAllocated(const Uint16& value);
    OFCondition setWaveformPaddingValue(const Uint16& value);

private:
    DcmDecimalString m_timeOffset;
    bool m_timeOffsetSet;
    DcmDecimalString m_triggerTimeOffset;
    bool m_triggerTimeOffsetSet;
    DcmUnsignedLong m_triggerSamplePosition;
    bool m_triggerSamplePositionSet;
    DcmCodeString m_originality;
    bool m_originalitySet;
    // The count as stated in the dataset, used to refuse a group without channels. The real number
    // is the size of m_channels.
    Uint16 m_readChannelCount;
    DcmDecimalString m_samplingFrequency;
    bool m_samplingFrequencySet;
    DcmShortString m_label;
    bool m_labelSet;
    DcmUnsignedShort m_bitsAllocated;
    bool m_bitsAllocatedSet;
    WVF_SAMPLE_INTERPRETATION m_interpretation;
    bool m_interpretationSet;
    // Kept in 16 bits for both sample widths; write() reduces it to a byte for 8-bit groups.
    Uint16 m_paddingValue;
    bool m_paddingValueSet;
    OFList<WvfChannel*> m_channels;
};
