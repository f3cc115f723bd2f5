// Beat classifier of the long-term analysis: templates of up to eleven morphologies, rhythm check,
// dominance monitor, noise measures and a fixed rule set ending in a beat code 1, 5 or 13.
#pragma once

#include "dsp/BeatList.h"
#include "dsp/QrsDetector.h"

struct BeatInfo
{
    int noise = 0;
    int rrMs = 0;
    int rhythm = 0;         // the new interval type
    int previousRhythm = 0; // the interval type before it
    int type = 0;
    int width = 0;     // (beat end - beat begin) / 2 + 20
    int beatWidth = 0; // QRS width of the beat's template, in picture samples
    int pass = 0;
};

// Interval types: 0 unknown, 1 normal-normal, 2 normal-ventricular, 3 ventricular-normal,
// 4 ventricular-ventricular.
class CRhythmCheck
{
public:
    CRhythmCheck() { Reset(); }
    void Reset();
    // Returns the rhythm class 1, 5 or 13.
    int Check(int rr, char* newType, char* previousType);
    bool IsBigeminy() const { return m_bigeminy; }

private:
    int m_rr[8];
    int m_t[8];
    int m_counter;
    bool m_ready;
    bool m_bigeminy;
};

class CBeatClassifier
{
public:
    static constexpr int kMaxTypes = 11;
    static constexpr int kNoType = 11;
    static constexpr int kBeatLength = 100;
    static constexpr int kFiducial = 40;

    CBeatClassifier();

    // Classifies one 100-sample beat picture (the isoelectric level is subtracted in place). Returns
    // 1, 5 or 13 (0 after a reset).
    int Classify(int* beat, int rr, int noise, int* type, int* fidAdjust, bool reset, BeatInfo* info);

    static void AnalyzeBeat(const int* beat, int* onset, int* offset, int* isoLevel, int* beatBegin,
                            int* beatEnd, int* amplitude);
    static double CompareBeats(const int* a, const int* b, int* shift);
    static double CompareBeats2(const int* a, const int* b, int* shift);
    static int HFNoiseCheck(const int* beat);

    int LastTypeNumber() const { return 10; }
    void DropLastType()
    {
        if (m_typeCount > 0)
            --m_typeCount;
    }
    int GetAmplitude(int type) const { return Valid(type) ? m_amplitude[type] : 0; }
    int GetBeatClass(int type) const { return Valid(type) ? m_class[type] : 13; }
    void SetBeatClass(int type, int code)
    {
        if (Valid(type))
            m_class[type] = code;
    }
    int GetTypeCount(int type) const { return Valid(type) ? m_count[type] : 0; }
    void SetTypeCount(int type, int count)
    {
        if (Valid(type))
            m_count[type] = count;
    }
    // The class-1 type with the most beats, else (more than 300 beats in all) the type with the most
    // beats, else -1. The dominance monitor falls back on it; the driver's noise window uses it.
    int GetDominantType() const;
    int GetBeatBegin(int type) const { return Valid(type) ? m_beatBegin[type] : 0; }
    int GetBeatEnd(int type) const { return Valid(type) ? m_beatEnd[type] : 0; }
    int GetVentricularCount(int type) const { return Valid(type) ? m_vCount[type] : 0; }
    void ClearVentricularCounts();
    int TypeCount() const { return m_typeCount; }
    void SetTypeCountInUse(int n) { m_typeCount = n < 0 ? 0 : n > kMaxTypes ? kMaxTypes : n; }

    // The template store as the results file keeps it.
    struct Store
    {
        int templates[kMaxTypes][kBeatLength];
        int counts[12];
        int widths[kMaxTypes];
        int classes[12];
        int beatBegin[kMaxTypes], beatEnd[kMaxTypes], age[kMaxTypes], amplitude[kMaxTypes], centre[kMaxTypes];
    };
    void SaveStore(Store& s) const;
    void LoadStore(const Store& s);
    const int* Template(int type) const { return m_templates[type]; }
    // A type's last match values, newest first (k 0..7).
    double GetMatchValue(int type, int k) const
    {
        return Valid(type) && k >= 0 && k < 8 ? m_matches[type][k] : 0;
    }

    CBeatList& Beats() { return m_beats; }
    const CBeatList& Beats() const { return m_beats; }

private:
    static bool Valid(int type) { return type >= 0 && type < kMaxTypes; }
    void Reset();
    int NewBeatType(const int* beat);
    void UpdateBeatType(int type, const int* beat, double match, int shift);
    void MeasureType(int type);
    void BestMorphMatch(const int* beat, int* type, double* match, double* match2, int* shift);
    void CombineTypes(int a, int b);
    int DomMonitor(int type, int rhythmClass, int width, int rr);
    bool UniformMatches(int type) const;
    double MeanMatch(int type) const;
    int CheckPCRhythm(int type) const;
    int CheckPostClass(int type) const;
    void PostClassify(int domType, int width, double domMatch, int rhythmClass);
    int TempClass(int rhythmClass, int type, int width, int domWidth, int domType, int hf, int noise,
                  int blShift, double domMatch, int* rule) const;
    bool Quiet() const { return m_rhythm13 < 61; }

    // Post-classification.
    int m_postClass[12][8];
    int m_postCalls;
    int m_postRhythm[12][8];
    int m_lastWidth;
    double m_lastDomMatch;
    int m_lastPostRhythm;
    // Recent beats.
    int m_domType;
    int m_recentRR[8];
    int m_recentTypes[8];
    int m_runCount;
    int m_lastIso;
    int m_lastRhythmClass;
    bool m_newTemplate;
    // Dominance monitor.
    static constexpr int kDomLength = 180;
    int m_ringType[kDomLength];
    int m_ringNormal[kDomLength];
    int m_ringRhythm[kDomLength];
    int m_domCount[kMaxTypes];
    int m_normalCount[kMaxTypes];
    int m_rhythm13;
    int m_ringIndex;
    // Templates.
    int m_templates[kMaxTypes][kBeatLength];
    int m_count[12];
    int m_vMerge[kMaxTypes];
    int m_width[kMaxTypes];
    int m_class[12];
    int m_beatBegin[kMaxTypes];
    int m_beatEnd[kMaxTypes];
    int m_age[kMaxTypes];
    int m_amplitude[kMaxTypes];
    int m_centre[kMaxTypes];
    int m_vCount[12];
    double m_matches[kMaxTypes][8];
    int m_typeCount;

    CNoiseCheck m_noise;
    CRhythmCheck m_rhythm;
    CBeatList m_beats;
};
