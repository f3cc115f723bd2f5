// Counting what a framed device stream holds, for the tests that link the recording library.
#pragma once

#include "recording/DeviceWord.h"

#include <cstdint>
#include <string>

namespace mvtest
{

// Channel-1 words in a framed byte stream, counted by unframing it.
inline long long Channel1Words(const std::string& bytes)
{
    DeviceUnframer unframer;
    long long n = 0;
    for (char c : bytes)
    {
        uint16_t word = 0;
        if (unframer.Take(uint8_t(c), word) && DeviceWord(word).Type() == kChannel1Word)
            ++n;
    }
    return n;
}

} // namespace mvtest
