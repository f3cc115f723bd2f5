// Recordings written byte by byte by the tests: a version 2 header and 16-byte records.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rec
{

struct Record
{
    float lead2 = 0, lead1 = 0, lead3 = 0; // stored in this order
    int16_t code = 0;
    uint16_t value = 0;
};

inline void Put(std::string& s, const void* p, size_t n)
{
    // The tests run on little-endian hosts only, which the layout's byte order matches.
    s.append(static_cast<const char*>(p), n);
}

inline void Write(const std::filesystem::path& path, const std::vector<Record>& records)
{
    std::string s("\xAA\xAA\xAA\xAA\x55\x55\x55\x55\x00\x02", 10);
    s.resize(110000, '\0');
    for (const Record& r : records)
    {
        Put(s, &r.lead2, 4);
        Put(s, &r.lead1, 4);
        Put(s, &r.lead3, 4);
        Put(s, &r.code, 2);
        Put(s, &r.value, 2);
    }
    std::ofstream(path, std::ios::binary).write(s.data(), static_cast<std::streamsize>(s.size()));
}

// Records of a signal in sample units (value x 5.6 is the analysed sample) on lead II.
inline std::vector<Record> FromSamples(const std::vector<int>& samples)
{
    std::vector<Record> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
    {
        out[i].lead2 = static_cast<float>(samples[i] / 5.6);
        out[i].lead1 = static_cast<float>(samples[i] / 11.2);
    }
    return out;
}

inline std::vector<Record> Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Record> out;
    for (size_t at = 110000; at + 16 <= s.size(); at += 16)
    {
        Record r;
        std::memcpy(&r.lead2, s.data() + at, 4);
        std::memcpy(&r.lead1, s.data() + at + 4, 4);
        std::memcpy(&r.lead3, s.data() + at + 8, 4);
        std::memcpy(&r.code, s.data() + at + 12, 2);
        std::memcpy(&r.value, s.data() + at + 14, 2);
        out.push_back(r);
    }
    return out;
}

} // namespace rec
