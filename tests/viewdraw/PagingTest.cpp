// Pages of a stored recording: loading, scroll bars, playback, markers and heart rate, bad files.
#include "ViewFixture.h"

#include "dsp/DSP_ChannelFilter.h"

#include <cmath>

using namespace viewtest;

namespace
{

// Lead II rises by one per record, so each sample tells which record it came from.
std::vector<EcgRecord> Ramp(int n)
{
    // Records are numbered from 1 while the vector is indexed from 0: record k sits at r[k - 1]
    // and holds k on lead II and -k on lead I.
    std::vector<EcgRecord> r;
    for (int i = 1; i <= n; ++i)
        r.push_back(Sample(float(i), float(-i), 0.5f));
    return r;
}

// Traces hold the stored value times the view's display scale, so expected values go through the
// same factor. Callers cast the result to float because the trace values are compared at float
// precision.
double Scaled(double v)
{
    return v * CEcgView::kDisplayScale;
}

} // namespace

class PagingTest : public ViewTest
{
};

TEST_F(PagingTest, FirstNextAndLastPageWithTheirScrollBar)
{
    TestView& v = MakeView();
    ASSERT_TRUE(v.ShowStoredFile(WriteRecording(Ramp(10000)).string()));
    // The figures below rest on this screen width: one scroll position is half a screen, 2,000
    // samples, and a page starts at position x 2,000 + offset. ASSERT ends the test here, since
    // with another width the later numbers would mean nothing.
    ASSERT_EQ(v.m_nSamplesPerScreen, 4000);
    // Taken once and read after each ShowPage below, which works only while loading a page refills
    // the same trace object instead of replacing it.
    const Tserie& ii = *v.m_traces[CEcgView::kLeadII];
    // Page 0: no warm-up, the first sample is record 1.
    EXPECT_EQ(v.m_nPageStart, 0);
    EXPECT_EQ(ii.m_nCount, 4000);
    EXPECT_FLOAT_EQ(ii.Value(0), float(Scaled(1)));
    EXPECT_FLOAT_EQ(v.m_traces[CEcgView::kLeadI]->Value(0), float(Scaled(-1)));
    // The three augmented leads are worked out from II = 1 and I = -1: -(1 - 1) / 2 = 0, then -1 -
    // 1 / 2 = -1.5, then 1 + 1 / 2 = 1.5.
    EXPECT_FLOAT_EQ(v.m_traces[CEcgView::kAvr]->Value(0), float(Scaled(0)));
    EXPECT_FLOAT_EQ(v.m_traces[CEcgView::kAvl]->Value(0), float(Scaled(-1.5)));
    EXPECT_FLOAT_EQ(v.m_traces[CEcgView::kAvf]->Value(0), float(Scaled(1.5)));
    EXPECT_TRUE(v.m_hScrollBar.enabled);
    EXPECT_EQ(v.m_hScrollBar.position, 0);
    // trunc(2 x 10000 / 4000 - 1 + 0.99) + 1.
    EXPECT_EQ(v.m_hScrollBar.maximum, 5);
    // The page is one screen counted in half screens. By the usual scroll bar rule the highest
    // position that can be reached is maximum - page + 1 = 5 - 2 + 1 = 4, the last one loaded
    // below.
    EXPECT_EQ(v.m_hScrollBar.page, 2);

    // The next screen is two half screens on.
    v.ShowPage(2, 0);
    // The page start counts from 0 and the records from 1, so a start of 2 x 2,000 = 4,000 shows
    // record 4,001 first.
    EXPECT_EQ(v.m_nPageStart, 4000);
    EXPECT_FLOAT_EQ(ii.Value(0), float(Scaled(4001)));
    EXPECT_EQ(v.m_hScrollBar.position, 2);

    // The last position holds the records that exist; the rest of the area stays empty.
    v.ShowPage(4, 0);
    EXPECT_EQ(v.m_nPageStart, 8000);
    EXPECT_EQ(ii.m_nCount, 2000);
    EXPECT_FLOAT_EQ(ii.Value(1999), float(Scaled(10000)));

    // An offset within the position.
    v.ShowPage(1, 100);
    // 1 x 2,000 + 100 = 2,100: the offset is in samples, the position in half screens.
    EXPECT_EQ(v.m_nPageStart, 2100);
    EXPECT_FLOAT_EQ(ii.Value(0), float(Scaled(2101)));
}

