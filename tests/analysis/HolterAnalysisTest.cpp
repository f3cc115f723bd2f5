// The long-term analysis over recordings written by the tests: codes and RR intervals written back,
// beat lists, hourly figures, pauses, progress and the channel rule.
#include "RecordingBytes.h"
#include "dsp/SyntheticEcg.h"

#include "analysis/HolterAnalysis.h"
#include "recording/Fclass.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class HolterAnalysisTest : public mvtest::HomeTest
{
protected:
    std::filesystem::path Path() const { return home->Root() / "rec.ecg"; }

    // Writes the recording, analyses lead II and returns the records as stored afterwards.
    std::vector<rec::Record> Analyse(const std::vector<rec::Record>& records, int channel = 1)
    {
        rec::Write(Path(), records);
        Fclass f;
        EXPECT_TRUE(f.OpenForUpdate(Path(), 1));
        ok = analysis->AnalyzeRecording(
            [this](int p)
            {
                progress.push_back(p);
                return true;
            },
            channel, &f, &info, &stats, false);
        f.Close();
        return rec::Read(Path());
    }

    std::unique_ptr<CHolterAnalysis> analysis = std::make_unique<CHolterAnalysis>();
    BeatInfo info;
    HolterStatistics stats;
    std::vector<int> progress;
    bool ok = false;
};

struct Coded
{
    int index; // 0-based record
    int code;
    int value;
};

std::vector<Coded> Beats(const std::vector<rec::Record>& r)
{
    std::vector<Coded> out;
    for (size_t i = 0; i < r.size(); ++i)
        if (r[i].code > 0)
            out.push_back({static_cast<int>(i), r[i].code, r[i].value});
    return out;
}

TEST_F(HolterAnalysisTest, PacedBeatsAreCodedAtTheirRWaveWithTheirRR)
{
    for (int bpm : {60, 120, 180})
    {
        SCOPED_TRACE(bpm);
        const int length = 500 * 60;
        const int interval = 30000 / bpm;
        const auto beats = synth::Regular(length, interval, 250, synth::Normal());
        const auto out = Analyse(rec::FromSamples(synth::Render(length, beats, {20, 200, unsigned(bpm)})));
        ASSERT_TRUE(ok);
        const auto coded = Beats(out);
        // Learning takes the first eight seconds; every later beat is found, the last ones too.
        ASSERT_GE(coded.size() + size_t(9 * bpm / 60), beats.size());
        // A beat needs 300 samples after it to be found, so only the very last one may be missing.
        EXPECT_GE(coded.back().index, beats.back().position - interval - 2);
        size_t normal = 0;
        for (size_t k = 0; k < coded.size(); ++k)
        {
            int nearest = 1 << 30;
            for (const auto& b : beats)
                if (std::abs(b.position - coded[k].index) < std::abs(nearest))
                    nearest = b.position - coded[k].index;
            if (coded[k].code == 1)
            {
                ++normal;
                EXPECT_LE(std::abs(nearest), 2) << coded[k].index;
            }
            EXPECT_EQ(coded[k].value, k == 0 ? 0 : 2 * (coded[k].index - coded[k - 1].index));
        }
        EXPECT_GE(normal + 12, coded.size());
        EXPECT_EQ(stats.beatCount, static_cast<int>(coded.size()));
        EXPECT_NEAR(stats.meanRR[0], 2 * interval, 4);
        EXPECT_NEAR(stats.minMeanRR[0], 2 * interval, 4);
        EXPECT_NEAR(stats.maxRR[0], 2 * interval, 8);
        // Progress grows to 100 and ends at 0.
        EXPECT_EQ(progress.back(), 0);
        EXPECT_EQ(progress[progress.size() - 2], 100);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end() - 1));
        progress.clear();
    }
}

