// Device stream: unframing, word fields, frame kinds, counter rule and commands.
#include "recording/DeviceWord.h"
#include "support/FrameBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using mvtest::FrameBuilder;

namespace
{

// Runs a fresh unframer over bytes; a '|' in splits marks where the source reports no byte waiting.
std::vector<uint16_t> Unframe(const std::string& bytes, DeviceUnframer& u,
                              const std::vector<size_t>& gaps = {})
{
    std::vector<uint16_t> words;
    size_t pos = 0;
    size_t gap = 0;
    for (;;)
    {
        const size_t stop = gap < gaps.size() ? gaps[gap] : bytes.size();
        bool got = false;
        const uint16_t w = u.ReadDeviceWord(got,
                                            [&](bool& have)
                                            {
                                                have = pos < stop;
                                                return have ? static_cast<uint8_t>(bytes[pos++]) : uint8_t(0);
                                            });
        if (got)
        {
            words.push_back(w);
            continue;
        }
        if (pos >= bytes.size())
            return words;
        ++gap;
    }
}

std::vector<uint16_t> Unframe(const std::string& bytes)
{
    DeviceUnframer u;
    return Unframe(bytes, u);
}

std::string Bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s += static_cast<char>(b);
    return s;
}

std::string Plain(size_t n, int from = 1)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>(from + static_cast<int>(i % 100));
    return s;
}

struct UnframeCase
{
    const char* name;
    std::string bytes;
    std::vector<uint16_t> words;
};

} // namespace

class UnframeTable : public ::testing::TestWithParam<UnframeCase>
{
};

