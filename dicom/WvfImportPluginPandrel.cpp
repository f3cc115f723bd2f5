// Recording to waveform: six channels at 500 Hz in microvolts, and the beat and marker annotations.
#include "dicom/WvfImportPluginPandrel.h"

#include "recording/Fclass.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace
{

// Turns a version 2 recording into a DICOM ECG waveform with six channels of 16-bit microvolt
// samples. importFile checks the header and sets the counts that the other methods depend on, so
// it has to run first; convertSamples then builds the multiplex group. When the sample buffers can
// be written directly, convertAllChannels fills the six channels in one pass, otherwise
// convertChannel reads the recording once per channel. Both use the same scaling and the same
// annotation step. setupWaveform comes last, because it labels the channels already in the group.
const char* const kGeneralEcgSop = "1.2.840.10008.5.1.4.1.1.9.1.2";
// Label i belongs to channel number i + 1, so the order must match the cases of channelValue. The
// fourth label has a minus sign because that channel holds (I + II) / 2, the negative of aVR.
const char* const kLeadLabels[6] = {"I", "II", "III", "-aVR", "aVL", "aVF"};
const unsigned char kHeaderV2[10] = {0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55, 0x00, 0x02};

// Truncation toward zero to a 32-bit integer; what lies outside (or is no number) is held at the edge.
double truncate32(double x)
{
    // NaN becomes 0; the limits below hold values that are too large or too small, infinities
    // included.
    if (std::isnan(x))
        return 0.0;
    if (x >= 2147483647.0)
        return 2147483647.0;
    if (x <= -2147483648.0)
        return -2147483648.0;
    return std::trunc(x);
}

Sint16 clamp16(double x)
{
    // The argument must not be NaN, which would pass both comparisons and make the cast undefined.
    // The call in scaled keeps to this, since truncate32 has removed it.
    if (x > 32767.0)
        return 32767;
    if (x < -32768.0)
        return -32768;
    return OFstatic_cast(Sint16, x);
}

// The channel's value from a sample record: field 1 = lead II (a), field 2 = lead I (b), field 3 = lead III
// (c).
inline double channelValue(const EcgRecord& r, unsigned long channel)
{
    // The fields are in the order II, I, III, as the export writes them. With I = 100 and II =
    // 160, channels 4 to 6 give 130, 20 and 110.
    const float a = r.Channel(0);
    const float b = r.Channel(1);
    const float c = r.Channel(2);
    switch (channel)
    {
    case 1:
        return b;
    case 2:
        return a;
    case 3:
        return c;
    case 4:
        return OFstatic_cast(double, a + b) * 0.5;
    case 5:
        return OFstatic_cast(double, b) - OFstatic_cast(double, a) * 0.5;
    case 6:
        return OFstatic_cast(double, a) - OFstatic_cast(double, b) * 0.5;
    default:
        return 0.0;
    }
}

// Text and numeric value of the annotation a record code gets; false for codes without one.
bool annotationFor(int code, Sint16 value, OFString& text, double& numeric)
{
    // Codes that carry no number of their own (-3, -1 and the other errors) keep this 0.
    numeric = 0.0;
    switch (code)
    {
    case 1:
        text = "R";
        numeric = value;
        return true;
    case 13:
        text = "UNKNOWN";
        numeric = value;
        return true;
    case -100:
        text = "USER_MARK_1";
        numeric = value;
        return true;
    case -101:
        text = "USER_MARK_2";
        numeric = value;
        return true;
    case -2:
        text = "CHANNEL_ERROR";
        numeric = value;
        return true;
    case -3:
        text = "PACKET_ERROR";
        return true;
    case -1:
        text = "LOWBAT";
        return true;
    default:
        // Negative codes without a text of their own still leave a trace as "ERROR". Code 0 and
        // positive codes other than 1 and 13 get no annotation.
        if (code < 0)
        {
            text = "ERROR";
            return true;
        }
        return false;
    }
}

// The stored sample of a channel value. Inside the 32-bit range (no NaN) both truncations are plain
// conversions, and a product beyond the 16-bit range is clamped the same before or after truncation;
// inline, as this is the export's inner loop.
inline Sint16 scaled(double x)
{
    // NaN fails this test and takes the slower path at the end, which turns it into 0; infinities
    // go there too and end at the 16-bit edge.
    if (x > -2147483648.0 && x < 2147483647.0)
    {
        // The fraction is cut before the factor of 5.6 is applied: 17.9 becomes 17, then 95.2, and
        // is stored as 95. Multiplying first would give 100.
        const double y = OFstatic_cast(double, OFstatic_cast(Sint64, x)) * 5.6;
        // The clamp must come before the cast to 16 bits: 6000 gives 33600, which is stored as
        // 32767 instead of wrapping to a negative sample.
        if (y >= 32767.0)
            return 32767;
        if (y <= -32768.0)
            return -32768;
        return OFstatic_cast(Sint16, OFstatic_cast(int, y));
    }
    return clamp16(truncate32(truncate32(x) * 5.6));
}

// The array of a 16-bit sample buffer of at least count samples; NULL for any other.
Uint16* directSamples(WvfSamples* samples, unsigned long count)
{
    // The pointer goes into the buffer of the samples object and must not be freed or outlive it.
    // The count check is what allows callers to write without testing bounds; on NULL they fall
    // back to setSample.
    unsigned long bytes = 0;
    Uint8* data = NULL;
    if (samples == NULL || samples->getBitsAllocated() != 16 || samples->getNumberOfSamples() < count ||
        samples->getSamples(bytes, data).bad() || data == NULL)
        return NULL;
    return OFreinterpret_cast(Uint16*, data);
}

} // namespace

