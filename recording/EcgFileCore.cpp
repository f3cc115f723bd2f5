// Creating, reading, paging, patching and copying .ecg-layout files.
#include "recording/EcgFileCore.h"

#include "platform/Locale.h"

#include "platform/LogFile.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{

// Moves ECG recordings between .ecg-layout files and memory through two streams. Open reads
// version, record count and header blocks through the update stream; record reads then go through
// a window of raw bytes that LoadWindow refills, and the patch methods change file and window
// together. A new file takes the other route: Create or BeginCopy writes the header, AppendRecords
// adds records behind it, and FinishCreate writes the trailer blocks a second time, syncs and
// closes. Both routes share the comment table, recording block and patient block held in memory.
// Exporters walk the records by index and write text.
constexpr unsigned char kMagic[ecg::kMagicSize] = {0xAA, 0xAA, 0xAA, 0xAA, 0x55,
                                                   0x55, 0x55, 0x55, 0x00, 0x02};
constexpr const char* kCopyFailText = "Could not open file !";
constexpr const char* kExportFailText = "Could not Create destination file !";
// Records encoded on the stack per write while appending or copying.
constexpr size_t kAppendChunk = 256;

} // namespace

// Only the pointer to the text is kept, so the caller's string must live as long as this object.
CEcgFileCore::CEcgFileCore(const char* createFailText) : m_createFailText(createFailText)
{
    ClearHeader();
}

void CEcgFileCore::ClearHeader()
{
    // The whole entry is cleared, so that nothing of an earlier file reaches a new one.
    for (CommentEntry& e : m_comments)
    {
        e.number = 0;
        std::memset(e.text, 0, sizeof e.text);
    }
    m_recordingInfo.Clear();
}

bool CEcgFileCore::Open(const std::filesystem::path& path, int mode, bool import)
{
    // The window is emptied before anything can fail, so GetRecord cannot serve records of the
    // file opened before.
    m_nWindowStart = 0;
    m_nWindowCount = 0;
    m_nRecordCount = 0;
    if (m_updateStream.IsOpen())
        m_updateStream.Close();
    m_updateStream.ClearError();
    m_nOpenMode = mode;
    if (mode != 1)
    {
        m_nVersion = 0;
        return false;
    }
    if (!m_updateStream.Open(path, import ? mv::CFileStream::Mode::Read : mv::CFileStream::Mode::ReadWrite))
    {
        m_updateStream.Close();
        m_nOpenMode = 0;
        return false;
    }
    // The version has to be known first: DataOffset depends on it, and both the record count and
    // the import check rest on that offset.
    m_nVersion = ReadVersion();
    int64_t length = m_updateStream.Length();
    if (length < 0)
    {
        m_updateStream.Close();
        m_nOpenMode = 0;
        return false;
    }
    int64_t count = ecg::RecordCountFor(length, m_nVersion);
    // Record indices and the count are 32-bit, so a larger file is refused here instead of being
    // cut by the cast below.
    if (count > std::numeric_limits<int32_t>::max())
    {
        mv::AppLog(0, "Recording file too large: " + path.string());
        m_updateStream.Close();
        m_nOpenMode = 0;
        return false;
    }
    if (import && length <= DataOffset())
    {
        m_updateStream.Close();
        m_nOpenMode = 0;
        ui::AfxMessageBox("Import File empty");
        return false;
    }
    m_nRecordCount = static_cast<int32_t>(count);
    if (m_nVersion > 0)
    {
        // Bytes missing from a truncated header read as zero, as the gaps do.
        std::array<unsigned char, ecg::kPatientInfoSize> block{};
        m_updateStream.Seek(ecg::kPatientInfoOffset);
        m_updateStream.Read(block.data(), block.size());
        m_patientInfo = PatientInfo::Decode(block.data());
        ReadTrailerBlocks();
    }
    m_updateStream.ClearError();
    m_updateStream.Seek(DataOffset());
    return true;
}

void CEcgFileCore::Close()
{
    ClearHeader();
    if (m_nOpenMode == 1 && m_updateStream.IsOpen() && !m_updateStream.Close())
        mv::AppLog(0, "Recording file: a write failed before closing");
    m_nOpenMode = 0;
    m_updateStream.ClearError();
}

