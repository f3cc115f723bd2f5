// Beat classifier and rhythm check: beat pictures made from synthetic beat shapes.
#include "SyntheticEcg.h"

#include "dsp/BeatClassifier.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{

using Picture = std::array<int, 100>;

// The 500 samples around an R wave averaged in fives, the R wave at index 40.
Picture PictureOf(const synth::Shape& shape, int shiftSamples = 0)
{
    const auto s = synth::Render(500, {{200 + shiftSamples, shape}});
    Picture p{};
    for (int k = 0; k < 100; ++k)
        p[size_t(k)] = (s[size_t(5 * k)] + s[size_t(5 * k + 1)] + s[size_t(5 * k + 2)] + s[size_t(5 * k + 3)] +
                        s[size_t(5 * k + 4)]) /
                       5;
    return p;
}

struct Result
{
    int code, type, fid;
    BeatInfo info;
};

class ClassifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c = std::make_unique<CBeatClassifier>();
        int t, f;
        Picture p{};
        EXPECT_EQ(c->Classify(p.data(), 0, 0, &t, &f, true, nullptr), 0);
    }
    Result Feed(const Picture& picture, int rr, int noise = 0)
    {
        Picture p = picture;
        Result r{};
        r.code = c->Classify(p.data(), rr, noise, &r.type, &r.fid, false, &r.info);
        return r;
    }
    std::unique_ptr<CBeatClassifier> c;
};

TEST(RhythmCheckTest, NotReadyForFiveBeatsThenRegular)
{
    CRhythmCheck r;
    char now = -1, before = -1;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r.Check(400, &now, &before), 13) << i;
    EXPECT_EQ(r.Check(400, &now, &before), 1);
    EXPECT_EQ(now, 1);
    EXPECT_EQ(before, 0);
    // A premature beat after normal ones is ventricular-looking, the compensating interval normal.
    EXPECT_EQ(r.Check(400, &now, &before), 1);
    EXPECT_EQ(r.Check(250, &now, &before), 5);
    EXPECT_EQ(now, 2);
    EXPECT_EQ(r.Check(550, &now, &before), 1);
    EXPECT_EQ(now, 3);
}

TEST(RhythmCheckTest, BigeminyIsFlagged)
{
    CRhythmCheck r;
    const int rr[] = {250, 550, 250, 550, 250, 550, 250, 550, 250};
    int last = 0;
    bool seen = false;
    for (int v : rr)
    {
        last = r.Check(v, nullptr, nullptr);
        seen = seen || r.IsBigeminy();
    }
    EXPECT_TRUE(seen);
    EXPECT_NE(last, 13);
}

TEST_F(ClassifierTest, RegularNormalBeatsBecomeOneTemplateCodedNormal)
{
    const Picture normal = PictureOf(synth::Normal());
    std::vector<int> codes;
    for (int i = 0; i < 40; ++i)
    {
        const Result r = Feed(normal, 400);
        EXPECT_EQ(r.type, 0);
        EXPECT_GE(r.fid, -40);
        EXPECT_LE(r.fid, 40);
        codes.push_back(r.code);
    }
    EXPECT_EQ(c->TypeCount(), 1);
    EXPECT_EQ(c->GetDominantType(), 0);
    EXPECT_EQ(codes.front(), 13); // no dominant type yet: rule 1
    for (size_t i = 10; i < codes.size(); ++i)
        EXPECT_EQ(codes[i], 1) << i;
}

TEST_F(ClassifierTest, WidePrematureEveryFourthBeatIsVentricular)
{
    const Picture normal = PictureOf(synth::Normal());
    const Picture wide = PictureOf(synth::Wide());
    int ventricular = 0, wideBeats = 0, normalAsV = 0;
    for (int i = 0; i < 120; ++i)
    {
        const bool isWide = i % 4 == 3;
        // The premature beat comes early and is followed by a compensating pause.
        const int rr = isWide ? 260 : (i % 4 == 0 && i > 0) ? 540 : 400;
        const Result r = Feed(isWide ? wide : normal, rr);
        if (i < 40)
            continue;
        if (isWide)
        {
            ++wideBeats;
            ventricular += r.code == 5;
        }
        else
            normalAsV += r.code == 5;
    }
    EXPECT_EQ(ventricular, wideBeats);
    EXPECT_EQ(normalAsV, 0);
    EXPECT_EQ(c->TypeCount(), 2);
}

