// The SD-card converter: card streams built by the frame builder, older float files, bad input, diagnostics.
#include "recording/SDCard.h"
#include "EcgBytes.h"
#include "dsp/DSP_HighPass.h"
#include "dsp/RangeFactorTable.h"
#include "support/FrameBuilder.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <sys/resource.h>

using mvtest::DataFrameSpec;
using mvtest::FrameBuilder;
namespace fs = std::filesystem;

namespace
{

// Send built card streams, older float files and unusable paths through TSDCard and check what it
// writes. FrameBuilder makes the words and keeps the frame counter from call to call, so the order
// of its calls shapes the stream. Convert runs OpenSource, ConvertRawStream and CloseBoth in that
// order, and ReadRecords decodes the result without the recording class. The stream cases compare
// a short Summary of sample runs and markers, while Reference works out the sample values
// separately.
constexpr int kSessionA = 0x123456;
constexpr int kSessionB = 0x654321;
constexpr size_t kHeader = 110000;

// The records of a converted file, read by hand; the header must be whole, with a zero patient block
// and a cleared recording block, and the rest whole records.
std::vector<EcgRecord> ReadRecords(const std::string& bytes)
{
    std::vector<EcgRecord> out;
    // Without records the file ends after the comment table: the gap before the records is never written.
    EXPECT_GE(bytes.size(), 101200u);
    // EXPECT does not leave the function, and the header reads below would run past the end of a
    // short string.
    if (bytes.size() < 101200u)
        return out;
    EXPECT_EQ(bytes.substr(0, 10), ecgtest::Magic(2));
    EXPECT_EQ(bytes.substr(10, 655), std::string(655, '\0'));
    EXPECT_EQ(ecgtest::Get32(bytes, 671 + 20), 1u);
    EXPECT_TRUE(bytes.size() == 101200u || (bytes.size() >= kHeader && (bytes.size() - kHeader) % 16 == 0))
        << bytes.size();
    for (size_t at = kHeader; at + 16 <= bytes.size(); at += 16)
    {
        EcgRecord r;
        // The channels are kept as raw 32-bit words, since samples hold floats in them and markers
        // hold integers; Channel and ChannelInt choose the reading later.
        for (size_t c = 0; c < 3; ++c)
            r.channel[c] = ecgtest::Get32(bytes, at + 4 * c);
        // The cast brings back the sign: 0xFFFE becomes code -2.
        r.code = static_cast<int16_t>(ecgtest::Get16(bytes, at + 12));
        r.value = ecgtest::Get16(bytes, at + 14);
        out.push_back(r);
    }
    return out;
}

// Runs of sample records as "S<n>" and each marker as "<code> <c1>/<c2>/<c3> v<value>".
std::vector<std::string> Summary(const std::vector<EcgRecord>& records)
{
    std::vector<std::string> out;
    int run = 0;
    for (const EcgRecord& r : records)
    {
        if (r.code == 0)
        {
            ++run;
            continue;
        }
        // An open run is written before the marker that ends it, and two markers in a row give no
        // "S0" between them. 61 samples, a marker and 30 samples become "S61", the marker and
        // "S30".
        if (run)
            out.push_back("S" + std::to_string(run));
        run = 0;
        std::ostringstream s;
        s << r.code << ' ' << r.ChannelInt(0) << '/' << r.ChannelInt(1) << '/' << r.ChannelInt(2) << " v"
          << r.value;
        out.push_back(s.str());
    }
    if (run)
        out.push_back("S" + std::to_string(run));
    return out;
}

// Reference gives no markers, so they have to be taken out of a converted file before the two
// lists are compared.
std::vector<EcgRecord> Samples(const std::vector<EcgRecord>& records)
{
    std::vector<EcgRecord> out;
    for (const EcgRecord& r : records)
        if (r.code == 0)
            out.push_back(r);
    return out;
}

// The sample records a clean card stream must give: lead II negated, lead I and lead III from the
// baseline high-pass of each, scaled by the factor in force; none before the first frame end.
class Reference
{
public:
    // The factor is the one in force after the frame end in these words. Samples in front of that
    // end are still scaled with the factor of the frame before. State stays between calls, so the
    // frames must be fed in stream order.
    void Feed(const std::vector<uint16_t>& words, double factorAfterEnd)
    {
        for (uint16_t word : words)
        {
            // A word holds its type in the top two bits, a subtype in the next two and the number
            // in the low twelve. The number counts in halves, so 0x0FFF is 2047.5.
            const int type = word >> 14;
            const int subtype = (word >> 12) & 3;
            const double v = (word & 0x0FFF) / 2.0;
            if (type == 0 && subtype < 2)
            {
                m_x = v;
                // The filter takes a step even before the first frame end. Skipping those words
                // would leave it in another state and change the records that follow.
                const double f1 = -m_hp[0].Step(m_x) * m_k;
                if (m_started)
                {
                    EcgRecord r;
                    r.SetChannel(0, static_cast<float>(f1));
                    // Only a channel-1 word makes a record; the other two channels repeat what the
                    // last channel-2 word gave.
                    r.SetChannel(1, static_cast<float>(m_f2));
                    r.SetChannel(2, static_cast<float>(m_f3));
                    m_records.push_back(r);
                }
            }
            else if (type == 1)
            {
                m_f2 = m_hp[1].Step(v) * m_k;
                // Lead III is worked out from the latest channel-1 word and this one, before
                // filtering, and has a filter of its own.
                m_f3 = m_hp[2].Step(-m_x - v) * m_k;
            }
            else if (type == 3)
            {
                // From here on channel-1 words give records. The first frame has gone through the
                // filters but left none.
                m_started = true;
                m_k = factorAfterEnd;
            }
        }
    }
    const std::vector<EcgRecord>& Records() const { return m_records; }

private:
    DSP_HighPass0p05Hz m_hp[3];
    double m_x = 0;
    double m_f2 = 0;
    double m_f3 = 0;
    double m_k = 1.0;
    bool m_started = false;
    std::vector<EcgRecord> m_records;
};

DataFrameSpec Session(int id, int range = 2)
{
    DataFrameSpec s;
    s.session = id;
    s.range = range;
    return s;
}

std::string Words(const std::vector<uint16_t>& words)
{
    return FrameBuilder::Encode(words);
}

// ASSERT leaves only this helper, so the caller goes on after a mismatch. The size check comes
// first because the loop indexes both lists. ASSERT_FLOAT_EQ allows for a few units in the last
// place.
void ExpectSameSamples(const std::vector<EcgRecord>& actual, const std::vector<EcgRecord>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_FLOAT_EQ(actual[i].Channel(c), expected[i].Channel(c))
                << "record " << i << " channel " << c;
}

class SDCardTest : public mvtest::HomeTest
{
protected:
    fs::path File(const std::string& name) const { return home->Root() / name; }

