// Field-by-field little-endian coding of the .ecg blocks and records.
#include "recording/EcgFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace ecg
{

namespace
{

// Copies a fixed field and moves the cursor past it.
template <size_t N> void PutBytes(unsigned char*& p, const char (&f)[N])
{
    // p is taken by reference, so each call leaves the cursor at the next field; N comes from the
    // array itself, and no terminator is added.
    std::memcpy(p, f, N);
    p += N;
}
template <size_t N> void PutBytes(unsigned char*& p, const unsigned char (&f)[N])
{
    std::memcpy(p, f, N);
    p += N;
}
template <size_t N> void GetBytes(const unsigned char*& p, char (&f)[N])
{
    std::memcpy(f, p, N);
    p += N;
}
template <size_t N> void GetBytes(const unsigned char*& p, unsigned char (&f)[N])
{
    std::memcpy(f, p, N);
    p += N;
}

} // namespace

int64_t DataOffset(int version)
{
    switch (version)
    {
    case 1:
        return kDataOffsetV1;
    case 2:
        return kDataOffsetV2;
    default:
        // Version 0 and any unknown value count as header-less.
        return kDataOffsetV0;
    }
}

int DetectVersion(const unsigned char* bytes, size_t n)
{
    static constexpr unsigned char magic[9] = {0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55, 0x00};
    // Too few bytes to hold the magic and version make a version 0 file, without reading past n.
    if (n < static_cast<size_t>(kMagicSize))
        return 0;
    for (size_t i = 0; i < sizeof magic; ++i)
    {
        if (bytes[i] != magic[i])
            return 0;
    }
    // The byte after the nine fixed ones is the version. Only 1 and 2 are known; a 3 there gives
    // 0, so the whole file is then read as records.
    return bytes[9] == 1 || bytes[9] == 2 ? bytes[9] : 0;
}

int64_t RecordCountFor(int64_t fileLength, int version)
{
    int64_t offset = DataOffset(version);
    if (fileLength <= offset)
        return 0;
    // The division drops a partial last record: a version-1 file of 1165 bytes has 165 past its
    // offset of 1000, which gives 10 records of 16 bytes.
    return (fileLength - offset) / static_cast<int64_t>(kRecordSize);
}

bool IsBeatCode(int code)
{
    return code == CODE_NORMAL_BEAT || code == CODE_BEAT_5 || code == CODE_BEAT_6 || code == CODE_BEAT_8 ||
           code == CODE_BEAT_10 || code == CODE_BEAT_13;
}

void SetFieldText(char* field, size_t width, std::string_view text)
{
    if (width == 0)
        return;
    // One byte is kept for the terminator: a width of 8 takes at most 7 characters of a longer
    // text.
    size_t n = std::min(text.size(), width - 1);
    std::memcpy(field, text.data(), n);
    // Zeroing the whole rest, not just one byte, keeps the tail of a longer earlier text out of
    // the file.
    std::memset(field + n, 0, width - n);
}

std::string FieldText(const char* field, size_t width)
{
    // A field filled to its last byte has no terminator; memchr then finds nothing and the full
    // width is returned.
    const char* end = static_cast<const char*>(std::memchr(field, 0, width));
    return std::string(field, end ? static_cast<size_t>(end - field) : width);
}

void EncodeComments(const CommentTable& table, unsigned char* out)
{
    for (const CommentEntry& e : table)
    {
        // Each entry is the number in 4 bytes followed by its text; out needs room for all entries
        // of the table.
        Put32(out, static_cast<uint32_t>(e.number));
        std::memcpy(out + 4, e.text, kCommentTextSize);
        out += kCommentEntrySize;
    }
}

void DecodeComments(const unsigned char* in, CommentTable& table)
{
    for (CommentEntry& e : table)
    {
        e.number = static_cast<int32_t>(Get32(in));
        std::memcpy(e.text, in + 4, kCommentTextSize);
        in += kCommentEntrySize;
    }
}

} // namespace ecg

