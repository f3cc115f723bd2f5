// The .ecg recording layout: header blocks, comment table, 16-byte records, record codes.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ecg
{

// Offsets and sizes of the file; all numbers are little-endian.
inline constexpr int64_t kMagicSize = 10; // AA AA AA AA 55 55 55 55 00, then the version byte
inline constexpr int64_t kPatientInfoOffset = 10;
inline constexpr size_t kPatientInfoSize = 655;
inline constexpr int64_t kRecordingInfoOffset = 671;
inline constexpr size_t kRecordingInfoSize = 92;
inline constexpr int64_t kCommentTableOffset = 10000;
inline constexpr int kCommentEntries = 200;
inline constexpr size_t kCommentEntrySize = 456;
inline constexpr size_t kCommentTextSize = 452;
inline constexpr size_t kCommentMaxText = 450;
inline constexpr size_t kCommentTableSize = kCommentEntries * kCommentEntrySize; // 91200
inline constexpr int64_t kDataOffsetV0 = 0;
inline constexpr int64_t kDataOffsetV1 = 1000;
inline constexpr int64_t kDataOffsetV2 = 110000;
inline constexpr size_t kRecordSize = 16;
inline constexpr int kWindowRecords = 1000;
// Record units to amplitude units: 190.87 record units, 100 amplitude units (0.01 mV) to the millivolt.
// The view's traces and the report's strips both scale leads by it.
inline constexpr double kAmplitudeScale = 100.0 / (381.74 / 2.0);

// Little-endian fields at any address; on a little-endian host each is a plain load or store.
inline uint32_t Get32(const unsigned char* p)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    else
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline uint16_t Get16(const unsigned char* p)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    else
        return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline void Put32(unsigned char* p, uint32_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(p, &v, 4);
    else
    {
        p[0] = static_cast<unsigned char>(v);
        p[1] = static_cast<unsigned char>(v >> 8);
        p[2] = static_cast<unsigned char>(v >> 16);
        p[3] = static_cast<unsigned char>(v >> 24);
    }
}

inline void Put16(unsigned char* p, uint16_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(p, &v, 2);
    else
    {
        p[0] = static_cast<unsigned char>(v);
        p[1] = static_cast<unsigned char>(v >> 8);
    }
}

// The data offset of a file of version 0, 1 or 2.
int64_t DataOffset(int version);
// Version of a file from its first bytes: 1 or 2 after the nine magic bytes, else 0 (header-less).
int DetectVersion(const unsigned char* bytes, size_t n);
// Whole records after the data offset; a trailing partial record does not count.
int64_t RecordCountFor(int64_t fileLength, int version);

// Record codes; codes below zero carry integers in the channel fields.
enum RecordCode : int16_t
{
    CODE_SAMPLE = 0,
    CODE_NORMAL_BEAT = 1,
    CODE_BEAT_5 = 5,
    CODE_BEAT_6 = 6,
    CODE_BEAT_8 = 8,
    CODE_BEAT_10 = 10,
    CODE_BEAT_13 = 13,
    CODE_SPECIAL_MARK = 99,
    CODE_LOW_BATTERY = -1,
    CODE_ORDER_ERROR = -2,
    CODE_PACKET_ERROR = -3,
    CODE_COMMENT = -100,
    CODE_STATUS = -101,
    CODE_EVENT_1 = -102,
    CODE_EVENT_2 = -103,
    CODE_EVENT_3 = -104,
    CODE_EVENT_4 = -105,
};

// True for the codes that mark a beat and carry the RR interval in ms as their value.
bool IsBeatCode(int code);

// Copies a text into a fixed field, cut to width - 1 bytes and zero-filled to the end.
void SetFieldText(char* field, size_t width, std::string_view text);
// The text of a fixed field up to its first zero, never beyond the field's width.
std::string FieldText(const char* field, size_t width);

template <size_t N> void SetText(char (&field)[N], std::string_view text)
{
    SetFieldText(field, N, text);
}
template <size_t N> std::string Text(const char (&field)[N])
{
    return FieldText(field, N);
}

} // namespace ecg