TEST_F(PagingTest, ShowSampleCentresTheSampleAndLeavesTheOverview)
{
    TestView& v = MakeView();
    ASSERT_TRUE(v.ShowStoredFile(WriteRecording(Ramp(30000)).string()));
    // Set by hand so that ShowSample has an overview to leave. Leaving it also hands scrolling
    // back to the horizontal bar, checked at the end.
    v.m_bOverview = true;
    v.ShowSample(10000);
    EXPECT_FALSE(v.m_bOverview);
    // a = 10000 - 2000 = 8000: position 2 x (8000 div 4000), offset 0.
    EXPECT_EQ(v.m_hScrollBar.position, 4);
    EXPECT_EQ(v.m_nPageOffset, 0);
    EXPECT_EQ(v.m_nPageStart, 8000);
    v.ShowSample(9000);
    // a = 9000 - 2000 = 7000: position 2 x (7000 div 4000) = 2 and the remainder 3000 becomes the
    // offset. The start still adds up, 2 x 2,000 + 3,000 = 7,000, so an offset may be longer than
    // one half-screen step.
    EXPECT_EQ(v.m_hScrollBar.position, 2);
    EXPECT_EQ(v.m_nPageOffset, 3000);
    EXPECT_TRUE(v.m_hScrollBar.enabled);
    EXPECT_FALSE(v.m_vScrollBar.enabled);
}

TEST_F(PagingTest, OverviewPageAndItsScrollBar)
{
    TestView& v = MakeView();
    ASSERT_TRUE(v.ShowStoredFile(WriteRecording(Ramp(50000)).string()));
    ASSERT_EQ(v.m_nOverviewSamples, 20000);
    v.m_bOverview = true;
    v.ShowOverviewPage(1);
    const Tserie& ii = *v.m_traces[CEcgView::kLeadII];
    // Overview page 1 starts one row of 20,000 samples into the recording, so 50,000 - 20,000 =
    // 30,000 remain, more than a single row holds.
    EXPECT_EQ(ii.m_nCount, 30000);
    EXPECT_FLOAT_EQ(ii.Value(0), float(Scaled(20001)));
    EXPECT_EQ(v.m_vScrollBar.maximum, 1);
    EXPECT_EQ(v.m_vScrollBar.page, 10);
    EXPECT_EQ(v.m_vScrollBar.position, 1);
}

TEST_F(PagingTest, OverviewShorterThanOneRowHasNoNegativeRange)
{
    TestView& v = MakeView();
    ASSERT_TRUE(v.ShowStoredFile(WriteRecording(Ramp(5000)).string()));
    // 5,000 samples fill a quarter of one 20,000-sample row. There is nothing to scroll to, and
    // the maximum has to stop at 0 instead of falling below it.
    v.m_bOverview = true;
    v.ShowOverviewPage(0);
    EXPECT_EQ(v.m_vScrollBar.maximum, 0);
}

// The display filters warm up on the 14,999 records that end at the page start.
TEST_F(PagingTest, WarmUpBeforeADeepPage)
{
    std::vector<EcgRecord> records;
    // A sine with a sawtooth of period 7 on top keeps the signal moving, so a warm-up that is
    // missing or shifted can show in the first filtered value.
    for (int i = 1; i <= 30000; ++i)
        records.push_back(Sample(float(100 * std::sin(i * 0.37) + i % 7), 0, 0));
    TestView& v = MakeView();
    // Switched on before the file is shown, so the pages are loaded with the filter active.
    v.SetArtifactFilter(1);
    ASSERT_TRUE(v.ShowStoredFile(WriteRecording(records).string()));
    v.ShowPage(10, 0); // start 20,000
    ASSERT_EQ(v.m_nPageStart, 20000);
    // A second filter, independent of the view, gets the same settings and the same records. What
    // it returns for a sample depends on the samples stepped before it, so number and order must
    // match the view's.
    DSP_ChannelFilter reference;
    reference.m_bArtifact = true;
    reference.m_nMains = 0;
    // e is a record number counted from 1, hence the index e - 1: 5,002 to 20,000 are 20,000 -
    // 5,002 + 1 = 14,999 records. The results are dropped, as only the filter's state is wanted.
    for (int e = 5002; e <= 20000; ++e)
        reference.Step(records[size_t(e - 1)].Channel(0));
    // Index 20000 is record 20,001, the first one on the page. It is stepped once, straight after
    // the warm-up.
    const double expected = Scaled(reference.Step(records[20000].Channel(0)));
    EXPECT_NEAR(v.m_traces[CEcgView::kLeadII]->Value(0), expected, 1e-3);
}