void DecodeRecords(const unsigned char* in, EcgRecord* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = EcgRecord::Decode(in + i * ecg::kRecordSize);
}

void EncodeRecords(const EcgRecord* in, unsigned char* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        in[i].Encode(out + i * ecg::kRecordSize);
}

void PatientInfo::Encode(unsigned char* out) const
{
    // The order of these calls is the layout of the block on disk. Decode reads the same order, so
    // the two must change together, and a moved field makes stored files decode wrongly.
    unsigned char* p = out;
    ecg::PutBytes(p, pname);
    ecg::PutBytes(p, pbirthdate);
    ecg::PutBytes(p, pgender);
    ecg::PutBytes(p, pspecies);
    ecg::PutBytes(p, olastname);
    ecg::PutBytes(p, ofirstname);
    ecg::PutBytes(p, ostreet);
    ecg::PutBytes(p, ozipcode);
    ecg::PutBytes(p, ocity);
    ecg::PutBytes(p, ocountry);
    ecg::PutBytes(p, oremark);
    ecg::PutBytes(p, dcmpid);
}

PatientInfo PatientInfo::Decode(const unsigned char* in)
{
    PatientInfo b;
    const unsigned char* p = in;
    ecg::GetBytes(p, b.pname);
    ecg::GetBytes(p, b.pbirthdate);
    ecg::GetBytes(p, b.pgender);
    ecg::GetBytes(p, b.pspecies);
    ecg::GetBytes(p, b.olastname);
    ecg::GetBytes(p, b.ofirstname);
    ecg::GetBytes(p, b.ostreet);
    ecg::GetBytes(p, b.ozipcode);
    ecg::GetBytes(p, b.ocity);
    ecg::GetBytes(p, b.ocountry);
    ecg::GetBytes(p, b.oremark);
    ecg::GetBytes(p, b.dcmpid);
    return b;
}

void RecordingInfo::Clear()
{
    std::memset(reserved0, 0, sizeof reserved0);
    // A cleared block has mode 1, not 0, so it differs from a zero-filled one.
    ecgMode = 1;
    recalculated = 0;
    reserved25 = 0;
    recalcMark = 0;
    std::memset(reserved27, 0, sizeof reserved27);
    std::memset(date, 0, sizeof date);
    std::memset(time, 0, sizeof time);
    uploadDone = 0;
    std::memset(reserved66, 0, sizeof reserved66);
}

void RecordingInfo::Encode(unsigned char* out) const
{
    unsigned char* p = out;
    ecg::PutBytes(p, reserved0);
    // Fields are written one by one, so padding and byte order of the machine do not reach the
    // file. Put32 does not move the cursor, hence the separate step.
    ecg::Put32(p, static_cast<uint32_t>(ecgMode));
    p += 4;
    *p++ = recalculated;
    *p++ = reserved25;
    *p++ = recalcMark;
    ecg::PutBytes(p, reserved27);
    ecg::PutBytes(p, reserved30);
    ecg::PutBytes(p, date);
    ecg::PutBytes(p, time);
    ecg::Put16(p, static_cast<uint16_t>(uploadDone));
    p += 2;
    ecg::PutBytes(p, reserved66);
    ecg::PutBytes(p, reserved90);
}

RecordingInfo RecordingInfo::Decode(const unsigned char* in)
{
    RecordingInfo b;
    const unsigned char* p = in;
    ecg::GetBytes(p, b.reserved0);
    // The cast from unsigned restores the sign that Encode cast away.
    b.ecgMode = static_cast<int32_t>(ecg::Get32(p));
    p += 4;
    b.recalculated = *p++;
    b.reserved25 = *p++;
    b.recalcMark = *p++;
    ecg::GetBytes(p, b.reserved27);
    ecg::GetBytes(p, b.reserved30);
    ecg::GetBytes(p, b.date);
    ecg::GetBytes(p, b.time);
    b.uploadDone = static_cast<int16_t>(ecg::Get16(p));
    p += 2;
    ecg::GetBytes(p, b.reserved66);
    ecg::GetBytes(p, b.reserved90);
    return b;
}