int CEcgFileCore::ReadVersion()
{
    if (!m_updateStream.IsOpen())
        return 0;
    unsigned char head[ecg::kMagicSize]{};
    m_updateStream.Seek(0);
    size_t n = m_updateStream.Read(head, sizeof head);
    m_updateStream.ClearError();
    return ecg::DetectVersion(head, n);
}

void CEcgFileCore::ReadTrailerBlocks()
{
    // Clearing first gives a version-1 file an empty comment table and a header-less file both
    // blocks empty, instead of what was in memory before.
    ClearHeader();
    if (m_nVersion >= 1)
    {
        std::array<unsigned char, ecg::kRecordingInfoSize> block{};
        m_updateStream.Seek(ecg::kRecordingInfoOffset);
        m_updateStream.Read(block.data(), block.size());
        m_updateStream.ClearError();
        m_recordingInfo = RecordingInfo::Decode(block.data());
    }
    if (m_nVersion == 2)
    {
        std::vector<unsigned char> table(ecg::kCommentTableSize, 0);
        m_updateStream.Seek(ecg::kCommentTableOffset);
        m_updateStream.Read(table.data(), table.size());
        m_updateStream.ClearError();
        ecg::DecodeComments(table.data(), m_comments);
        m_updateStream.Seek(ecg::kDataOffsetV2);
    }
}

bool CEcgFileCore::WriteHeaderBlocks(bool withPatient)
{
    std::array<unsigned char, ecg::kMagicSize + ecg::kPatientInfoSize> head{};
    std::memcpy(head.data(), kMagic, sizeof kMagic);
    if (withPatient)
        m_patientInfo.Encode(head.data() + ecg::kMagicSize);
    m_createStream.Seek(0);
    m_createStream.Write(head.data(), head.size());
    return WriteTrailerBlocks();
}

int CEcgFileCore::WriteHeader(bool withPatient)
{
    if (m_createStream.IsOpen())
        WriteHeaderBlocks(withPatient);
    // The result is 1 whatever happened. A failed write stays on the stream, where AppendRecords
    // and FinishCreate meet it.
    return 1;
}

bool CEcgFileCore::WriteTrailerBlocks()
{
    if (!m_createStream.IsOpen())
        return false;
    std::array<unsigned char, ecg::kRecordingInfoSize> info{};
    m_recordingInfo.Encode(info.data());
    m_createStream.Seek(ecg::kRecordingInfoOffset);
    m_createStream.Write(info.data(), info.size());
    std::vector<unsigned char> table(ecg::kCommentTableSize);
    ecg::EncodeComments(m_comments, table.data());
    m_createStream.Seek(ecg::kCommentTableOffset);
    m_createStream.Write(table.data(), table.size());
    // The stream ends up at the first record. After the header that is where appending starts;
    // once records have been appended, another append after this call would overwrite them from
    // the start, so FinishCreate closes the stream next.
    m_createStream.Seek(ecg::kDataOffsetV2);
    return !m_createStream.Failed();
}

int CEcgFileCore::Create(const std::filesystem::path& path)
{
    if (m_createStream.IsOpen())
        m_createStream.Close();
    m_createStream.ClearError();
    if (!m_createStream.Open(path, mv::CFileStream::Mode::CreateTruncate))
    {
        ui::AfxMessageBox(m_createFailText);
        return 0;
    }
    // The header goes out ahead of any record and reserves its space; FinishCreate overwrites the
    // recording block and comments with their final contents.
    WriteHeader(false);
    return 1;
}

bool CEcgFileCore::FinishCreate()
{
    bool wasOpen = m_createStream.IsOpen();
    bool ok = WriteTrailerBlocks();
    // The blocks are shared with an opened source, so after a copy they are empty until
    // ReadTrailerBlocks loads them again.
    ClearHeader();
    // A finished recording is forced to the disk before anyone relies on it.
    ok = m_createStream.Close(true) && ok;
    m_createStream.ClearError();
    if (wasOpen && !ok)
        mv::AppLog(0, "Recording file: writing the new file failed");
    return wasOpen && ok;
}

