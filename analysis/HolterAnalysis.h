// Long-term beat analysis of a stored recording: detection, classification, write-back of beat codes
// and RR intervals, beat lists, hourly statistics and the results companion.
#pragma once

#include "analysis/HolterStatistics.h"
#include "dsp/BeatClassifier.h"
#include "dsp/DSP_RunningMean.h"
#include "dsp/QrsDetector.h"

#include <functional>
#include <vector>

class Fclass;
class CResultFile;

class CHolterAnalysis
{
public:
    // Called whenever the percentage done grows (1 .. 100); false cancels the pass.
    using Progress = std::function<bool(int percent)>;

    // On disk beside the RecordingInfo fields: offsets in its first, otherwise unused bytes.
    static constexpr int kInfoFlagOffset = 0;
    static constexpr int kInfoChannelOffset = 4;
    static constexpr int kInfoBeatCountOffset = 8;

    CHolterAnalysis();
    ~CHolterAnalysis() = default;

    void Reset();
    // One sample; 0 or the delay back to the detected beat's R wave, with its code and template.
    int BeatDetectAndClassify(int sample, int* beatType, int* beatMatch, BeatInfo* info);

    // The whole pass over channel 0 (lead I), 1 (lead II) or 2 (lead III). false for another channel
    // (earlier results stay), a recording that is not open for update, or a cancelled pass.
    bool AnalyzeRecording(const Progress& progress, int channel, Fclass* recording, BeatInfo* info,
                          HolterStatistics* statistics, bool negative);
    void HourlyStatistics(HolterStatistics* statistics);
    bool SaveResults(CResultFile* results, const HolterStatistics& statistics);
    bool LoadResults(CResultFile* results, HolterStatistics* statistics);
    // Beat records by RR, shortest first.
    static void SortByRR(std::vector<BeatRecord>& records);

    int AnalysedChannel() const { return m_channel; }
    CBeatClassifier& Classifier() { return m_classifier; }
    const CBeatList& Beats() const { return m_classifier.Beats(); }
    CQrsDetector& Detector() { return m_detector; }
    int PauseCount() const { return static_cast<int>(m_pauses.size()); }

private:
    struct History
    {
        int16_t code = 0; // 0: no beat
        int16_t storedCode = 0;
        uint16_t storedValue = 0;
        int8_t templ = 0;
        uint32_t index = 0;
        float value = 0;
    };
    bool WriteBack(Fclass* recording, const History& h, int& sinceBeat);

    int m_ring[1000] = {};
    int m_ringIndex = 0;
    int m_picture[100] = {};
    int m_queueDelay[10] = {};
    int m_queueCount = 0;
    int m_rrCounter = 0;
    bool m_firstBeat = true;
    CNoiseCheck m_noise;
    CQrsDetector m_detector;
    CBeatClassifier m_classifier;
    int m_channel = -1;
    std::vector<HolterPause> m_pauses;
};
