// Layout of the records and header blocks, checked against hand-built bytes.
#include "recording/EcgFormat.h"
#include "EcgBytes.h"

#include <gtest/gtest.h>

using namespace ecgtest;

namespace
{

// The tests lay out expected bytes with the helpers of EcgBytes.h, run the format code and compare
// complete blocks. Because those bytes do not come from Encode, a mistake made in the same way by
// Encode and Decode cannot hide itself. Layout tests for records, patient block, recording block
// and comment table come first, then version detection and the record count, which turn a file's
// leading bytes and its length into a data offset and a number of records. Bytes makes a string
// from an explicit length, so zero bytes take part in the comparison.
std::string Bytes(const unsigned char* p, size_t n)
{
    return std::string(reinterpret_cast<const char*>(p), n);
}

TEST(EcgRecordLayout, FloatAndIntegerRecordsCodeFieldByField)
{
    std::string expected;
    AddRecord(expected, FloatBits(1.5f), FloatBits(-2.25f), FloatBits(1e-3f), 1, 480);
    // Channels are passed as raw bits: 0x00000FA0 is 4000 and 0xFFFFFFFF is -1 in two's
    // complement, matching the SetChannelInt calls below.
    AddRecord(expected, 0u, 0x00000FA0u, 0xFFFFFFFFu, -2, 7);

    EcgRecord beat;
    beat.SetChannel(0, 1.5f);
    beat.SetChannel(1, -2.25f);
    beat.SetChannel(2, 1e-3f);
    beat.code = ecg::CODE_NORMAL_BEAT;
    beat.value = 480;
    EcgRecord order;
    order.SetChannelInt(0, 0);
    order.SetChannelInt(1, 4000);
    order.SetChannelInt(2, -1);
    order.code = ecg::CODE_ORDER_ERROR;
    order.value = 7;

    unsigned char out[32];
    beat.Encode(out);
    order.Encode(out + 16);
    EXPECT_EQ(Bytes(out, 32), expected);
    EXPECT_EQ(static_cast<unsigned char>(expected[16 + 12]), 0xFE); // code -2 is FFFE
    EXPECT_EQ(static_cast<unsigned char>(expected[16 + 13]), 0xFF);

    EcgRecord back = EcgRecord::Decode(reinterpret_cast<const unsigned char*>(expected.data() + 16));
    EXPECT_EQ(back, order);
    EXPECT_EQ(back.ChannelInt(1), 4000);
    // Integers of a negative code are not floats: reading them as floats gives something else.
    EXPECT_NE(back.Channel(1), 4000.0f);
    EXPECT_EQ(EcgRecord::Decode(reinterpret_cast<const unsigned char*>(expected.data())).Channel(1), -2.25f);
}

// The accessor returns a plain char pointer, which loses the array's size, so the width has to
// travel beside it.
struct FieldCase
{
    const char* name;
    char* (*field)(PatientInfo&);
    size_t offset;
    size_t width;
};

// The lambda captures nothing and therefore converts to the function pointer in FieldCase; #f
// turns the field's name into the trace text.
#define FIELD(f, off, w)                                                                                     \
    {                                                                                                        \
#f, [](PatientInfo & p) { return p.f; }, off, w                                                      \
    }
// Each offset is the previous offset plus the previous width, for example 60 + 15 = 75, and the
// last field ends at 595 + 60 = 655.
const FieldCase kPatientFields[] = {
    FIELD(pname, 0, 60),       FIELD(pbirthdate, 60, 15),  FIELD(pgender, 75, 10),   FIELD(pspecies, 85, 20),
    FIELD(olastname, 105, 60), FIELD(ofirstname, 165, 40), FIELD(ostreet, 205, 60),  FIELD(ozipcode, 265, 15),
    FIELD(ocity, 280, 60),     FIELD(ocountry, 340, 60),   FIELD(oremark, 400, 195), FIELD(dcmpid, 595, 60),
};
#undef FIELD

TEST(PatientInfoLayout, EveryFieldSitsAtItsOffsetAndWidth)
{
    static_assert(ecg::kPatientInfoSize == 655);
    size_t covered = 0;
    for (const FieldCase& c : kPatientFields)
    {
        SCOPED_TRACE(c.name);
        PatientInfo p;
        // 300 characters exceed even the widest field (195), so each case forces a cut. For
        // pgender nine x land at 75 to 83 and byte 84 stays zero.
        std::string longText(300, 'x');
        ecg::SetFieldText(c.field(p), c.width, longText);
        unsigned char out[ecg::kPatientInfoSize];
        p.Encode(out);
        std::string expected(ecg::kPatientInfoSize, '\0');
        PutText(expected, c.offset, std::string(c.width - 1, 'x'));
        // Comparing the complete block also catches text that spills into a neighbouring field.
        EXPECT_EQ(Bytes(out, sizeof out), expected);
        covered += c.width;
    }
    EXPECT_EQ(covered, ecg::kPatientInfoSize);
}

TEST(PatientInfoLayout, TextWithoutTerminatorIsReadWithinItsField)
{
    std::string block(ecg::kPatientInfoSize, '\0');
    // In the block the 60 As run straight into the 15 Bs, so a reader that looked for a zero
    // instead of stopping at the field's width would return too much.
    PutText(block, 0, std::string(60, 'A'));   // pname fills its field, no zero
    PutText(block, 60, std::string(15, 'B'));  // so does the birth date
    PutText(block, 595, std::string(60, 'Z')); // and the last field, at the block's end
    PatientInfo p = PatientInfo::Decode(reinterpret_cast<const unsigned char*>(block.data()));
    EXPECT_EQ(ecg::Text(p.pname), std::string(60, 'A'));
    EXPECT_EQ(ecg::Text(p.pbirthdate), std::string(15, 'B'));
    EXPECT_EQ(ecg::Text(p.dcmpid), std::string(60, 'Z'));
    unsigned char out[ecg::kPatientInfoSize];
    // Encoding must not force a terminator into a full field, or its last character would be lost.
    p.Encode(out);
    EXPECT_EQ(Bytes(out, sizeof out), block);
}

TEST(RecordingInfoLayout, FieldsAndReservedSpans)
{
    static_assert(ecg::kRecordingInfoSize == 92);
    std::string block(ecg::kRecordingInfoSize, '\0');
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(0x80 + i); // every byte distinct, none zero
    RecordingInfo r = RecordingInfo::Decode(reinterpret_cast<const unsigned char*>(block.data()));
    // The casts compare bit patterns, so the sign does not matter: bytes 94 95 96 97 at offset 20
    // read as 0x97969594.
    EXPECT_EQ(static_cast<uint32_t>(r.ecgMode), Get32(block, 20));
    EXPECT_EQ(r.recalculated, 0x80 + 24);
    EXPECT_EQ(r.recalcMark, 0x80 + 26);
    EXPECT_EQ(static_cast<uint16_t>(r.uploadDone), Get16(block, 64));
    EXPECT_EQ(static_cast<unsigned char>(r.date[0]), 0x80 + 44);
    EXPECT_EQ(static_cast<unsigned char>(r.time[0]), 0x80 + 56);
    unsigned char out[ecg::kRecordingInfoSize];
    r.Encode(out);
    // The round trip covers bytes that no named field checked above accounts for, so those must be
    // carried through unchanged.
    EXPECT_EQ(Bytes(out, sizeof out), block);

    // Clearing keeps 30..43 and 90..91 and gives mode 1 with everything else zero.
    r.Clear();
    r.Encode(out);
    std::string cleared(ecg::kRecordingInfoSize, '\0');
    Put32(cleared, 20, 1);
    for (size_t i = 30; i < 44; ++i)
        cleared[i] = block[i];
    cleared[90] = block[90];
    cleared[91] = block[91];
    EXPECT_EQ(Bytes(out, sizeof out), cleared);

    // A new object has no earlier bytes to keep, so its reserved spans encode as zero, unlike
    // those of the cleared block above.
    RecordingInfo fresh;
    fresh.ecgMode = 3;
    ecg::SetText(fresh.date, "20240229");
    ecg::SetText(fresh.time, "235959");
    fresh.uploadDone = 1;
    fresh.Encode(out);
    std::string expected(ecg::kRecordingInfoSize, '\0');
    Put32(expected, 20, 3);
    PutText(expected, 44, "20240229");
    PutText(expected, 56, "235959");
    Put16(expected, 64, 1);
    EXPECT_EQ(Bytes(out, sizeof out), expected);
}

TEST(CommentTableLayout, EntriesOf456Bytes)
{
    // 200 entries of 456 bytes, each a 4-byte number followed by 452 bytes of text.
    static_assert(ecg::kCommentTableSize == 91200);
    CommentTable t{};
    t[0].number = 2;
    ecg::SetFieldText(t[1].text, 451, "first");
    t[2].number = -7;
    // Width 451 leaves room for 450 characters and a zero, so the 500 q are cut to 450. Entry 199
    // starts at 90744 and ends exactly at 91200.
    ecg::SetFieldText(t[199].text, 451, std::string(500, 'q'));
    std::string out(ecg::kCommentTableSize, '\0');
    ecg::EncodeComments(t, reinterpret_cast<unsigned char*>(out.data()));
    std::string expected(ecg::kCommentTableSize, '\0');
    Put32(expected, 0, 2);
    PutText(expected, 456 + 4, "first");
    Put32(expected, 2 * 456, static_cast<uint32_t>(-7));
    PutText(expected, 199 * 456 + 4, std::string(450, 'q'));
    EXPECT_EQ(out, expected);
    CommentTable back{};
    ecg::DecodeComments(reinterpret_cast<const unsigned char*>(out.data()), back);
    EXPECT_EQ(back, t);
}

struct VersionCase
{
    std::string head;
    int version;
};

class VersionDetection : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(VersionDetection, FromTheFirstTenBytes)
{
    const VersionCase& c = GetParam();
    // The length goes along with the pointer, so a head of nine bytes or none must give 0 without
    // a version byte being read.
    EXPECT_EQ(ecg::DetectVersion(reinterpret_cast<const unsigned char*>(c.head.data()), c.head.size()),
              c.version);
}

// Takes the string by value, so the caller's copy stays as it was; at must lie inside the string.
std::string WithByte(std::string s, size_t at, char b)
{
    s[at] = b;
    return s;
}

// Changing a single byte of the magic is enough for version 0, while bytes after the tenth do not
// matter. The index in the test name keeps names unique, since several cases share version 0.
INSTANTIATE_TEST_SUITE_P(
    Heads, VersionDetection,
    ::testing::Values(VersionCase{Magic(1), 1}, VersionCase{Magic(2), 2}, VersionCase{Magic(3), 0},
                      VersionCase{Magic(0), 0}, VersionCase{Magic(2).substr(0, 9), 0}, VersionCase{"", 0},
                      VersionCase{WithByte(Magic(2), 0, 0x2A), 0},
                      VersionCase{WithByte(Magic(2), 5, 0x56), 0},
                      VersionCase{WithByte(Magic(2), 8, 0x01), 0}, VersionCase{Magic(2) + "tail", 2}),
    [](const auto& info)
    { return "case" + std::to_string(info.index) + "_v" + std::to_string(info.param.version); });

TEST(RecordCount, WholeRecordsAfterTheDataOffset)
{
    // The count is (length - data offset) / 16 rounded down, and never negative: 110087 bytes
    // leave 87 after the header, which is 5 records and 7 spare bytes. 101200 is where the comment
    // table ends (10000 + 91200), short of the data offset, so it gives 0.
    struct
    {
        int64_t length;
        int version;
        int64_t count;
    } cases[] = {
        {110000, 2, 0}, {110000 + 16 * 5 + 7, 2, 5},
        {101200, 2, 0}, {0, 2, 0},
        {1000, 1, 0},   {1016, 1, 1},
        {999, 1, 0},    {0, 0, 0},
        {15, 0, 0},     {33, 0, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ecg::RecordCountFor(c.length, c.version), c.count) << c.length << " v" << c.version;
    EXPECT_EQ(ecg::DataOffset(0), 0);
    EXPECT_EQ(ecg::DataOffset(1), 1000);
    EXPECT_EQ(ecg::DataOffset(2), 110000);
}

} // namespace