bool CEcgFileCore::AppendRecords(const EcgRecord* records, size_t n)
{
    if (!m_createStream.IsOpen() || m_createStream.Failed())
        return false;
    unsigned char buf[kAppendChunk * ecg::kRecordSize];
    while (n > 0)
    {
        size_t take = std::min(n, kAppendChunk);
        EncodeRecords(records, buf, take);
        if (!m_createStream.Write(buf, take * ecg::kRecordSize))
            return false;
        records += take;
        n -= take;
    }
    return true;
}

bool CEcgFileCore::CommitAppended(bool sync)
{
    if (!m_createStream.IsOpen() || m_createStream.Failed())
        return false;
    return sync ? m_createStream.Sync() : m_createStream.Flush();
}

bool CEcgFileCore::BeginCopy(const std::filesystem::path& path, bool withPatient, const char* failText)
{
    // Opening the source itself for writing would empty it before a record is read.
    if (m_updateStream.IsFile(path))
    {
        mv::AppLog(1, "Recording file: a copy onto its own source was refused: " + path.string());
        ui::AfxMessageBox(failText);
        return false;
    }
    if (m_createStream.IsOpen())
        m_createStream.Close();
    m_createStream.ClearError();
    if (!m_createStream.Open(path, mv::CFileStream::Mode::CreateTruncate))
    {
        ui::AfxMessageBox(failText);
        return false;
    }
    WriteHeaderBlocks(withPatient);
    return true;
}

bool CEcgFileCore::CopyRecords(uint32_t from, uint32_t toExclusive)
{
    EcgRecord chunk[kAppendChunk];
    size_t held = 0;
    for (uint32_t i = from; i < toExclusive; ++i)
    {
        // ReadRecord is used because it reports a failure; GetRecord would hand back a default
        // record, and the copy would look complete.
        if (!ReadRecord(i, chunk[held]))
            return false;
        if (++held == kAppendChunk)
        {
            if (!AppendRecords(chunk, held))
                return false;
            held = 0;
        }
    }
    return AppendRecords(chunk, held);
}

// Copies the records from one index up to but not including the other, with the patient block
// zeroed; returns 1 on success and 0 otherwise.
int CEcgFileCore::SaveRange(const std::filesystem::path& path, int from, int to)
{
    if (!BeginCopy(path, false, kCopyFailText))
        return 0;
    if (from > to)
        std::swap(from, to);
    // The difference is taken in 64 bits, as two ints far apart would overflow. A span longer than
    // the recording is refused, which leaves a finished file without records.
    if (static_cast<int64_t>(to) - from > m_nRecordCount)
    {
        FinishCreate();
        return 0;
    }
    // Indices outside the recording are left out rather than read from beyond its records.
    int64_t first = std::max<int64_t>(from, 1);
    // With 10 records, from 8 and to 15 give first 8 and end 11, so 8, 9 and 10 are copied. When
    // nothing remains, as with two equal indices, the header alone counts as success.
    int64_t end = std::min<int64_t>(to, static_cast<int64_t>(m_nRecordCount) + 1);
    bool ok = first >= end || CopyRecords(static_cast<uint32_t>(first), static_cast<uint32_t>(end));
    // FinishCreate stands first so that it runs after a failed copy too; otherwise the stream
    // would stay open.
    ok = FinishCreate() && ok;
    return ok ? 1 : 0;
}

bool CEcgFileCore::SaveAll(const std::filesystem::path& path, bool withPatient)
{
    if (!BeginCopy(path, withPatient, kCopyFailText))
        return false;
    bool ok = CopyRecords(1, static_cast<uint32_t>(m_nRecordCount) + 1);
    return FinishCreate() && ok;
}

