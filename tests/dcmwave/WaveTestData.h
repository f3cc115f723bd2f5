// Test data: General ECG waveform objects of six leads at 500 Hz with beat annotations, built in memory.
#pragma once

#include "dcmwave/libsrc/wvfwave.h"

#include <memory>
#include <string>

namespace mvtest
{

const char* const GENERAL_ECG_SOP_CLASS = "1.2.840.10008.5.1.4.1.1.9.1.2";

// The sample of a channel (1-based) at a position: a deterministic pattern with both signs.
Sint16 TestSample(unsigned channel, unsigned long position);

// A waveform object with one group of `channels` leads, `samples` SS samples each at 500 Hz, the channel
// codes and units the program writes, and an "R" annotation every 400 samples plus one user mark.
std::unique_ptr<EcgWaveForm> MakeEcgWaveform(unsigned long samples, unsigned channels = 6);

// The patient, owner, study and equipment values the Export ECG command sets.
void SetExportValues(WvfWaveform& waveform, const std::string& patientName = "Smith^Rex",
                     const std::string& owner = "^Anna");

// Positions of the "R" annotations of MakeEcgWaveform.
unsigned long TestBeatPosition(unsigned long index);

} // namespace mvtest
