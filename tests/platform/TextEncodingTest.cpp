// The one converter of texts from outside: UTF-8 kept, anything else read as CP1252.
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{

// Pairs raw bytes with the UTF-8 they should become and runs each pair through ToUtf8 and IsUtf8.
// A second test takes every single byte through DecodeText and back through Cp1252Byte.
struct Conversion
{
    std::string raw;
    std::string utf8;
};

// Test names show the bytes.
std::ostream& operator<<(std::ostream& out, const Conversion& c)
{
    // Unsigned, so that 0xE9 prints as E9 and not as a negative number widened to int.
    for (unsigned char b : std::string(c.raw))
    {
        if (b >= 0x20 && b < 0x7F)
            out << char(b);
        else
            out << "\\x" << std::hex << std::uppercase << int(b) << std::dec;
    }
    return out;
}

class ToUtf8Test : public ::testing::TestWithParam<Conversion>
{
};

TEST_P(ToUtf8Test, ReadsUtf8AsItIsAndElseCp1252)
{
    const Conversion c = GetParam();
    const std::string out = mv::ToUtf8(c.raw);
    EXPECT_EQ(out, c.utf8);
    EXPECT_TRUE(mv::IsUtf8(out));
    // Raw text counts as UTF-8 exactly when conversion leaves it unchanged: true for "Bello",
    // false for a lone \xFC.
    EXPECT_EQ(mv::IsUtf8(c.raw), c.raw == c.utf8);
}

// The last pair shows that the choice is made per sequence and not per text: \xC3\xA4 is kept
// while the lone \xE4 after it is converted.
INSTANTIATE_TEST_SUITE_P(
    Texts, ToUtf8Test,
    ::testing::Values(Conversion{"", ""}, Conversion{"Bello", "Bello"},
                      Conversion{"M\xC3\xBCller", "M\xC3\xBCller"},       // already UTF-8
                      Conversion{"\xF0\x9F\x90\x95", "\xF0\x9F\x90\x95"}, // four bytes
                      Conversion{"M\xFCller", "M\xC3\xBCller"}, Conversion{"Box\xE9", "Box\xC3\xA9"},
                      Conversion{"\x80\x8A\x9F", "\xE2\x82\xAC\xC5\xA0\xC5\xB8"}, // CP1252's own letters
                      Conversion{"\x81", "\xEF\xBF\xBD"},                         // unused in CP1252
                      Conversion{"\xC0\xAF", "\xC3\x80\xC2\xAF"},                 // overlong "/"
                      Conversion{"\xF4\x90\x80\x80",
                                 "\xC3\xB4\xEF\xBF\xBD\xE2\x82\xAC\xE2\x82\xAC"}, // > U+10FFFF
                      Conversion{"ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A"},         // cut sequence
                      Conversion{"\xC3\xA4 \xE4", "\xC3\xA4 \xC3\xA4"}));         // both in one text

TEST(Cp1252Byte, IsTheInverseOfTheReading)
{
    for (int b = 0; b < 256; ++b)
    {
        const std::u32string c = mv::DecodeText(std::string(1, char(b)));
        ASSERT_EQ(c.size(), 1u);
        // Bytes unused in CP1252, such as 0x81, all decode to U+FFFD, so they have no way back.
        // Others do: 0x80 gives U+20AC, which gives 0x80 again.
        if (c[0] != 0xFFFD)
        {
            EXPECT_EQ(mv::Cp1252Byte(c[0]), b);
        }
    }
    // A character outside CP1252 gives -1, which no byte value can be mistaken for.
    EXPECT_EQ(mv::Cp1252Byte(0x4E2D), -1);
    EXPECT_EQ(mv::Cp1252Byte(0xFFFD), -1);
}

} // namespace
