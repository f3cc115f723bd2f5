// Fuzz target for the device-stream unframer: any bytes, cut anywhere, give the same words.
#include "recording/DeviceWord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

// Words of the whole input; a set bit in cuts makes the source report "no byte waiting" before that byte.
std::vector<uint16_t> Decode(const uint8_t* data, size_t size, const uint8_t* cuts, size_t ncuts)
{
    DeviceUnframer u;
    std::vector<uint16_t> words;
    size_t pos = 0;
    bool dry = false;
    while (pos < size)
    {
        bool got = false;
        const uint16_t w = u.ReadDeviceWord(got,
                                            [&](bool& have)
                                            {
                                                const bool cut = ncuts && (cuts[pos % ncuts] & 1) && !dry;
                                                if (pos >= size || cut)
                                                {
                                                    dry = cut;
                                                    have = false;
                                                    return uint8_t(0);
                                                }
                                                dry = false;
                                                have = true;
                                                return data[pos++];
                                            });
        if (u.Count() > DeviceStream::kMaxFrameBytes || u.State() < 0 || u.State() > 2)
            std::abort();
        if (got)
            words.push_back(w);
    }
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint16_t> whole = Decode(data, size, nullptr, 0);
    if (whole.size() > size / 2)
        std::abort();
    const size_t ncuts = size < 16 ? size : 16;
    if (Decode(data, size, data, ncuts) != whole)
        std::abort();
    return 0;
}