uint32_t CEcgFileCore::LoadWindow(uint32_t index)
{
    m_nWindowStart = index;
    m_nWindowCount = 0;
    if (!m_updateStream.IsOpen() || index < 1 || index > static_cast<uint32_t>(m_nRecordCount))
        return 0;
    // Near the end the window is shorter: with 2500 records, index 2001 gives the smaller of 1000
    // and 500.
    uint32_t n = std::min<uint32_t>(ecg::kWindowRecords, static_cast<uint32_t>(m_nRecordCount) - index + 1);
    // Indices count from 1, so record 1 lies exactly at the data offset.
    m_updateStream.Seek(DataOffset() +
                        static_cast<int64_t>(index - 1) * static_cast<int64_t>(ecg::kRecordSize));
    size_t got = m_updateStream.Read(m_window.data(), n * ecg::kRecordSize) / ecg::kRecordSize;
    // A file that shrank since it was opened yields fewer records; the stream stays usable.
    m_updateStream.ClearError();
    m_nWindowCount = static_cast<uint32_t>(got);
    return m_nWindowCount;
}

bool CEcgFileCore::ReadRecord(uint32_t index, EcgRecord& out)
{
    if (index < 1 || index > static_cast<uint32_t>(m_nRecordCount))
        return false;
    // The comparison with the start comes first, because the unsigned subtraction would wrap for a
    // smaller index. For start 1001 and count 1000, index 2000 is a hit and 2001 is not.
    if (index < m_nWindowStart || index - m_nWindowStart >= m_nWindowCount)
        m_nWindowCount = LoadWindow(index);
    if (index < m_nWindowStart || index - m_nWindowStart >= m_nWindowCount)
        return false;
    out = EcgRecord::Decode(m_window.data() + (index - m_nWindowStart) * ecg::kRecordSize);
    return true;
}

EcgRecord& CEcgFileCore::GetRecordSlow(EcgRecord& out, uint32_t index)
{
    if (!ReadRecord(index, out))
        out = EcgRecord{};
    return out;
}

int CEcgFileCore::PatchCode(uint32_t index, int16_t code, uint16_t value)
{
    if (!m_updateStream.IsOpen() || index < 1 || index > static_cast<uint32_t>(m_nRecordCount))
        return -1;
    unsigned char bytes[ecg::kRecordSize];
    EcgRecord r;
    r.code = code;
    r.value = value;
    r.Encode(bytes);
    // Code and value are the last 4 of a record's 16 bytes. For index 3 the write goes to 2 * 16 +
    // 12 = 44 bytes past the data offset.
    m_updateStream.Seek(DataOffset() + static_cast<int64_t>(index - 1) * 16 + 12);
    if (!m_updateStream.Write(bytes + 12, 4) || !m_updateStream.Flush())
        return -1;
    // The window holds a copy of the bytes, so a record inside it is changed too; otherwise
    // GetRecord would go on returning the old one until the next load.
    if (index >= m_nWindowStart && index - m_nWindowStart < m_nWindowCount)
        std::memcpy(m_window.data() + (index - m_nWindowStart) * ecg::kRecordSize + 12, bytes + 12, 4);
    return 0;
}

int CEcgFileCore::PatchValue(uint32_t index, float channel3)
{
    if (!m_updateStream.IsOpen() || index < 1 || index > static_cast<uint32_t>(m_nRecordCount))
        return -1;
    unsigned char bytes[ecg::kRecordSize];
    EcgRecord r;
    r.SetChannel(2, channel3);
    r.Encode(bytes);
    m_updateStream.Seek(DataOffset() + static_cast<int64_t>(index - 1) * 16 + 8);
    if (!m_updateStream.Write(bytes + 8, 8) || !m_updateStream.Flush())
        return -1;
    if (index >= m_nWindowStart && index - m_nWindowStart < m_nWindowCount)
        std::memcpy(m_window.data() + (index - m_nWindowStart) * ecg::kRecordSize + 8, bytes + 8, 8);
    return 0;
}

bool CEcgFileCore::WriteRecordingInfo()
{
    // A header-less file (version 0) has records where the block would go.
    if (!m_updateStream.IsOpen() || m_nVersion < 1)
        return false;
    std::array<unsigned char, ecg::kRecordingInfoSize> info{};
    m_recordingInfo.Encode(info.data());
    m_updateStream.Seek(ecg::kRecordingInfoOffset);
    return m_updateStream.Write(info.data(), info.size()) && m_updateStream.Flush();
}

