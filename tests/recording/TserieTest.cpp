// The trace ring buffer's head, tail and count.
#include "recording/Tserie.h"

#include <gtest/gtest.h>

namespace
{

// Checks the ring's bookkeeping after a given number of additions, then the stored values, the
// flags and the limits on size. Each case is a row of this table: a fresh ring is reset to the
// size, filled, and its head, tail, count and last index are compared. In overview mode the ring
// holds ten times its size before it wraps.
struct RingCase
{
    int size;
    int additions;
    bool overview;
    int head, tail, count, lastIndex;
};

class TserieRing : public ::testing::TestWithParam<RingCase>
{
};

TEST_P(TserieRing, HeadTailAndCount)
{
    const RingCase& c = GetParam();
    Tserie t(true);
    t.Reset(c.size, 80);
    for (int i = 0; i < c.additions; ++i)
        t.Add(i, 0, c.overview);
    EXPECT_EQ(t.m_nHead, c.head);
    EXPECT_EQ(t.m_nTail, c.tail);
    EXPECT_EQ(t.m_nCount, c.count);
    EXPECT_EQ(t.LastIndex(), c.lastIndex);
}

// With size 3, five additions leave the head at 5 mod 3 = 2 and the tail one slot on, at 0. The
// sixth brings the head back to 0, and the last index is then size - 1 = 2.
INSTANTIATE_TEST_SUITE_P(Cases, TserieRing,
                         ::testing::Values(RingCase{500, 499, false, 499, 0, 499, 498},
                                           RingCase{500, 500, false, 0, 1, 500, 499},
                                           RingCase{3, 5, false, 2, 0, 2, 1},
                                           RingCase{3, 6, false, 0, 1, 3, 2},
                                           RingCase{3, 29, true, 29, 0, 29, 28},
                                           // Wraps at size x 10, but the last index still answers size - 1.
                                           RingCase{3, 30, true, 0, 1, 30, 2}),
                         [](const auto& info)
                         {
                             const RingCase& c = info.param;
                             return "size" + std::to_string(c.size) + "_adds" + std::to_string(c.additions) +
                                    (c.overview ? "_overview" : "");
                         });

TEST(Tserie, ValuesFlagsAndReset)
{
    Tserie t;
    EXPECT_EQ(t.Capacity(), Tserie::kCapacity);
    EXPECT_EQ(t.m_nPenStyle, 0);
    t.Reset(4, 10);
    t.Add(1.5, -100, false);
    t.Add(-2.0, -101, false);
    t.Add(3.0, 99, false);
    EXPECT_EQ(t.Value(0), 1.5f);
    EXPECT_EQ(t.Flag(0), -100) << "marker values below zero survive";
    EXPECT_EQ(t.Flag(1), -101);
    EXPECT_EQ(t.Flag(2), 99);
    // 198 does not fit a signed byte and is stored as -58; FlagByte() turns it back into 198.
    t.Add(0.0, static_cast<int8_t>(198), false);
    EXPECT_EQ(t.FlagByte(3), 198) << "a comment index reads back unsigned";
    t.Reset(4, 12);
    EXPECT_EQ(t.m_nCount, 0);
    EXPECT_EQ(t.m_nHeight, 12);
    EXPECT_EQ(t.Value(1), -2.0f) << "reset keeps the slots";
}

TEST(Tserie, SizeBeyondTheCapacityStaysInsideTheArrays)
{
    Tserie t(true);
    t.Reset(Tserie::kMultiViewCapacity, 1);
    for (int i = 0; i < Tserie::kMultiViewCapacity + 5; ++i)
        t.Add(i, 1, true);
    // Ten times this size would lie beyond the arrays, so even in overview mode the ring wraps at
    // the capacity, and the five extra additions leave the head at 5.
    EXPECT_EQ(t.m_nHead, 5);
    EXPECT_EQ(t.m_nCount, Tserie::kMultiViewCapacity);
    Tserie empty;
    // A ring of size 0 has no slot to write to, so an addition leaves it empty.
    empty.Reset(0, 0);
    empty.Add(1, 1, false);
    EXPECT_EQ(empty.m_nCount, 0);
}

} // namespace
