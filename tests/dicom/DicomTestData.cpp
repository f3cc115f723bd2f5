/*
 * Builds sample and marker records, writes them to recording files, reads them back, and runs
 * shell commands for the DICOM tests. WriteRecording uses fatal assertions, which end only that
 * function, so its caller goes on after a failed write unless it checks for one.
 */
#include "dicom/DicomTestData.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace mvtest
{

EcgRecord Sample(float leadII, float leadI, float leadIII, int16_t code, uint16_t value)
{
    EcgRecord r;
    r.SetChannel(0, leadII);
    r.SetChannel(1, leadI);
    r.SetChannel(2, leadIII);
    r.code = code;
    r.value = value;
    return r;
}

EcgRecord Marker(int16_t code, uint16_t value)
{
    EcgRecord r;
    r.code = code;
    r.value = value;
    return r;
}

void WriteRecording(const std::filesystem::path& path, const std::vector<EcgRecord>& records)
{
    Fclass file;
    ASSERT_EQ(file.Create(path), 1);
    ASSERT_TRUE(file.AppendRecords(records.data(), records.size()));
    ASSERT_TRUE(file.FinishCreate());
}

std::vector<EcgRecord> ReadRecords(const std::filesystem::path& path)
{
    Fclass file;
    std::vector<EcgRecord> out;
    if (!file.OpenForUpdate(path, 1))
        return out;
    EcgRecord r;
    for (int32_t i = 1; i <= file.GetRecordCount(); ++i)
        out.push_back(file.GetRecord(r, uint32_t(i)));
    return out;
}

std::vector<EcgRecord> DeviceLikeRecords(uint32_t n)
{
    std::vector<EcgRecord> records;
    records.reserve(n);
    // The loop ends on the record count because a marker takes a place too: for n = 3000 the
    // marker after i = 2500 makes i = 2998 the last sample.
    for (uint32_t i = 0; records.size() < n; ++i)
    {
        const double t = i / 500.0;
        const float leadII = float(std::round(180 * std::sin(2 * 3.14159 * 1.2 * t) * 10) / 10);
        const float leadI = float(std::round(120 * std::cos(2 * 3.14159 * 1.2 * t) * 10) / 10);
        const float leadIII = leadII - leadI;
        const bool beat = i % 400 == 7;
        records.push_back(Sample(leadII, leadI, leadIII, beat ? 1 : 0, beat ? uint16_t(800) : 0));
        if (i % 5000 == 2500 && records.size() < n)
            records.push_back(Marker(-100, 3));
    }
    return records;
}

int Run(const std::string& command, const std::filesystem::path& output)
{
    std::string line = command;
    if (!output.empty())
        line += " > '" + output.string() + "' 2>&1";
    // The result -1 stands for a shell that did not start or an end by signal; a command the shell
    // cannot find comes back as the shell's own 127.
    const int status = std::system(line.c_str());
    if (status == -1 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::filesystem::path ScriptFolder()
{
    return MV_DICOM_TEST_SCRIPTS;
}

} // namespace mvtest
