// Waveform to recording: leads I, II and III at 500 Hz, scaled back from microvolts, and the record
// codes of the beat and marker annotations.
#include "dicom/WvfExportPluginPandrel.h"

#include "dicom/Resample.h"
#include "platform/LogFile.h"
#include "platform/ui/MessageBox.h"
#include "recording/Fclass.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace
{

// Turns a DICOM ECG waveform object into a recording of 500 Hz records. ConvertToRecording hands a
// plug-in to the waveform object and turns a bad condition or an exception into a reason text; the
// work is in exportFile. That method gets the checked sample arrays from getAndCheckChannelData,
// decides which channel or pair of leads feeds I, II and III, and calibrates the samples to
// microvolts. Leads at another rate are resampled, and collectMarks brings the annotations to the
// same output positions. The records then go to the target in blocks, and the target is finished
// last.
const double kRecordingRate = 500.0;

OFCondition exportError(const char* text)
{
    return makeOFCondition(OFM_dcmwave, WVF_EXPORT_EC_CODE, OF_error, text);
}

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string trimmed(const OFString& text)
{
    // DICOM pads text of odd length with a space, so a code value such as "2:1" can arrive as "2:1
    // " and would fail the exact comparisons. A text of blanks alone gives an empty string, since
    // both searches then find nothing.
    std::string s = text.c_str();
    const size_t a = s.find_first_not_of(" \t");
    const size_t b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Lead 0 (I), 1 (II) or 2 (III) named by a channel source code, -1 for other sources. The codes of
// the SCP-ECG and MDC lead vocabularies, the code meanings other carts write, and the own labels.
int leadOfSource(WvfChannel* channel)
{
    CodeSequenceMacro code;
    if (channel == NULL || !channel->getChannelSource(code))
        return -1;
    OFString value, meaning;
    code.getCodeValue(value);
    code.getCodeMeaning(meaning);
    const std::string v = lower(trimmed(value));
    const std::string m = lower(trimmed(meaning));
    // The row is the lead index that is returned. The entries must stay in lower case, because the
    // texts they are compared with have been lowered.
    static const char* const kValues[3][4] = {{"5.6.3-9-1", "2:1", "mdc_ecg_lead_i", "131329"},
                                              {"5.6.3-9-2", "2:2", "mdc_ecg_lead_ii", "131330"},
                                              {"5.6.3-9-61", "2:61", "mdc_ecg_lead_iii", "131389"}};
    static const char* const kMeanings[3][2] = {{"i", "lead i"}, {"ii", "lead ii"}, {"iii", "lead iii"}};
    // Value and meaning are both tried for one lead before the next, so if they disagree the lower
    // lead wins: a value of lead II with the meaning "I" gives 0. Matches are of the whole text,
    // so "-avr" or "lead i (limb)" gives none.
    for (int lead = 0; lead < 3; ++lead)
    {
        for (const char* known : kValues[lead])
            if (v == known)
                return lead;
        for (const char* known : kMeanings[lead])
            if (m == known)
                return lead;
    }
    return -1;
}

// Microvolts per unit of the channel's sensitivity units; unknown units are taken as microvolts.
double unitFactor(WvfChannel* channel)
{
    CodeSequenceMacro code;
    if (channel == NULL || !channel->getChannelSensitivityUnits(code))
        return 1.0;
    OFString value, meaning;
    code.getCodeValue(value);
    code.getCodeMeaning(meaning);
    // The value keeps its case, as in unit symbols the case tells the prefix (mV is milli, MV is
    // mega). The meaning is plain words and is compared in lower case.
    const std::string v = trimmed(value);
    const std::string m = lower(trimmed(meaning));
    if (v == "mV" || m == "millivolt")
        return 1000.0;
    if (v == "V" || m == "volt")
        return 1e6;
    if (v == "nV" || m == "nanovolt")
        return 1e-3;
    return 1.0;
}

// Microvolts of a sample: value x sensitivity x correction factor, plus the baseline (in the
// sensitivity's units), times the units' factor.
struct Calibration
{
    // Microvolts are raw x scale + offset. With a sensitivity of 0.005 mV, a correction of 1 and a
    // baseline of 0.1 mV, scale is 5 and offset is 100, so a raw 200 becomes 1100 microvolts.
    double scale = 1.0;
    double offset = 0.0;
};

Calibration calibrationOf(WvfChannel* channel)
{
    // Neutral starting values: a getter that writes nothing leaves the sample unscaled and
    // unshifted. The channel is dereferenced without a check, so callers must pass one that
    // exists; exportFile does so after getAndCheckChannelData has refused missing channels.
    double sensitivity = 1.0, correction = 1.0, baseline = 0.0;
    channel->getChannelSensitivity(sensitivity);
    channel->getChannelSensitivityCorrectionFactor(correction);
    channel->getChannelBaseline(baseline);
    // A factor of 0 would flatten the whole lead to its baseline, and one that is not finite would
    // spread to each sample, so both are replaced by 1.
    if (!std::isfinite(sensitivity) || sensitivity == 0.0)
        sensitivity = 1.0;
    if (!std::isfinite(correction) || correction == 0.0)
        correction = 1.0;
    if (!std::isfinite(baseline))
        baseline = 0.0;
    const double units = unitFactor(channel);
    return {sensitivity * correction * units, baseline * units};
}

// One source of a lead: a channel's array, a difference of two other leads, or nothing.
struct LeadSource
{
    int channel = -1;          // index into the collected arrays
    int plus = -1, minus = -1; // derived: lead[plus] - lead[minus] (or + for lead II)
    // Set for lead II alone, which is I + III; the other two derived leads are differences from
    // II. With channel and plus both negative the lead has no source and reads as 0.
    bool sum = false;
};

double rawSample(const unsigned char* data, unsigned long j, WVF_SAMPLE_INTERPRETATION interpretation)
{
    // j counts samples, not bytes. The 16-bit cases copy with memcpy, so the byte array needs no
    // particular alignment. The default case reads unsigned bytes, and exportFile lets only
    // WVF_SI_UB get there.
    switch (interpretation)
    {
    case WVF_SI_SS:
    {
        Sint16 v;
        memcpy(&v, data + 2 * j, 2);
        return v;
    }
    case WVF_SI_US:
    {
        Uint16 v;
        memcpy(&v, data + 2 * j, 2);
        return v;
    }
    case WVF_SI_SB:
        return OFstatic_cast(Sint8, data[j]);
    default:
        return data[j];
    }
}

// Record code of an annotation text; 0 for texts that give none.
int codeOfText(const OFString& text, bool& carriesValue)
{
    // The codes read back here are the ones annotationFor in the import writes, so both tables
    // must change together. Its catch-all text "ERROR" has no code here and gives 0, which drops
    // the annotation.
    carriesValue = true;
    if (text == "R")
        return 1;
    if (text == "UNKNOWN")
        return 13;
    if (text == "USER_MARK_1")
        return -100;
    if (text == "USER_MARK_2")
        return -101;
    if (text == "CHANNEL_ERROR")
        return -2;
    // The texts from here on are events without a number; their record value is set to 0 whatever
    // the annotation holds.
    carriesValue = false;
    if (text == "PACKET_ERROR")
        return -3;
    if (text == "LOWBAT")
        return -1;
    return 0;
}

// One annotation on its way into a record. The position counts output samples from 0, after any
// change of rate.
struct Mark
{
    unsigned long position;
    Sint16 code;
    Uint16 value;
};

Uint16 valueField(double v)
{
    // This check has to come before the cast, since clamp lets a NaN through and converting one to
    // an integer is undefined.
    if (!std::isfinite(v))
        return 0;
    v = std::trunc(v);
    v = std::clamp(v, -32768.0, 32767.0);
    // The signed value is kept as its 16-bit pattern: -5 is stored as 65531, and a cast back to
    // Sint16 gives -5 again.
    return OFstatic_cast(Uint16, OFstatic_cast(Sint16, v));
}

// The record codes by sample position of the output: the first annotation at a position that names a
// code wins; positions are scaled with the samples.
std::vector<Mark> collectMarks(WvfWaveform* source, double rate, unsigned long outCount)
{
    std::vector<Mark> marks;
    WvfAnnotationModule* module = source->getAnnotationModule();
    if (module == NULL)
        return marks;
    const OFList<WvfAnnotationItem*>& items = module->getItems();
    for (OFListConstIterator(WvfAnnotationItem*) it = items.begin(); it != items.end(); ++it)
    {
        WvfAnnotationItem* item = *it;
        if (item == NULL)
            continue;
        OFList<Uint32> positions;
        OFList<Uint16> channels;
        OFList<double> numbers;
        // A failed read counts as no position at all, so a partly filled list cannot place a mark.
        if (!item->getReferencedSamplePositions(positions))
            positions.clear();
        item->getReferencedWaveformChannels(channels);
        item->getNumericValue(numbers);
        OFString text;
        item->getUnformattedTextValue(text);
        bool carriesValue = false;
        const int code = codeOfText(text, carriesValue);
        if (code == 0 || positions.empty())
            continue;
        // Of several referenced positions the first alone is used.
        double p = *positions.begin();
        // Rounds to the nearest output sample: at 250 Hz position 100 becomes 200, and at 1000 Hz
        // position 101 becomes floor(50.5 + 0.5) = 51.
        if (rate != kRecordingRate)
            p = std::floor(p * kRecordingRate / rate + 0.5);
        // Positions past the end of the output have no record to carry them and are dropped.
        if (p < 0 || p >= double(outCount))
            continue;
        const double number = numbers.empty() ? 0.0 : *numbers.begin();
        marks.push_back({OFstatic_cast(unsigned long, p), OFstatic_cast(Sint16, code),
                         carriesValue ? valueField(number) : Uint16(0)});
    }
    // The sort must be stable: it keeps annotations at one position in their order in the module,
    // so that the unique step below keeps the first of them.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const Mark& a, const Mark& b) { return a.position < b.position; });
    // Leaves positions strictly rising. exportFile relies on this: it compares one mark per
    // sample, and a second mark at the same position would never match and would hold back all
    // marks after it.
    marks.erase(std::unique(marks.begin(), marks.end(),
                            [](const Mark& a, const Mark& b) { return a.position == b.position; }),
                marks.end());
    return marks;
}

} // namespace

WvfExportPluginPandrel::WvfExportPluginPandrel() {}

WvfExportPluginPandrel::~WvfExportPluginPandrel() {}

float WvfExportPluginPandrel::fieldFromMicrovolts(double microvolts)
{
    // Within the 16-bit range (no NaN) truncation is a plain conversion; this is the read's inner loop.
    const double q = microvolts / 5.6;
    // Bounds one wider than the 16-bit range still truncate into it: -32768.9 becomes -32768. For
    // example, 100 microvolts give 17.86 and are stored as 17. A NaN fails both comparisons and
    // goes on to the check below.
    if (q > -32769.0 && q < 32768.0)
        return OFstatic_cast(float, OFstatic_cast(Sint16, OFstatic_cast(int, q)));
    // Infinities become 0 like NaN; they are not held at an edge. Finite values outside the range
    // are: 200000 microvolts give 35714 and are stored as 32767.
    if (!std::isfinite(microvolts))
        return 0.0f;
    const double v = std::clamp(std::trunc(microvolts / 5.6), -32768.0, 32767.0);
    return OFstatic_cast(float, OFstatic_cast(Sint16, v));
}

// Fills in a missing or zero rate and leaves others as they are, with a debug line. It does not
// judge the range; that is done by the caller straight afterwards.
void WvfExportPluginPandrel::adaptSamplingRate(double& rate, bool rateSet)
{
    if (!rateSet)
    {
        DCMWAVE_DEBUG("Sampling Frequency not set. Assuming the recording rate of 500 Hz");
        rate = kRecordingRate;
    }
    else if (rate == 0.0)
    {
        DCMWAVE_DEBUG("Sampling Frequency in waveform object is set to 0. Assuming 500 Hz");
        rate = kRecordingRate;
    }
    else if (rate != kRecordingRate)
    {
        DCMWAVE_DEBUG("Sampling Frequency in waveform object is " << rate << " Hz. Resampling to 500 Hz");
    }
}

OFCondition WvfExportPluginPandrel::getAndCheckChannelData(WvfWaveform* source, unsigned short& channels,
                                                           unsigned long& byteCount,
                                                           OFList<unsigned char*>& channelData,
                                                           unsigned char& bytesPerSample,
                                                           double& samplingRate,
                                                           WVF_SAMPLE_INTERPRETATION& interpretation)
{
    // Multiplex groups and channels are numbered from 1. The outputs are filled step by step, so
    // they may be used only when the result is EC_Normal.
    WvfMplxGroup* group = source->getMultiplexGroup(1);
    if (group == NULL)
        return exportError("No Multiplex Group found for converting");
    channels = group->getNumberOfChannels();
    if (channels == 0)
        return exportError("No channels found for converting");
    double rate = 0.0;
    const bool rateSet = group->getSamplingFrequency(rate);
    adaptSamplingRate(rate, rateSet);
    samplingRate = rate;
    // Written as a negated range so that a NaN rate, for which each comparison is false, is
    // refused as well.
    if (!(rate >= WVF_EXPORT_MIN_RATE && rate <= WVF_EXPORT_MAX_RATE))
    {
        char text[160];
        std::snprintf(text, sizeof text, "Sampling Frequency %g Hz is outside the %g to %g Hz of an ECG",
                      rate, WVF_EXPORT_MIN_RATE, WVF_EXPORT_MAX_RATE);
        return exportError(text);
    }
    Uint16 bits = 0;
    for (unsigned short i = 1; i <= channels; ++i)
    {
        WvfChannel* channel = group->getChannel(i);
        WvfSamples* samples = channel != NULL ? channel->getSamples() : NULL;
        if (samples == NULL)
            return exportError("Unable to read channel");
        unsigned long bytes = 0;
        Uint8* data = NULL;
        if (samples->getSamples(bytes, data).bad() || bytes == 0 || data == NULL)
            return exportError("Unable to read channel");
        // Every channel is read over the same count of samples.
        if (i > 1 && (bytes != byteCount || samples->getBitsAllocated() != bits))
        {
            DCMWAVE_ERROR("Channel 1," << i << ": " << byteCount << "," << bytes);
            return exportError("Number of samples for channels differ");
        }
        // Bit width and byte count of this channel become the measure for the next one; the first
        // channel has nothing to be compared with.
        bits = samples->getBitsAllocated();
        byteCount = bytes;
        channelData.push_back(data);
    }
    // 16 bits give 2 and 8 bits give 1. A width below 8 gives 0 and is refused here, before
    // exportFile divides by this number.
    bytesPerSample = OFstatic_cast(unsigned char, bits / 8);
    if (bytesPerSample != 1 && bytesPerSample != 2)
        return exportError("Only 8 or 16 bit per sample supported");
    if (!group->getWaveformSampleInterpretation(interpretation) || interpretation == WVF_SI_NotSet)
        return exportError("Waveform Sample Interpretation not set");
    return EC_Normal;
}

const std::array<const char*, 4> WvfExportPluginPandrel::kWaveformClasses = {
    "1.2.840.10008.5.1.4.1.1.9.1.2", "1.2.840.10008.5.1.4.1.1.9.1.3", "1.2.840.10008.5.1.4.1.1.9.1.1",
    "1.2.840.10008.5.1.4.1.1.9.2.1"};

bool WvfExportPluginPandrel::ConvertsClass(const std::string& sopClass)
{
    return std::find(kWaveformClasses.begin(), kWaveformClasses.end(), sopClass) != kWaveformClasses.end();
}

OFCondition WvfExportPluginPandrel::exportFile(WvfWaveform* source, Fclass* target)
{
    if (source == NULL || target == NULL)
        return EC_IllegalParameter;
    OFString sop;
    // A missing class is reported and the conversion goes on; a class that is set but not in
    // kWaveformClasses ends it.
    if (!source->getSOPClassUID(sop) || sop.empty())
    {
        mv::AppLog(3, "SOP class not set, assuming ECG Waveform Storage");
        ui::AfxMessageBox("SOP class not set, assuming ECG Waveform Storage");
    }
    else if (!ConvertsClass(sop.c_str()))
    {
        return exportError("Unsopported SOP Class: Only Basic Voice Audio Waveform Storage supported");
    }

    unsigned short channels = 0;
    unsigned long byteCount = 0;
    OFList<unsigned char*> data;
    unsigned char bytesPerSample = 0;
    double rate = kRecordingRate;
    WVF_SAMPLE_INTERPRETATION interpretation = WVF_SI_NotSet;
    OFCondition cond =
        getAndCheckChannelData(source, channels, byteCount, data, bytesPerSample, rate, interpretation);
    if (cond.bad())
        return cond;
    const bool known = interpretation == WVF_SI_SS || interpretation == WVF_SI_US ||
                       interpretation == WVF_SI_SB || interpretation == WVF_SI_UB;
    // The declared interpretation must fit the stored width. 8-bit data declared as WVF_SI_SS
    // would make rawSample read two bytes for each sample and run past the end of the array.
    if (!known || wvfSampleWidth(interpretation) != 8u * bytesPerSample)
    {
        ui::AfxMessageBox("Invalid Value Interpretation");
        return EC_IllegalParameter;
    }
    // Samples per channel, the same for all channels because their byte counts were found equal.
    // The division drops a leftover byte of 16-bit data.
    const unsigned long n = byteCount / bytesPerSample;

    // Leads by their channel source when the channels name them, else the first channels in order;
    // a single channel is lead II. A lead missing beside the other two follows from I + III = II.
    WvfMplxGroup* group = source->getMultiplexGroup(1);
    // Copies the pointers, not the samples, to allow access by index. The arrays still belong to
    // the waveform object, which has to outlive this call.
    std::vector<unsigned char*> arrays(data.begin(), data.end());
    std::vector<Calibration> calibration;
    std::array<LeadSource, 3> leads{};
    bool coded = false;
    for (unsigned short i = 1; i <= channels; ++i)
    {
        WvfChannel* channel = group->getChannel(i);
        // One entry is added for each channel, named or not, so that the index here stays the same
        // as in arrays.
        calibration.push_back(calibrationOf(channel));
        const int lead = leadOfSource(channel);
        // The first channel that names a lead keeps it; a later one with the same name is ignored.
        // One recognised name is enough to switch off the assignment by order below.
        if (lead >= 0 && leads[size_t(lead)].channel < 0)
        {
            leads[size_t(lead)].channel = i - 1;
            coded = true;
        }
    }
    if (!coded)
    {
        if (channels == 1)
            leads[1].channel = 0;
        else
            for (int lead = 0; lead < 3 && lead < channels; ++lead)
                leads[size_t(lead)].channel = lead;
    }
    const bool hasI = leads[0].channel >= 0, hasII = leads[1].channel >= 0, hasIII = leads[2].channel >= 0;
    if (hasI && hasII && !hasIII)
        leads[2] = {-1, 1, 0, false};
    else if (hasII && hasIII && !hasI)
        leads[0] = {-1, 1, 2, false};
    else if (hasI && hasIII && !hasII)
        leads[1] = {-1, 0, 2, true};

    auto microvolts = [&](int lead, unsigned long j) -> double
    {
        const LeadSource& s = leads[size_t(lead)];
        if (s.channel >= 0)
        {
            const Calibration& c = calibration[size_t(s.channel)];
            return rawSample(arrays[size_t(s.channel)], j, interpretation) * c.scale + c.offset;
        }
        return 0.0;
    };
    // Derived leads are combined after calibration, so channels of different sensitivity can be
    // mixed. One step is enough, because a derived lead refers to two leads that have channels of
    // their own.
    auto leadValue = [&](int lead, unsigned long j) -> double
    {
        const LeadSource& s = leads[size_t(lead)];
        if (s.channel >= 0 || s.plus < 0)
            return microvolts(lead, j);
        return s.sum ? microvolts(s.plus, j) + microvolts(s.minus, j)
                     : microvolts(s.plus, j) - microvolts(s.minus, j);
    };

    // Other rates are brought to 500 Hz so that durations and heart rates stay true.
    const bool resample = rate != kRecordingRate;
    std::array<std::vector<double>, 3> resampled;
    unsigned long outCount = n;
    if (resample)
    {
        // All three leads are resampled, also those without a source, so that the write loop can
        // index each of them. Derived leads are worked out at the source rate first.
        for (int lead = 0; lead < 3; ++lead)
        {
            std::vector<double> in(n);
            for (unsigned long j = 0; j < n; ++j)
                in[j] = leadValue(lead, j);
            resampled[size_t(lead)] = dicom::Resample(in, rate, kRecordingRate);
        }
        outCount = OFstatic_cast(unsigned long, resampled[0].size());
    }
    // Must follow the resampling, since the marks are scaled and cut to the final sample count.
    const std::vector<Mark> marks = collectMarks(source, rate, outCount);

    std::vector<EcgRecord> block;
    block.reserve(1000);
    size_t nextMark = 0;
    for (unsigned long j = 0; j < outCount; ++j)
    {
        EcgRecord r;
        const double leadI = resample ? resampled[0][j] : leadValue(0, j);
        const double leadII = resample ? resampled[1][j] : leadValue(1, j);
        const double leadIII = resample ? resampled[2][j] : leadValue(2, j);
        // The record holds lead II first, then I, then III. channelValue in the import reads the
        // fields in this order, so a change here must be made there too.
        r.SetChannel(0, fieldFromMicrovolts(leadII));
        r.SetChannel(1, fieldFromMicrovolts(leadI));
        r.SetChannel(2, fieldFromMicrovolts(leadIII));
        // Looking at one mark per sample is enough, as the positions are sorted and distinct.
        if (nextMark < marks.size() && marks[nextMark].position == j)
        {
            r.code = marks[nextMark].code;
            r.value = marks[nextMark].value;
            ++nextMark;
        }
        block.push_back(r);
        // Writes in blocks to keep memory small: 2500 samples go out as two blocks of 1000 here
        // and the last 500 after the loop. A failure later on leaves the earlier blocks in the
        // target, unfinished.
        if (block.size() == 1000)
        {
            if (!target->AppendRecords(block.data(), block.size()))
                return exportError("Cannot write the recording");
            block.clear();
        }
    }
    if (!block.empty() && !target->AppendRecords(block.data(), block.size()))
        return exportError("Cannot write the recording");
    // Comes after the last block, so a target that failed on the way is not finished.
    if (!target->FinishCreate())
        return exportError("Cannot write the recording");
    return EC_Normal;
}

namespace dicom
{

bool ConvertToRecording(WvfWaveform& source, Fclass& target, std::string& reason)
{
    // bad_alloc must be caught before std::exception, its base class, or the user would get the
    // library's text instead of the one about memory. The rate limits do not bound the sample
    // count, so the buffers for resampling can still be too large.
    try
    {
        WvfExportPluginPandrel plugin;
        const OFCondition cond = source.exportWaveform(&plugin, &target);
        if (cond.good())
            return true;
        reason = cond.text();
    }
    catch (const std::bad_alloc&)
    {
        reason = "The waveform is too large to be converted (out of memory)";
    }
    catch (const std::exception& e)
    {
        reason = e.what();
    }
    mv::AppLog(1, "Conversion of a DICOM waveform failed: " + reason);
    return false;
}

std::string ConversionErrorText(const std::string& file, const std::string& reason)
{
    std::string text = "Conversion error for file " + file;
    // Without a reason the message stays on one line.
    if (!reason.empty())
        text += "\n" + reason;
    return text;
}

} // namespace dicom
