// Statistics block layout.
#include "analysis/HolterStatistics.h"

#include "recording/EcgFormat.h"

#include <algorithm>
#include <cstring>

namespace
{
// Converts the statistics between the struct and a fixed block of kSize bytes. Encode and Decode
// mirror each other: the hourly rows run through a moving pointer, while the later fields sit at
// absolute offsets. The byte ranges the analysis does not use are copied both ways, so loading and
// saving again keeps their content.
void Put64(unsigned char* p, int64_t v)
{
    ecg::Put32(p, static_cast<uint32_t>(static_cast<uint64_t>(v)));
    ecg::Put32(p + 4, static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
}
// Both halves are widened before the shift, since shifting a 32-bit value by 32 is undefined. The
// low word comes first: stored words 0 and 1 give 4294967296.
int64_t Get64(const unsigned char* p)
{
    return static_cast<int64_t>(uint64_t(ecg::Get32(p)) | uint64_t(ecg::Get32(p + 4)) << 32);
}
void PutRow(unsigned char*& p, const int32_t* row, int n)
{
    for (int i = 0; i < n; ++i, p += 4)
        ecg::Put32(p, static_cast<uint32_t>(row[i]));
}
void GetRow(const unsigned char*& p, int32_t* row, int n)
{
    for (int i = 0; i < n; ++i, p += 4)
        row[i] = static_cast<int32_t>(ecg::Get32(p));
}
} // namespace

// Pauses return to their defaults, rrMs and index -1, which sets an empty slot apart from a beat
// at index 0.
void HolterStatistics::ClearResults()
{
    beatCount = 0;
    std::fill(std::begin(minMeanRR), std::end(minMeanRR), 0);
    std::fill(std::begin(maxRR), std::end(maxRR), 0);
    std::fill(std::begin(meanRR), std::end(meanRR), 0);
    std::memset(counts, 0, sizeof counts);
    for (HolterPause& p : pauses)
        p = HolterPause{};
}

// The caller provides kSize writable bytes at out.
void HolterStatistics::Encode(unsigned char* out) const
{
    unsigned char* p = out;
    ecg::Put32(p, static_cast<uint32_t>(beatCount));
    p += 4;
    PutRow(p, minMeanRR, kHours);
    PutRow(p, maxRR, kHours);
    PutRow(p, meanRR, kHours);
    // The pointer stands at 4 + 3 * 200 = 604 here, and twelve rows of 200 bytes end at 3004,
    // where the absolute offsets take over. The order of enum Row is therefore file layout.
    for (const auto& row : counts)
        PutRow(p, row, kHours);
    std::memcpy(out + 3004, unused3004.data(), unused3004.size());
    Put64(out + 3136, startTime);
    std::memcpy(out + 3144, unused3144.data(), unused3144.size());
    for (int i = 0; i < 5; ++i)
    {
        // Each pause takes 16 bytes: two 32-bit values, then the 64-bit time. Five of them fill
        // 3148 to 3228.
        unsigned char* q = out + 3148 + 16 * i;
        ecg::Put32(q, static_cast<uint32_t>(pauses[i].rrMs));
        ecg::Put32(q + 4, static_cast<uint32_t>(pauses[i].index));
        Put64(q + 8, pauses[i].time);
    }
    std::memcpy(out + 3228, unused3228.data(), unused3228.size());
}

HolterStatistics HolterStatistics::Decode(const unsigned char* in)
{
    HolterStatistics s;
    const unsigned char* p = in;
    s.beatCount = static_cast<int32_t>(ecg::Get32(p));
    p += 4;
    GetRow(p, s.minMeanRR, kHours);
    GetRow(p, s.maxRR, kHours);
    GetRow(p, s.meanRR, kHours);
    for (auto& row : s.counts)
        GetRow(p, row, kHours);
    std::memcpy(s.unused3004.data(), in + 3004, s.unused3004.size());
    s.startTime = Get64(in + 3136);
    std::memcpy(s.unused3144.data(), in + 3144, s.unused3144.size());
    for (int i = 0; i < 5; ++i)
    {
        const unsigned char* q = in + 3148 + 16 * i;
        s.pauses[i].rrMs = static_cast<int32_t>(ecg::Get32(q));
        s.pauses[i].index = static_cast<int32_t>(ecg::Get32(q + 4));
        s.pauses[i].time = Get64(q + 8);
    }
    std::memcpy(s.unused3228.data(), in + 3228, s.unused3228.size());
    return s;
}
