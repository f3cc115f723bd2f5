// The analysis in the results companion: layout read from outside with Python's struct, round trip,
// and damaged companions.
#include "RecordingBytes.h"
#include "dsp/SyntheticEcg.h"

#include "analysis/HolterAnalysis.h"
#include "recording/Fclass.h"
#include "recording/ResultFile.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

namespace
{

// Runs the Python checker on the companion and turns its "key=value" output lines into a map.
// Lines without "=" are dropped, and the split is at the first "=", so a value may hold more of
// them. A failed start gives an empty map, which the caller has to test for; a non-zero exit
// status fails the test here.
std::map<std::string, std::string> CheckFromOutside(const std::filesystem::path& pda)
{
    const std::string cmd = std::string(MV_PYTHON3) + " " + MV_PDA_CHECK_SCRIPT + " '" + pda.string() + "'";
    std::map<std::string, std::string> out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char line[4096];
    while (std::fgets(line, sizeof line, p))
    {
        std::string s(line);
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        const size_t eq = s.find('=');
        if (eq != std::string::npos)
            out[s.substr(0, eq)] = s.substr(eq + 1);
    }
    EXPECT_EQ(::pclose(p), 0);
    return out;
}

class HolterResultsTest : public mvtest::HomeTest
{
protected:
    void SetUp() override
    {
        // Must come first: Recording() and Companion() build their paths from the home it
        // prepares.
        HomeTest::SetUp();
        const int length = 500 * 40;
        std::vector<synth::Beat> beats;
        int p = 250;
        for (int n = 0; p < length - 300; ++n)
        {
            // From beat 30 on, every fourth beat is wide and early. Beat 30 lies at 250 + 30 * 400
            // = 12250, wide beat 31 at 12510, and beat 32 at 13050, back on the 400-sample grid
            // because 260 + 540 = 800.
            const bool wide = n >= 30 && n % 4 == 3;
            beats.push_back({p, wide ? synth::Wide() : synth::Normal()});
            p += wide ? 540 : (n >= 30 && n % 4 == 2) ? 260 : 400;
        }
        rec::Write(Recording(), rec::FromSamples(synth::Render(length, beats)));
        Fclass f;
        ASSERT_TRUE(f.OpenForUpdate(Recording(), 1));
        ASSERT_TRUE(analysis->AnalyzeRecording({}, 1, &f, nullptr, &stats, false));
        // A fixed time gives the layout test a known value to look for.
        stats.startTime = 1700000000;
        analysis->HourlyStatistics(&stats);
        // An empty companion, as the results file starts.
        rec::Write(Companion(), {});
    }
    std::filesystem::path Recording() const { return home->Root() / "a.ecg"; }
    std::filesystem::path Companion() const { return home->Root() / "a.pda"; }

    // Writes the fixture's analysis and statistics into the companion and closes it before
    // returning, since the tests then read the file by its path.
    bool Save()
    {
        CResultFile r;
        if (!r.OpenForUpdate(Companion(), 1))
            return false;
        const bool ok = analysis->SaveResults(&r, stats);
        r.Close();
        return ok;
    }

    bool Load(CHolterAnalysis& into, HolterStatistics& s)
    {
        CResultFile r;
        if (!r.OpenForUpdate(Companion(), 1))
            return false;
        // The stream position has to survive the load, whether it succeeds or is refused.
        const int64_t before = r.UpdateStream().Tell();
        const bool ok = into.LoadResults(&r, &s);
        EXPECT_EQ(r.UpdateStream().Tell(), before);
        r.Close();
        return ok;
    }

    // Total of beats over the lists, used to notice a refused load that added or dropped some.
    int Listed() const
    {
        int n = 0;
        for (int t = 0; t < CBeatList::kLists; ++t)
            n += static_cast<int>(analysis->Beats().Array(t).size());
        return n;
    }

    std::unique_ptr<CHolterAnalysis> analysis = std::make_unique<CHolterAnalysis>();
    HolterStatistics stats;
};

TEST_F(HolterResultsTest, LayoutSeenFromOutside)
{
    ASSERT_TRUE(Save());
    // Not const because operator[] is used below: a key the script did not print reads as an empty
    // string and fails its comparison.
    auto m = CheckFromOutside(Companion());
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m["flag"], "1");
    EXPECT_EQ(m["channel"], "1");
    EXPECT_EQ(m["beats"], std::to_string(stats.beatCount));
    EXPECT_EQ(m["stat_beats"], std::to_string(stats.beatCount));
    EXPECT_EQ(m["links_zero"], "1");
    EXPECT_EQ(m["end"], m["size"]);
    EXPECT_EQ(m["start"], "1700000000");
    EXPECT_EQ(m["mean_rr_0"], std::to_string(stats.meanRR[0]));
    EXPECT_EQ(m["ventricular_0"], std::to_string(stats.counts[HolterStatistics::kVentricular][0]));
    // Without this, the line above would also pass if no wide beat had been counted on either
    // side.
    EXPECT_NE(m["ventricular_0"], "0");
    std::string counts;
    for (int t = 0; t < CBeatList::kLists; ++t)
        counts += (t ? "," : "") + std::to_string(analysis->Beats().Array(t).size());
    EXPECT_EQ(m["counts"], counts);
    const BeatRecord& first = analysis->Beats().Array(0).front();
    // The casts to int make narrow fields print as numbers, since a char-sized one would be
    // streamed as a character.
    std::ostringstream f;
    f << first.index << "," << first.width << "," << first.width2 << "," << int(first.flag) << ","
      << int(first.intervalType) << "," << first.rrMs << "," << int(first.selected) << "," << first.number;
    EXPECT_EQ(m["first"], f.str());
    EXPECT_EQ(m["template0_40"], std::to_string(analysis->Classifier().Template(0)[40]));
    EXPECT_EQ(m["pause0"], "-1,-1,0");
}