WvfImportPluginPandrel::WvfImportPluginPandrel()
    : m_samplingRate(0), m_channelCount(0), m_sampleCount(0), m_recordCount(0), m_patientInfo()
{
}

WvfImportPluginPandrel::~WvfImportPluginPandrel() {}

void WvfImportPluginPandrel::setRecordingInfo(PatientInfo info)
{
    m_patientInfo = info;
}

// Uses the same conversion as the channel loops, so its results equal the stored samples.
Sint16 WvfImportPluginPandrel::scaleSample(double x)
{
    return scaled(x);
}

OFCondition WvfImportPluginPandrel::importFile(Fclass* source, WvfWaveform* target)
{
    OFCondition result = EC_Normal;
    if (source == NULL)
        return EC_IllegalParameter;
    // The header is read byte by byte from the start, so the position has to be reset first,
    // wherever the source was left.
    source->Seek(0);
    for (int i = 0; i < 10; ++i)
    {
        if (source->ReadByte() != kHeaderV2[i])
            return makeWvfError("Not a version 2 recording");
    }
    // A negative count is taken as an empty recording, since the cast to unsigned would make it a
    // huge number.
    m_recordCount = OFstatic_cast(Uint32, source->GetRecordCount() > 0 ? source->GetRecordCount() : 0);
    m_samplingRate = 500;
    // This is an upper limit: records with a negative code give no sample, and the places they
    // leave free at the end of each channel hold zeros.
    m_sampleCount = m_recordCount;
    // Six channels select the single pass in convertSamples.
    m_channelCount = 6;
    result = convertSamples(source, target);
    // Also called when the conversion failed, but not when the header was refused.
    afterImport();
    return result;
}