TEST_F(HolterAnalysisTest, WidePrematureBeatsAreVentricular)
{
    const int length = 500 * 90;
    std::vector<synth::Beat> beats;
    int p = 250, n = 0;
    std::vector<int> wide;
    // Thirty normal beats, then every fourth beat early and wide with a compensating pause.
    while (p < length - 300)
    {
        const bool isWide = n >= 30 && n % 4 == 3;
        beats.push_back({p, isWide ? synth::Wide() : synth::Normal()});
        if (isWide)
            wide.push_back(p);
        p += isWide ? 540 : (n >= 30 && n % 4 == 2) ? 260 : 400;
        ++n;
    }
    const auto out = Analyse(rec::FromSamples(synth::Render(length, beats, {10, 0, 9})));
    ASSERT_TRUE(ok);
    int ventricular = 0, late = 0, normalAsV = 0;
    for (const Coded& c : Beats(out))
    {
        bool isWide = false;
        for (int w : wide)
            isWide = isWide || std::abs(w - c.index) <= 15;
        if (c.index < 500 * 30)
            continue;
        if (isWide)
        {
            ++late;
            ventricular += c.code == 5;
        }
        else
            normalAsV += c.code == 5;
    }
    EXPECT_GT(late, 10);
    EXPECT_EQ(ventricular, late);
    EXPECT_EQ(normalAsV, 0);
    analysis->HourlyStatistics(&stats);
    EXPECT_GT(stats.counts[HolterStatistics::kVentricular][0], 10);
    EXPECT_GT(stats.counts[HolterStatistics::kNormal][0],
              3 * stats.counts[HolterStatistics::kVentricular][0] - 40);
}

TEST_F(HolterAnalysisTest, PauseOfTwoSecondsEntersThePauseList)
{
    const int length = 500 * 40;
    std::vector<synth::Beat> beats;
    for (int p = 250; p < length - 300; p += 400)
        beats.push_back({p >= 500 * 20 ? p + 600 : p, synth::Normal()});
    // 400 + 600 samples: one interval of exactly 2000 ms.
    const auto out = Analyse(rec::FromSamples(synth::Render(length, beats)));
    ASSERT_TRUE(ok);
    analysis->HourlyStatistics(&stats);
    EXPECT_EQ(stats.pauses[0].rrMs, 2000);
    EXPECT_NEAR(stats.pauses[0].index, 10250 + 600 + 1, 2); // record indexes count from 1
    EXPECT_EQ(stats.pauses[1].rrMs, -1);
    EXPECT_EQ(analysis->PauseCount(), 1);
}

TEST_F(HolterAnalysisTest, MarkersKeepTheirCodesAndAShortRecordingIsCodedToo)
{
    const int length = 4000; // shorter than the 5000-entry history
    auto records = rec::FromSamples(synth::Render(length, synth::Regular(length, 300, 100, synth::Normal())));
    records[1000].code = -100;
    records[1000].value = 3;
    records[2000].code = 13; // a stale beat code where no beat is
    const auto out = Analyse(records);
    ASSERT_TRUE(ok);
    EXPECT_EQ(out[1000].code, -100);
    EXPECT_EQ(out[1000].value, 3);
    EXPECT_EQ(out[2000].code, 0);
    EXPECT_EQ(stats.beatCount, 0); // eight seconds of learning cover it all
}

TEST_F(HolterAnalysisTest, InvalidChannelKeepsThePreviousResults)
{
    const int length = 500 * 30;
    const auto records =
        rec::FromSamples(synth::Render(length, synth::Regular(length, 400, 250, synth::Normal())));
    Analyse(records);
    ASSERT_TRUE(ok);
    const int beats = stats.beatCount;
    ASSERT_GT(beats, 0);
    Analyse(records, 3);
    EXPECT_FALSE(ok);
    EXPECT_EQ(stats.beatCount, beats);
    EXPECT_EQ(analysis->AnalysedChannel(), 1);
    int listed = 0;
    for (int t = 0; t < CBeatList::kLists; ++t)
        listed += static_cast<int>(analysis->Beats().Array(t).size());
    EXPECT_EQ(listed, beats);
}

TEST_F(HolterAnalysisTest, CancelStopsThePass)
{
    const int length = 500 * 30;
    rec::Write(Path(),
               rec::FromSamples(synth::Render(length, synth::Regular(length, 400, 250, synth::Normal()))));
    Fclass f;
    ASSERT_TRUE(f.OpenForUpdate(Path(), 1));
    int last = 0;
    EXPECT_FALSE(analysis->AnalyzeRecording(
        [&](int p)
        {
            last = p;
            return p < 50;
        },
        1, &f, nullptr, &stats, false));
    EXPECT_EQ(last, 50);
    EXPECT_EQ(analysis->AnalysedChannel(), -1);
}