TEST_F(HolterResultsTest, LoadGivesBackWhatWasSaved)
{
    ASSERT_TRUE(Save());
    CHolterAnalysis loaded;
    HolterStatistics s;
    ASSERT_TRUE(Load(loaded, s));
    EXPECT_EQ(loaded.AnalysedChannel(), 1);
    // Comparing the encoded bytes covers everything Encode writes without naming the fields one by
    // one.
    unsigned char a[HolterStatistics::kSize], b[HolterStatistics::kSize];
    stats.Encode(a);
    s.Encode(b);
    EXPECT_EQ(0, std::memcmp(a, b, sizeof a));
    for (int t = 0; t < CBeatList::kLists; ++t)
        EXPECT_EQ(loaded.Beats().Array(t), analysis->Beats().Array(t)) << t;
    EXPECT_EQ(loaded.Classifier().TypeCount(), 2);
    EXPECT_EQ(loaded.Classifier().GetBeatClass(0), analysis->Classifier().GetBeatClass(0));
    EXPECT_EQ(loaded.Classifier().GetBeatClass(1), 5);
}

TEST_F(HolterResultsTest, DamagedCompanionsAreRefusedAndChangeNothing)
{
    ASSERT_TRUE(Save());
    const std::string good = mvtest::ReadFile(Companion());
    // The list counts start here, right after the 110000 bytes rec::Write lays down. Twelve 4-byte
    // counts take 48 bytes, then come 28-byte records, so the cut at 48 + 28 * 3 + 5 falls inside
    // the fourth record.
    const size_t at = 110000;
    // Overwrites four bytes, lowest first: 0x7fffffff becomes ff ff ff 7f.
    auto put32 = [](std::string& s, size_t pos, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            s[pos + size_t(i)] = static_cast<char>(v >> (8 * i));
    };
    // Each case spoils one thing. In the last, 0x10000000 records of 28 bytes come to 7516192768
    // bytes, more than 32 bits can hold.
    const struct
    {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"no analysis", [&](std::string& s) { put32(s, 671, 0); }},
        {"channel out of range", [&](std::string& s) { put32(s, 675, 3); }},
        {"negative channel", [&](std::string& s) { put32(s, 675, uint32_t(-1)); }},
        {"cut inside the counts", [&](std::string& s) { s.resize(at + 20); }},
        {"cut inside the records", [&](std::string& s) { s.resize(at + 48 + 28 * 3 + 5); }},
        {"cut inside the statistics", [&](std::string& s) { s.resize(s.size() - 100); }},
        {"huge count", [&](std::string& s) { put32(s, at, 0x7fffffff); }},
        {"negative count", [&](std::string& s) { put32(s, at + 4, uint32_t(-5)); }},
        {"counts adding past the file", [&](std::string& s) { put32(s, at + 44, 0x10000000); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case starts from the undamaged bytes, so faults do not add up.
        std::string bad = good;
        c.damage(bad);
        mvtest::WriteFile(Companion(), bad);
        // A refused companion leaves the analysis as it was.
        HolterStatistics s = stats;
        const int listed = Listed();
        // Loads into the analysis that already holds results, because a fresh one could not show a
        // partial overwrite.
        EXPECT_FALSE(Load(*analysis, s));
        EXPECT_EQ(analysis->AnalysedChannel(), 1);
        EXPECT_EQ(Listed(), listed);
        EXPECT_EQ(s.beatCount, stats.beatCount);
    }
}

TEST_F(HolterResultsTest, NothingToSaveBeforeAPass)
{
    CHolterAnalysis fresh;
    CResultFile r;
    ASSERT_TRUE(r.OpenForUpdate(Companion(), 1));
    EXPECT_FALSE(fresh.SaveResults(&r, stats));
    // Closed before Load opens the same companion again.
    r.Close();
    CHolterAnalysis other;
    HolterStatistics s;
    EXPECT_FALSE(Load(other, s)); // the flag was never set
}

} // namespace
