// The two conversions between recordings and General ECG waveforms, on recordings made here.
#include "dicom/DicomTestData.h"
#include "dicom/Resample.h"
#include "dicom/WvfExportPluginPandrel.h"
#include "dicom/WvfImportPluginPandrel.h"
#include "support/TempHome.h"

#include <cmath>
#include <fstream>

namespace fs = std::filesystem;
using namespace mvtest;

namespace
{

// Exercises the path from recording file to waveform object and back. Most tests build records,
// write them to a file in the test's own home directory and import that file. They then either
// inspect the waveform object directly or pass it through a DICOM data set and the export plug-in
// and compare the records that come out. The expected numbers follow from two rules: leads are
// scaled by 5.6 with truncation, and only sample records take up a position. The last test needs
// no files and checks the resampler alone.
class PluginTest : public HomeTest
{
protected:
    fs::path Path(const std::string& name) const { return home->Root() / name; }

    // Imports the records into a fresh waveform object.
    OFCondition Import(const std::vector<EcgRecord>& records, EcgWaveForm& waveform)
    {
        WriteRecording(Path("in.ecg"), records);
        Fclass file;
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not
        // compile in a function that has a result.
        EXPECT_TRUE(file.OpenForUpdate(Path("in.ecg"), 1));
        WvfImportPluginPandrel plugin;
        plugin.setRecordingInfo(PatientInfo{});
        return waveform.importWaveform(&plugin, &file);
    }

    // Channels count from 1, positions from 0. Group 1 is dereferenced unchecked, so callers first
    // assert that the import succeeded.
    static Sint16 At(EcgWaveForm& waveform, unsigned long channel, unsigned long position)
    {
        double v = -99999;
        WvfChannel* c = waveform.getMultiplexGroup(1)->getChannel(channel);
        EXPECT_TRUE(c->getSamples()->getSample(position, v).good());
        return Sint16(v);
    }

    struct Note
    {
        std::string text;
        double value;
        Uint32 position;
    };
    // Flattens the annotations in their stored order, so the tests can also check which of two
    // notes at one position comes first. Items count from 0, unlike groups and channels.
    static std::vector<Note> Notes(EcgWaveForm& waveform)
    {
        std::vector<Note> out;
        WvfAnnotationModule* m = waveform.getAnnotationModule();
        for (unsigned long i = 0; i < m->getNumberOfItems(); ++i)
        {
            WvfAnnotationItem* item = m->getItem(i);
            OFString text;
            OFList<double> values;
            OFList<Uint32> positions;
            OFList<Uint16> channels;
            item->getUnformattedTextValue(text);
            item->getNumericValue(values);
            item->getReferencedSamplePositions(positions);
            item->getReferencedWaveformChannels(channels);
            EXPECT_EQ(channels.size(), 2u);
            // DICOM stores this reference as a pair, multiplex group and then channel: group 1,
            // channel 2, which is lead II.
            EXPECT_EQ(*channels.begin(), 1);
            EXPECT_EQ(*++channels.begin(), 2);
            // A missing value becomes -1, which the test that compares values never expects, so it
            // shows up as a mismatch instead of passing for a real 0.
            out.push_back({text.c_str(), values.empty() ? -1 : *values.begin(),
                           positions.empty() ? 0 : *positions.begin()});
        }
        return out;
    }

