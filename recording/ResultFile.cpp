// The results companion file.
#include "recording/ResultFile.h"

// Hands nearly every call to m_core, which holds the streams, the header and the records. The
// failure text is given to the core once, here. PathFor is the one method that works without a
// core and can be called before any file is open.
CResultFile::CResultFile() : m_core("Could not open result file !") {}

CResultFile::~CResultFile() = default;

bool CResultFile::OpenForUpdate(const std::filesystem::path& path, int mode)
{
    return m_core.Open(path, mode, false);
}

// Differs from OpenForUpdate only in the last argument given to the core.
bool CResultFile::OpenForImport(const std::filesystem::path& path, int mode)
{
    return m_core.Open(path, mode, true);
}

void CResultFile::Close()
{
    m_core.Close();
}

int CResultFile::Create(const std::filesystem::path& path)
{
    return m_core.Create(path);
}

bool CResultFile::FinishCreate()
{
    return m_core.FinishCreate();
}

int CResultFile::SaveRange(const std::filesystem::path& path, int from, int to)
{
    return m_core.SaveRange(path, from, to);
}

uint32_t CResultFile::LoadWindow(uint32_t index)
{
    return m_core.LoadWindow(index);
}

int CResultFile::PatchCode(uint32_t index, int16_t code, uint16_t value)
{
    return m_core.PatchCode(index, code, value);
}

int CResultFile::PatchValue(uint32_t index, float channel3)
{
    return m_core.PatchValue(index, channel3);
}

std::filesystem::path CResultFile::PathFor(const std::filesystem::path& recording)
{
    std::string s = recording.string();
    // The comparison is case-sensitive and ignores the dot: "a.ecg" gives "a.pda", while "a.ECG"
    // comes back unchanged.
    if (s.size() >= 3 && s.compare(s.size() - 3, 3, "ecg") == 0)
        s.replace(s.size() - 3, 3, "pda");
    return s;
}