TEST_F(PagingTest, MarksBeatsAndHeartRateOnThePage)
{
    // Only samples take a slot on the trace. A mark takes none and puts its flag on a sample after
    // it, so the first nine samples below are slots 0 to 8 whatever stands between them.
    std::vector<EcgRecord> r;
    r.push_back(Sample(1));               // record 1: bookmarked below
    r.push_back(Mark(-100, 0));           // comment 0
    r.push_back(Sample(2, 0, 0, 1, 800)); // normal beat, RR 800 ms
    r.push_back(Sample(3, 0, 0, 5, 0));   // other beat without RR
    r.push_back(Mark(-7));                // device event
    r.push_back(Sample(4, 0, 0, 99, 0));  // code 99 wins, event stays pending
    r.push_back(Sample(5));               // event consumed
    r.push_back(Mark(-103));              // Marker 2
    r.push_back(Sample(6, 0, 0, 1, 600)); // normal beat wins over the marker
    r.push_back(Sample(7));               // marker consumed
    EcgRecord gps = Mark(-101, 25);
    // 0xFFF6 read as a signed 16-bit number is 65,526 - 65,536 = -10. The 1 in the upper half must
    // not leak into the value.
    gps.SetChannelInt(2, 0x0001FFF6); // low half -10
    r.push_back(gps);
    r.push_back(Sample(8));
    for (int i = 0; i < 100; ++i)
        r.push_back(Sample(9));
    TestView& v = MakeView();
    const auto path = WriteRecording(r);
    ASSERT_TRUE(v.ShowStoredFile(path.string()));
    // The bookmark is added after the file was shown, so page 0 is loaded again to bring its flag
    // onto slot 0.
    v.m_reportInfo.bookmarks.push_back({1, {}});
    v.ShowPage(0, 0);
    const Tserie& ii = *v.m_traces[CEcgView::kLeadII];
    const Tserie& hr = *v.m_traces[CEcgView::kHeartRate];
    const Tserie& speed = *v.m_traces[CEcgView::kSpeed];
    const Tserie& gpsValue = *v.m_traces[CEcgView::kGps];
    // The rate is 60,000 / RR: 800 ms give 75 and 600 ms give 100, while a sample without RR has
    // 0. In slot 1 the comment's flag beats the normal beat's, yet the rate is kept. In slot 5 the
    // beat's flag 2 beats the marker, which moves on to slot 6. Flag 1 is the device event, 3 the
    // other beat.
    struct
    {
        int slot;
        int flag;
        float rate;
    } expected[] = {{0, -110, 0}, {1, -100, 75}, {2, 3, 0},     {3, 99, 0}, {4, 1, 0},
                    {5, 2, 100},  {6, -103, 0},  {7, -101, -1}, {8, 0, 0}};
    for (const auto& e : expected)
    {
        EXPECT_EQ(ii.Flag(e.slot), e.flag) << "slot " << e.slot;
        EXPECT_FLOAT_EQ(hr.Value(e.slot), e.rate) << "slot " << e.slot;
    }
    // The comment index rides on the heart-rate trace's flag.
    EXPECT_EQ(hr.FlagByte(1), 0);
    // The interval of the last beat that had one, slot 5, stays; the samples after it do not clear
    // it.
    EXPECT_EQ(v.m_nRrInterval, 600);
    EXPECT_FLOAT_EQ(speed.Value(7), 25);
    EXPECT_FLOAT_EQ(gpsValue.Value(7), -10);
    // -1 means no value: a speed belongs to the one sample after its mark and is not carried on.
    EXPECT_FLOAT_EQ(speed.Value(8), -1);
    // With comments shown the comment's text is drawn beside its line.
    v.m_bShowComments = true;
    ui::CImageDC dc(1200, 700);
    ui::DrawObserver seen;
    // The observer has to be attached before OnDraw, because the checks look for texts seen during
    // that paint.
    dc.SetObserver(&seen);
    v.OnDraw(&dc);
    EXPECT_TRUE(seen.Has("Patient moved"));
    EXPECT_TRUE(seen.Has("Marker 2"));
    EXPECT_TRUE(seen.Has("Bookmark"));
}