TEST_F(ClassifierTest, TwelfthMorphologyReplacesTheTemplateWithFewestBeats)
{
    // Twelve shapes that match none of the others, picked from a family of two-wave complexes.
    std::vector<Picture> shapes;
    for (int k = 0; k < 400 && shapes.size() < 12; ++k)
    {
        synth::Shape s;
        const double sign = k % 2 ? -1 : 1;
        s.waves = {{0, 2.0 + (k / 2) % 7 * 3, sign * 1000}, {-60.0 + (k / 14) % 9 * 15, 6, (k % 3 - 1) * 900.0}};
        const Picture p = PictureOf(s);
        bool distinct = true;
        for (const Picture& q : shapes)
            distinct = distinct && CBeatClassifier::CompareBeats(q.data(), p.data(), nullptr) > 1.5 &&
                       CBeatClassifier::CompareBeats(p.data(), q.data(), nullptr) > 1.5;
        if (distinct)
            shapes.push_back(p);
    }
    ASSERT_EQ(shapes.size(), 12u);
    for (int k = 0; k < 11; ++k)
        for (int n = 0; n < (k == 4 ? 1 : 3); ++n)
            Feed(shapes[size_t(k)], 400);
    ASSERT_EQ(c->TypeCount(), 11);
    const int before4 = c->GetTypeCount(4);
    EXPECT_EQ(before4, 1);
    const Result r = Feed(shapes[11], 400);
    EXPECT_EQ(c->TypeCount(), 11);
    EXPECT_EQ(r.type, 4);
    EXPECT_EQ(c->GetTypeCount(4), 1);
}

TEST_F(ClassifierTest, CloseTemplatesMergeIntoTheLowerNumber)
{
    // Two near-identical shapes that still open two templates, then beats between them.
    const Picture a = PictureOf(synth::Normal(1000));
    synth::Shape s2 = synth::Normal(1000);
    s2.waves[2].width = 5.5;
    const Picture b = PictureOf(s2);
    Feed(a, 400);
    int t, f;
    Picture copy = b;
    c->Classify(copy.data(), 400, 0, &t, &f, false, nullptr);
    const double ab = CBeatClassifier::CompareBeats(a.data(), b.data(), nullptr);
    EXPECT_LT(ab, 1.3);
    // A beat between both merges them, or the second was matched at once.
    synth::Shape mid = synth::Normal(1000);
    mid.waves[2].width = 4.7;
    Feed(PictureOf(mid), 400);
    EXPECT_EQ(c->TypeCount(), 1);
}

TEST_F(ClassifierTest, FlatBeatsDivideByNothing)
{
    Picture flat{};
    for (int i = 0; i < 20; ++i)
    {
        const Result r = Feed(flat, 400);
        EXPECT_TRUE(r.code == 1 || r.code == 5 || r.code == 13);
    }
    EXPECT_EQ(CBeatClassifier::CompareBeats(flat.data(), flat.data(), nullptr), 0.0);
    const Picture normal = PictureOf(synth::Normal());
    EXPECT_GE(CBeatClassifier::CompareBeats(normal.data(), flat.data(), nullptr), 1.3);
    EXPECT_EQ(CBeatClassifier::HFNoiseCheck(flat.data()), 0);
}

TEST(AnalyzeBeatTest, NarrowAndWideBeatsMeasure)
{
    int on, off, iso, bb, be, amp;
    const Picture n = PictureOf(synth::Normal());
    CBeatClassifier::AnalyzeBeat(n.data(), &on, &off, &iso, &bb, &be, &amp);
    EXPECT_LT(on, 40);
    EXPECT_GT(off, 40);
    EXPECT_LE(off - on, 12);
    EXPECT_GT(amp, 800);
    const Picture w = PictureOf(synth::Wide());
    int on2, off2;
    CBeatClassifier::AnalyzeBeat(w.data(), &on2, &off2, &iso, &bb, &be, &amp);
    EXPECT_GT(off2 - on2, off - on + 4);
}

} // namespace
