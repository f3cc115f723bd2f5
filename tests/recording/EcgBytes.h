// Test helpers that build and inspect .ecg bytes by hand, independently of the library's coders.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace ecgtest
{

inline void Put16(std::string& s, size_t at, uint16_t v)
{
    if (s.size() < at + 2)
        s.resize(at + 2, '\0');
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}

inline void Put32(std::string& s, size_t at, uint32_t v)
{
    if (s.size() < at + 4)
        s.resize(at + 4, '\0');
    for (int i = 0; i < 4; ++i)
        s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void PutText(std::string& s, size_t at, const std::string& text)
{
    if (s.size() < at + text.size())
        s.resize(at + text.size(), '\0');
    std::memcpy(s.data() + at, text.data(), text.size());
}

inline uint32_t Get32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(s.at(at + static_cast<size_t>(i)));
    return v;
}

inline uint16_t Get16(const std::string& s, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(s.at(at)) |
                                 static_cast<unsigned char>(s.at(at + 1)) << 8);
}

inline uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

inline float BitsFloat(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The ten leading bytes of a file of the given version byte.
inline std::string Magic(unsigned char version)
{
    std::string s("\xAA\xAA\xAA\xAA\x55\x55\x55\x55\x00", 9);
    s.push_back(static_cast<char>(version));
    return s;
}

// A version 1 or 2 header of the full length (1000 or 110000 bytes), zero apart from the magic.
inline std::string Header(unsigned char version)
{
    std::string s = Magic(version);
    s.resize(version == 2 ? 110000 : 1000, '\0');
    return s;
}

// Appends one record in the file's byte order; channels are given as their 32 bits.
inline void AddRecord(std::string& s, uint32_t c1, uint32_t c2, uint32_t c3, int16_t code, uint16_t value)
{
    size_t at = s.size();
    Put32(s, at, c1);
    Put32(s, at + 4, c2);
    Put32(s, at + 8, c3);
    Put16(s, at + 12, static_cast<uint16_t>(code));
    Put16(s, at + 14, value);
}

// A sample record whose channels are k, -k, 2k as floats, code 0 or a beat code with value k.
inline void AddSample(std::string& s, int k, int16_t code = 0)
{
    AddRecord(s, FloatBits(static_cast<float>(k)), FloatBits(static_cast<float>(-k)),
              FloatBits(static_cast<float>(2 * k)), code, static_cast<uint16_t>(code ? k : 0));
}

} // namespace ecgtest

#include <gtest/gtest.h>

namespace ecgtest
{

// Equal byte strings, or the lengths and the first offset where they differ (never the whole dump).
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
        ++i;
    auto at = [](const std::string& s, size_t k)
    { return k < s.size() ? std::to_string(static_cast<unsigned char>(s[k])) : std::string("end"); };
    return ::testing::AssertionFailure()
           << "lengths " << actual.size() << " and " << expected.size() << ", first difference at offset "
           << i << ": " << at(actual, i) << " instead of " << at(expected, i);
}

} // namespace ecgtest
