// Fuzz target: the DICOM-to-recording conversion with the group's sampling frequency and lengths taken
// from the input (channels, samples, bits allocated, sample interpretation, channel definitions) and the
// rest of the input as the waveform data. The conversion either finishes a recording no longer than its
// samples allow at the lowest accepted rate, or fails cleanly; it never throws.
#include "dicom/WvfExportPluginPandrel.h"
#include "platform/ui/MessageBox.h"
#include "recording/Fclass.h"

#include "../support/FuzzArguments.h"

#include <dcmtk/dcmdata/dctk.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{

class Silent : public ui::MessageBoxBackend
{
public:
    int Show(const std::string&, const std::string&, unsigned) override { return ui::IDOK; }
};

Silent g_silent;

std::filesystem::path Output()
{
    return mvtest::FuzzScratchFile("dicom-conversion-fuzz", ".ecg");
}

// Takes the next bytes of the input; zeros past its end.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    template <typename T> T Take()
    {
        T value{};
        const size_t n = std::min(sizeof value, m_size - m_at);
        std::memcpy(&value, m_data + m_at, n);
        m_at += n;
        return value;
    }
    std::string Text(size_t limit)
    {
        const size_t n = std::min<size_t>(Take<uint8_t>() % (limit + 1), m_size - m_at);
        std::string text(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += n;
        return text;
    }
    const uint8_t* Rest() const { return m_data + m_at; }
    size_t Left() const { return m_size - m_at; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

const char* const kInterpretations[] = {"SS", "SB", "US", "UB", "MB", ""};

// Seeds an empty corpus with inputs in the layout above: ECG rates and rates no ECG has.
void SeedCorpus(const std::filesystem::path& folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error))
        return;
    struct Seed
    {
        const char* rate;
        Uint16 channels;
        Uint32 samples;
        Uint16 bits;
        uint8_t interpretation;
    } seeds[] = {{"500", 3, 200, 16, 0},
                 {"250", 2, 300, 8, 1},
                 {"1000000000", 3, 200, 16, 0},
                 {"0.001", 1, 400, 16, 0},
                 {"20000", 1, 600, 16, 2}};
    int n = 0;
    for (const Seed& seed : seeds)
    {
        std::string bytes(1, char(std::strlen(seed.rate)));
        bytes += seed.rate;
        bytes.append(reinterpret_cast<const char*>(&seed.channels), 2);
        bytes.append(reinterpret_cast<const char*>(&seed.samples), 4);
        bytes.append(reinterpret_cast<const char*>(&seed.bits), 2);
        bytes += char(seed.interpretation);
        bytes += char(seed.channels);
        for (size_t i = 0; i < size_t(seed.channels) * seed.samples * (seed.bits / 8); ++i)
            bytes += char((i * 37) % 251);
        FILE* file = fopen((folder / ("seed" + std::to_string(++n))).c_str(), "wb");
        if (file == NULL)
            return;
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    ui::SetMessageBoxBackend(&g_silent);
    mvtest::PrepareDicomFuzzArguments(argc, argv, [](const std::string& arg) { SeedCorpus(arg); });
    std::atexit(
        []
        {
            std::error_code error;
            std::filesystem::remove(Output(), error);
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    // The rate as the text of the Decimal String, so that what the file can say reaches the reader.
    const std::string rate = in.Text(16);
    const Uint16 channels = in.Take<Uint16>();
    const Uint32 samples = in.Take<Uint32>();
    const Uint16 bits = in.Take<Uint16>();
    const char* interpretation = kInterpretations[in.Take<uint8_t>() % 6];
    const unsigned definitions = in.Take<uint8_t>() % 17;

    DcmDataset dataset;
    dataset.putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.9.1.2");
    dataset.putAndInsertString(DCM_SOPInstanceUID, "1.2.3.4");
    dataset.putAndInsertString(DCM_Modality, "ECG");
    DcmItem* group = NULL;
    if (dataset.findOrCreateSequenceItem(DCM_WaveformSequence, group, 0).bad() || group == NULL)
        return 0;
    group->putAndInsertString(DCM_MultiplexGroupTimeOffset, "0");
    group->putAndInsertString(DCM_WaveformOriginality, "ORIGINAL");
    group->putAndInsertUint16(DCM_NumberOfWaveformChannels, channels);
    group->putAndInsertUint32(DCM_NumberOfWaveformSamples, samples);
    group->putAndInsertString(DCM_SamplingFrequency, rate.c_str());
    group->putAndInsertUint16(DCM_WaveformBitsAllocated, bits);
    group->putAndInsertString(DCM_WaveformSampleInterpretation, interpretation);
    for (unsigned i = 0; i < definitions; ++i)
    {
        DcmItem* channel = NULL;
        if (group->findOrCreateSequenceItem(DCM_ChannelDefinitionSequence, channel, int(i)).good() && channel)
        {
            channel->putAndInsertUint16(DCM_WaveformBitsStored, bits);
            channel->putAndInsertString(DCM_ChannelSampleSkew, "0");
            channel->putAndInsertString(DCM_ChannelSensitivity, "1");
        }
    }
    if (bits == 16)
        group->putAndInsertUint16Array(DCM_WaveformData, reinterpret_cast<const Uint16*>(in.Rest()),
                                       in.Left() / 2);
    else
        group->putAndInsertUint8Array(DcmTag(DCM_WaveformData, EVR_OB), in.Rest(), in.Left());
    const size_t dataBytes = in.Left();

    EcgWaveForm waveform;
    if (waveform.read(&dataset).bad())
        return 0;
    static const std::filesystem::path output = Output();
    Fclass target;
    if (target.Create(output) != 1)
        return 0;
    std::string reason;
    const bool converted = dicom::ConvertToRecording(waveform, target, reason);
    target.Close();
    if (!converted)
    {
        if (reason.empty())
            abort(); // a failure always says why
        return 0;
    }
    // At 50 Hz, the lowest rate accepted, a sample gives ten records at 500 Hz.
    Fclass back;
    if (!back.OpenForUpdate(output, 1))
        abort();
    if (uint64_t(back.GetRecordCount()) > uint64_t(dataBytes) * 10 + 1)
        abort();
    EcgRecord r;
    for (int32_t i = 1; i <= back.GetRecordCount(); ++i)
        back.GetRecord(r, uint32_t(i));
    return 0;
}