// One sample or marker of a recording: three channels, a code and a value.
// The channels are IEEE 754 floats for codes >= 0 and signed 32-bit integers for codes < 0; they are
// kept as their 32 bits so that a record copies byte for byte whatever its code.
struct EcgRecord
{
    std::array<uint32_t, 3> channel{};
    int16_t code = 0;
    uint16_t value = 0;

    float Channel(int i) const { return std::bit_cast<float>(channel[static_cast<size_t>(i)]); }
    int32_t ChannelInt(int i) const { return static_cast<int32_t>(channel[static_cast<size_t>(i)]); }
    void SetChannel(int i, float v) { channel[static_cast<size_t>(i)] = std::bit_cast<uint32_t>(v); }
    void SetChannelInt(int i, int32_t v) { channel[static_cast<size_t>(i)] = static_cast<uint32_t>(v); }

    bool operator==(const EcgRecord&) const = default;

    void Encode(unsigned char* out) const
    {
        ecg::Put32(out, channel[0]);
        ecg::Put32(out + 4, channel[1]);
        ecg::Put32(out + 8, channel[2]);
        ecg::Put16(out + 12, static_cast<uint16_t>(code));
        ecg::Put16(out + 14, value);
    }
    static EcgRecord Decode(const unsigned char* in)
    {
        EcgRecord r;
        r.channel[0] = ecg::Get32(in);
        r.channel[1] = ecg::Get32(in + 4);
        r.channel[2] = ecg::Get32(in + 8);
        r.code = static_cast<int16_t>(ecg::Get16(in + 12));
        r.value = ecg::Get16(in + 14);
        return r;
    }
};

// Decodes n consecutive records; the hot path of every windowed read.
void DecodeRecords(const unsigned char* in, EcgRecord* out, size_t n);
void EncodeRecords(const EcgRecord* in, unsigned char* out, size_t n);

// The patient block of the header: twelve zero-terminated texts in fixed fields.
struct PatientInfo
{
    char pname[60]{};
    char pbirthdate[15]{};
    char pgender[10]{};
    char pspecies[20]{};
    char olastname[60]{};
    char ofirstname[40]{};
    char ostreet[60]{};
    char ozipcode[15]{};
    char ocity[60]{};
    char ocountry[60]{};
    char oremark[195]{};
    char dcmpid[60]{};

    bool operator==(const PatientInfo&) const = default;

    void Encode(unsigned char* out) const;
    static PatientInfo Decode(const unsigned char* in);
};

// The recording block of the header.
struct RecordingInfo
{
    unsigned char reserved0[20]{};
    int32_t ecgMode = 1; // 0 single lead, 1 Einthoven, 2 Goldberger I, 3 Goldberger II, 4 foetus ECG
    unsigned char recalculated = 0; // channel 3 holds the recalculated foetal signal
    unsigned char reserved25 = 0;
    unsigned char recalcMark = 0; // set together with recalculated; nothing reads it
    unsigned char reserved27[3]{};
    unsigned char reserved30[14]{}; // kept as found: the program never clears it
    char date[12]{};                // "%04d%02d%02d", written by the telemedicine submission
    char time[8]{};                 // "%02d%02d%02d", written at the same time
    int16_t uploadDone = 0;
    unsigned char reserved66[24]{};
    unsigned char reserved90[2]{}; // kept as found: the program never clears it

    bool operator==(const RecordingInfo&) const = default;

    // Everything zero and ECG mode 1, except the two spans that are never cleared.
    void Clear();
    void Encode(unsigned char* out) const;
    static RecordingInfo Decode(const unsigned char* in);
};

// One entry of the comment table; entry 0's number is the count of comments.
struct CommentEntry
{
    int32_t number = 0;
    char text[ecg::kCommentTextSize]{};

    bool operator==(const CommentEntry&) const = default;
};

using CommentTable = std::array<CommentEntry, ecg::kCommentEntries>;

namespace ecg
{
void EncodeComments(const CommentTable& table, unsigned char* out);
void DecodeComments(const unsigned char* in, CommentTable& table);
} // namespace ecg
