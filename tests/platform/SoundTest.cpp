// Tone output: the recording sink and the blocking length of a tone without a sound card.
#include "platform/sound/Sound.h"

#include <gtest/gtest.h>

using namespace std::chrono;

TEST(Sound, RecordingSinkRecordsEveryToneInOrder)
{
    mv::sound::RecordingSink sink;
    mv::sound::SetSink(&sink);
    mv::sound::Beep(1000, 90);
    mv::sound::Beep(500, 2000);
    mv::sound::SetSink(nullptr);
    auto tones = sink.Tones();
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].frequency, 1000);
    EXPECT_EQ(tones[0].milliseconds, 90);
    EXPECT_EQ(tones[1].frequency, 500);
    EXPECT_EQ(tones[1].milliseconds, 2000);
}

TEST(Sound, AToneLastsItsDurationHeardOrNot)
{
    // Callers rely on Beep returning only after the tone, as the tone tables are paced by it.
    auto start = steady_clock::now();
    mv::sound::AlsaSink().Play(1000, 120);
    EXPECT_GE(steady_clock::now() - start, milliseconds(120));
}
