// Fuzz target: DICOM files of any content are read into a waveform object, which is then written again.
#include "WaveTestData.h"

#include "../support/FuzzArguments.h"

#include <dcmtk/dcmdata/dcfilefo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Seeds an empty corpus folder with a small valid object, so mutations start from the real structure.
void SeedCorpus(const std::filesystem::path& folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error))
        return;
    std::unique_ptr<EcgWaveForm> waveform = mvtest::MakeEcgWaveform(20, 3);
    mvtest::SetExportValues(*waveform);
    DcmDataset dataset;
    if (waveform->write(&dataset, true, true).bad())
        return;
    DcmFileFormat file(&dataset);
    file.saveFile((folder / "seed.dce").c_str(), EXS_LittleEndianExplicit, EET_UndefinedLength, EGL_recalcGL);
    file.saveFile((folder / "seed-implicit.dce").c_str(), EXS_LittleEndianImplicit, EET_ExplicitLength,
                  EGL_withoutGL);
}

// A file of this process for the input under test.
std::filesystem::path InputFile()
{
    return mvtest::FuzzScratchFile("dcmwave-fuzz", ".dce");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    std::atexit(
        []
        {
            std::error_code error;
            std::filesystem::remove(InputFile(), error);
        });
    mvtest::PrepareDicomFuzzArguments(argc, argv, [](const std::string& arg) { SeedCorpus(arg); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Loaded from a file as the program loads .dce files: values above DCMTK's read limit stay in the file
    // until they are used.
    static const std::filesystem::path input = InputFile();
    FILE* file = fopen(input.c_str(), "wb");
    if (file == NULL)
        return 0;
    const bool written = fwrite(data, 1, size, file) == size;
    fclose(file);
    if (!written)
        return 0;
    DcmFileFormat loaded;
    if (loaded.loadFile(input.c_str()).bad() || loaded.getDataset() == NULL)
        return 0;
    EcgWaveForm waveform;
    if (waveform.read(loaded.getDataset()).good())
    {
        DcmDataset out;
        waveform.write(&out, true, true);
    }
    return 0;
}
