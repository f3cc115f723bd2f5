// Test data: General ECG waveform objects of six leads at 500 Hz with beat annotations, built in memory.
#include "WaveTestData.h"

namespace mvtest
{

// Results run from -2000 to 2000 and repeat after 4001 positions. Channel 1 gives 1013 - 2000 =
// -987 at position 0, and 4713 % 4001 - 2000 = -1288 at position 100. The offset of 1013 per
// channel makes swapped leads show up in a comparison. The cast to long comes before the
// subtraction because unsigned arithmetic cannot hold a negative result.
Sint16 TestSample(unsigned channel, unsigned long position)
{
    return static_cast<Sint16>(static_cast<long>((position * 37 + channel * 1013) % 4001) - 2000);
}

unsigned long TestBeatPosition(unsigned long index)
{
    // Beats stand at 1, 401, 801 and so on; at 500 Hz the step is 0.8 s.
    return 1 + index * 400;
}

static const char* const LEADS[] = {"I", "II", "III", "-aVR", "aVL", "aVF", "V1", "V2"};

std::unique_ptr<EcgWaveForm> MakeEcgWaveform(unsigned long samples, unsigned channels)
{
    std::unique_ptr<EcgWaveForm> waveform(new EcgWaveForm());
    waveform->setSOPClassUID(GENERAL_ECG_SOP_CLASS);
    waveform->setModality("ECG");
    WvfMplxGroup* group = new WvfMplxGroup();
    waveform->addMultiplexGroup(group, 0);
    group->setMultiplexGroupTimeOffset(0);
    group->setWaveformOriginality("ORIGINAL");
    group->setSamplingFrequency(500);
    group->setWaveformSampleInterpretation(WVF_SI_SS);

    CodeSequenceMacro source;
    source.setCodeValue("Mirovanta");
    source.setCodingSchemeDesignator("OFFIS_DCMTK_354");
    source.setCodingSchemeVersion("1.3");
    CodeSequenceMacro units;
    units.setCodeValue("uV");
    units.setCodingSchemeDesignator("UCUM");
    units.setCodingSchemeVersion("1.4");
    units.setCodeMeaning("microvolt");
    for (unsigned c = 1; c <= channels; ++c)
    {
        WvfChannel* channel = new WvfChannel();
        channel->allocateSamples(samples, WVF_SI_SS);
        for (unsigned long i = 0; i < samples; ++i)
        {
            const Sint16 value = TestSample(c, i);
            channel->getSamples()->setSample(i, value);
        }
        // Only the meaning tells the leads apart, the code value is the same for all. From channel
        // 9 on the names start again with I.
        source.setCodeMeaning(LEADS[(c - 1) % 8]);
        channel->setChannelSource(source);
        channel->setChannelSensitivityUnits(units);
        // With sensitivity 1, baseline 0 and correction 1 a stored sample is its value in
        // microvolts.
        channel->setChannelSensitivity(1.0);
        channel->setChannelBaseline(0.0);
        channel->setChannelSensitivityCorrectionFactor(1.0);
        group->addChannel(channel, -1);
    }

    // Referenced Waveform Channels holds pairs of group and channel, so 1 and 2 together mean
    // channel 2 of group 1, which is lead II.
    OFList<Uint16> leadII;
    leadII.push_back(1);
    leadII.push_back(2);
    // A beat at or past the end is left out: 5000 samples give 13 beats, the last at 4801.
    for (unsigned long k = 0; TestBeatPosition(k) < samples; ++k)
    {
        WvfAnnotationItem* item = new WvfAnnotationItem();
        item->setUnformattedTextValue("R");
        item->setReferencedWaveformChannels(leadII);
        OFList<double> rr;
        // 400 samples at 500 Hz are 800 ms from beat to beat.
        rr.push_back(800);
        item->setNumericValue(rr);
        item->setTemporalRangeType(WVF_TRT_POINT);
        OFList<Uint32> positions;
        positions.push_back(static_cast<Uint32>(TestBeatPosition(k)));
        item->setReferencedSamplePositions(positions);
        waveform->getAnnotationModule()->addItem(item);
    }
    // Position 7 has to lie inside the signal. The mark is added after the beats, and the
    // read-back test relies on it being the last item.
    if (samples > 7)
    {
        WvfAnnotationItem* mark = new WvfAnnotationItem();
        mark->setUnformattedTextValue("USER_MARK_1");
        mark->setReferencedWaveformChannels(leadII);
        OFList<double> value;
        value.push_back(-3);
        mark->setNumericValue(value);
        mark->setTemporalRangeType(WVF_TRT_POINT);
        OFList<Uint32> positions;
        positions.push_back(7);
        mark->setReferencedSamplePositions(positions);
        waveform->getAnnotationModule()->addItem(mark);
    }
    return waveform;
}

void SetExportValues(WvfWaveform& waveform, const std::string& patientName, const std::string& owner)
{
    waveform.setPatientID("P-0042");
    waveform.setPatientName(patientName.c_str());
    waveform.setAccessionNumber("A1234");
    waveform.setStudyDate("20240315");
    waveform.setStudyTime("100530.0000");
    waveform.setResponsiblePerson(owner.c_str());
    waveform.setResponsiblePersonRole("OWNER");
    waveform.setPatientBirthDate("");
    waveform.setPatientSex("");
    waveform.setReferringPhysicianName("");
    waveform.setStudyID("");
    waveform.setManufacturer("Talvo Telemedicine");
    waveform.setInstitutionName("Tierklinik Nord");
}

} // namespace mvtest