OFCondition WvfImportPluginPandrel::convertSamples(Fclass* source, WvfWaveform* target)
{
    if (target == NULL)
        return EC_IllegalCall;
    target->setSOPClassUID(kGeneralEcgSop);
    WvfMplxGroup* group = new (std::nothrow) WvfMplxGroup();
    if (group == NULL)
        return EC_MemoryExhausted;
    // The object's first group: before any group it holds already.
    if (target->addMultiplexGroup(group, target->getMultiplexGroup(1) != NULL ? 1 : 0).bad())
    {
        // The group is still owned here if adding it failed. Once added it stays with the target,
        // and the error returns below do not delete it.
        delete group;
        return EC_IllegalCall;
    }
    if (m_channelCount == 6)
    {
        // The six leads in one pass over the recording, when each channel is a 16-bit array: the same
        // samples and annotations as six passes of convertChannel, for a sixth of the reading.
        WvfChannel* channels[6] = {NULL, NULL, NULL, NULL, NULL, NULL};
        Uint16* arrays[6] = {NULL, NULL, NULL, NULL, NULL, NULL};
        // Turns false at the first buffer that cannot be written directly. The loop then stops,
        // and the channels are built again one by one further down.
        bool direct = true;
        OFCondition cond = EC_Normal;
        for (unsigned long i = 0; cond.good() && direct && i < 6; ++i)
        {
            channels[i] = new (std::nothrow) WvfChannel();
            if (channels[i] == NULL)
                cond = EC_MemoryExhausted;
            else
                cond = channels[i]->allocateSamples(m_sampleCount, WVF_SI_SS);
            arrays[i] = cond.good() ? directSamples(channels[i]->getSamples(), m_sampleCount) : NULL;
            direct = arrays[i] != NULL;
        }
        if (cond.good() && direct)
            cond = convertAllChannels(source, arrays, target);
        // Counts the channels the group has taken over. If the third one is refused, added is 2:
        // the first two stay with the group and the other four are deleted below. On the fallback
        // path it is 0, so all six go; entries not yet created are NULL, which delete accepts.
        unsigned long added = 0;
        if (cond.good() && direct)
            while (added < 6 && (cond = group->addChannel(channels[added], -1)).good())
                ++added;
        for (unsigned long i = added; i < 6; ++i)
            delete channels[i];
        if (cond.bad())
            return cond;
        // Without direct arrays convertAllChannels has not run, so no annotations exist yet and
        // the loop below adds them once.
        if (direct)
            return setupWaveform(target);
    }
    for (unsigned long i = 1; i <= m_channelCount; ++i)
    {
        WvfChannel* channel = new (std::nothrow) WvfChannel();
        if (channel == NULL)
            return EC_MemoryExhausted;
        OFCondition cond = channel->allocateSamples(m_sampleCount, WVF_SI_SS);
        WvfSamples* samples = cond.good() ? channel->getSamples() : NULL;
        if (cond.good() && samples == NULL)
            cond = EC_IllegalCall;
        if (cond.good())
        {
            // convertChannel writes just the records that have a sample, so the rest of the buffer
            // must be zero beforehand. With 1000 records and 3 negative codes, the last 3 samples
            // keep these zeros.
            if (Uint16* direct = directSamples(samples, m_sampleCount))
                std::fill(direct, direct + m_sampleCount, Uint16(0));
            else
                for (unsigned long j = 0; j < m_sampleCount; ++j)
                    samples->setSample(j, OFstatic_cast(Sint16, 0));
            cond = convertChannel(source, samples, i, target);
        }
        // Added after it has been filled, so that on a failure the channel is still owned here and
        // can be deleted.
        if (cond.good())
            cond = group->addChannel(channel, -1);
        if (cond.bad())
        {
            delete channel;
            return cond;
        }
    }
    return setupWaveform(target);
}

