// DICOM file services of the commands: loading a file, saving a data set or a copy atomically.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>

#include "dcmwave/libsrc/wvfwave.h"

#include <filesystem>
#include <string>

namespace dicom
{

// Loads a DICOM file with or without meta header, transfer syntax detected; large values are read
// when first used. Never throws: what the file makes fail is a bad condition.
OFCondition LoadDicomFile(DcmFileFormat& file, const std::filesystem::path& path);

// Reads the waveform modules of a loaded data set. Never throws: what the data set makes fail is a bad
// condition.
OFCondition ReadWaveform(WvfWaveform& waveform, DcmDataset* dataset);

// Saves the data set as a DICOM file in Explicit VR Little Endian (undefined-length sequences, group
// lengths recalculated) through a temporary file in the target's folder; false with the reason.
bool SaveDicomFileAtomically(DcmDataset& dataset, const std::filesystem::path& target, std::string& error);

// Copies a file byte for byte through a temporary file in the target's folder; false with the reason.
bool CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                        std::string& error);

} // namespace dicom