    // Converts bytes as a card file with a fresh converter (or the one given).
    std::vector<EcgRecord> Convert(const std::string& dat, TSDCard* card = nullptr)
    {
        const fs::path src = File("card.dat");
        const fs::path dst = File("card.ecg");
        mvtest::WriteFile(src, dat);
        TSDCard local;
        // A converter that is passed in keeps its settings and its filter state, which some tests
        // rely on; the local one starts fresh.
        TSDCard& c = card ? *card : local;
        EXPECT_EQ(c.OpenSource(src, dst, 0, 50), 0);
        EXPECT_TRUE(c.ConvertRawStream());
        EXPECT_TRUE(c.CloseBoth());
        // Read only after CloseBoth, once the converter is done with the file. The next call uses
        // the same two names, so a test must keep the records and not the path.
        return ReadRecords(mvtest::ReadFile(dst));
    }
};

// One row of the stream table: build makes the bytes with a builder that starts anew for each
// case, and expected is the Summary of the converted file.
struct StreamCase
{
    const char* name;
    std::function<std::string(FrameBuilder&)> build;
    std::vector<std::string> expected;
};

// gtest finds this overload by the type and prints the case name; without it a failure would show
// the bytes of the struct.
void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << c.name;
}

// Pieces joined in the order given: the builder is called in that order, since a braced list is
// evaluated from left to right.
std::string Cat(std::initializer_list<std::string> pieces)
{
    std::string out;
    for (const std::string& p : pieces)
        out += p;
    return out;
}

// Frames with the session id: 61 channel words, so odd frames hold 31 channel-1 words, even ones 30.
std::string Frames(FrameBuilder& b, int n, int session = kSessionA)
{
    return b.DataFrames(n, Session(session));
}

std::string ZeroWords(int n)
{
    // Cut into frames of at most 50 words: frame ends give no word, so the row of zero words goes on.
    std::string out;
    // 120 words would be cut into 50, 50 and 20.
    for (int i = 0; i < n; i += 50)
        out += FrameBuilder::Encode(std::vector<uint16_t>(static_cast<size_t>(std::min(50, n - i)), 0));
    return out;
}

