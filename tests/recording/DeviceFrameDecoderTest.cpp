// The frame decoder of the live stream on its own: frame checks, marker records, marks for the next
// sample, and streams that arrive in pieces or damaged.
#include "recording/DeviceFrameDecoder.h"
#include "support/FrameBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using mvtest::DataFrameSpec;
using mvtest::FrameBuilder;

namespace
{

// One frame end or one channel-1 sample as the view sees it, in stream order.
struct Seen
{
    // Tells the two kinds of entry apart. A sample fills in marks alone and a frame end everything
    // else; the rest keeps its defaults, so whole entries can be compared.
    bool frameEnd = false;
    bool faulty = false;
    std::vector<int> markerCodes;
    bool resendMode = false;
    bool buttonPressed = false;
    int batteryOk = 1;
    DeviceFrameDecoder::SampleMarks marks;

    bool operator==(const Seen& o) const
    {
        return frameEnd == o.frameEnd && faulty == o.faulty && markerCodes == o.markerCodes &&
               resendMode == o.resendMode && buttonPressed == o.buttonPressed && batteryOk == o.batteryOk &&
               marks.marker == o.marks.marker && marks.speed == o.marks.speed && marks.gps == o.marks.gps;
    }
};

// Drives the decoder as a reader of the live stream does and logs what comes out. The unframer is
// a member, so a word split between two reads is completed by the second.
struct Reader
{
    DeviceFrameDecoder decoder;
    DeviceUnframer unframer;
    bool recording = true;
    bool mobileService = true;
    // The range that the frames are expected to report; a data frame built with another one counts
    // as a mismatch.
    int range = 2;
    std::vector<Seen> seen;
    std::vector<EcgRecord> markers;