TEST_F(PagingTest, TwoDifferentMarkersBeforeOneSampleAreBothShown)
{
    // Marker 3 and Marker 1 before one sample, Marker 4 twice before another.
    std::vector<EcgRecord> r = {Mark(-104), Mark(-102), Sample(1), Sample(2), Sample(3),
                                Mark(-105), Mark(-105), Sample(4), Sample(5)};
    for (int i = 0; i < 50; ++i)
        r.push_back(Sample(6));
    TestView& v = MakeView();
    ASSERT_TRUE(v.ShowStoredFile(WriteRecording(r).string()));
    const Tserie& ii = *v.m_traces[CEcgView::kLeadII];
    // The marker number is -101 - code, so -104 is Marker 3. A sample carries one flag, so the
    // second of two different markers goes to the next sample, slot 1. Two equal marks become one,
    // which leaves slot 4 at 0.
    const int flags[] = {-102, -104, 0, -105, 0};
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(ii.Flag(slot), flags[slot]) << "slot " << slot;

    v.m_bShowComments = true;
    ui::CImageDC dc(1200, 700);
    ui::DrawObserver seen;
    dc.SetObserver(&seen);
    v.OnDraw(&dc);
    for (const char* text : {"Marker 1", "Marker 3", "Marker 4"})
        EXPECT_TRUE(seen.Has(text)) << text;
}

TEST_F(PagingTest, ResultsCompanionBesideTheShownRecordingIsOpened)
{
    TestView& v = MakeView();
    const auto withResults = WriteRecording(Ramp(3000), "Bello_0001_00001_20240305_101112.ecg");
    const auto without = WriteRecording(Ramp(3000), "Bello_0001_00002_20240305_111213.ecg");
    {
        // The inner block ends the writer's life before the view opens the same file.
        CResultFile results;
        ASSERT_EQ(results.Create(CResultFile::PathFor(withResults)), 1);
        const std::vector<EcgRecord> beats = {Sample(0, 0, 0, 1, 800), Sample(0, 0, 0, 1, 810)};
        ASSERT_TRUE(results.AppendRecords(beats.data(), beats.size()));
        ASSERT_TRUE(results.FinishCreate());
    }
    ASSERT_TRUE(v.ShowStoredFile(withResults.string()));
    EXPECT_TRUE(v.m_bResultFileOpen);
    EXPECT_TRUE(v.m_resultFile.IsOpen());
    EXPECT_EQ(v.m_resultFile.GetRecordCount(), 2);
    EXPECT_EQ(v.m_resultPath, CResultFile::PathFor(withResults).string());

    // Another recording closes it first; without a companion nothing opens and nothing is said.
    ASSERT_TRUE(v.ShowStoredFile(without.string()));
    EXPECT_FALSE(v.m_bResultFileOpen);
    EXPECT_FALSE(v.m_resultFile.IsOpen());
    EXPECT_EQ(v.m_resultPath, "");

    // Opened once more so that CloseEcg has a companion file to close along with the recording.
    ASSERT_TRUE(v.ShowStoredFile(withResults.string()));
    v.CloseEcg();
    EXPECT_FALSE(v.m_bResultFileOpen);
    EXPECT_FALSE(v.m_resultFile.IsOpen());
}

