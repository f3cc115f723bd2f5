// The state and file operations shared by the recording file and its results companion.
#pragma once

#include "recording/EcgFormat.h"
#include "recording/FileStream.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

// One .ecg-layout file: a create stream for writing a new file, an update stream for reading and
// patching a stored one through a 1000-record window, and the three header blocks in memory.
// Never throws; failures come back as return values and the fixed message boxes.
class CEcgFileCore
{
public:
    // createFailText is the message shown when Create cannot write its file.
    explicit CEcgFileCore(const char* createFailText);
    CEcgFileCore(const CEcgFileCore&) = delete;
    CEcgFileCore& operator=(const CEcgFileCore&) = delete;

    bool Open(const std::filesystem::path& path, int mode, bool import);
    void Close();
    int Create(const std::filesystem::path& path);
    bool FinishCreate();
    int SaveRange(const std::filesystem::path& path, int from, int to);
    bool SaveAll(const std::filesystem::path& path, bool withPatient);
    EcgRecord& GetRecord(EcgRecord& out, uint32_t index)
    {
        // Sequential reading is served from the window without leaving this function; the window
        // only ever holds records of the recording.
        if (index >= m_nWindowStart && index - m_nWindowStart < m_nWindowCount)
        {
            out = EcgRecord::Decode(m_window.data() + (index - m_nWindowStart) * ecg::kRecordSize);
            return out;
        }
        return GetRecordSlow(out, index);
    }
    uint32_t LoadWindow(uint32_t index);
    int PatchCode(uint32_t index, int16_t code, uint16_t value);
    int PatchValue(uint32_t index, float channel3);

    int ReadVersion();
    int WriteHeader(bool withPatient);
    void ClearHeader();
    bool WriteRecordingInfo();
    bool WriteComments();
    bool WriteTrailerBlocks();
    void ReadTrailerBlocks();
    int RewriteHeader();

    int64_t Tell() const { return m_updateStream.Tell(); }
    int Seek(int64_t pos);
    int ReadByte();

    void GetComment(char* dst, int i) const;
    void SetComment(const std::string& text, int i);

    // Appends records to the file being created; false when it is not open or a write failed.
    bool AppendRecords(const EcgRecord* records, size_t n);
    bool AppendRecord(const EcgRecord& r) { return AppendRecords(&r, 1); }
    // Writes the appended records out to the file being created, and with sync forces them to the disk,
    // so that a program that ends unexpectedly leaves them in the file; false when not creating or a
    // write failed.
    bool CommitAppended(bool sync);

    int ExportCsv(const std::filesystem::path& path);
    int ExportRrIntervals(const std::filesystem::path& path, const std::tm& start, bool negateOther,
                          bool intervalsOnly, bool mobileService);
    int ExportNormalRrIntervals(const std::filesystem::path& path);

    // The index is served from the file; false for an index outside 1 .. record count or a failed read.
    bool ReadRecord(uint32_t index, EcgRecord& out);

    int64_t DataOffset() const { return ecg::DataOffset(m_nVersion); }

    int32_t m_nRecordCount = 0;
    mv::CFileStream m_createStream;
    mv::CFileStream m_updateStream;
    int32_t m_nOpenMode = 0;
    // The window's records as stored; each is decoded when it is asked for.
    std::array<unsigned char, ecg::kWindowRecords * ecg::kRecordSize> m_window{};
    uint32_t m_nWindowStart = 0;
    uint32_t m_nWindowCount = 0;
    int32_t m_nVersion = 0;
    PatientInfo m_patientInfo{};
    CommentTable m_comments{};
    RecordingInfo m_recordingInfo{};

private:
    EcgRecord& GetRecordSlow(EcgRecord& out, uint32_t index);
    bool BeginCopy(const std::filesystem::path& path, bool withPatient, const char* failText);
    bool CopyRecords(uint32_t from, uint32_t toExclusive);
    bool WriteHeaderBlocks(bool withPatient);

    const char* m_createFailText;
};
