// Recording to waveform: an open .ecg recording becomes a General ECG waveform of six leads.
#pragma once

#include "dcmwave/libsrc/wvfwave.h"
#include "recording/EcgFormat.h"

class Fclass;

class WvfImportPluginPandrel
{
public:
    WvfImportPluginPandrel();
    virtual OFCondition importFile(Fclass* source, WvfWaveform* target);
    virtual void setRecordingInfo(PatientInfo info);
    virtual ~WvfImportPluginPandrel();
    // Channel number 1..6: I, II, III, -aVR, aVL, aVF; channel 2 also receives the annotations.
    virtual OFCondition convertChannel(Fclass* source, WvfSamples* samples, const unsigned long& channel,
                                       WvfWaveform* target);
    virtual OFCondition setupWaveform(WvfWaveform* target);
    virtual OFCondition convertSamples(Fclass* source, WvfWaveform* target);
    virtual void afterImport();

    // Drops the fourth channel (-aVR) of group 1; the commands call it after saving.
    void removeFourthChannel(WvfWaveform* target);

    // The stored sample of a channel value: truncated, scaled to microvolts, truncated again, and
    // clamped to the signed 16-bit range.
    static Sint16 scaleSample(double x);

private:
    // All six leads and the annotations in one pass, into the channels' 16-bit arrays.
    OFCondition convertAllChannels(Fclass* source, Uint16* const* channels, WvfWaveform* target);
    // Adds the annotation of the record's code at the position, if it has one; false without memory.
    static bool annotate(WvfAnnotationModule* annotations, const EcgRecord& record, Uint32 position,
                         const OFList<Uint16>& referenced);

    Uint32 m_samplingRate;
    Uint32 m_channelCount;
    Uint32 m_sampleCount;
    Uint32 m_recordCount;
    PatientInfo m_patientInfo;
};

// Moves the elements of a copy of the source item into the target, replacing those with the same tag;
// 0 when either is missing.
int copyElementsIntoDataset(DcmItem* source, DcmDataset* target);
