// Beat classifier and rhythm check: beat pictures made from synthetic beat shapes.
#include "SyntheticEcg.h"

#include "dsp/BeatClassifier.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        p[size_t(k)] = (s[size_t(5 * k)] + s[size_t(5 * k + 1)] + s[size_t(5 * k + 2)] +
                        s[size_t(5 * k + 3)] + s[size_t(5 * k + 4)]) /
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

// Shapes that match none of the others, picked from the family of two-wave complexes.
std::vector<Picture> DistinctShapes(size_t n)
{
    std::vector<Picture> shapes;
    for (int k = 0; k < 400 && shapes.size() < n; ++k)
    {
        const Picture p = PictureOf(synth::FamilyShape(k));
        bool distinct = true;
        for (const Picture& q : shapes)
            distinct = distinct && CBeatClassifier::CompareBeats(q.data(), p.data(), nullptr) > 1.5 &&
                       CBeatClassifier::CompareBeats(p.data(), q.data(), nullptr) > 1.5;
        if (distinct)
            shapes.push_back(p);
    }
    return shapes;
}

TEST_F(ClassifierTest, TwelfthMorphologyReplacesTheTemplateWithFewestBeats)
{
    const std::vector<Picture> shapes = DistinctShapes(12);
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

// One run each, with the figure that tells the sound rule from a slightly wrong one.
struct ClassifierCase
{
    const char* what;
    int (*run)(CBeatClassifier& c);
    int expected;
};

const ClassifierCase kClassifierCases[] = {
    {"eight intervals of 800, then 500: short against rr[1] = 800, which is not below 750, so unclassified",
     [](CBeatClassifier&)
     {
         CRhythmCheck r;
         for (int i = 0; i < 8; ++i)
             r.Check(800, nullptr, nullptr);
         return r.Check(500, nullptr, nullptr);
     },
     13},
    {"13 morphologies of one beat each: the 12th replaces type 0, the 13th the older tied one, type 1",
     [](CBeatClassifier& c)
     {
         // Irregular intervals keep the rhythm unknown, so no beat is set aside as noise.
         const int rr[13] = {400, 260, 610, 330, 720, 450, 290, 800, 380, 560, 270, 690, 420};
         const std::vector<Picture> shapes = DistinctShapes(13);
         int type = -1, fid;
         for (size_t k = 0; k < shapes.size(); ++k)
         {
             Picture p = shapes[k];
             c.Classify(p.data(), rr[k], 0, &type, &fid, false, nullptr);
         }
         return shapes.size() == 13 && c.TypeCount() == 11 ? type : -1;
     },
     1},
};

TEST_F(ClassifierTest, EdgeFigures)
{
    for (const ClassifierCase& k : kClassifierCases)
    {
        SetUp();
        EXPECT_EQ(k.run(*c), k.expected) << k.what;
    }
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

TEST_F(ClassifierTest, MergedTypeKeepsTheMatchValueOfTheChoice)
{
    int type, fid;
    // As the driver does, every beat is listed with its type, so the lists can be joined.
    auto classify = [&](Picture& p, int rr)
    {
        c->Classify(p.data(), rr, 0, &type, &fid, false, nullptr);
        c->Beats().Add(type, BeatRecord{});
    };
    // Regular beats of two widths, then an early small one of the same shape opens a second type.
    for (int i = 0; i < 12; ++i)
    {
        synth::Shape s = synth::Normal(1000);
        s.waves[2].width = i % 2 ? 5.2 : 4.0;
        Picture p = PictureOf(s);
        classify(p, 400);
    }
    Picture small = PictureOf(synth::Normal(500));
    classify(small, 250);
    ASSERT_EQ(c->TypeCount(), 2);
    Picture t0, t1;
    std::copy(c->Template(0), c->Template(0) + 100, t0.begin());
    std::copy(c->Template(1), c->Template(1) + 100, t1.begin());

    // A beat that both match: the two types are combined into type 0.
    synth::Shape s3 = synth::Normal(700);
    s3.waves[2].width = 4.3;
    Picture beat = PictureOf(s3);
    classify(beat, 550); // leaves the level-free picture in beat
    ASSERT_EQ(c->TypeCount(), 1);
    EXPECT_EQ(type, 0);
    // CompareBeats2 chose between the two; the match value is the chosen one's, not the combined one's.
    const bool first = CBeatClassifier::CompareBeats2(t0.data(), beat.data(), nullptr) <=
                       CBeatClassifier::CompareBeats2(t1.data(), beat.data(), nullptr);
    const double chosen = CBeatClassifier::CompareBeats((first ? t0 : t1).data(), beat.data(), nullptr);
    EXPECT_DOUBLE_EQ(c->GetMatchValue(0, 0), chosen);
    EXPECT_NE(chosen, CBeatClassifier::CompareBeats(c->Template(0), beat.data(), nullptr));
}

TEST_F(ClassifierTest, DominantTypeByCountsOnceATypeIsNormal)
{
    // The sixth regular beat makes type 0 class 1, although the rhythm monitor has no winner yet.
    const Picture normal = PictureOf(synth::Normal());
    for (int i = 0; i < 5; ++i)
        Feed(normal, 400);
    EXPECT_EQ(c->GetDominantType(), -1); // no class-1 type, 300 beats or fewer
    Feed(normal, 400);
    ASSERT_EQ(c->GetBeatClass(0), 1);
    EXPECT_EQ(c->GetDominantType(), 0);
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

TEST(BeatListTest, MergeAndReplacementCarryTheUnclassifiedCounts)
{
    CBeatList lists;
    // Lists 0, 1 and 2 with one, two and three beats coded 13 and one coded 1 each.
    for (int t = 0; t < 3; ++t)
    {
        for (int n = 0; n <= t; ++n)
            lists.Add(t, BeatRecord{}, 13);
        lists.Add(t, BeatRecord{}, 1);
    }
    lists.Merge(0, 1, 3); // list 2 becomes list 1
    EXPECT_EQ(lists.CodedUnclassified(0), 3);
    EXPECT_EQ(lists.CodedUnclassified(1), 3);
    EXPECT_EQ(lists.CodedUnclassified(2), 0);
    lists.MoveToUnassigned(1);
    EXPECT_EQ(lists.CodedUnclassified(1), 0);
    EXPECT_EQ(lists.CodedUnclassified(11), 3);
    EXPECT_EQ(lists.Count(11), 4);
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

TEST(AnalyzeBeatTest, LateOffsetEndsOnTheFirstRiseNoLongerAboveHalfTheLargest)
{
    // R up to 1000, a deep S at -800 held flat, then a slow climb: the offset found in the S trough
    // lies far below the onset, so it moves on to the climb's largest rise (60 at 51) and past every
    // rise above 30.
    Picture p{};
    const int qrs[] = {250, 500, 750, 1000, 550, 100, -350, -800, -800, -800, -800, -800, -800};
    std::copy(std::begin(qrs), std::end(qrs), p.begin() + 37);
    const int climb[] = {20, 60, 50, 40, 25, 10};
    int level = -800;
    for (int i = 50; i < 100; ++i)
    {
        if (i - 50 < 6)
            level += climb[i - 50];
        p[size_t(i)] = level;
    }
    int on, off, iso, bb, be, amp;
    CBeatClassifier::AnalyzeBeat(p.data(), &on, &off, &iso, &bb, &be, &amp);
    EXPECT_EQ(off, 54);
}

} // namespace
