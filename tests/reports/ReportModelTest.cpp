// The report's steps, lead layouts, strip rings and strip filling, without a PDF.
#include "ReportData.h"
#include "platform/Paths.h"
#include "reports/SaveAsPdf.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace
{

// Checks the numbers behind the printed report without drawing a page. The step tests feed table
// rows to the setters of PdfEcgReport and read back captions, unit counts and zero lines, which
// later decide how samples are placed. The ring test works pdfTserie alone, the store behind each
// lead. The strip tests join both: a recording is written to disk, the paper speed sizes the
// rings, and FillStrip then derives six leads from the two recorded ones. The speed has to be set
// before filling, since it fixes how many samples a ring can hold.
TEST(PdfEcgReportSteps, FeedStepsGiveTheCaptionsAndTheTrueStripLength)
{
    struct Row
    {
        int feed;
        int nominal, shown;
        const char* caption;
        double mmPerSecond;
    };
    // Shown is 85 % of nominal: at 25 mm/s the 170 mm strip lasts 6.8 s, which is 3400 samples of
    // 2 ms out of 4000. Step 1 prints 1.2 but runs at 1.25 mm/s; with 1.2 its 68000 samples would
    // cover just 163.2 mm. Steps 0 and 9 lie outside 1 to 7 and give 50 mm/s.
    const Row rows[] = {
        {1, 80000, 68000, "Paper Speed: 1.2 mm/s", 1.25}, {2, 40000, 34000, "Paper Speed: 2.5 mm/s", 2.5},
        {3, 20000, 17000, "Paper Speed: 5.0 mm/s", 5},    {4, 8000, 6800, "Paper Speed: 12.5 mm/s", 12.5},
        {5, 4000, 3400, "Paper Speed: 25.0 mm/s", 25},    {6, 2000, 1700, "Paper Speed: 50.0 mm/s", 50},
        {7, 1000, 850, "Paper Speed: 100.0 mm/s", 100},   {0, 2000, 1700, "Paper Speed: 50.0 mm/s", 50},
        {9, 2000, 1700, "Paper Speed: 50.0 mm/s", 50},
    };
    for (const Row& row : rows)
    {
        // A new report for each row, so no result leans on the step before it; with a shared one,
        // step 9 could pass by merely keeping the 50 mm/s of step 0.
        PdfEcgReport report;
        report.SetPaperSpeed(row.feed);
        EXPECT_EQ(report.SamplesPerStrip(), row.nominal) << row.feed;
        EXPECT_EQ(report.ShownSamples(), row.shown) << row.feed;
        EXPECT_EQ(report.PaperSpeedCaption(), row.caption) << row.feed;
        EXPECT_DOUBLE_EQ(report.PaperSpeedMmPerSecond(), row.mmPerSecond) << row.feed;
        // The shown samples cover the strip's 170 mm at that speed, 2 ms each.
        EXPECT_NEAR(row.shown * 0.002 * row.mmPerSecond, PdfEcgReport::kStripWidthMm, 1e-9) << row.feed;
        // The rings take the shown count, not the nominal one, as soon as the speed is set and
        // before any strip is filled.
        for (int lead = 0; lead < 6; ++lead)
            EXPECT_EQ(report.Lead(lead).Capacity(), row.shown);
    }
}

TEST(PdfEcgReportSteps, GainStepsGiveTheCaptions)
{
    struct Row
    {
        int gain, units;
        const char* caption;
    };
    // Units times mm/mV make 20000, cut to a whole number: 20000 / 30 gives 666. Gains -1 and 6
    // are outside 0 to 5 and give 10 mm/mV.
    const Row rows[] = {{0, 8000, "Amplitude: 2.5 mm/mV"},   {1, 4000, "Amplitude: 5.0 mm/mV"},
                        {2, 2000, "Amplitude: 10.0 mm/mV"},  {3, 1000, "Amplitude: 20.0 mm/mV"},
                        {4, 666, "Amplitude: 30.0 mm/mV"},   {5, 500, "Amplitude: 40.0 mm/mV"},
                        {-1, 2000, "Amplitude: 10.0 mm/mV"}, {6, 2000, "Amplitude: 10.0 mm/mV"}};
    for (const Row& row : rows)
    {
        PdfEcgReport report;
        report.SetAmplitude(row.gain);
        EXPECT_EQ(report.AmplitudeUnits(), row.units) << row.gain;
        EXPECT_EQ(report.AmplitudeCaption(), row.caption) << row.gain;
        EXPECT_EQ(report.Lead(3).Scale(), row.units);
    }
}

TEST(PdfEcgReportSteps, LeadModesPlaceTheZeroLines)
{
    PdfEcgReport report;
    report.SetAmplitude(2);
    report.SetLeadMode(1);
    EXPECT_EQ(report.LeadCount(), 1);
    // The single lead is index 1, lead II, with its zero line at half of the 2000 units that gain
    // 2 sets.
    EXPECT_EQ(report.Lead(1).m_dBaseline, 1000);
    report.SetLeadMode(3);
    // Three bands of 2000 / 3 = 666 whole units, each with its zero line in the middle: 333, 333 +
    // 666 = 999, 999 + 666 = 1665.
    EXPECT_EQ(report.Lead(0).m_dBaseline, 333);
    EXPECT_EQ(report.Lead(1).m_dBaseline, 999);
    EXPECT_EQ(report.Lead(2).m_dBaseline, 1665);
    report.SetLeadMode(6);
    // Six bands of 333 units with the middle cut to 166, so the zero lines run 166, 499 and so on
    // up to 1831.
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ(report.Lead(b).m_dBaseline, 333 * b + 166) << b;
    // Nothing else is a lead layout: the last one stays.
    report.SetLeadMode(7);
    report.SetLeadMode(0);
    EXPECT_EQ(report.LeadCount(), 6);
}

TEST(PdfTserie, RingKeepsTheNewestValuesInOrder)
{
    pdfTserie ring;
    ring.Reset(4, 2000);
    for (int i = 0; i < 4; ++i)
        ring.Add(i, i == 2 ? 1 : 0);
    ASSERT_EQ(ring.Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ring.Value(i), float(i));
    EXPECT_EQ(ring.Flag(2), 1);
    // Two more values in a full ring of four push out 0 and 1; index 0 then means the oldest value
    // left, 2.
    ring.Add(4, 0);
    ring.Add(5, 0);
    ASSERT_EQ(ring.Count(), 4);
    EXPECT_EQ(ring.Value(0), 2.f);
    EXPECT_EQ(ring.Value(3), 5.f);
    // A reset to a larger strip grows the ring; no slot is written past its end.
    ring.Reset(68000, 2000);
    // One value more than fits, so 0 drops out and 1 to 68000 remain. Whole numbers of this size
    // are exact in a float, so plain equality holds.
    for (int i = 0; i < 68001; ++i)
        ring.Add(i, 0);
    EXPECT_EQ(ring.Count(), 68000);
    EXPECT_EQ(ring.Value(0), 1.f);
    EXPECT_EQ(ring.Value(67999), 68000.f);
}

class FillStripTest : public mvtest::HomeTest
{
};

TEST_F(FillStripTest, DerivedLeadsEventsAndTheRecordingsEnds)
{
    // Lead II 1 mV, lead I 0.5 mV; events at 11, and at 20..22 in a row.
    auto ecg = rtest::MakeRecording(
        home->Root() / "a.ecg", 40, [](int) { return 1.0; }, [](int) { return 0.5; }, {11, 20, 21, 22});
    PdfEcgReport report;
    // Step 7 has the shortest strip, 850 samples, still far more than 40 records, so the fill ends
    // at the recording's end and not at the ring's.
    report.SetPaperSpeed(7);
    report.FillStrip(0, ecg.get());
    // 40 records, 4 of them events: 36 samples, the last record included.
    ASSERT_EQ(report.Lead(1).Count(), 36);
    const double s = PdfEcgReport::kSampleScale * rtest::kRecordUnitsPerMv; // 100 units a mV
    EXPECT_NEAR(report.Lead(0).Value(0), 0.5 * s, 1e-3);
    EXPECT_NEAR(report.Lead(1).Value(0), 1.0 * s, 1e-3);
    // Lead III is II - I, here 1.0 - 0.5 = 0.5 mV.
    EXPECT_NEAR(report.Lead(2).Value(0), 0.5 * s, 1e-3);
    EXPECT_NEAR(report.Lead(3).Value(0), -0.75 * s, 1e-3); // aVR = -(II + I) / 2
    EXPECT_NEAR(report.Lead(4).Value(0), 0.0, 1e-3);       // aVL = I - II / 2
    EXPECT_NEAR(report.Lead(5).Value(0), 0.75 * s, 1e-3);  // aVF = II - I / 2
    // An event record yields no sample of its own; its mark goes to the next real sample.
    std::vector<int> flagged;
    for (int i = 0; i < report.Lead(1).Count(); ++i)
        if (report.Lead(1).Flag(i))
            flagged.push_back(i);
    // Record 12 is sample 10; record 23 is sample 18: three events give one mark.
    EXPECT_EQ(flagged, (std::vector<int>{10, 18}));
    // Marks are kept on lead II alone, so one event is not marked six times.
    for (int lead : {0, 2, 3, 4, 5})
        for (int i = 0; i < report.Lead(lead).Count(); ++i)
            EXPECT_EQ(report.Lead(lead).Flag(i), 0);

    // A strip that starts past the end holds nothing.
    report.FillStrip(40, ecg.get());
    EXPECT_EQ(report.Lead(1).Count(), 0);
}

TEST_F(FillStripTest, FeedStepOneHoldsItsWholeStrip)
{
    // A sawtooth that rises 0.001 mV per record, so a strip shifted by one record shows up in the
    // values.
    auto ecg =
        rtest::MakeRecording(home->Root() / "long.ecg", 80000, [](int i) { return i % 1000 / 1000.0; });
    PdfEcgReport report;
    report.SetPaperSpeed(1);
    report.FillStrip(1, ecg.get());
    for (int lead = 0; lead < 6; ++lead)
        EXPECT_EQ(report.Lead(lead).Count(), 68000);
    // The start counts skipped records: from 1, sample 0 is record 2 and sample 67999 is record
    // 68001. That record holds 0.001 mV, or 0.1 units; its neighbours hold 0 and 0.2, well outside
    // the tolerance.
    EXPECT_NEAR(report.Lead(1).Value(67999), (68001 % 1000) / 1000.0 * 100, 1e-2);
}

TEST(ReportCommandTexts, DateTextAndProposedName)
{
    EXPECT_EQ(reports::ReportDateText({2024, 3, 2, 14, 5, 9}), " 02. Mar 2024, 14:05:09");
    EXPECT_EQ(reports::ReportDateText({1999, 12, 31, 23, 59, 58}), " 31. Dec 1999, 23:59:58");
    mvtest::TempHome home;
    const auto desktop = mv::paths::Desktop();
    EXPECT_EQ(reports::ProposedReportPath("/data/Rex_0012_00345_20240302_140509.ecg"),
              desktop / "Rex_0012_00345_20240302_140509");
    // Backslashes part folders as well, and just the last extension is cut, so the dot in
    // "Bello.v2" survives.
    EXPECT_EQ(reports::ProposedReportPath("C:\\Data\\Bello.v2.ecg"), desktop / "Bello.v2");
    EXPECT_EQ(reports::ProposedReportPath("noext"), desktop / "noext");
}

} // namespace
