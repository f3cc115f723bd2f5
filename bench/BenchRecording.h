// The recordings the DICOM benchmarks work on: written once as the device would, then read into a DICOM
// dataset as Export ECG does.
#pragma once

#include "dicom/WvfImportPluginPandrel.h"
#include "recording/Fclass.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace benchrec
{

// A finished recording of the records (a multiple of 1,000): three sines and a beat every 400 records.
inline bool WriteSineRecording(const std::filesystem::path& path, uint32_t records)
{
    Fclass out;
    if (out.Create(path) != 1)
        return false;
    std::vector<EcgRecord> block(1000);
    for (uint32_t i = 0; i < records; i += 1000)
    {
        for (uint32_t k = 0; k < 1000; ++k)
        {
            const double t = (i + k) / 500.0;
            block[k].SetChannel(0, float(200 * std::sin(7.5 * t)));
            block[k].SetChannel(1, float(150 * std::cos(7.5 * t)));
            block[k].SetChannel(2, float(50 * std::sin(3 * t)));
            block[k].code = (i + k) % 400 == 7 ? 1 : 0;
            block[k].value = 800;
        }
        out.AppendRecords(block.data(), block.size());
    }
    return out.FinishCreate();
}

// The recording as Export ECG puts it into a dataset.
inline bool RecordingToDataset(const std::filesystem::path& ecg, DcmDataset& dataset)
{
    Fclass source;
    if (!source.OpenForUpdate(ecg, 1))
        return false;
    EcgWaveForm waveform;
    WvfImportPluginPandrel plugin;
    return waveform.importWaveform(&plugin, &source).good() && waveform.write(&dataset, true, true).good();
}

} // namespace benchrec