TEST_P(UnframeTable, GivesTheWords)
{
    EXPECT_EQ(Unframe(GetParam().bytes), GetParam().words) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Escapes, UnframeTable,
    ::testing::Values(
        UnframeCase{"escaped frame end", Bytes({0x12, 0xDB, 0xDC, 0xC0}), {0x12C0}},
        UnframeCase{"escaped escape", Bytes({0xDB, 0xDD, 0x34, 0xC0}), {0xDB34}},
        UnframeCase{"escaped plus", Bytes({0x12, 0xDB, 0xDE, 0xC0}), {0x122B}},
        UnframeCase{"unknown escape stands for itself", Bytes({0x12, 0xDB, 0x41, 0xC0}), {0x1241}},
        UnframeCase{
            "frame end after escape is data", Bytes({0x12, 0xDB, 0xC0, 0x55, 0x66, 0xC0}), {0x12C0, 0x5566}},
        UnframeCase{"escape after escape is data", Bytes({0xDB, 0xDB, 0x01, 0xC0}), {0xDB01}},
        UnframeCase{"frame end discards a half word",
                    Bytes({0x12, 0x34, 0x56, 0xC0, 0x78, 0x9A, 0xC0}),
                    {0x1234, 0x789A}},
        UnframeCase{"repeated frame ends", Bytes({0xC0, 0xC0, 0x01, 0x02, 0xC0, 0xC0}), {0x0102}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(Unframer, LongFramesKeep128BytesAndRestartPairingAfterTheFirstExtraByte)
{
    // Exactly 128 bytes: 64 words.
    EXPECT_EQ(Unframe(Plain(128) + "\xC0").size(), 64u);

    // A 129th plain byte is dropped and pairing restarts: the next word is bytes 130 and 131.
    const std::string longer = Plain(128) + Bytes({0x77, 0x0A, 0x0B, 0x0C, 0xC0});
    const std::vector<uint16_t> words = Unframe(longer);
    ASSERT_EQ(words.size(), 65u);
    EXPECT_EQ(words.back(), 0x0A0B);

    // An escaped byte beyond 128 is dropped with the count unchanged; the plain byte after it restarts.
    const std::string escaped = Plain(128) + Bytes({0xDB, 0xDC, 0x66, 0x0A, 0x0B, 0xC0});
    const std::vector<uint16_t> w2 = Unframe(escaped);
    ASSERT_EQ(w2.size(), 65u);
    EXPECT_EQ(w2.back(), 0x0A0B);
}

TEST(Unframer, HalfWordStaysPendingWhenTheSourceRunsDry)
{
    FrameBuilder fb;
    const std::vector<uint16_t> built = fb.DataWords();
    const std::string bytes = FrameBuilder::Encode(built);
    // Gaps after every odd position, after an escape byte and before the frame end.
    std::vector<size_t> gaps;
    for (size_t i = 1; i < bytes.size(); i += 3)
        gaps.push_back(i);
    DeviceUnframer u;
    EXPECT_EQ(Unframe(bytes, u, gaps), built);
}

TEST(Unframer, ResetStartsAFreshFrame)
{
    DeviceUnframer u;
    uint16_t w = 0;
    EXPECT_FALSE(u.Take(0xDB, w));
    EXPECT_EQ(u.State(), 1);
    u.Reset();
    EXPECT_EQ(u.State(), 0);
    EXPECT_EQ(u.Count(), 0);
    EXPECT_FALSE(u.Take(0x12, w));
    EXPECT_TRUE(u.Take(0x34, w));
    EXPECT_EQ(w, 0x1234);
}

TEST(Unframer, EveryFrameKindRoundTripsThroughTheFraming)
{
    FrameBuilder fb;
    std::vector<uint16_t> all;
    auto add = [&](const std::vector<uint16_t>& w) { all.insert(all.end(), w.begin(), w.end()); };
    std::string stream;
    auto frame = [&](const std::vector<uint16_t>& w)
    {
        add(w);
        stream += FrameBuilder::Encode(w);
    };
    frame(fb.DataWords());
    frame(fb.DataWords(mvtest::DataFrameSpec::With(3, true, true, "V1")));
    frame(fb.StatusWords(0x123, 0xFFF, 0x0C0));
    frame(fb.EventWords(3));
    fb.SetCounter(4094);
    frame(fb.DataWords());
    frame(fb.DataWords());
    EXPECT_EQ(Unframe(stream), all);
    // The ramp of samples put every byte that needs escaping on the wire.
    EXPECT_NE(stream.find("\xDB\xDC"), std::string::npos);
    EXPECT_NE(stream.find("\xDB\xDE"), std::string::npos);
}

TEST(DeviceWordFields, SplitTypeSubtypeAndValue)
{
    const DeviceWord w(0xEABC);
    EXPECT_EQ(w.Type(), kFrameEndWord);
    EXPECT_EQ(w.Subtype(), 2);
    EXPECT_EQ(w.Range(), 3);
    EXPECT_EQ(w.Value(), 0xABC);
    EXPECT_EQ(DeviceWord::Make(3, 2, 0xABC).m_nWord, 0xEABC);
    EXPECT_TRUE(DeviceWord::Make(0, 2, 1).IsButtonHeld());
    EXPECT_TRUE(DeviceWord::Make(0, 3, 1).IsButtonHeld());
    EXPECT_FALSE(DeviceWord::Make(1, 2, 1).IsButtonHeld());
    EXPECT_TRUE(DeviceWord::Make(1, 1, 1).IsLowBattery());
    EXPECT_FALSE(DeviceWord::Make(2, 1, 1).IsLowBattery());
}

TEST(DeviceFrameRules, CounterOrder)
{
    struct Case
    {
        int last, now;
        bool inOrder;
    } cases[] = {{-1, 1234, true}, {4095, 0, true}, {4095, 1, false}, {17, 18, true},
                 {17, 17, false},  {17, 19, false}, {0, 1, true}};
    for (const Case& c : cases)
        EXPECT_EQ(DeviceFrame::CounterInOrder(c.last, c.now), c.inOrder) << c.last << " -> " << c.now;
    // A status frame repeats the counter: stepping back first lets the check pass.
    EXPECT_TRUE(DeviceFrame::CounterInOrder(DeviceFrame::PreviousCounter(17), 17));
    EXPECT_EQ(DeviceFrame::PreviousCounter(0), 4095);
    EXPECT_EQ(DeviceFrame::NextCounter(4095), 0);
}

TEST(DeviceFrameRules, DataFrameCounts)
{
    EXPECT_TRUE(DeviceFrame::DataFrameWellFormed(32, 31, 0));
    EXPECT_TRUE(DeviceFrame::DataFrameWellFormed(30, 31, 2));
    EXPECT_FALSE(DeviceFrame::DataFrameWellFormed(30, 30, 3));
    EXPECT_FALSE(DeviceFrame::DataFrameWellFormed(32, 30, 1));
    EXPECT_FALSE(DeviceFrame::DataFrameWellFormed(31, 30, 0));
}

namespace
{

DeviceStatusWords FileAll(const std::vector<uint16_t>& frame)
{
    DeviceStatusWords s;
    s.StartFrame();
    for (uint16_t raw : frame)
    {
        const DeviceWord w(raw);
        if (w.Type() == kAuxiliaryWord && w.Subtype() == DeviceSubtype::kStatusWord)
            s.File(w.Value());
    }
    return s;
}

} // namespace

TEST(DeviceFrameRules, StatusFrameIsRecognisedAndFiled)
{
    FrameBuilder fb;
    fb.DataWords();
    const std::vector<uint16_t> frame = fb.StatusWords(0x321, 0xABC, 0x456);
    EXPECT_EQ(DeviceWord(frame.back()).Value(), fb.Counter());
    const DeviceStatusWords s = FileAll(frame);
    EXPECT_EQ(s.Kind(), DeviceFrame::Kind::Status);
    EXPECT_EQ(s.m_words[9], 0x642);
    EXPECT_EQ(s.m_nGps, 0x642);
    EXPECT_EQ(s.m_nSpeed, 0xABC & 0x7FF);
    EXPECT_EQ(s.m_words[11], 0x456);
}

TEST(DeviceFrameRules, EventFrameFilesItsEndMarkAsWord12)
{
    FrameBuilder fb;
    const DeviceStatusWords s = FileAll(fb.EventWords(3));
    EXPECT_EQ(s.Kind(), DeviceFrame::Kind::Event);
    EXPECT_EQ(s.EventCode(), 3);
    EXPECT_EQ(s.m_words[2], 0);
    EXPECT_EQ(s.m_words[12], 0xAAA);
}

TEST(DeviceFrameRules, MalformedStatusFramesAreDataFrames)
{
    FrameBuilder fb;
    EXPECT_EQ(FileAll(fb.EventWords(5)).Kind(), DeviceFrame::Kind::Data);
    std::array<int, 13> noMark{};
    EXPECT_EQ(FileAll(fb.StatusWords(noMark)).Kind(), DeviceFrame::Kind::Data);
    std::vector<uint16_t> extra = fb.StatusWords();
    extra.insert(extra.begin(), FrameBuilder::Word(2, 3, 0));
    EXPECT_EQ(FileAll(extra).Kind(), DeviceFrame::Kind::Data);
}

TEST(DeviceCommands, AreABackslashAndOneCharacter)
{
    std::string sent;
    SendDeviceCommand(DeviceCommand::RangeCharacter(2), [&](uint8_t b) { sent += static_cast<char>(b); });
    SendDeviceCommand(DeviceCommand::kAllTraces, [&](uint8_t b) { sent += static_cast<char>(b); });
    EXPECT_EQ(sent, "\\2\\A");
}