TEST_F(PagingTest, DateFieldAndBottomLineOfAShownPage)
{
    TestView& v = MakeView();
    ASSERT_TRUE(v.ShowStoredFile(WriteRecording(Ramp(10000)).string()));
    v.ShowPage(2, 0);
    ui::CImageDC dc(1200, 700);
    ui::DrawObserver seen;
    dc.SetObserver(&seen);
    v.OnDraw(&dc);
    // 4000 samples on: 8 seconds after the start.
    EXPECT_TRUE(seen.Has("Tue | 05. Mar | 10:11:20"));
    // The bottom line keeps the start of the recording while the date field above follows the
    // page.
    EXPECT_TRUE(seen.Has("Bello Miller| 05. Mar 2024, Starttime 10:11:12"));
}

TEST_F(PagingTest, PlaybackStepsHalfScreensAndStopsAtTheEnds)
{
    TestView& v = MakeView();
    ASSERT_TRUE(v.ShowStoredFile(WriteRecording(Ramp(10000)).string()));
    v.m_bPlayForward = true;
    // The timer's id is stored as well as the direction flag, and both are expected to be reset
    // when playback ends.
    v.m_nPlaybackTimer = int(v.SetTimer(CEcgView::kPlaybackTimer, 750));
    std::vector<int> positions;
    // Fire returns false once the timer is gone, which ends the loop. The limit of 6 ends it if
    // playback does not stop by itself.
    for (int tick = 0; tick < 6 && timers.Fire(&v, CEcgView::kPlaybackTimer); ++tick)
        positions.push_back(v.m_hScrollBar.position);
    // Forward while position + 1 < 2 x 10000 / 4000 - 1 = 4.
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 3}));
    // The fourth tick finds 3 + 1 < 4 false, so it stops playback and leaves the position at 3.
    // That screen starts at 6,000 and ends with record 10,000, so the half-empty position 4 is not
    // played.
    EXPECT_FALSE(v.m_bPlayForward);
    EXPECT_EQ(v.m_nPlaybackTimer, -1);
    EXPECT_FALSE(timers.IsRunning(&v, CEcgView::kPlaybackTimer));
    EXPECT_EQ(v.m_nPageStart, 6000);

    v.m_bPlayBackward = true;
    v.m_nPlaybackTimer = int(v.SetTimer(CEcgView::kPlaybackTimer, 750));
    positions.clear();
    for (int tick = 0; tick < 6 && timers.Fire(&v, CEcgView::kPlaybackTimer); ++tick)
        positions.push_back(v.m_hScrollBar.position);
    // Backward runs from 3 to 0; the tick that finds position 0 stops, which is why 0 appears
    // twice.
    EXPECT_EQ(positions, (std::vector<int>{2, 1, 0, 0}));
    EXPECT_FALSE(v.m_bPlayBackward);
    EXPECT_FLOAT_EQ(v.m_traces[CEcgView::kLeadII]->Value(0), float(Scaled(1)));
}

TEST_F(PagingTest, BadFileShowsItsMessageAndNothingIsShown)
{
    // Only the path is made, no file is written there, so opening it must fail.
    const auto path = home->Root() / "missing.ecg";
    TestView& v = MakeView();
    boxes.Expect("Failed to open file!");
    EXPECT_FALSE(v.ShowStoredFile(path.string()));
    EXPECT_FALSE(v.m_bEcgOpen);
    EXPECT_FALSE(v.m_hScrollBar.enabled);
}

TEST_F(PagingTest, FileErrorsCloseTheRecording)
{
    TestView& v = MakeView();
    const auto path = WriteRecording(Ramp(3000));
    const std::pair<int, const char*> cases[] = {
        {-1, "Failed to open file!"},     {-2, "Failed to import file!"},   {-3, "Failed to export file!"},
        {-4, "Failed to write to file!"}, {-5, "Failed to save cut file!"}, {-6, ""}};
    for (const auto& [code, text] : cases)
    {
        // Each error closes the recording, so every case opens it again and sets the play flag,
        // giving ShowFileError something to reset.
        ASSERT_TRUE(v.ShowStoredFile(path.string()));
        v.m_bPlayForward = true;
        boxes.Expect(text);
        v.ShowFileError(code);
        EXPECT_FALSE(v.m_bEcgOpen) << code;
        EXPECT_FALSE(v.m_bPlayForward) << code;
        EXPECT_EQ(v.m_nSavedPosition, 1);
    }
}
