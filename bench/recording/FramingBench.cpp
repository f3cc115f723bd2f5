// Decoding framed device bytes into device words, in bytes per second on one core.
#include "recording/DeviceWord.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

// About 1 MB of well-formed data frames with the escapes a real stream carries.
std::vector<uint8_t> MakeStream()
{
    std::vector<uint8_t> out;
    uint32_t seed = 12345;
    int counter = 0;
    // The size is tested only between frames, so the stream ends on a whole frame, slightly over 1
    // MiB.
    while (out.size() < (1u << 20))
    {
        for (int i = 0; i < 63; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            // Bit 14 alternates from word to word and the low 12 bits are pseudo-random. The fixed
            // starting seed makes each run decode the same bytes.
            const uint16_t w = static_cast<uint16_t>(((i & 1) << 14) | ((seed >> 8) & 0x0FFF));
            for (uint8_t b : {static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)})
            {
                // These three values are replaced by a pair, 0xDB and a substitute. The word
                // 0x40C0 goes out as 40 DB DC.
                if (b == 0xC0 || b == 0xDB || b == 0x2B)
                {
                    out.push_back(0xDB);
                    out.push_back(b == 0xC0 ? 0xDC : b == 0xDB ? 0xDD : 0xDE);
                }
                else
                {
                    out.push_back(b);
                }
            }
        }
        const uint16_t end = static_cast<uint16_t>(0xD000 | counter);
        // Wraps from 4095 to 0, so the count never spills into the 0xD marker above it.
        counter = (counter + 1) & 0x0FFF;
        out.push_back(static_cast<uint8_t>(end >> 8));
        out.push_back(static_cast<uint8_t>(end));
        out.push_back(0xC0);
    }
    return out;
}

// Through ReadDeviceWord and a buffered byte source, as every link reads.
void BM_ReadDeviceWord(benchmark::State& state)
{
    const std::vector<uint8_t> stream = MakeStream();
    // Every word takes at least two stream bytes, so this holds them all.
    std::vector<uint16_t> words(stream.size() / 2 + 1);
    for (auto _ : state)
    {
        DeviceUnframer u;
        size_t pos = 0;
        size_t n = 0;
        for (;;)
        {
            bool got = false;
            const uint16_t w = u.ReadDeviceWord(got,
                                                [&](bool& have)
                                                {
                                                    // Tested before the read, so pos never passes the
                                                    // end; the first call that yields no word ends the
                                                    // loop.
                                                    have = pos < stream.size();
                                                    return have ? stream[pos++] : uint8_t(0);
                                                });
            if (!got)
                break;
            words[n++] = w;
        }
        benchmark::DoNotOptimize(words.data());
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_ReadDeviceWord);

} // namespace