    // Writes the waveform into a data set, reads it back into a new object and exports it.
    std::vector<EcgRecord> ThroughDataset(EcgWaveForm& waveform)
    {
        // The detour through a data set means that the export sees only what was written as DICOM
        // attributes, not what the first object merely held in memory.
        DcmDataset dataset;
        EXPECT_TRUE(waveform.write(&dataset, true, true).good());
        EcgWaveForm back;
        EXPECT_TRUE(back.read(&dataset).good());
        Fclass out;
        EXPECT_EQ(out.Create(Path("out.ecg")), 1);
        WvfExportPluginPandrel plugin;
        OFCondition cond = back.exportWaveform(&plugin, &out);
        EXPECT_TRUE(cond.good()) << cond.text();
        return ReadRecords(Path("out.ecg"));
    }
};

TEST_F(PluginTest, SamplesFollowTheTruncatingScaleOfEveryLead)
{
    struct Case
    {
        float leadII, leadI, leadIII;
        unsigned long channel;
        Sint16 expected;
    } cases[] = {
        {0, 45.0f, 0, 1, 251},      // 45 x 5.6 = 251.99999999999997
        {0, 1.9f, 0, 1, 5},         // truncated before the scaling
        {0, -1.9f, 0, 1, -5},       // toward zero
        {4.0f, 3.0f, 0, 4, 16},     // -aVR: 7 / 2 = 3.5 -> 3 -> 16.8 -> 16
        {4.0f, 3.0f, 0, 5, 5},      // aVL: 3 - 2 = 1 -> 5
        {4.0f, 3.0f, 0, 6, 11},     // aVF: 4 - 1.5 = 2.5 -> 2 -> 11.2 -> 11
        {0, 0, -7.5f, 3, -39},      // lead III: -7 x 5.6 = -39.2
        {10000.0f, 0, 0, 2, 32767}, // beyond 16 bits: held at the edge, never wrapped
        {-10000.0f, 0, 0, 2, -32768},
    };
    for (const Case& c : cases)
    {
        EcgWaveForm waveform;
        ASSERT_TRUE(Import({Sample(c.leadII, c.leadI, c.leadIII)}, waveform).good());
        EXPECT_EQ(At(waveform, c.channel, 0), c.expected)
            << c.leadII << " " << c.leadI << " ch " << c.channel;
    }
}

TEST_F(PluginTest, ObjectCarriesSixMicrovoltLeadsAt500Hz)
{
    EcgWaveForm waveform;
    ASSERT_TRUE(Import(DeviceLikeRecords(1200), waveform).good());
    OFString sop, modality;
    waveform.getSOPClassUID(sop);
    waveform.getModality(modality);
    EXPECT_EQ(sop, "1.2.840.10008.5.1.4.1.1.9.1.2");
    EXPECT_EQ(modality, "ECG");
    WvfMplxGroup* group = waveform.getMultiplexGroup(1);
    // Fatal, because the group is dereferenced in the lines that follow.
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getNumberOfChannels(), 6);
    double rate = 0;
    EXPECT_TRUE(group->getSamplingFrequency(rate));
    EXPECT_EQ(rate, 500.0);
    const char* labels[] = {"I", "II", "III", "-aVR", "aVL", "aVF"};
    for (unsigned long i = 1; i <= 6; ++i)
    {
        // All six sources share one code value, so the code meaning is what tells the leads apart.
        // Channels count from 1 and the labels from 0, hence the i - 1.
        CodeSequenceMacro source, units;
        ASSERT_TRUE(group->getChannel(i)->getChannelSource(source));
        OFString meaning, value;
        source.getCodeMeaning(meaning);
        source.getCodeValue(value);
        EXPECT_EQ(meaning, labels[i - 1]);
        EXPECT_EQ(value, "Mirovanta");
        ASSERT_TRUE(group->getChannel(i)->getChannelSensitivityUnits(units));
        units.getCodeValue(value);
        EXPECT_EQ(value, "uV");
        EXPECT_EQ(group->getChannel(i)->getNumberOfSamples(), 1200u);
    }
}

TEST_F(PluginTest, BeatsAndMarkersBecomeAnnotationsOnLeadII)
{
    // A position is the number of sample records before it. Markers take none: the first marker
    // follows samples 0, 1 and 2 and so gets position 3, which it shares with the sample after it.
    std::vector<EcgRecord> records = {
        Sample(1, 1, 1, 1, 700),  // position 0: not annotated
        Sample(1, 1, 1, 1, 812),  // position 1
        Sample(1, 1, 1, 5, 640),  // ventricular beat: sample, no annotation
        Marker(-102, 9),          // "ERROR" at the next sample's position, no sample
        Sample(1, 1, 1, 13, 600), // position 3
        Marker(-100, 4),          Marker(-101, 5), Marker(-2, 6), Marker(-3, 7), Marker(-1, 8),
        Sample(1, 1, 1, 99, 1), // special mark: no annotation
    };
    EcgWaveForm waveform;
    ASSERT_TRUE(Import(records, waveform).good());
    std::vector<Note> notes = Notes(waveform);
    struct Want
    {
        // ERROR, PACKET_ERROR and LOWBAT drop the marker's own value (9, 7 and 8 above) and carry
        // 0; the user marks and CHANNEL_ERROR keep theirs.
        const char* text;
        double value;
        Uint32 position;
    } want[] = {{"R", 812, 1},         {"ERROR", 0, 3},         {"UNKNOWN", 600, 3},    {"USER_MARK_1", 4, 4},
                {"USER_MARK_2", 5, 4}, {"CHANNEL_ERROR", 6, 4}, {"PACKET_ERROR", 0, 4}, {"LOWBAT", 0, 4}};
    // Fatal, because the loop indexes the expected table by the number of notes found.
    ASSERT_EQ(notes.size(), std::size(want));
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ(notes[i].text, want[i].text) << i;
        EXPECT_EQ(notes[i].value, want[i].value) << i;
        EXPECT_EQ(notes[i].position, want[i].position) << i;
    }
}