// Frames alternate between 31 and 30 channel-1 words, and the first frame gives no records, so
// four clean frames give 30 + 31 + 30 = 91 samples. In the -3 markers for a wrong length or wrong
// counts, the first number is the count of channel words since the last frame end word, and the
// third is the frame counter.
const StreamCase kStreamCases[] = {
    {"clean", [](FrameBuilder& b) { return Frames(b, 4); }, {"S91"}},
    {"first frame end after 20 channel words",
     [](FrameBuilder& b)
     {
         // The 10 channel-1 words in front of the first frame end are not recorded, yet the frame
         // is still reported as faulty with its 20 channel words. The two whole frames behind it
         // give 31 + 30 samples.
         std::vector<uint16_t> w = b.ChannelWords(20);
         w.push_back(b.DataFrameEnd());
         return Words(w) + Frames(b, 2);
     },
     {"-3 20/0/0 v0", "S61"}},
    {"short frame",
     [](FrameBuilder& b)
     {
         std::string s = Frames(b, 2);
         // Two words are missing from the frame, but its 31 samples stay: 30 + 31 come before the
         // marker, which is written at the frame end.
         s += Words(FrameBuilder::Shorten(b.DataWords(Session(kSessionA)), 2));
         return s + Frames(b, 1);
     },
     {"S61", "-3 61/0/2 v0", "S30"}},
    {"33 channel-1 words",
     [](FrameBuilder& b)
     {
         // Two zero channel-1 words in a row are no order error, so only the counts find the fault.
         std::vector<uint16_t> w = b.ChannelWords(61);
         // 61 channel words hold 31 of channel 1, so these two make 33 and bring the first number
         // of the marker to 63.
         w.insert(w.end(), {0, 0});
         w.push_back(b.DataFrameEnd());
         return Words(w) + Frames(b, 1);
     },
     {"-3 63/0/0 v0", "S30"}},
    {"text character",
     [](FrameBuilder& b)
     {
         std::string s = Frames(b, 1);
         DataFrameSpec frameShape = Session(kSessionA);
         frameShape.text = "AB";
         return Cat({s, b.Data(frameShape), Frames(b, 1)});
     },
     {"S29", "-3 59/0/1 v0", "S31"}},
    {"two dropped frames",
     [](FrameBuilder& b)
     {
         std::string s = Frames(b, 2);
         // Two frames of 61 words are an even number of words, so the channels still alternate and
         // only the counter jumps. The marker holds both sides of the gap, 1 and 4, and the 61
         // samples are 30 from frame 1 and 31 from frame 4.
         b.DropFrames(2);
         return s + Frames(b, 2);
     },
     {"S61", "-3 0/1/4 v0", "S30"}},
    {"one dropped frame breaks the channel order and is reported twice",
     [](FrameBuilder& b)
     {
         std::string s = Frames(b, 2);
         // Frame 1 ends with a channel-2 word and frame 3 begins with one, which breaks the order.
         // The -2 marker comes at the end of frame 3 with the counters 1 and 3, and a -3 marker
         // follows one frame later.
         b.DropFrames(1);
         return s + Frames(b, 2);
     },
     {"S60", "-2 0/1/3 v1", "S31", "-3 0/0/4 v0"}},
    {"lost channel-2 word",
     [](FrameBuilder& b)
     {
         std::string s = Frames(b, 1);
         std::vector<uint16_t> w = b.DataWords(Session(kSessionA));
         // This frame begins with channel 2, so index 2 is its second channel-2 word and two
         // channel-1 words now meet. 60 channel words are left, the first number of the marker.
         w.erase(w.begin() + 2);
         return s + Words(w) + Frames(b, 1);
     },
     {"S30", "-2 60/0/1 v1", "S31", "-3 0/0/2 v0"}},
    {"low battery",
     [](FrameBuilder& b)
     {
         std::string s = Frames(b, 1);
         DataFrameSpec frameShape = Session(kSessionA);
         frameShape.lowBattery = true;
         return Cat({s, b.Data(frameShape), Frames(b, 1)});
     },
     {"S30", "-1 0/0/1 v0", "S31"}},
    {"low battery in a faulty frame waits for a clean frame end",
     [](FrameBuilder& b)
     {
         std::string s = Frames(b, 1);
         DataFrameSpec frameShape = Session(kSessionA);
         frameShape.lowBattery = true;
         // The frame that carries the flag has counter 1, but the -1 marker shows counter 2, the
         // next clean frame.
         s += Words(FrameBuilder::Shorten(b.DataWords(frameShape), 2));
         return s + Frames(b, 1);
     },
     {"S30", "-3 61/0/1 v0", "S31", "-1 0/0/2 v0"}},
    {"status frame",
     [](FrameBuilder& b)
     {
         std::string s = Frames(b, 2);
         // In the marker the third number is twice the first argument, 200 for 100. The value is
         // 2047 for 0xFFF, while the 2 in the later status case stays 2.
         s += b.Status(100, 0xFFF, 77);
         return s + Frames(b, 1);
     },
     {"S30", "-101 77/0/200 v2047", "S31"}},
    {"event frame",
     [](FrameBuilder& b)
     {
         std::string s = Frames(b, 1);
         // Event 3 gives code -104. No run stands before it, because the only frame in front is
         // the first one, which gives no records.
         s += b.Event(3);
         return s + Frames(b, 1);
     },
     {"-104 0/0/0 v0", "S30"}},
    {"status frame as the first frame",
     [](FrameBuilder& b)
     {
         // A first counter other than 0 is no gap. The end of the status frame also counts as the
         // first frame end, so the next data frame is recorded in full: 31 + 30.
         b.SetCounter(9);
         std::string s = b.Status(1, 2, 3);
         return s + Frames(b, 2);
     },
     {"-101 3/0/2 v2", "S61"}},
    {"session changes: the third one in a whole frame ends the conversion",
     [](FrameBuilder& b) {
         // Frames 2, 3 and 4 carry the other id and each gets a marker behind its samples. The
         // conversion stops at the third, so frames 5 and 6 give nothing.
         return Cat({Frames(b, 2), Frames(b, 5, kSessionB)});
     },
     {"S61", "-3 0/0/2 v0", "S30", "-3 0/0/3 v0", "S31", "-3 0/0/4 v0"}},
    {"no session id for 4 x 257 words ends the conversion",
     [](FrameBuilder& b) {
         // The limit is 1028 words in a row, and the 20 frames without an id run past it. Their
         // samples are kept up to that point, and no marker tells of the stop.
         return Cat({Frames(b, 2), b.DataFrames(20)});
     },
     {"S536"}},
    {"zero tail after a channel-1 word ends the conversion and gives no records",
     [](FrameBuilder& b) {
         // 4000 zero bytes are 2000 words that read as channel-1 samples of value 0. Neither they
         // nor the two good frames behind them reach the file.
         return Cat({Frames(b, 3), std::string(4000, '\0'), Frames(b, 2)});
     },
     {"S61"}},
    {"zero tail after a channel-2 word",
     [](FrameBuilder& b) {
         // After a channel-2 word the first zero word would fit the channel order, and yet it
         // gives no record either.
         return Cat({Frames(b, 2), std::string(4000, '\0'), Frames(b, 2)});
     },
     {"S30"}},
    {"filler shorter than the tail rule at the end of the file gives no records",
     [](FrameBuilder& b) {
         // 300 bytes are only 150 zero words, but the end of the file follows them, so they are
         // dropped as well.
         return Cat({Frames(b, 3), std::string(300, '\0')});
     },
     {"S61"}},
    {"one zero sample at the end of the file is kept",
     [](FrameBuilder& b)
     {
         // The two channel words and the zero word are channel 1, 2 and 1, so two samples join the
         // 30 of frame 1. A single zero in the right order counts as a measured sample.
         std::vector<uint16_t> w = b.ChannelWords(2);
         w.push_back(FrameBuilder::Word(0, 0, 0));
         return Cat({Frames(b, 2), FrameBuilder::Raw(w)});
     },
     {"S32"}},
    {"500 zero words do not end the conversion",
     [](FrameBuilder& b) {
         // Frames 1 and 2, the zero words and frame 3 give 30 + 31 + 500 + 30 = 591 samples. Real
         // words follow the zeros, so these are kept, but they count toward the next frame end:
         // 500 + 61 = 561 channel words.
         return Cat({Frames(b, 3), ZeroWords(500), Frames(b, 2)});
     },
     {"S591", "-3 561/0/3 v0", "S31"}},
    {"stream ends inside a word",
     [](FrameBuilder& b)
     {
         // Samples without escaped bytes, so that 41 bytes are 20 words and a half.
         b.sample = [](int, long n) { return 0x100 + static_cast<int>(n % 50); };
         // The 20 whole words hold 10 channel-1 words, giving 30 + 10 samples. The odd byte is
         // dropped, and the missing frame end brings no marker.
         return Cat({Frames(b, 2), b.Data(Session(kSessionA)).substr(0, 41)});
     },
     {"S40"}},
};