    void Take(uint16_t word)
    {
        const DeviceWord w(word);
        switch (w.Type())
        {
        case kChannel1Word:
        {
            decoder.TakeChannel1(w.Subtype());
            Seen s;
            // Fetched after every channel 1 sample, because taking the marks also clears them. If
            // one sample skipped this, its mark would move to the next.
            s.marks = decoder.TakeSampleMarks();
            seen.push_back(s);
            break;
        }
        case kChannel2Word:
            decoder.TakeChannel2(w.Subtype());
            break;
        case kAuxiliaryWord:
            decoder.TakeAuxiliary(w.Subtype(), w.Value(), mobileService);
            break;
        // Any word type not named above is treated as the end of a frame.
        default:
        {
            const DeviceFrameDecoder::FrameEnd end =
                decoder.TakeFrameEnd(w.Subtype(), w.Value(), recording, range);
            Seen s;
            s.frameEnd = true;
            s.faulty = end.faulty;
            // Only the first markerCount entries of the array belong to this frame.
            for (int i = 0; i < end.markerCount; ++i)
            {
                s.markerCodes.push_back(end.markers[size_t(i)].code);
                markers.push_back(end.markers[size_t(i)]);
            }
            s.resendMode = end.resendMode;
            s.buttonPressed = end.buttonPressed;
            s.batteryOk = end.batteryOk;
            seen.push_back(s);
            break;
        }
        }
    }
    // Feeds words without starting a read pass, so a test can place the pass boundaries itself.
    void Take(const std::vector<uint16_t>& words)
    {
        for (uint16_t w : words)
            Take(w);
    }
    // One read pass over bytes, as a link delivers them.
    void Read(const std::string& bytes)
    {
        // Tells the decoder that a new read begins. Some values live for one pass only, so the
        // place of this call can change the result.
        decoder.StartReadPass();
        for (char c : bytes)
        {
            uint16_t word = 0;
            if (unframer.Take(uint8_t(c), word))
                Take(word);
        }
    }
    std::vector<Seen> FrameEnds() const
    {
        std::vector<Seen> ends;
        for (const Seen& s : seen)
            if (s.frameEnd)
                ends.push_back(s);
        return ends;
    }
};

TEST(DeviceFrameDecoderTest, FrameKindsGiveTheirRecordsAndMarks)
{
    struct Case
    {
        const char* what;
        bool recording;
        bool mobileService;
        // A plain function pointer is enough, since none of the lambdas below captures anything.
        std::vector<uint16_t> (*frame)(FrameBuilder&);
        bool faulty;
        std::vector<int> codes;
        // The mark expected on the first sample after the frame: 1 after a faulty frame, 155 after
        // a status, 153 after event 2 and 0 when there is nothing to mark. It is set even when no
        // marker record is made because nothing is being recorded.
        int nextMarker;
    };
    const Case cases[] = {
        {"well-formed data", true, true, [](FrameBuilder& f) { return f.DataWords(); }, false, {}, 0},
        {"low battery",
         true,
         true,
         [](FrameBuilder& f) { return f.DataWords(DataFrameSpec::With(2, true, false)); },
         false,
         {ecg::CODE_LOW_BATTERY},
         0},
        {"short frame",
         true,
         true,
         [](FrameBuilder& f) { return FrameBuilder::Shorten(f.DataWords(), 2); },
         true,
         {ecg::CODE_PACKET_ERROR},
         1},
        {"short frame, not recording",
         false,
         true,
         [](FrameBuilder& f) { return FrameBuilder::Shorten(f.DataWords(), 2); },
         true,
         {},
         1},
        {"counter gap",
         true,
         true,
         [](FrameBuilder& f)
         {
             // The frame itself is well formed; what makes it faulty is that its counter does not
             // follow that of the frame before.
             f.DropFrames(2);
             return f.DataWords();
         },
         true,
         {ecg::CODE_PACKET_ERROR},
         1},
        {"status",
         true,
         true,
         [](FrameBuilder& f) { return f.StatusWords(100, 0x1234, 77); },
         false,
         {ecg::CODE_STATUS},
         155},
        {"status without the mobile service",
         true,
         false,
         [](FrameBuilder& f) { return f.StatusWords(100, 0x1234, 77); },
         true,
         {ecg::CODE_PACKET_ERROR},
         1},
        {"event 2",
         true,
         true,
         [](FrameBuilder& f) { return f.EventWords(2); },
         false,
         {ecg::CODE_EVENT_1 - 1},
         153},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reader r;
        r.recording = c.recording;
        r.mobileService = c.mobileService;
        FrameBuilder f;
        // The first frame after a reset is not judged, so a good one goes ahead to give the
        // decoder a counter to compare with. The last one shows that the fault does not spread.
        r.Take(f.DataWords());
        r.Take(c.frame(f));
        r.Take(f.DataWords());
        const std::vector<Seen> ends = r.FrameEnds();
        ASSERT_EQ(ends.size(), 3u);
        EXPECT_FALSE(ends[0].faulty);
        EXPECT_EQ(ends[1].faulty, c.faulty);
        EXPECT_EQ(ends[1].markerCodes, c.codes);
        EXPECT_FALSE(ends[2].faulty);
        // The first sample after the frame carries its mark; the one after it none.
        size_t i = 0;
        // Leaves i on the second frame end, the one under test. The break comes before the
        // increment, so i + 1 and i + 2 are the first two samples of the third frame.
        for (int frameEnds = 0; i < r.seen.size(); ++i)
            if (r.seen[i].frameEnd && ++frameEnds == 2)
                break;
        ASSERT_LT(i + 2, r.seen.size());
        EXPECT_EQ(r.seen[i + 1].marks.marker, c.nextMarker);
        EXPECT_EQ(r.seen[i + 2].marks.marker, 0);
    }
}

TEST(DeviceFrameDecoderTest, TheFirstFrameAfterAResetIsNotJudged)
{
    Reader r;
    FrameBuilder f;
    // Built and thrown away, so the first frame that the decoder sees is already out of sequence
    // as well as short.
    f.DataWords();
    r.Take(FrameBuilder::Shorten(f.DataWords(), 4));
    // Passing as not faulty shows that the unjudged frame still set the counter that this one is
    // checked against.
    r.Take(f.DataWords());
    ASSERT_EQ(r.FrameEnds().size(), 2u);
    EXPECT_FALSE(r.FrameEnds()[0].faulty);
    EXPECT_FALSE(r.FrameEnds()[1].faulty);
    EXPECT_EQ(r.decoder.LastCounter(), f.Counter());

    // A reset forgets the counter: a frame out of order is taken as the first again.
    r.decoder.Reset();
    f.DropFrames(3);
    r.Take(f.DataWords());
    EXPECT_FALSE(r.FrameEnds().back().faulty);
}

TEST(DeviceFrameDecoderTest, AStreamSplitAnywhereBetweenReadsDecodesAsInOneRead)
{
    // No status frame: its speed and GPS values are kept for one read pass only.
    FrameBuilder f;
    std::string bytes = f.DataFrames(2);
    bytes += f.Data(DataFrameSpec::With(2, true, false, "S1"));
    bytes += f.Event(3);
    bytes += f.Data(DataFrameSpec::With(3, false, true));
    bytes += FrameBuilder::Encode(FrameBuilder::Shorten(f.DataWords(), 2));
    bytes += f.DataFrames(2);

    Reader whole;
    whole.Read(bytes);
    // Two data frames, a low battery, an event, a button, a short frame and two more data frames
    // make eight ends.
    ASSERT_EQ(whole.FrameEnds().size(), 8u);
    // Tries every position that leaves at least one byte on both sides, so cuts inside words and
    // inside escapes are covered.
    for (size_t at = 1; at < bytes.size(); ++at)
    {
        Reader split;
        split.Read(bytes.substr(0, at));
        split.Read(bytes.substr(at));
        ASSERT_TRUE(split.seen == whole.seen) << "split at byte " << at;
        // Seen holds just the codes of the marker records; this compares the complete records.
        ASSERT_TRUE(split.markers == whole.markers) << "split at byte " << at;
    }
}

TEST(DeviceFrameDecoderTest, DamagedBytesSpoilOnlyTheirOwnFrames)
{
    // Each damage is followed by two well-formed frames; by the second of them the decoder is back. The
    // frames before it report a low battery: no damaged frame adds to the score, each whole one takes one
    // off.
    struct Damage
    {
        const char* what;
        std::string (*damage)(const std::string& frame);
        // Whether the damage must cause a faulty frame. One kind does not, as the unframer still
        // delivers the original bytes.
        bool spoils;
    };
    const Damage damages[] = {
        {"a frame end in the middle",
         [](const std::string& s) { return s.substr(0, 41) + '\xC0' + s.substr(41); }, true},
        {"a byte lost", [](const std::string& s) { return s.substr(0, 30) + s.substr(31); }, true},
        {"a byte changed", [](const std::string& s) { return FrameBuilder::Corrupt(s, 20, 0xC3); }, true},
        // The unframer passes a byte that needs no escape as it is.
        {"an escape before a plain byte",
         [](const std::string& s) { return s.substr(0, 10) + '\xDB' + s.substr(10); }, false},
        {"two frames without the end byte between",
         [](const std::string& s) { return s.substr(0, s.size() - 1) + s; }, true},
    };
    for (const Damage& d : damages)
    {
        SCOPED_TRACE(d.what);
        Reader r;
        FrameBuilder f;
        r.Read(f.DataFrames(3, DataFrameSpec::With(2, true, false)));
        ASSERT_EQ(r.decoder.LowBatteryScore(), 250);
        // The low battery frames made marker records of their own, which the check on the codes
        // below has to pass over.
        const size_t leadIn = r.markers.size();
        std::string bytes = d.damage(f.Data());
        bytes += f.DataFrames(2);
        r.Read(bytes);
        const std::vector<Seen> ends = r.FrameEnds();
        // Three frames of the lead-in and the two good ones at the end are certain. How many ends
        // the damage adds depends on its kind.
        ASSERT_GE(ends.size(), 5u);
        bool anyFaulty = false;
        int whole = 0;
        for (size_t i = 3; i < ends.size(); ++i)
        {
            anyFaulty = anyFaulty || ends[i].faulty;
            // Counts the whole frames after the lead-in. Where the damage spoils nothing there are
            // three of them, so the score must end at 250 - 3 = 247.
            whole += ends[i].faulty ? 0 : 1;
        }
        EXPECT_EQ(anyFaulty, d.spoils);
        // Frames directly after the damage may still be faulty, but by the last one the decoder
        // must be in step again.
        EXPECT_FALSE(ends.back().faulty);
        EXPECT_EQ(r.decoder.LastCounter(), f.Counter());
        for (size_t i = leadIn; i < r.markers.size(); ++i)
            EXPECT_TRUE(r.markers[i].code == ecg::CODE_PACKET_ERROR ||
                        r.markers[i].code == ecg::CODE_ORDER_ERROR)
                << r.markers[i].code;
        EXPECT_EQ(r.decoder.LowBatteryScore(), 250 - whole);
    }
}

TEST(DeviceFrameDecoderTest, RangeButtonAndTextCountAcrossFrames)
{
    Reader r;
    r.recording = false;
    FrameBuilder f;
    // Five frames of another range are tolerated, the sixth asks for the range again.
    r.Take(f.DataWords(DataFrameSpec::With(3, false, false)));
    for (int i = 0; i < 5; ++i)
        r.Take(f.DataWords(DataFrameSpec::With(3, false, true)));
    std::vector<Seen> ends = r.FrameEnds();
    ASSERT_EQ(ends.size(), 6u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FALSE(ends[i].resendMode) << i;
    EXPECT_TRUE(ends[5].resendMode);
    EXPECT_EQ(r.decoder.RangeMismatch(), 6);
    // The caller reports that it has sent the range, which starts the count of mismatches again.
    r.decoder.RangeSent();
    EXPECT_EQ(r.decoder.RangeMismatch(), 0);
    // The button held in four frames in a row is a press, once.
    EXPECT_FALSE(ends[3].buttonPressed);
    // The button is held from index 1 on, so the fourth frame in a row is index 4. It is still
    // held at index 5, which must not report a second press.
    EXPECT_TRUE(ends[4].buttonPressed);
    EXPECT_FALSE(ends[5].buttonPressed);

    // A text answer up to its carriage return; reading empties it.
    r.Take(f.DataWords(DataFrameSpec::With(2, false, false, "V2.1\r")));
    char text[256];
    // The returned count is 5 although the text has four characters, so it must not be used as the
    // length of the string.
    EXPECT_EQ(r.decoder.ReadText(text), 5);
    EXPECT_STREQ(text, "V2.1");
    EXPECT_EQ(r.decoder.ReadText(text), 0);
    EXPECT_STREQ(text, "");
}

TEST(DeviceFrameDecoderTest, AStatusFrameWhoseWord10ComesInTheNextReadHasNoGpsValue)
{
    for (const bool split : {false, true})
    {
        SCOPED_TRACE(split ? "split after word 9" : "one read");
        Reader r;
        FrameBuilder f;
        // An ordinary frame goes first so that the status frame is not the unjudged first one.
        r.Read(f.Data());
        const std::vector<uint16_t> status = f.StatusWords(100, 0x1234, 77);
        r.decoder.StartReadPass();
        // Words 0 to 9 go in before the possible pass boundary and word 10 is the first one after
        // it. The new pass drops the value kept for GPS, which then reads 65535 in place of 200.
        r.Take(std::vector<uint16_t>(status.begin(), status.begin() + 10));
        if (split)
            r.decoder.StartReadPass();
        r.Take(std::vector<uint16_t>(status.begin() + 10, status.end()));
        ASSERT_EQ(r.markers.size(), 1u);
        EXPECT_EQ(r.markers[0].code, ecg::CODE_STATUS);
        EXPECT_EQ(r.markers[0].ChannelInt(0), 77);
        EXPECT_EQ(r.markers[0].ChannelInt(2), split ? 65535 : 200);
        // Of the 0x1234 put in, the low twelve bits come out: 0x234.
        EXPECT_EQ(r.markers[0].value, 0x234);
        EXPECT_EQ(r.decoder.SpeedValue(), 0x234);
        // A single further sample is enough to collect the marks that the status frame left for
        // it.
        r.Take(FrameBuilder::Word(kChannel1Word, 0, 100));
        EXPECT_EQ(r.seen.back().marks.marker, 155);
        EXPECT_EQ(r.seen.back().marks.speed, 0x234);
        EXPECT_EQ(r.seen.back().marks.gps, split ? 65535 : 200);
    }
}

} // namespace