TEST_F(PluginTest, MarkersLeaveTheLastPositionsEmpty)
{
    // A channel is as long as the record count, markers included, while the samples are packed at
    // its front: 9997 samples and 3 markers give 10000 positions, the last 3 of them zero.
    std::vector<EcgRecord> records;
    for (int i = 0; i < 9997; ++i)
    {
        records.push_back(Sample(10, 10, 10));
        if (i == 100 || i == 5000)
            records.push_back(Marker(-100, 1));
    }
    records.push_back(Marker(-101, 2)); // after the last sample record
    ASSERT_EQ(records.size(), 10000u);
    EcgWaveForm waveform;
    ASSERT_TRUE(Import(records, waveform).good());
    EXPECT_EQ(waveform.getMultiplexGroup(1)->getChannel(1)->getNumberOfSamples(), 10000u);
    // The last real sample, 10 x 5.6 = 56, lies directly before the empty positions, so an offset
    // of one in either direction would show.
    EXPECT_EQ(At(waveform, 1, 9996), 56);
    for (unsigned long p = 9997; p < 10000; ++p)
        EXPECT_EQ(At(waveform, 1, p), 0) << p;
    std::vector<Note> notes = Notes(waveform);
    ASSERT_EQ(notes.size(), 3u);
    // The marker pushed after sample 100 points at the sample that follows, 101. The last one has
    // no following sample and points at the first empty position, 9997.
    EXPECT_EQ(notes[0].position, 101u);
    EXPECT_EQ(notes[1].position, 5001u);
    EXPECT_EQ(notes[2].position, 9997u);
}

