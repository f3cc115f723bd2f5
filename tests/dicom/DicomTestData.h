// Test recordings and helpers shared by the DICOM file tests.
#pragma once

#include "recording/EcgFormat.h"
#include "recording/Fclass.h"

#include <filesystem>
#include <string>
#include <vector>

namespace mvtest
{

// A sample record with lead II, lead I and lead III in the fields, and a code and value.
EcgRecord Sample(float leadII, float leadI, float leadIII, int16_t code = 0, uint16_t value = 0);
// A marker record (negative code) with no sample.
EcgRecord Marker(int16_t code, uint16_t value = 0);

// Writes a finished version-2 recording of the records.
void WriteRecording(const std::filesystem::path& path, const std::vector<EcgRecord>& records);
// All records of a recording file.
std::vector<EcgRecord> ReadRecords(const std::filesystem::path& path);

// A recording as the device makes it: n records of varied samples, beats every 400 records, a few markers.
std::vector<EcgRecord> DeviceLikeRecords(uint32_t n);

// Runs a command; its exit status (-1 when it could not run). Output goes to the file when given.
int Run(const std::string& command, const std::filesystem::path& output = {});

// The folder of the test scripts (tests/dicom in the sources).
std::filesystem::path ScriptFolder();

} // namespace mvtest