bool CEcgFileCore::WriteComments()
{
    // Only version 2 has a comment table; in a version-1 file records lie there.
    if (!m_updateStream.IsOpen() || m_nVersion != 2)
        return false;
    std::vector<unsigned char> table(ecg::kCommentTableSize);
    ecg::EncodeComments(m_comments, table.data());
    m_updateStream.Seek(ecg::kCommentTableOffset);
    return m_updateStream.Write(table.data(), table.size()) && m_updateStream.Flush();
}

int CEcgFileCore::RewriteHeader()
{
    if (m_updateStream.IsOpen())
    {
        // The file keeps its version: a version-1 file's records begin at 1000, and a header-less
        // file has no patient block to rewrite.
        if (m_nVersion < 1)
            return 0;
        std::array<unsigned char, ecg::kMagicSize + ecg::kPatientInfoSize> head{};
        std::memcpy(head.data(), kMagic, sizeof kMagic);
        // The last magic byte is the version. Left at the 2 from kMagic, a version-1 file would
        // next be opened with the wrong data offset and its first records taken for comments.
        head[ecg::kMagicSize - 1] = static_cast<unsigned char>(m_nVersion);
        m_patientInfo.Encode(head.data() + ecg::kMagicSize);
        if (!m_updateStream.Write(head.data(), head.size()))
            return 0;
    }
    return 1;
}

int CEcgFileCore::Seek(int64_t pos)
{
    m_updateStream.Seek(pos);
    return 0;
}

int CEcgFileCore::ReadByte()
{
    if (!m_updateStream.IsOpen())
        return -1;
    int b = m_updateStream.ReadByte();
    if (b < 0)
        m_updateStream.ClearError();
    return b;
}

void CEcgFileCore::GetComment(char* dst, int i) const
{
    // Entry 0 holds a number rather than a comment, so i = 0 means entry 1 and the last valid i is
    // kCommentEntries - 2.
    if (i < 0 || i > ecg::kCommentEntries - 2)
    {
        dst[0] = '\0';
        return;
    }
    const CommentEntry& e = m_comments[static_cast<size_t>(i + 1)];
    // The stored text may lack a terminator, so the search is bounded. dst must have room for
    // kCommentMaxText characters plus the zero.
    size_t n = ::strnlen(e.text, ecg::kCommentMaxText);
    std::memcpy(dst, e.text, n);
    dst[n] = '\0';
}

void CEcgFileCore::SetComment(const std::string& text, int i)
{
    // A text that is too long is ignored as a whole, not shortened, and the entry keeps its old
    // content.
    if (text.size() > ecg::kCommentMaxText || i < 0 || i > ecg::kCommentEntries - 2)
        return;
    ecg::SetFieldText(m_comments[static_cast<size_t>(i + 1)].text, ecg::kCommentMaxText + 1, text);
    // Records the 1-based number of the comment set last, not the highest one: setting i = 4 and
    // then i = 1 leaves 2. Nothing reaches a file until WriteComments or WriteTrailerBlocks runs.
    m_comments[0].number = i + 1;
}

namespace
{

// Text lines gathered and written through one create stream.
class TextOut
{
public:
    bool Open(const std::filesystem::path& path)
    {
        return m_stream.Open(path, mv::CFileStream::Mode::CreateTruncate);
    }
    void Line(const std::string& s)
    {
        m_stream.Write(s.data(), s.size());
        m_stream.Write("\n", 1);
    }
    bool Close() { return m_stream.Close(); }

private:
    mv::CFileStream m_stream;
};

std::string Format(const char* fmt, auto... args)
{
    char buf[160];
    int n = std::snprintf(buf, sizeof buf, fmt, args...);
    // snprintf returns the length the full text would have had, so a result of 200 is limited to
    // the 159 characters that fit, and an error gives an empty string.
    return std::string(buf, n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1));
}

std::string ChannelText(const EcgRecord& r, int i)
{
    return r.code >= 0 ? mv::FormatC("%g", static_cast<double>(r.Channel(i))) : Format("%d", r.ChannelInt(i));
}

} // namespace