class SDCardStreams : public SDCardTest, public ::testing::WithParamInterface<StreamCase>
{
};

} // namespace

TEST_P(SDCardStreams, GiveTheRecords)
{
    FrameBuilder b;
    const std::string dat = GetParam().build(b);
    EXPECT_EQ(Summary(Convert(dat)), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SDCardStreams, ::testing::ValuesIn(kStreamCases));

TEST_F(SDCardTest, SamplesAreTheFilteredChannelsScaledByTheRangeInForce)
{
    // Counters 4093 .. 3: in order across the wrap, where the reported range is not taken over.
    FrameBuilder b;
    b.SetCounter(4092);
    Reference ref;
    std::string dat;
    const int ranges[] = {2, 2, 2, 3, 4, 3, 2};
    // Range 2 stands for 1.25, range 3 for 0.8 and range 4 for 0.421053. The fourth frame has
    // counter 0 after 4095 and reports range 3, yet the factor stays 1.25 until the fifth frame
    // reports range 4.
    const double after[] = {1.25, 1.25, 1.25, 1.25, 0.421053, 0.8, 1.25};
    for (int i = 0; i < 7; ++i)
    {
        const std::vector<uint16_t> w = b.DataWords(Session(kSessionA, ranges[i]));
        dat += Words(w);
        ref.Feed(w, after[i]);
    }
    const std::vector<EcgRecord> records = Convert(dat);
    // Seven frames less the first give 3 x 30 + 3 x 31 = 183 samples in one run, so the wrap of
    // the counter is not marked as a gap.
    EXPECT_EQ(Summary(records), std::vector<std::string>{"S183"});
    ExpectSameSamples(records, ref.Records());

    // A counter gap keeps the factor as it was.
    FrameBuilder g;
    Reference gref;
    dat.clear();
    // Each frame goes to the stream and to the reference together, so the two cannot drift apart.
    auto frame = [&](int range, double factor)
    {
        const std::vector<uint16_t> w = g.DataWords(Session(kSessionA, range));
        dat += Words(w);
        gref.Feed(w, factor);
    };
    frame(2, 1.25);
    frame(2, 1.25);
    g.DropFrames(2);
    // This frame follows the gap, so its range 3 is passed over; the next frame is in order and
    // brings 0.8.
    frame(3, 1.25);
    frame(3, 0.8);
    frame(2, 1.25);
    const std::vector<EcgRecord> gapped = Convert(dat);
    EXPECT_EQ(Summary(gapped), (std::vector<std::string>{"S61", "-3 0/1/4 v0", "S61"}));
    ExpectSameSamples(Samples(gapped), gref.Records());
}

TEST_F(SDCardTest, RangeFactorsComeFromTheOwnerAndSettingsDoNotChangeTheOutput)
{
    FrameBuilder b;
    Reference ref;
    std::string dat;
    for (int i = 0; i < 3; ++i)
    {
        const std::vector<uint16_t> w = b.DataWords(Session(kSessionA, 4));
        dat += Words(w);
        // Range 4 picks the entry at index 4 of the table set below, which is 5.0. It already
        // holds after the first frame, although no frame came before it.
        ref.Feed(w, 5.0);
    }
    TSDCard defaults;
    EXPECT_EQ(defaults.RangeFactors(), RangeFactorTable);

    TSDCard scaled;
    scaled.SetRangeFactors({1.0, 2.0, 3.0, 4.0, 5.0});
    ExpectSameSamples(Convert(dat, &scaled), ref.Records());

    // Artefact and mains reach the banks but not the samples.
    const fs::path src = File("settings.dat");
    mvtest::WriteFile(src, dat);
    TSDCard plain;
    TSDCard filtered;
    ASSERT_EQ(plain.OpenSource(src, File("plain.ecg"), 0, 0), 0);
    ASSERT_EQ(filtered.OpenSource(src, File("filtered.ecg"), 1, 60), 0);
    EXPECT_TRUE(plain.ConvertRawStream());
    EXPECT_TRUE(filtered.ConvertRawStream());
    EXPECT_TRUE(plain.CloseBoth());
    EXPECT_TRUE(filtered.CloseBoth());
    for (int i = 0; i < 4; ++i)
    {
        // The artefact setting reaches the banks 0 to 2 but not bank 3, while the mains frequency
        // reaches all four.
        EXPECT_EQ(filtered.FilterBank(i).m_bArtifact, i < 3) << i;
        EXPECT_EQ(filtered.FilterBank(i).m_nMains, 60) << i;
    }
    EXPECT_TRUE(
        ecgtest::SameBytes(mvtest::ReadFile(File("filtered.ecg")), mvtest::ReadFile(File("plain.ecg"))));

    // The filters carry their state into the next conversion of the same converter.
    const std::vector<EcgRecord> again = Convert(dat, &scaled);
    // The number of records is the same in both runs; only the sample values differ, because the
    // high-pass does not start from zero again.
    ASSERT_EQ(again.size(), ref.Records().size());
    EXPECT_NE(again[0].Channel(0), ref.Records()[0].Channel(0));
}

TEST_F(SDCardTest, FillerTailIsLeftOutAndTheRecordingEndsWithTheLastRealSample)
{
    // The card as a device writes it: frames, then zero filler up to the end of its block.
    for (const size_t filler : {size_t(4000), size_t(1500), size_t(64 * 1024)})
    {
        FrameBuilder b;
        // Channel 1 runs from 1000 to 1699 and channel 2 from 2501 to 3000, so no real sample is
        // zero and only the filler can look empty.
        b.sample = [](int channel, long n)
        { return channel == 1 ? 1000 + int(n % 700) : 3000 - int(n % 500); };
        const std::string frames = Frames(b, 40);
        const std::vector<EcgRecord> whole = Convert(frames);
        const std::vector<EcgRecord> carded = Convert(frames + std::string(filler, '\0'));
        ASSERT_FALSE(whole.empty());
        ASSERT_EQ(carded.size(), whole.size()) << filler;
        const EcgRecord& last = carded.back();
        EXPECT_EQ(last.code, 0);
        // The last sample must match the run without filler, so a zero kept at the end or a real
        // sample cut off would show here.
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(last.Channel(c), whole.back().Channel(c))
                << "channel " << c << ", filler " << filler;
    }
}

TEST_F(SDCardTest, ManyScatteredZeroSamplesAreNotMistakenForTheEmptyTail)
{
    // 505 frames each end with a zero channel-1 word right after a channel-1 word.
    FrameBuilder b;
    std::string dat;
    int marked = 0;
    for (int i = 0; i < 1010; ++i)
    {
        std::vector<uint16_t> w = b.DataWords(Session(kSessionA));
        if (i % 2 == 0)
        {
            // The word goes in front of the frame end, so the frame has 32 channel-1 words and
            // gets a packet error marker. The next frame begins with channel 2, so the channel
            // order goes on unbroken.
            w.insert(w.end() - 1, FrameBuilder::Word(0, 0, 0));
            ++marked;
        }
        dat += Words(w);
    }
    dat += Frames(b, 1);
    const std::vector<EcgRecord> records = Convert(dat);
    const auto faulty = std::count_if(records.begin(), records.end(),
                                      [](const EcgRecord& r) { return r.code == ecg::CODE_PACKET_ERROR; });
    // A stop partway through the stream would leave fewer than the 505 markers.
    EXPECT_EQ(faulty, marked);
    EXPECT_EQ(records.back().code, 0);
}

TEST_F(SDCardTest, OlderFloatFileBecomesARecording)
{
    // The four floats are one record of the older file; code and value are what the conversion
    // must make of the fourth.
    struct Row
    {
        float c1, c2, c3, marker;
        int16_t code;
        uint16_t value;
    };
    const float nan = std::nanf("");
    // A marker of zero or more makes a sample with the truncated number as its value: 12.9 gives
    // 12. -1000 gives code -100, and -0.5 and NaN give code -3. -2.5 gives code -2 with value 2,
    // and -1.0 gives -2 with value 1. Numbers too large for 16 bits, such as 1e9 and -1e30, stop
    // at 65535.
    const Row rows[] = {
        {1.5f, -2.5f, 3.25f, 5.0f, 0, 5},      {3.7f, -2.9f, 0.0f, -1000.0f, -100, 0},
        {7.9f, 8.0f, -9.99f, -2.5f, -2, 2},    {1.0f, 2.0f, 3.0f, -0.5f, -3, 0},
        {0.5f, 0.5f, 0.5f, 0.0f, 0, 0},        {4e9f, -4e9f, nan, -1.0f, -2, 1},
        {1.0f, 1.0f, 1.0f, 1e9f, 0, 65535},    {1.0f, 1.0f, 1.0f, nan, -3, 0},
        {1.0f, 1.0f, 1.0f, -1e30f, -2, 65535}, {-0.25f, 0.75f, 2.0f, 12.9f, 0, 12},
    };
    std::string src;
    for (const Row& r : rows)
    {
        const size_t at = src.size();
        ecgtest::Put32(src, at, ecgtest::FloatBits(r.c1));
        ecgtest::Put32(src, at + 4, ecgtest::FloatBits(r.c2));
        ecgtest::Put32(src, at + 8, ecgtest::FloatBits(r.c3));
        ecgtest::Put32(src, at + 12, ecgtest::FloatBits(r.marker));
    }
    // Only the rows with a code other than 0 have an entry here, in their order. Their channels
    // are cut toward zero, -2.9 to -2, held at the 32-bit limits for 4e9 and -4e9, and 0 for NaN.
    const int32_t ints[][3] = {{3, -2, 0}, {7, 8, -9}, {1, 2, 3}, {INT32_MAX, INT32_MIN, 0},
                               {1, 1, 1},  {1, 1, 1}};

    // The second pass adds 7 bytes, less than one 16-byte record, which must be left out without
    // an error.
    for (size_t extra : {size_t(0), size_t(7)})
    {
        mvtest::WriteFile(File("old.ecg"), src + std::string(extra, '\x11'));
        TSDCard card;
        ASSERT_EQ(card.ConvertFloatRecords(File("old.ecg"), File("new.ecg")), 1);
        const std::vector<EcgRecord> out = ReadRecords(mvtest::ReadFile(File("new.ecg")));
        ASSERT_EQ(out.size(), std::size(rows)) << "extra bytes " << extra;
        size_t marker = 0;
        for (size_t i = 0; i < out.size(); ++i)
        {
            EXPECT_EQ(out[i].code, rows[i].code) << i;
            EXPECT_EQ(out[i].value, rows[i].value) << i;
            if (rows[i].code == 0)
            {
                // Samples are compared as bit patterns, since their floats must pass through
                // unchanged.
                EXPECT_EQ(out[i].channel[0], ecgtest::FloatBits(rows[i].c1)) << i;
                EXPECT_EQ(out[i].channel[1], ecgtest::FloatBits(rows[i].c2)) << i;
                EXPECT_EQ(out[i].channel[2], ecgtest::FloatBits(rows[i].c3)) << i;
            }
            else
            {
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(out[i].ChannelInt(c), ints[marker][c]) << i << " channel " << c;
                // Moves on only for marker rows, to keep step with the shorter table.
                ++marker;
            }
        }
    }

    // The recording opens like any other.
    Fclass f;
    ASSERT_TRUE(f.OpenForUpdate(File("new.ecg"), 1));
    EXPECT_EQ(f.GetVersion(), 2);
    EXPECT_EQ(f.GetRecordCount(), 10);
}

TEST_F(SDCardTest, MissingOrUnusableFilesAreReportedAndLeaveNoDestination)
{
    FrameBuilder b;
    mvtest::WriteFile(File("card.dat"), Frames(b, 3));
    const std::string before = mvtest::ReadFile(File("card.dat"));
    fs::create_directory(File("folder"));
    struct Case
    {
        fs::path src;
        fs::path dst;
        const char* box;
    } cases[] = {
        {File("missing.dat"), File("a.ecg"), "Could not open SD Card file !"},
        {File("folder"), File("b.ecg"), "Could not open SD Card file !"},
        {File("card.dat"), File("no/such/folder/c.ecg"), "Could not Create destination file !"},
        {File("card.dat"), File("folder"), "Could not Create destination file !"},
        {File("card.dat"), File(".") / "card.dat", "Could not Create destination file !"},
    };
    // Both ways of converting must refuse the same paths with the same message. The last case
    // names the source itself in another spelling, and the content check after the loop shows that
    // it was not overwritten.
    for (const Case& c : cases)
    {
        TSDCard card;
        boxes.Expect(c.box);
        EXPECT_EQ(card.OpenSource(c.src, c.dst, 0, 50), -1) << c.src << " " << c.dst;
        EXPECT_FALSE(card.ConvertRawStream());
        card.CloseBoth();
        boxes.Expect(c.box);
        EXPECT_EQ(card.ConvertFloatRecords(c.src, c.dst), 0) << c.src << " " << c.dst;
    }
    EXPECT_FALSE(fs::exists(File("a.ecg")));
    EXPECT_FALSE(fs::exists(File("b.ecg")));
    // A folder in the place of the destination must not be removed when the failed output is
    // cleared away.
    EXPECT_TRUE(fs::is_directory(File("folder")));
    EXPECT_EQ(mvtest::ReadFile(File("card.dat")), before);

    // Closing a converter that never opened anything succeeds, while converting with it fails.
    TSDCard idle;
    EXPECT_FALSE(idle.ConvertRawStream());
    EXPECT_TRUE(idle.CloseBoth());
}

TEST_F(SDCardTest, EmptyGarbageAndHugeCardFiles)
{
    // An empty card gives a recording without records, which opens.
    EXPECT_TRUE(Convert("").empty());
    Fclass f;
    ASSERT_TRUE(f.OpenForUpdate(File("card.ecg"), 1));
    EXPECT_EQ(f.GetRecordCount(), 0);
    f.Close();

    // Garbage converts into samples and markers of the known codes only.
    std::mt19937 rng(6);
    // The generator has a fixed seed, so every run gets the same 256 KiB.
    std::string garbage(1 << 18, '\0');
    for (char& c : garbage)
        c = static_cast<char>(rng());
    const std::vector<EcgRecord> records = Convert(garbage);
    EXPECT_FALSE(records.empty());
    for (const EcgRecord& r : records)
    {
        const bool known = r.code == 0 || r.code == -1 || r.code == -2 || r.code == -3 || r.code == -101 ||
                           (r.code <= -102 && r.code >= -105);
        ASSERT_TRUE(known) << r.code;
        if (r.code == 0)
        {
            // One NaN or infinity would stay in the filter state and spoil the samples after it,
            // so every sample is checked.
            ASSERT_TRUE(std::isfinite(r.Channel(0)) && std::isfinite(r.Channel(1)) &&
                        std::isfinite(r.Channel(2)));
        }
    }

    // A card image of several gigabytes, all zero after its frames, ends at the tail.
    FrameBuilder b;
    mvtest::WriteFile(File("big.dat"), Frames(b, 3));
    std::error_code ec;
    // 6 GiB is more than a 32-bit size can hold. The grown part reads as zeros and takes no disk
    // space where the file system supports holes.
    fs::resize_file(File("big.dat"), 6ull << 30, ec);
    if (ec)
        GTEST_SKIP() << "no sparse file here: " << ec.message();
    TSDCard card;
    ASSERT_EQ(card.OpenSource(File("big.dat"), File("big.ecg"), 0, 50), 0);
    EXPECT_TRUE(card.ConvertRawStream());
    EXPECT_TRUE(card.CloseBoth());
    // The same 30 + 31 samples as for three frames with a short zero tail.
    EXPECT_EQ(Summary(ReadRecords(mvtest::ReadFile(File("big.ecg")))), std::vector<std::string>{"S61"});
}

namespace
{

// Limits the size of files this process writes, for the length of one test.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // A write past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails with an error that the converter can report.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered. The hard one stays as it was, so the destructor can
        // raise the soft limit again without special rights.
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the old handler returns, so no write in between can meet the
        // limit with the signal active.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool Ok() const { return m_ok; }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace

TEST_F(SDCardTest, AFailedWriteIsReportedAndRemovesTheIncompleteRecording)
{
    FrameBuilder b;
    mvtest::WriteFile(File("card.dat"), Frames(b, 400));
    std::string floats(16 * 20000, '\0');
    mvtest::WriteFile(File("old.ecg"), floats);

    // Set after the inputs are written, since the float file alone has 320000 bytes and the limit
    // is 190000. Both sources hold more than the 5000 records that fit.
    FileSizeLimit limit(kHeader + 16 * 5000);
    if (!limit.Ok())
        GTEST_SKIP() << "the file size limit cannot be set here";
    TSDCard card;
    ASSERT_EQ(card.OpenSource(File("card.dat"), File("card.ecg"), 0, 50), 0);
    const bool converted = card.ConvertRawStream();
    const bool closed = card.CloseBoth();
    // The failure may show in either step, because buffered data can reach the disk as late as the
    // close, so only the two results together are checked.
    EXPECT_FALSE(converted && closed);
    EXPECT_FALSE(fs::exists(File("card.ecg")));

    EXPECT_EQ(card.ConvertFloatRecords(File("old.ecg"), File("new.ecg")), 0);
    EXPECT_FALSE(fs::exists(File("new.ecg")));
}

TEST_F(SDCardTest, DiagnosticsReportTheFindingsOfAStream)
{
    FrameBuilder b;
    // The frames carry the counters 0, 1, 4, 5, 6 and 7: a plain one, low battery, the one after
    // the gap, the shortened one, the other session and the one with a lost word.
    std::string dat = Frames(b, 1);
    DataFrameSpec low = Session(kSessionA);
    low.lowBattery = true;
    dat += b.Data(low);
    b.DropFrames(2);
    dat += Frames(b, 1);
    dat += Words(FrameBuilder::Shorten(b.DataWords(Session(kSessionA)), 2));
    dat += Frames(b, 1, kSessionB);
    std::vector<uint16_t> lost = b.DataWords(Session(kSessionA));
    lost.erase(lost.begin() + 2);
    dat += Words(lost);
    mvtest::WriteFile(File("card.dat"), dat);

    TSDCard card;
    ASSERT_EQ(card.WriteDiagnostics(File("card.dat"), File("report.txt")), 0);
    // Three frames of 64 words end at word 192, where the gap is found. The shortened frame has 62
    // and ends at 254. The next one ends at 318, with its session error at 317. The lost word
    // shows at the third word of the last frame, 321, and that frame ends at 381 with 63 words.
    const std::string rule(37, '-');
    const std::string a = std::to_string(kSessionA);
    // Words are numbered from 1; each data frame here holds 64 of them with its frame end.
    const std::string expected =
        File("card.dat").string() + "\n" + rule + "\n" + "session: " + a + "\n" +
        "192 packet_error_nr: 1 / 4\n" + "254 packet_error_len:  P=5 L=61 C0=30 C1=31 S=0\n" +
        "317 session_error: " + a + " / " + std::to_string(kSessionB) + "\n" +
        "321 channel_error: P=7 C=0 L=3\n" + "381 packet_error_len:  P=7 L=60 C0=30 C1=30 S=0\n" + rule +
        "\n" + "session: " + a + "\nsession_errors: 1\n" + rule + "\ncircles: 0\n" + rule +
        "\npackets: 6\npacket_errors: 0\npackets_errors_len: 2\npackets_errors_nr: 1\n" + rule +
        "\nbattery_low: 1\n" + rule + "\nchannel_errors: 1\n" + rule + "\n";
    EXPECT_EQ(mvtest::ReadFile(File("report.txt")), expected);

    boxes.Expect("Could not open SD Card file !");
    EXPECT_EQ(card.WriteDiagnostics(File("missing.dat"), File("r2.txt")), -1);
    boxes.Expect("Could not Create destination file !");
    EXPECT_EQ(card.WriteDiagnostics(File("card.dat"), File("no/folder/r3.txt")), -1);
    // A missing source must be found before the report is created, so no empty report stays
    // behind.
    EXPECT_FALSE(fs::exists(File("r2.txt")));
}
