// Waveform to recording: the samples and annotations of a DICOM ECG waveform become .ecg records.
#pragma once

#include "dcmwave/libsrc/wvfwave.h"

#include <array>
#include <string>

class Fclass;

#include <string>

// Error conditions of the conversion carry module 20, code 18.
const unsigned short WVF_EXPORT_EC_CODE = 18;

// The sampling frequencies a recorded ECG can have; an object outside them is refused before anything
// is allocated for it (a rate of 1e9 Hz or 0.001 Hz would ask the resampler for gigabytes).
const double WVF_EXPORT_MIN_RATE = 50.0;
const double WVF_EXPORT_MAX_RATE = 20000.0;

class WvfExportPluginPandrel
{
public:
    // The waveform storage classes exportFile converts: 12-lead, general and ambulatory ECG and
    // hemodynamic waveforms.
    static const std::array<const char*, 4> kWaveformClasses;
    static bool ConvertsClass(const std::string& sopClass);

    WvfExportPluginPandrel();
    // Appends the records to the target's create stream and finishes the file on success only.
    virtual OFCondition exportFile(WvfWaveform* source, Fclass* target);
    virtual ~WvfExportPluginPandrel();
    // A missing rate or a rate of 0 is taken as the recording rate of 500 Hz.
    virtual void adaptSamplingRate(double& rate, bool rateSet);
    // The sample arrays of multiplex group 1 (no copies), checked for one count and width.
    virtual OFCondition getAndCheckChannelData(WvfWaveform* source, unsigned short& channels,
                                               unsigned long& byteCount, OFList<unsigned char*>& channelData,
                                               unsigned char& bytesPerSample, double& samplingRate,
                                               WVF_SAMPLE_INTERPRETATION& interpretation);

    // The record field of a value in microvolts: divided by 5.6, truncated and clamped to 16 bits.
    static float fieldFromMicrovolts(double microvolts);
};

namespace dicom
{

// The one conversion of a waveform object into a recording, used by every road that converts one: the
// records are written into the target the caller created and the file is finished. Never throws; false
// with the reason (a text for the user) when nothing usable was written.
bool ConvertToRecording(WvfWaveform& source, Fclass& target, std::string& reason);

// The message of a failed conversion: "Conversion error for file ", the file, and the reason below.
std::string ConversionErrorText(const std::string& file, const std::string& reason);

} // namespace dicom
