// One waveform channel: its Channel Definition Sequence item and its samples.
#pragma once

#include "dcmwave/libsrc/wvfmacro.h"
#include "dcmwave/libsrc/wvfsamples.h"

// One item of the Source Waveform Sequence (003A,020A).
class SourceWaveformSequenceItem
{
public:
    SourceWaveformSequenceItem();
    ~SourceWaveformSequenceItem();

    OFCondition read(DcmItem* item);
    OFCondition write(DcmItem* item);
    void clear();

private:
    DcmUniqueIdentifier m_referencedSOPClassUID;
    DcmUniqueIdentifier m_referencedSOPInstanceUID;
    DcmUnsignedShort m_referencedWaveformChannels;
};

// A channel joins its definition attributes to one block of samples. On reading, WvfMplxGroup
// calls read() with the channel's item first and readSamplesFromWvfData() after it, then puts the
// object in its list. On writing it takes the data through getSamples() and has write() fill the
// item.
class WvfChannel
{
public:
    WvfChannel();
    ~WvfChannel();
    // Copying is disabled because the object holds raw pointers to its samples, source modifiers
    // and source items. A member-wise copy would leave two channels pointing at the same objects.
    WvfChannel(const WvfChannel&) = delete;
    WvfChannel& operator=(const WvfChannel&) = delete;

    OFCondition read(DcmItem* item);
    // The group passes the whole Waveform Data element to each of its channels. In interleaved
    // data numberOfChannels is the distance between two samples of one channel, and channelIndex
    // counts from 0. With 12 channels, channel 2 has its samples at positions 2, 14, 26 and so on.
    OFCondition readSamplesFromWvfData(DcmElement* waveformData, WVF_SAMPLE_INTERPRETATION interpretation,
                                       const unsigned long& numberOfChannels,
                                       const unsigned long& samplesPerChannel,
                                       const unsigned long& channelIndex);
    OFCondition write(DcmItem* item);
    bool check(const bool& invent);

    OFCondition allocateSamples(const unsigned long& count, const WVF_SAMPLE_INTERPRETATION& interpretation);
    // The group treats NULL as an error when it writes, and compares the width of the samples with
    // the sample interpretation before it casts them to the 8-bit or 16-bit class.
    WvfSamples* getSamples();
    unsigned long getNumberOfSamples();
    // WvfMplxGroup::write() asks the first channel for this value when the group itself has no
    // Waveform Bits Allocated.
    bool getWaveformBitsStored(Uint16& value);
    // True when the attribute is set; the value is then filled.
    bool getChannelSource(CodeSequenceMacro& code);
    bool getChannelSensitivity(double& value);
    bool getChannelSensitivityCorrectionFactor(double& value);
    bool getChannelBaseline(double& value);
    bool getChannelSensitivityUnits(CodeSequenceMacro& code);

    OFCondition setChannelSensitivity(const double& value);
    OFCondition setChannelSensitivityCorrectionFactor(const double& value);
    OFCondition setChannelBaseline(const double& value);
    OFCondition setChannelSensitivityUnits(const CodeSequenceMacro& code);
    OFCondition setChannelSource(const CodeSequenceMacro& code);
    OFCondition setSamples(WvfSamples* samples);
    OFCondition setWaveformBitsStored(const Uint16& value);

    void clear();
    void freeMemory();

private:
    WvfSamples* m_samples;
    DcmIntegerString m_channelNumber;
    bool m_channelNumberSet;
    DcmShortString m_channelLabel;
    bool m_channelLabelSet;
    DcmCodeString m_channelStatus;
    bool m_channelStatusSet;
    CodeSequenceMacro m_channelSource;
    bool m_channelSourceSet;
    OFList<CodeSequenceMacro*> m_sourceModifiers;
    OFList<SourceWaveformSequenceItem*> m_sourceWaveforms;
    DcmLongString m_derivation;
    bool m_derivationSet;
    DcmDecimalString m_sensitivity;
    bool m_sensitivitySet;
    CodeSequenceMacro m_sensitivityUnits;
    bool m_sensitivityUnitsSet;
    DcmDecimalString m_correctionFactor;
    bool m_correctionFactorSet;
    DcmDecimalString m_baseline;
    bool m_baselineSet;
    DcmDecimalString m_timeSkew;
    bool m_timeSkewSet;
    DcmDecimalString m_sampleSkew;
    bool m_sampleSkewSet;
    DcmDecimalString m_offset;
    bool m_offsetSet;
    DcmUnsignedShort m_bitsStored;
    bool m_bitsStoredSet;
    DcmDecimalString m_filterLow;
    bool m_filterLowSet;
    DcmDecimalString m_filterHigh;
    bool m_filterHighSet;
    DcmDecimalString m_notchFrequency;
    bool m_notchFrequencySet;
    DcmDecimalString m_notchBandwidth;
    bool m_notchBandwidthSet;
    DcmOtherByteOtherWord m_minimumValue;
    bool m_minimumValueSet;
    DcmOtherByteOtherWord m_maximumValue;
    bool m_maximumValueSet;
};
