// The .ecg recording file: create, append, finish, reopen, page through, patch and copy.
#pragma once

#include "recording/DataFile.h"
#include "recording/EcgFileCore.h"

#include <ctime>
#include <filesystem>
#include <string>

// One recording file. Live recording creates it and appends records to its create stream; the view
// reopens it for update and reads it through a window of 1000 records; import, export and the
// telemedicine submission copy it and rewrite its header blocks. Never throws.
class Fclass : public CDataFile
{
public:
    Fclass();
    ~Fclass() override;
    Fclass(const Fclass&) = delete;
    Fclass& operator=(const Fclass&) = delete;

    // mode must be 1; any other mode closes and gives false.
    virtual bool OpenForUpdate(const std::filesystem::path& path, int mode);
    // Read-only; a file with nothing after its data offset shows "Import File empty".
    virtual bool OpenForImport(const std::filesystem::path& path, int mode);
    virtual void Close();
    // 1, or 0 after "Could not open file !"; records are then appended at 110000.
    virtual int Create(const std::filesystem::path& path);
    // Writes the recording block and comment table, clears them and closes the new file; false when
    // no file was being created or a write failed.
    virtual bool FinishCreate();
    // Records from .. to - 1 into a new file (the pair is swapped when from > to); 0 when the range is
    // longer than the recording or the new file could not be written.
    virtual int SaveRange(const std::filesystem::path& path, int from, int to);
    // Index 1 .. record count; any other index yields an all-zero record and reads nothing.
    virtual EcgRecord& GetRecord(EcgRecord& out, uint32_t index) { return m_core.GetRecord(out, index); }
    virtual uint32_t LoadWindow(uint32_t index);
    // 0, or -1 when no file is open for update, the index is outside the recording or the write failed.
    virtual int PatchCode(uint32_t index, int16_t code, uint16_t value);
    virtual int PatchValue(uint32_t index, float channel3);

    int ReadVersion() { return m_core.ReadVersion(); }
    int WriteHeader(bool withPatient) { return m_core.WriteHeader(withPatient); }
    bool SaveAll(const std::filesystem::path& path, bool withPatient)
    {
        return m_core.SaveAll(path, withPatient);
    }
    void ClearHeader() { m_core.ClearHeader(); }
    // The blocks are written only where the file's version has them: the recording block and the
    // header from version 1, the comment table in version 2; false or 0 otherwise. RewriteHeader
    // writes the magic with the file's own version and the patient block at the position.
    bool WriteRecordingInfo() { return m_core.WriteRecordingInfo(); }
    int RewriteHeader() { return m_core.RewriteHeader(); }
    bool WriteComments() { return m_core.WriteComments(); }
    bool WriteTrailerBlocks() { return m_core.WriteTrailerBlocks(); }
    void ReadTrailerBlocks() { m_core.ReadTrailerBlocks(); }
    int64_t Tell() const { return m_core.Tell(); }
    int Seek(int64_t pos) { return m_core.Seek(pos); }
    int ReadByte() { return m_core.ReadByte(); }
    // dst holds at least 451 bytes; i outside 0 .. 198 gives an empty text.
    void GetComment(char* dst, int i) const { m_core.GetComment(dst, i); }
    void SetComment(const std::string& text, int i) { m_core.SetComment(text, i); }

    // Appending to the file being created, for live recording and the converters.
    bool AppendRecords(const EcgRecord* records, size_t n) { return m_core.AppendRecords(records, n); }
    bool AppendRecord(const EcgRecord& r) { return m_core.AppendRecord(r); }
    bool CommitAppended(bool sync) { return m_core.CommitAppended(sync); }
    mv::CFileStream& CreateStream() { return m_core.m_createStream; }
    mv::CFileStream& UpdateStream() { return m_core.m_updateStream; }

    int WriteFromDataTable(const std::filesystem::path& path);
    int ExportCsv(const std::filesystem::path& path) { return m_core.ExportCsv(path); }
    // start is the recording's local date and time; the MobileService setting selects the speed column.
    int ExportRrIntervals(const std::filesystem::path& path, const std::tm& start, bool negateOther,
                          bool intervalsOnly);

    int32_t GetRecordCount() const { return m_core.m_nRecordCount; }
    int32_t GetVersion() const { return m_core.m_nVersion; }
    int32_t GetOpenMode() const { return m_core.m_nOpenMode; }
    uint32_t GetWindowStart() const { return m_core.m_nWindowStart; }
    uint32_t GetWindowCount() const { return m_core.m_nWindowCount; }
    bool IsOpen() const { return m_core.m_updateStream.IsOpen(); }
    bool IsCreating() const { return m_core.m_createStream.IsOpen(); }

    PatientInfo& GetPatientInfo() { return m_core.m_patientInfo; }
    RecordingInfo& GetRecordingInfo() { return m_core.m_recordingInfo; }
    CommentTable& GetComments() { return m_core.m_comments; }

private:
    CEcgFileCore m_core;
};
