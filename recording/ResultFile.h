// The analysis-results companion of a recording: the same layout under the extension "pda".
#pragma once

#include "recording/EcgFileCore.h"

#include <filesystem>

// Opened for update beside a shown recording; a missing companion is normal and opens silently false.
class CResultFile
{
public:
    CResultFile();
    virtual ~CResultFile();
    CResultFile(const CResultFile&) = delete;
    CResultFile& operator=(const CResultFile&) = delete;

    virtual bool OpenForUpdate(const std::filesystem::path& path, int mode);
    virtual bool OpenForImport(const std::filesystem::path& path, int mode);
    virtual void Close();
    // 1, or 0 after "Could not open result file !".
    virtual int Create(const std::filesystem::path& path);
    virtual bool FinishCreate();
    virtual int SaveRange(const std::filesystem::path& path, int from, int to);
    virtual EcgRecord& GetRecord(EcgRecord& out, uint32_t index) { return m_core.GetRecord(out, index); }
    virtual uint32_t LoadWindow(uint32_t index);
    virtual int PatchCode(uint32_t index, int16_t code, uint16_t value);
    virtual int PatchValue(uint32_t index, float channel3);

    bool SaveAll(const std::filesystem::path& path, bool withPatient)
    {
        return m_core.SaveAll(path, withPatient);
    }
    int ReadVersion() { return m_core.ReadVersion(); }
    int WriteHeader(bool withPatient) { return m_core.WriteHeader(withPatient); }
    void ClearHeader() { m_core.ClearHeader(); }
    bool WriteRecordingInfo() { return m_core.WriteRecordingInfo(); }
    bool WriteTrailerBlocks() { return m_core.WriteTrailerBlocks(); }
    void ReadTrailerBlocks() { m_core.ReadTrailerBlocks(); }
    int ExportCsv(const std::filesystem::path& path) { return m_core.ExportCsv(path); }
    // The RR interval of every normal beat that follows a normal beat without a marker between.
    int ExportRrIntervals(const std::filesystem::path& path) { return m_core.ExportNormalRrIntervals(path); }

    bool AppendRecords(const EcgRecord* records, size_t n) { return m_core.AppendRecords(records, n); }
    mv::CFileStream& CreateStream() { return m_core.m_createStream; }
    mv::CFileStream& UpdateStream() { return m_core.m_updateStream; }

    int32_t GetRecordCount() const { return m_core.m_nRecordCount; }
    int32_t GetVersion() const { return m_core.m_nVersion; }
    bool IsOpen() const { return m_core.m_updateStream.IsOpen(); }
    PatientInfo& GetPatientInfo() { return m_core.m_patientInfo; }
    RecordingInfo& GetRecordingInfo() { return m_core.m_recordingInfo; }
    CommentTable& GetComments() { return m_core.m_comments; }

    // The recording's path with the trailing "ecg" of its extension replaced by "pda".
    static std::filesystem::path PathFor(const std::filesystem::path& recording);

private:
    CEcgFileCore m_core;
};