TEST_F(HolterAnalysisTest, ReplacedTypesTakeTheirUnclassifiedCountsToList11)
{
    // Thirteen morphologies of three beats each at irregular intervals, all coded 13 (no dominant type
    // yet), then regular normal beats and one early wide beat. The classifier runs out of templates:
    // the wide beat replaces a type whose three beats move to list 11 and takes its number.
    const int family[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 14};
    const int irregular[] = {420, 300, 610, 350, 520, 680, 330, 450, 590, 310, 640, 380};
    std::vector<synth::Beat> beats;
    int p = 250;
    for (; p < 500 * 9; p += 400) // learning
        beats.push_back({p, synth::Normal()});
    int j = 0;
    for (int k : family)
        for (int n = 0; n < 3; ++n, p += irregular[j++ % 12])
            beats.push_back({p, synth::FamilyShape(k)});
    for (int n = 0; n < 20; ++n, p += 400)
        beats.push_back({p, synth::Normal()});
    p -= 140;
    const int widePosition = p;
    beats.push_back({p, synth::Wide()});
    for (p += 540; p < widePosition + 5500; p += 400)
        beats.push_back({p, synth::Normal()});
    const auto out = Analyse(rec::FromSamples(synth::Render(p + 500, beats)));
    ASSERT_TRUE(ok);
    ASSERT_EQ(analysis->Classifier().TypeCount(), 11);
    ASSERT_GE(analysis->Beats().Array(11).size(), 4u); // the first beat and a replaced type's three

    int wideType = -1;
    for (int t = 0; t < CBeatClassifier::kMaxTypes; ++t)
    {
        int coded13 = 0;
        for (const BeatRecord& b : analysis->Beats().Array(t))
        {
            coded13 += out[size_t(b.index - 1)].code == 13;
            if (std::abs(b.index - 1 - widePosition) <= 15)
                wideType = t;
        }
        // A list none of whose beats was coded 13 does not end as class 13.
        if (!analysis->Beats().Array(t).empty() && coded13 == 0)
        {
            EXPECT_NE(analysis->Classifier().GetBeatClass(t), 13) << t;
        }
    }
    ASSERT_GE(wideType, 0);
    EXPECT_EQ(analysis->Beats().Array(wideType).size(), 1u);
    EXPECT_EQ(out[size_t(analysis->Beats().Array(wideType)[0].index - 1)].code, 5);
    EXPECT_EQ(analysis->Classifier().GetBeatClass(wideType), 5);
    analysis->HourlyStatistics(&stats);
    EXPECT_EQ(stats.counts[HolterStatistics::kVentricular][0], 1);
    EXPECT_EQ(stats.counts[HolterStatistics::kNormal][0] + stats.counts[HolterStatistics::kVentricular][0] +
                  stats.counts[HolterStatistics::kUnclassified][0],
              stats.beatCount);
}

TEST_F(HolterAnalysisTest, BeatPictureHasTheDetectedSampleAtIndexForty)
{
    // The picture of the first classified beat becomes template 0 (less its level). The detector is
    // run alone beside the driver to learn where it put that beat.
    const int length = 500 * 14;
    const auto s = synth::Render(length, synth::Regular(length, 400, 250, synth::Normal()));
    CQrsDetector alone;
    alone.Detect(0, true);
    std::vector<int> found;
    int type = 0, templ = 0;
    for (int i = 0; i < length && analysis->Classifier().TypeCount() == 0; ++i)
    {
        if (const int d = alone.Detect(s[size_t(i)], false))
            found.push_back(i - d);
        analysis->BeatDetectAndClassify(s[size_t(i)], &type, &templ, nullptr);
    }
    ASSERT_EQ(analysis->Classifier().TypeCount(), 1);
    ASSERT_GE(found.size(), 2u);
    // The 500 samples from 200 before the second detected beat, averaged in fives.
    const int first = found[1] - 200;
    ASSERT_GE(first, 0);
    std::vector<int> bins(100), picture(100), expected(100);
    for (int k = 0; k < 100; ++k)
        for (int m = 0; m < 5; ++m)
            bins[size_t(k)] += s[size_t(first + 5 * k + m)];
    const int* t = analysis->Classifier().Template(0);
    for (int k = 0; k < 100; ++k)
    {
        expected[size_t(k)] = bins[size_t(k)] / 5 - bins[0] / 5;
        picture[size_t(k)] = t[k] - t[0];
    }
    EXPECT_EQ(picture, expected);
}

} // namespace
