// The statistics block of a long-term analysis (3236 bytes in the results file, little-endian).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct HolterPause
{
    int32_t rrMs = -1;
    int32_t index = -1;
    int64_t time = 0; // local time of the beat, seconds since 1970
};

struct HolterStatistics
{
    static constexpr size_t kSize = 3236;
    static constexpr int kHours = 50;
    // Rows of the count table: the beat codes 1, 5, 8, 10, 6, 13, then the runs.
    enum Row
    {
        kNormal,
        kVentricular,
        kAtrialPremature,
        kVentricularEscape,
        kFusion,
        kUnclassified,
        kVentricularCouplets,
        kVentricularTriplets,
        kVentricularRuns,
        kAtrialCouplets,
        kAtrialTriplets,
        kAtrialRuns,
        kRows
    };

    int32_t beatCount = 0;
    int32_t minMeanRR[kHours] = {}; // smallest four-beat mean RR in ms
    int32_t maxRR[kHours] = {};
    int32_t meanRR[kHours] = {};
    int32_t counts[kRows][kHours] = {};
    std::array<unsigned char, 132> unused3004{};
    int64_t startTime = 0; // filled by the caller
    std::array<unsigned char, 4> unused3144{};
    HolterPause pauses[5];
    std::array<unsigned char, 8> unused3228{};

    // Everything but the start time and the bytes the analysis does not write.
    void ClearResults();
    void Encode(unsigned char* out) const;
    static HolterStatistics Decode(const unsigned char* in);
};
