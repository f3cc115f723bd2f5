// Fuzz target: DICOM files of any content are converted into a recording; the conversion either gives a
// finished recording or a clean error.
#include "dicom/WvfExportPluginPandrel.h"
#include "dicom/WvfImportPluginPandrel.h"
#include "platform/ui/MessageBox.h"
#include "recording/Fclass.h"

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

// Answers at once, so a message raised by the conversion cannot hold up a fuzzing run.
class Silent : public ui::MessageBoxBackend
{
public:
    int Show(const std::string&, const std::string&, unsigned) override { return ui::IDOK; }
};

Silent g_silent;

std::filesystem::path Scratch(const char* ext)
{
    return mvtest::FuzzScratchFile("dicom-export-fuzz", ext);
}

// Seeds an empty corpus with an object the program itself writes from a small recording.
void SeedCorpus(const std::filesystem::path& folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error))
        return;
    const std::filesystem::path ecg = Scratch(".seed.ecg");
    {
        // The block ends the writer's life before source opens the same path for reading.
        Fclass file;
        if (file.Create(ecg) != 1)
            return;
        // Forty records with beats at 3, 13, 23 and 33; record 20 then becomes a marker, so the
        // seed holds plain samples, beats and a negative code.
        std::vector<EcgRecord> records(40);
        for (size_t i = 0; i < records.size(); ++i)
        {
            records[i].SetChannel(0, float(i));
            records[i].SetChannel(1, -float(i));
            records[i].code = i % 10 == 3 ? 1 : 0;
            records[i].value = 800;
        }
        records[20].code = -100;
        file.AppendRecords(records.data(), records.size());
        file.FinishCreate();
    }
    Fclass source;
    if (!source.OpenForUpdate(ecg, 1))
        return;
    EcgWaveForm waveform;
    WvfImportPluginPandrel plugin;
    DcmDataset dataset;
    if (waveform.importWaveform(&plugin, &source).good() && waveform.write(&dataset, true, true).good())
    {
        DcmFileFormat file(&dataset);
        file.saveFile((folder / "seed.dce").c_str(), EXS_LittleEndianExplicit, EET_UndefinedLength,
                      EGL_recalcGL);
    }
    source.Close();
    std::filesystem::remove(ecg, error);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    ui::SetMessageBoxBackend(&g_silent);
    // The handler builds the paths anew because a lambda without captures is needed here. The
    // error argument keeps remove from throwing when a path cannot be removed.
    std::atexit(
        []
        {
            std::error_code error;
            std::filesystem::remove(Scratch(".dce"), error);
            std::filesystem::remove(Scratch(".ecg"), error);
        });
    mvtest::PrepareDicomFuzzArguments(argc, argv, [](const std::string& arg) { SeedCorpus(arg); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The names are made once, on the first input; later inputs write over the same two files.
    static const std::filesystem::path input = Scratch(".dce");
    static const std::filesystem::path output = Scratch(".ecg");
    FILE* file = fopen(input.c_str(), "wb");
    if (file == NULL)
        return 0;
    // An empty input passes this test too, as 0 bytes written equals size 0, and goes on to the
    // loader as an empty file.
    const bool written = fwrite(data, 1, size, file) == size;
    fclose(file);
    if (!written)
        return 0;
    DcmFileFormat loaded;
    if (loaded.loadFile(input.c_str()).bad() || loaded.getDataset() == NULL)
        return 0;
    EcgWaveForm waveform;
    if (waveform.read(loaded.getDataset()).bad())
        return 0;
    Fclass target;
    if (target.Create(output) != 1)
        return 0;
    WvfExportPluginPandrel plugin;
    // A failed export is an accepted result and gets no further check; only a reported success has
    // to prove itself.
    if (waveform.exportWaveform(&plugin, &target).good())
    {
        // A finished recording: it opens and its records read back.
        Fclass back;
        // The target is still open here, so the reading depends on what the export itself left in
        // the file, not on the Close further down.
        if (!back.OpenForUpdate(output, 1))
            abort();
        EcgRecord r;
        // Record numbers start at 1, hence the inclusive end. The values are not compared; the
        // loop only has to get through.
        for (int32_t i = 1; i <= back.GetRecordCount(); ++i)
            back.GetRecord(r, uint32_t(i));
    }
    target.Close();
    return 0;
}