OFCondition WvfImportPluginPandrel::convertChannel(Fclass* source, WvfSamples* samples,
                                                   const unsigned long& channel, WvfWaveform* target)
{
    OFCondition result = EC_Normal;
    if (source == NULL || samples == NULL || target == NULL)
        return EC_IllegalParameter;
    // Counts samples written, not records read, and falls behind r with each negative code.
    Uint32 position = 0;
    OFList<Uint16> referenced;
    // Annotations are made in the pass of channel 2 alone; otherwise each of the six passes would
    // add them again. The pair 1, 2 means multiplex group 1, channel 2, which is lead II.
    if (channel == 2)
    {
        referenced.push_back(1);
        referenced.push_back(2);
    }
    WvfAnnotationModule* annotations = target->getAnnotationModule();
    // The channel's own array when it is one of 16-bit samples, written without a call per sample.
    Uint16* direct = directSamples(samples, m_recordCount);
    EcgRecord record;
    // Records are numbered from 1, sample positions from 0.
    for (Uint32 r = 1; r <= m_recordCount; ++r)
    {
        source->GetRecord(record, r);
        const int code = record.code;
        if (code >= 0)
        {
            const Sint16 value = scaled(channelValue(record, channel));
            if (direct)
                direct[position] = OFstatic_cast(Uint16, value);
            else
                result = samples->setSample(position, value);
        }
        // Must come before the position moves on, so that a beat points at its own sample. A
        // record without a sample points at the next one: with the codes 0, 1, -3, 0 the beat is
        // at 1 and the -3 at 2, the sample of the fourth record.
        if (channel == 2 && !annotate(annotations, record, position, referenced))
            return EC_MemoryExhausted;
        if (code >= 0)
            ++position;
    }
    return result;
}

bool WvfImportPluginPandrel::annotate(WvfAnnotationModule* annotations, const EcgRecord& record,
                                      Uint32 position, const OFList<Uint16>& referenced)
{
    // The return value tells about memory, not about whether something was added: a record that
    // needs no annotation also gives true. The record's value is read as signed, so 65531 becomes
    // -5.
    OFString text;
    double numeric = 0.0;
    // A beat on the very first sample is not annotated: stored files count positions from 0 and
    // their readers have always skipped position 0.
    if (position == 0 || annotations == NULL ||
        !annotationFor(record.code, OFstatic_cast(Sint16, record.value), text, numeric))
        return true;
    WvfAnnotationItem* item = new (std::nothrow) WvfAnnotationItem();
    if (item == NULL)
        return false;
    item->setUnformattedTextValue(text);
    item->setReferencedWaveformChannels(referenced);
    // The numeric value is written for each annotation, as 0 where the code has none.
    OFList<double> values;
    values.push_back(numeric);
    item->setNumericValue(values);
    // A point in time goes with exactly one sample position, the one set below.
    item->setTemporalRangeType(WVF_TRT_POINT);
    OFList<Uint32> positions;
    positions.push_back(position);
    item->setReferencedSamplePositions(positions);
    annotations->addItem(item);
    return true;
}

OFCondition WvfImportPluginPandrel::convertAllChannels(Fclass* source, Uint16* const* channels,
                                                       WvfWaveform* target)
{
    // Group 1, channel 2, the same reference as in convertChannel, so both ways give equal
    // annotations.
    OFList<Uint16> referenced;
    referenced.push_back(1);
    referenced.push_back(2);
    WvfAnnotationModule* annotations = target->getAnnotationModule();
    Uint32 position = 0;
    EcgRecord record;
    // The writes below are not checked against a length. They stay inside because each array has
    // room for m_sampleCount samples, which importFile sets equal to the record count, and
    // position cannot pass the number of records read.
    for (Uint32 r = 1; r <= m_recordCount; ++r)
    {
        source->GetRecord(record, r);
        if (record.code >= 0)
        {
            // Six independent conversions the compiler can overlap.
            channels[0][position] = OFstatic_cast(Uint16, scaled(channelValue(record, 1)));
            channels[1][position] = OFstatic_cast(Uint16, scaled(channelValue(record, 2)));
            channels[2][position] = OFstatic_cast(Uint16, scaled(channelValue(record, 3)));
            channels[3][position] = OFstatic_cast(Uint16, scaled(channelValue(record, 4)));
            channels[4][position] = OFstatic_cast(Uint16, scaled(channelValue(record, 5)));
            channels[5][position] = OFstatic_cast(Uint16, scaled(channelValue(record, 6)));
        }
        // Also called for records without a sample, since error events are what negative codes
        // stand for; position then refers to the next sample.
        if (!annotate(annotations, record, position, referenced))
            return EC_MemoryExhausted;
        if (record.code >= 0)
            ++position;
    }
    // Records without samples (negative codes) leave the end of each channel at zero.
    for (unsigned long k = 0; k < 6; ++k)
        std::fill(channels[k] + position, channels[k] + m_sampleCount, Uint16(0));
    return EC_Normal;
}

