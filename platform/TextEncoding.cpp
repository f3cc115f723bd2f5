// UTF-8 checks and the CP1252 reading of texts that are not UTF-8.
#include "platform/TextEncoding.h"

#include <algorithm>
#include <iterator>

namespace mv
{

namespace
{

// CP1252's letters 0x80..0x9F; the rest of the upper half is Latin-1.
const char32_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// The length of the well-formed UTF-8 sequence at s[i] and its character; 0 when there is none.
size_t Sequence(const unsigned char* s, size_t n, size_t i, char32_t& c)
{
    const unsigned char b = s[i];
    const size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > n)
        return 0;
    c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < len; ++k)
    {
        if ((s[i + k] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (s[i + k] & 0x3F);
    }
    if (len > 1)
    {
        const char32_t least = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return 0;
    }
    return len;
}

} // namespace

bool IsUtf8(std::string_view text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    char32_t c = 0;
    for (size_t i = 0; i < n;)
    {
        if (s[i] < 0x80)
        {
            ++i;
            continue;
        }
        const size_t len = Sequence(s, n, i, c);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::u32string DecodeText(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;)
    {
        char32_t c = 0;
        const size_t len = Sequence(s, n, i, c);
        if (len == 0)
        {
            const unsigned char b = s[i++];
            out += b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char32_t(b);
            continue;
        }
        out += c;
        i += len;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out += char(c);
    else if (c < 0x800)
    {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    else
    {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string ToUtf8(std::string_view text)
{
    if (IsUtf8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (char32_t c : DecodeText(text))
        AppendUtf8(out, c);
    return out;
}

int Cp1252Byte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    if (c == 0xFFFD)
        return -1;
    const char32_t* hit = std::find(std::begin(kCp1252High), std::end(kCp1252High), c);
    return hit != std::end(kCp1252High) ? 0x80 + int(hit - kCp1252High) : -1;
}

size_t Utf8Length(std::string_view text)
{
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace mv