TEST_F(PluginTest, OnlyVersionTwoRecordingsAreImported)
{
    WriteRecording(Path("v1.ecg"), {Sample(1, 2, 3)});
    {
        // Opening for both reading and writing keeps the existing contents; output alone would
        // truncate the file. The enclosing block closes the stream, and so flushes the changed
        // byte, before the file is opened for the import.
        std::fstream f(Path("v1.ecg"), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(9);
        f.put(char(1));
    }
    Fclass file;
    file.OpenForUpdate(Path("v1.ecg"), 1);
    EcgWaveForm waveform;
    WvfImportPluginPandrel plugin;
    EXPECT_TRUE(waveform.importWaveform(&plugin, &file).bad());
    EXPECT_EQ(waveform.getMultiplexGroup(1), nullptr);
    OFString sop;
    // Passes if the getter fails as well as if it yields an empty string; either way the refused
    // import left no SOP class behind.
    EXPECT_FALSE(waveform.getSOPClassUID(sop) && !sop.empty());
    EXPECT_EQ(waveform.importWaveform(nullptr, &file), EC_IllegalCall);
}

TEST_F(PluginTest, RoundTripGivesTheRecordsBackAsTheScaleAllows)
{
    std::vector<EcgRecord> records = DeviceLikeRecords(10000);
    records[0].code = 1; // a beat at position 0 is not carried
    records[0].value = 500;
    records.insert(records.begin() + 3000, Marker(-103, 5)); // "ERROR": comes back as nothing
    EcgWaveForm waveform;
    ASSERT_TRUE(Import(records, waveform).good());
    std::vector<EcgRecord> back = ThroughDataset(waveform);
    ASSERT_EQ(back.size(), records.size());

    // What the two conversions promise: each field truncated, scaled, truncated, divided and truncated;
    // a beat keeps its code and value at its sample; a marker's code moves to the next sample record.
    std::vector<EcgRecord> expected;
    // Holds a marker's code and value until the next sample record, since the marker itself has no
    // position to be exported at.
    int16_t pendingCode = 0;
    uint16_t pendingValue = 0;
    for (const EcgRecord& r : records)
    {
        if (r.code < 0)
        {
            // Any other marker, such as the inserted -103, adds nothing to the expected records.
            if (r.code == -100 || r.code == -101 || r.code == -2)
                pendingCode = r.code, pendingValue = r.value;
            continue;
        }
        EcgRecord e;
        for (int i = 0; i < 3; ++i)
        {
            const double x = r.Channel(i);
            // Uses the importer's own scaling, so only the way back is modelled here. Precision is
            // lost on the way: 45 becomes 251, and 251 / 5.6 = 44.8 comes back as 44.
            const Sint16 s = WvfImportPluginPandrel::scaleSample(x);
            e.SetChannel(i, float(int16_t(std::trunc(s / 5.6))));
        }
        // The size of the list is the position of the sample being built, so this leaves out
        // position 0. Codes other than 1 and 13 come back as 0.
        if (expected.size() > 0 && (r.code == 1 || r.code == 13))
            e.code = r.code, e.value = r.value;
        // Runs after the beat so that the marker wins: the import lists a marker ahead of the beat
        // at the same position, and the export takes the first of the two.
        if (pendingCode != 0)
        {
            e.code = pendingCode, e.value = pendingValue;
            pendingCode = 0;
        }
        expected.push_back(e);
    }
    // Each marker left one empty sample at the end of the channel, and those come back as blank
    // records.
    while (expected.size() < records.size())
        expected.push_back(EcgRecord{});
    for (size_t i = 0; i < back.size(); ++i)
        ASSERT_EQ(back[i], expected[i]) << "record " << i;
    // And the fields stay within one unit of the recording's values.
    EXPECT_EQ(back[1].code, 0);
    EXPECT_LE(std::fabs(back[10].Channel(0) - records[10].Channel(0)), 1.0f);
}

TEST_F(PluginTest, ExportPlacesAnnotationsByPosition)
{
    // Built in memory: an own-style waveform of 1000 samples with annotations at chosen positions.
    std::vector<EcgRecord> records(1000, Sample(0, 0, 0));
    EcgWaveForm waveform;
    ASSERT_TRUE(Import(records, waveform).good());
    // Plain samples give no annotations, so every code in the result stems from the calls below.
    WvfAnnotationModule* m = waveform.getAnnotationModule();
    auto add = [&](const char* text, double value, Uint32 position)
    {
        auto* item = new WvfAnnotationItem();
        item->setUnformattedTextValue(text);
        OFList<double> v;
        v.push_back(value);
        item->setNumericValue(v);
        item->setTemporalRangeType(WVF_TRT_POINT);
        OFList<Uint32> p;
        p.push_back(position);
        item->setReferencedSamplePositions(p);
        OFList<Uint16> c;
        c.push_back(1);
        c.push_back(2);
        item->setReferencedWaveformChannels(c);
        m->addItem(item);
    };
    add("R", 640, 0); // position 0 is applied and does not stop the rest
    add("R", 812, 250);
    add("UNKNOWN", 77, 250); // second at one position: skipped
    add("USER_MARK_2", 3, 251);
    add("LOWBAT", 99, 400);
    add("ERROR", 1, 500); // no code for it
    add("R", 70000, 600); // beyond 16 bits: held at the edge
    add("R", 1, 5000);    // beyond the samples
    std::vector<EcgRecord> back = ThroughDataset(waveform);
    ASSERT_EQ(back.size(), 1000u);
    struct Want
    {
        size_t index;
        // The cap is the signed 16-bit maximum although the field is unsigned, so 70000 gives
        // 32767. LOWBAT's 99 is not carried over.
        int16_t code;
        uint16_t value;
    } want[] = {{0, 1, 640}, {250, 1, 812}, {251, -101, 3}, {400, -1, 0}, {600, 1, 32767}};
    // Counting all coded records catches a code at an unexpected position: of the eight
    // annotations, three must vanish.
    size_t coded = 0;
    for (const EcgRecord& r : back)
        coded += r.code != 0;
    EXPECT_EQ(coded, std::size(want));
    for (const Want& w : want)
    {
        EXPECT_EQ(back[w.index].code, w.code) << w.index;
        EXPECT_EQ(back[w.index].value, w.value) << w.index;
    }
}

TEST_F(PluginTest, ExportRefusesWhatItCannotConvert)
{
    Fclass out;
    ASSERT_EQ(out.Create(Path("x.ecg")), 1);
    WvfExportPluginPandrel plugin;
    EcgWaveForm empty;
    empty.setSOPClassUID("1.2.840.10008.5.1.4.1.1.9.1.2");
    EXPECT_STREQ(empty.exportWaveform(&plugin, &out).text(), "No Multiplex Group found for converting");
    // This object has no multiplex group either, so getting the class message shows that the class
    // is checked first.
    EcgWaveForm audio;
    audio.setSOPClassUID("1.2.840.10008.5.1.4.1.1.9.4.1");
    EXPECT_STREQ(audio.exportWaveform(&plugin, &out).text(),
                 "Unsopported SOP Class: Only Basic Voice Audio Waveform Storage supported");
    EXPECT_EQ(empty.exportWaveform(nullptr, &out), EC_IllegalCall);
    // The 12-lead class passes the class check as well; the refusal comes from the group being
    // empty.
    EcgWaveForm noChannels;
    noChannels.setSOPClassUID("1.2.840.10008.5.1.4.1.1.9.1.1");
    noChannels.addMultiplexGroup(new WvfMplxGroup(), 0);
    EXPECT_STREQ(noChannels.exportWaveform(&plugin, &out).text(), "No channels found for converting");
    // Nothing was finished: the file holds its header only.
    out.Close();
    EXPECT_EQ(ReadRecords(Path("x.ecg")).size(), 0u);
}

TEST_F(PluginTest, RatesOutsideTheEcgBandAreRefusedBeforeAnyRecord)
{
    const std::string band = " Hz is outside the 50 to 20000 Hz of an ECG";
    struct Case
    {
        // The export resamples to 500 Hz, so 1000 samples give 1000 x 500 / rate records: 10000 at
        // 50 Hz and 25 at 20000 Hz. Both limits belong to the band.
        double rate;
        std::string error; // empty: converted
        size_t records;
    } cases[] = {
        {0.0, "", 1000}, // a rate of 0 is taken as 500 Hz
        {50.0, "", 10000},
        {20000.0, "", 25},
        {49.99, "Sampling Frequency 49.99" + band, 0},
        {20000.5, "Sampling Frequency 20000.5" + band, 0},
        {-500.0, "Sampling Frequency -500" + band, 0},
        {1e9, "Sampling Frequency 1e+09" + band, 0},
        {0.001, "Sampling Frequency 0.001" + band, 0},
        {std::nan(""), "Sampling Frequency nan" + band, 0},
        {INFINITY, "Sampling Frequency inf" + band, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        EcgWaveForm waveform;
        ASSERT_TRUE(Import(DeviceLikeRecords(1000), waveform).good());
        // Set after the import, which always writes 500 Hz itself.
        waveform.getMultiplexGroup(1)->setSamplingFrequency(c.rate);
        Fclass out;
        ASSERT_EQ(out.Create(Path("rate.ecg")), 1);
        std::string reason;
        EXPECT_EQ(dicom::ConvertToRecording(waveform, out, reason), c.error.empty());
        EXPECT_EQ(reason, c.error);
        out.Close();
        EXPECT_EQ(ReadRecords(Path("rate.ecg")).size(), c.records);
    }
}

TEST(Resample, OutputAndKernelAreBoundedByTheInput)
{
    struct Case
    {
        // The count is n x to / from, but at least 1 for accepted input: 10 values from 1000 to 1
        // would be 0.01. A ratio of 1000 is accepted in either direction; 1000.5 gives 0, as do
        // unusable rates and empty input.
        size_t n;
        double from, to;
        size_t count;
    } cases[] = {
        {10, 500, 500, 10},     {10, 1, 1000, 10000}, {10, 1000, 1, 1}, {10, 1, 1000.5, 0},
        {10, 1000.5, 1, 0},     {10, 0, 500, 0},      {10, -1, 500, 0}, {10, std::nan(""), 500, 0},
        {10, INFINITY, 500, 0}, {0, 500, 250, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(dicom::ResampledCount(c.n, c.from, c.to), c.count) << c.n << " " << c.from << " " << c.to;
        EXPECT_EQ(dicom::Resample(std::vector<double>(c.n, 7.0), c.from, c.to).size(), c.count);
    }
    // A kernel cut to a short input still has unit gain.
    for (double v : dicom::Resample(std::vector<double>(5, 7.0), 1000, 1))
        EXPECT_NEAR(v, 7.0, 1e-9);
    // With constant input, any deviation would mean that the kernel weights do not sum to one,
    // also at the ends where the kernel overhangs the input.
    for (double v : dicom::Resample(std::vector<double>(3, -2.0), 1, 1000))
        EXPECT_NEAR(v, -2.0, 1e-9);
}

} // namespace
