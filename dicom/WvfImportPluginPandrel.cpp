// Recording to waveform: six channels at 500 Hz in microvolts, and the beat and marker annotations.
#include "dicom/WvfImportPluginPandrel.h"

#include "recording/Fclass.h"

#include <cmath>
#include <limits>
#include <new>

namespace
{

const char* const kGeneralEcgSop = "1.2.840.10008.5.1.4.1.1.9.1.2";
const char* const kLeadLabels[6] = {"I", "II", "III", "-aVR", "aVL", "aVF"};
const unsigned char kHeaderV2[10] = {0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55, 0x00, 0x02};

// Truncation toward zero to a 32-bit integer; what lies outside (or is no number) is held at the edge.
double truncate32(double x)
{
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
    if (x > 32767.0)
        return 32767;
    if (x < -32768.0)
        return -32768;
    return OFstatic_cast(Sint16, x);
}

// The channel's value from a sample record: field 1 = lead II (a), field 2 = lead I (b), field 3 = lead III
// (c).
double channelValue(const EcgRecord& r, unsigned long channel)
{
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
        if (code < 0)
        {
            text = "ERROR";
            return true;
        }
        return false;
    }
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

Sint16 WvfImportPluginPandrel::scaleSample(double x)
{
    return clamp16(truncate32(truncate32(x) * 5.6));
}

OFCondition WvfImportPluginPandrel::importFile(Fclass* source, WvfWaveform* target)
{
    OFCondition result = EC_Normal;
    if (source == NULL)
        return EC_IllegalParameter;
    source->Seek(0);
    for (int i = 0; i < 10; ++i)
    {
        if (source->ReadByte() != kHeaderV2[i])
            return makeWvfError("Not a version 2 recording");
    }
    m_recordCount = OFstatic_cast(Uint32, source->GetRecordCount() > 0 ? source->GetRecordCount() : 0);
    m_samplingRate = 500;
    m_sampleCount = m_recordCount;
    m_channelCount = 6;
    result = convertSamples(source, target);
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
        delete group;
        return EC_IllegalCall;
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
            for (unsigned long j = 0; j < m_sampleCount; ++j)
                samples->setSample(j, OFstatic_cast(Sint16, 0));
            cond = convertChannel(source, samples, i, target);
        }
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
    Uint32 position = 0;
    OFList<Uint16> referenced;
    if (channel == 2)
    {
        referenced.push_back(1);
        referenced.push_back(2);
    }
    WvfAnnotationModule* annotations = target->getAnnotationModule();
    EcgRecord record;
    for (Uint32 r = 1; r <= m_recordCount; ++r)
    {
        source->GetRecord(record, r);
        const int code = record.code;
        if (code >= 0)
            result = samples->setSample(position, scaleSample(channelValue(record, channel)));
        OFString text;
        double numeric = 0.0;
        // A beat on the very first sample is not annotated: stored files count positions from 0 and
        // their readers have always skipped position 0.
        if (channel == 2 && position > 0 && annotations != NULL &&
            annotationFor(code, OFstatic_cast(Sint16, record.value), text, numeric))
        {
            WvfAnnotationItem* item = new (std::nothrow) WvfAnnotationItem();
            if (item == NULL)
                return EC_MemoryExhausted;
            item->setUnformattedTextValue(text);
            item->setReferencedWaveformChannels(referenced);
            OFList<double> values;
            values.push_back(numeric);
            item->setNumericValue(values);
            item->setTemporalRangeType(WVF_TRT_POINT);
            OFList<Uint32> positions;
            positions.push_back(position);
            item->setReferencedSamplePositions(positions);
            annotations->addItem(item);
        }
        if (code >= 0)
            ++position;
    }
    return result;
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
    group->setSamplingFrequency(OFstatic_cast(double, m_samplingRate));
    group->setWaveformSampleInterpretation(WVF_SI_SS);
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
    if (WvfMplxGroup* group = target->getMultiplexGroup(1))
        group->removeChannel(3);
}

int copyElementsIntoDataset(DcmItem* source, DcmDataset* target)
{
    if (source == NULL || target == NULL)
        return 0;
    DcmItem copy(*source);
    while (copy.card() > 0)
    {
        DcmElement* element = copy.remove(OFstatic_cast(unsigned long, 0));
        if (element == NULL || target->insert(element, OFTrue).bad())
        {
            delete element;
            return 0;
        }
    }
    return 1;
}