OFCondition WvfImportPluginPandrel::setupWaveform(WvfWaveform* target)
{
    if (target == NULL)
        return EC_IllegalParameter;
    target->setSOPClassUID(kGeneralEcgSop);
    target->setModality("ECG");
    WvfMplxGroup* group = target->getMultiplexGroup(1);
    if (group == NULL)
        return EC_IllegalCall;
    group->setMultiplexGroupTimeOffset(0.0);
    group->setWaveformOriginality("ORIGINAL");
    // Needs the rate set by importFile; the constructor leaves it at 0, which the export would
    // take as a missing rate.
    group->setSamplingFrequency(OFstatic_cast(double, m_samplingRate));
    group->setWaveformSampleInterpretation(WVF_SI_SS);
    // The code value is the same for each channel and the meaning set in the loop tells the leads
    // apart. The export finds I, II and III by that meaning; the other three labels match no lead
    // there.
    CodeSequenceMacro sourceCode;
    sourceCode.setCodeValue("Mirovanta");
    sourceCode.setCodingSchemeDesignator("OFFIS_DCMTK_354");
    sourceCode.setCodingSchemeVersion("1.3");
    CodeSequenceMacro units;
    units.setCodeValue("uV");
    units.setCodingSchemeDesignator("UCUM");
    units.setCodingSchemeVersion("1.4");
    units.setCodeMeaning("microvolt");
    const unsigned long count = group->getNumberOfChannels();
    for (unsigned long i = 1; i <= count; ++i)
    {
        sourceCode.setCodeMeaning(i <= 6 ? kLeadLabels[i - 1] : "");
        WvfChannel* channel = group->getChannel(i);
        if (channel == NULL)
            return EC_IllegalCall;
        channel->setChannelSource(sourceCode);
        // The samples were already multiplied to microvolts by scaled, so the calibration is
        // neutral. The export computes a scale of 1 and an offset of 0 from these values; another
        // sensitivity would scale the signal twice.
        channel->setChannelSensitivityUnits(units);
        channel->setChannelSensitivity(1.0);
        channel->setChannelBaseline(0.0);
        channel->setChannelSensitivityCorrectionFactor(1.0);
    }
    return EC_Normal;
}

void WvfImportPluginPandrel::afterImport() {}

void WvfImportPluginPandrel::removeFourthChannel(WvfWaveform* target)
{
    if (target == NULL)
        return;
    // A waveform without a first group is left as it is.
    if (WvfMplxGroup* group = target->getMultiplexGroup(1))
        group->removeChannel(3);
}

int copyElementsIntoDataset(DcmItem* source, DcmDataset* target)
{
    if (source == NULL || target == NULL)
        return 0;
    // Works on a deep copy so that the source keeps its elements. Each round takes the first
    // element out, which lowers the count until the copy is empty.
    DcmItem copy(*source);
    while (copy.card() > 0)
    {
        DcmElement* element = copy.remove(OFstatic_cast(unsigned long, 0));
        // OFTrue replaces an element of the same tag in the target. After a successful insert the
        // target owns the element; after a failed one it is still owned here and is deleted.
        // Elements inserted before a failure stay in the target, so 0 can mean a partial copy.
        if (element == NULL || target->insert(element, OFTrue).bad())
        {
            delete element;
            return 0;
        }
    }
    return 1;
}