int CEcgFileCore::ExportCsv(const std::filesystem::path& path)
{
    TextOut out;
    if (!out.Open(path))
    {
        ui::AfxMessageBox(kExportFailText);
        return 0;
    }
    out.Line("Counter;Channel1;Channel2;Channel3;RateB2B");
    EcgRecord r;
    for (uint32_t i = 1; i <= static_cast<uint32_t>(m_nRecordCount); ++i)
    {
        GetRecord(r, i);
        // The last column shows the code as unsigned, so -3 appears as 65533.
        out.Line(std::to_string(i) + ";" + ChannelText(r, 0) + ";" + ChannelText(r, 1) + ";" +
                 ChannelText(r, 2) + ";" + std::to_string(static_cast<uint16_t>(r.code)));
    }
    return out.Close() ? 1 : 0;
}

int CEcgFileCore::ExportRrIntervals(const std::filesystem::path& path, const std::tm& start, bool negateOther,
                                    bool intervalsOnly, bool mobileService)
{
    TextOut out;
    if (!out.Open(path))
    {
        ui::AfxMessageBox(kExportFailText);
        return 0;
    }
    const int64_t startMs =
        (static_cast<int64_t>(start.tm_hour) * 3600 + start.tm_min * 60 + start.tm_sec) * 1000;
    bool skipNext = false;
    int speed = -1;
    EcgRecord r;
    for (uint32_t i = 1; i <= static_cast<uint32_t>(m_nRecordCount); ++i)
    {
        GetRecord(r, i);
        // One or more of these codes in a row suppress just the next beat.
        if (r.code <= -1 && r.code >= -99)
        {
            skipNext = true;
            continue;
        }
        if (r.code == ecg::CODE_STATUS)
        {
            // Kept for the next beat that is written, so it survives a suppressed one; -1 stands
            // for no status record since the last line.
            speed = r.value;
            continue;
        }
        if (!ecg::IsBeatCode(r.code))
            continue;
        if (skipNext)
        {
            skipNext = false;
            continue;
        }
        int value = r.value;
        int written = (negateOther && r.code != ecg::CODE_NORMAL_BEAT) ? -value : value;
        // Each record counts 2 ms, wrapped at midnight: a start of 23:59:59 and record 1000 give
        // 86401000 % 86400000 = 1000, which is 00:00:01.
        int64_t ms = (startMs + static_cast<int64_t>(i) * 2) % (24 * 3600 * 1000);
        std::string time = Format("%02d:%02d:%02d", static_cast<int>(ms / 3600000),
                                  static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60));
        // The last form adds the rate per minute, 800 giving 60000 / 800 = 75; a value of 0 gives
        // 0 instead of dividing by it.
        if (intervalsOnly)
            out.Line(std::to_string(written));
        else if (mobileService)
            out.Line(std::to_string(written) + " " + std::to_string(speed) + " " + time);
        else
            out.Line(std::to_string(written) + " " + time + " " +
                     std::to_string(value > 0 ? 60000 / value : 0));
        speed = -1;
    }
    return out.Close() ? 1 : 0;
}

int CEcgFileCore::ExportNormalRrIntervals(const std::filesystem::path& path)
{
    TextOut out;
    if (!out.Open(path))
    {
        ui::AfxMessageBox(kExportFailText);
        return 0;
    }
    out.Line("Counter;Channel1;Channel2;Channel3;RateB2B");
    // Starting with true leaves out the first normal beat as well as the first after each negative
    // code. Normal beats of 800 and 810, a negative code, then 790 and 805 yield just 810 and 805.
    bool skipNext = true;
    EcgRecord r;
    for (uint32_t i = 1; i <= static_cast<uint32_t>(m_nRecordCount); ++i)
    {
        GetRecord(r, i);
        if (r.code < 0)
            skipNext = true;
        else if (r.code == ecg::CODE_NORMAL_BEAT)
        {
            if (!skipNext)
                out.Line(std::to_string(r.value));
            skipNext = false;
        }
    }
    return out.Close() ? 1 : 0;
}
