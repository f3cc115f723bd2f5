// Tests of the channel sample buffers.
#include "dcmwave/libsrc/wvfsamples.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

// Exercises the 8-bit and 16-bit sample buffers: bounds, signedness, memory handling, interleaved
// output and printing. A buffer gets its memory from allocate() or setSamples(), and before that
// it refuses sample access with EC_IllegalCall. The allocation also fixes whether stored bits are
// read as signed, which getSample() and print() depend on.
TEST(WvfSamplesTest, IndexAtCountIsRefused)
{
    // Both widths: a bound written as index > count would read and write one past the end.
    Wvf8Samples bytes;
    Wvf16Samples words;
    for (WvfSamples* samples : {static_cast<WvfSamples*>(&bytes), static_cast<WvfSamples*>(&words)})
    {
        double value = 0;
        EXPECT_EQ(EC_IllegalCall, samples->getSample(0, value));
        ASSERT_TRUE(samples->allocate(3, true).good());
        const Uint8 byte = 7;
        EXPECT_EQ(EC_IllegalCall, samples->setSample(3, byte));
        EXPECT_EQ(EC_IllegalCall, samples->getSample(3, value));
        EXPECT_TRUE(samples->setSample(2, byte).good());
        EXPECT_TRUE(samples->getSample(2, value).good());
        EXPECT_EQ(7, value);
    }
    const Sint16 word = 7;
    EXPECT_EQ(EC_IllegalCall, words.setSample(3, word));
}

TEST(WvfSamplesTest, SignednessDecidesTheNumber)
{
    const Uint8 byte = 255;
    double value = 0;
    Wvf8Samples signedBytes;
    signedBytes.allocate(1, true);
    signedBytes.setSample(0, byte);
    signedBytes.getSample(0, value);
    // 0xFF is 255 unsigned and -1 in two's complement, so the same byte reads back differently.
    EXPECT_EQ(-1, value);

    Wvf8Samples unsignedBytes;
    unsignedBytes.allocate(1, false);
    unsignedBytes.setSample(0, byte);
    unsignedBytes.getSample(0, value);
    EXPECT_EQ(255, value);

    const Sint16 word = 5;
    // Refused by type, not by value: 5 would fit into a byte.
    EXPECT_EQ(EC_IllegalCall, unsignedBytes.setSample(0, word));

    Wvf16Samples words;
    words.allocate(1, true);
    // A byte widened to 16 bits keeps its value; sign-extending it would give -56.
    const Uint8 small = 200;
    words.setSample(0, small);
    words.getSample(0, value);
    EXPECT_EQ(200, value);
}

TEST(WvfSamplesTest, RawAccessAndOwnership)
{
    Wvf16Samples samples;
    unsigned long bytes = 0;
    Uint8* data = NULL;
    EXPECT_EQ(EC_IllegalCall, samples.getSamples(bytes, data));
    samples.allocate(5, false);
    ASSERT_TRUE(samples.getSamples(bytes, data).good());
    EXPECT_EQ(10u, bytes);
    Uint8* copy = NULL;
    ASSERT_TRUE(samples.getSamplesCopy(bytes, copy).good());
    EXPECT_NE(copy, data);
    // The copy belongs to the caller; the pointer from getSamples() does not.
    delete[] copy;

    Uint16* words = new Uint16[2]{1, 2};
    EXPECT_EQ(EC_IllegalCall, samples.setSamples(2, NULL));
    // The buffer takes over the array, so the test must not delete it; the count is in samples,
    // not bytes.
    ASSERT_TRUE(samples.setSamples(2, reinterpret_cast<Uint8*>(words)).good());
    EXPECT_FALSE(samples.isSigned());
    EXPECT_EQ(2u, samples.getNumberOfSamples());
    samples.freeMemory();
    EXPECT_EQ(0u, samples.getNumberOfSamples());
}

TEST(WvfSamplesTest, WriteInterleavedTouchesOnlyItsColumn)
{
    Wvf16Samples samples;
    samples.allocate(2, true);
    const Sint16 a = 11, b = -12;
    samples.setSample(0, a);
    samples.setSample(1, b);
    Uint16 buffer[6] = {0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(samples.writeInterleaved(buffer, 3, 1).good());
    // Sample i goes to index i * 3 + 1, here 1 and 4; -12 is stored as 65524.
    EXPECT_EQ(11, buffer[1]);
    EXPECT_EQ(static_cast<Uint16>(-12), buffer[4]);
    EXPECT_EQ(0, buffer[0] + buffer[2] + buffer[3] + buffer[5]);
    EXPECT_EQ(EC_IllegalCall, samples.writeInterleaved(NULL, 3, 1));
}

TEST(WvfSamplesTest, PrintByInterpretation)
{
    std::ostringstream out;
    OFConsole& console = OFConsole::instance();
    // print() writes to the console's error stream, which points at out until it is restored
    // below; out must not go away before that.
    STD_NAMESPACE ostream* old = console.setCerr(&out);
    Wvf16Samples words;
    words.allocate(2, true);
    const Sint16 a = -3, b = 4;
    words.setSample(0, a);
    words.setSample(1, b);
    OFCondition cond = words.print(&console, WVF_SI_SB, 1, 0, 0);
    EXPECT_STREQ("Sample Interpretation not supported for dump", cond.text());
    EXPECT_EQ("", out.str());
    EXPECT_STREQ("Unknown calibration mode", words.print(&console, WVF_SI_SS, 1, 0, 2).text());
    // Signed data with an unsigned interpretation is rejected first, although mode 2 is invalid as
    // well.
    EXPECT_EQ(EC_IllegalParameter, words.print(&console, WVF_SI_US, 1, 0, 2));
    EXPECT_TRUE(words.print(&console, WVF_SI_SS, 1, 0, 0).good());
    EXPECT_EQ("-3 4 ", out.str());
    out.str("");
    EXPECT_TRUE(words.print(&console, WVF_SI_SS, 0.5, 10, 1).good());
    // Mode 1 prints value * 0.5 + 10: -3 gives 8.5 and 4 gives 12.
    EXPECT_EQ("8.5 12 ", out.str());
    console.setCerr(old);
    EXPECT_EQ(EC_IllegalCall, words.print(NULL, WVF_SI_SS, 1, 0, 0));
}

} // namespace
