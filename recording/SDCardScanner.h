// The frame, session and stop rules of an SD-card stream, shared by its converter and its diagnostics.
#pragma once

#include "recording/DeviceWord.h"
#include "recording/EcgFormat.h"

#include <array>
#include <cstdint>

// Status and event state that the converter keeps from one file to the next.
struct SDCardStatus
{
    DeviceStatusWords m_words;
    bool m_bStatusFrame = false;
    std::array<bool, 4> m_bEvents{};
    int m_nDoubledWord9 = 0; // taken over when status word 10 arrives
    int m_nMaskedWord10 = 0; // speed in 0.1 m/s
};

// Findings of a scan; each gets the number of the word (from 1) that revealed it.
class SDCardListener
{
public:
    virtual ~SDCardListener() = default;
    // channel 0 or 1; position is the word's place in its frame, from 1.
    virtual void OnOrderError(int64_t word, int previousCounter, int channel, int64_t position) = 0;
    virtual void OnLengthError(int64_t word, int counter, int64_t count, int64_t ch1, int64_t ch2,
                               int64_t sessionWords) = 0;
    virtual void OnAlternationError(int64_t word, int counter, int64_t ch1, int64_t ch2,
                                    int64_t sessionWords) = 0;
    virtual void OnCounterGap(int64_t word, int previousCounter, int counter) = 0;
    virtual void OnFirstSession(int id) = 0;
    virtual void OnSessionError(int64_t word, int firstId, int id) = 0;
};

// What one word asks of the converter.
struct SDCardStep
{
    enum Kind
    {
        kNothing,
        kChannel1,
        kChannel2,
        kFrameEnd,
    };
    Kind m_kind = kNothing;
    double m_dSample = 0;      // channel words: the 12-bit value halved
    bool m_bRecordDue = false; // channel 1: a frame end has been seen, so the sample is stored
    int m_nRangeIndex = -1;    // frame end: the range factor to use from now on, -1 to keep the factor
    bool m_bHasMarker = false; // frame end: m_marker is to be stored
    EcgRecord m_marker;
};

// Totals over one scan, for the diagnostics report.
struct SDCardTotals
{
    int64_t m_nFrames = 0;
    int64_t m_nLengthErrors = 0;
    int64_t m_nAlternationErrors = 0;
    int64_t m_nCounterGaps = 0;
    int64_t m_nSessionErrors = 0;
    int64_t m_nWraps = 0;
    int64_t m_nLowBatteryFrames = 0;
    int64_t m_nOrderErrors = 0;
    int m_nFirstSession = -1;
};

// One pass over the device words of a card file. Damaged frames never stop it; they come back as
// marker records. It stops at the card's empty tail (more than 500 zero channel-1 words in a row),
// after more than 3 mismatches with the first session id, or after a well-formed frame that changed
// the session once more when more than 2 changes had been counted.
class CSDCardScanner
{
public:
    // The diagnostics report runs on past session mismatches (stopOnMismatch false) to count them all.
    explicit CSDCardScanner(SDCardStatus& status, SDCardListener* listener = nullptr,
                            bool stopOnMismatch = true)
        : m_status(status), m_pListener(listener), m_bStopOnMismatch(stopOnMismatch)
    {
    }

    SDCardStep Take(uint16_t word);
    bool Stopped() const { return m_bStop; }
    const SDCardTotals& Totals() const { return m_totals; }

    static constexpr int kZeroTail = 500;
    static constexpr int kMaxMismatches = 3;
    static constexpr int kSessionWordsInterval = 256;
    static constexpr int kMaxSessionChanges = 2;
    static constexpr int kMaxChannelWords = 32;
    static constexpr int kChannelWordsBeforeSession = 61;

private:
    void TakeChannel1(const DeviceWord& w, SDCardStep& step);
    void TakeChannel2(const DeviceWord& w, SDCardStep& step);
    void TakeAuxiliary(const DeviceWord& w);
    void TakeSession(const DeviceWord& w);
    void TakeFrameEnd(const DeviceWord& w, SDCardStep& step);
    void TrackSession(int id);
    void Marker(SDCardStep& step, int16_t code, int32_t c1, int32_t c2, int32_t c3, int64_t value);

    SDCardStatus& m_status;
    SDCardListener* m_pListener;
    bool m_bStopOnMismatch;
    SDCardTotals m_totals;

    int64_t m_nWord = 0;
    int64_t m_nFrameWords = 0;
    int m_nPrevCounter = -1;
    int m_nLastChannel = -1;
    int64_t m_nCh1 = 0;
    int64_t m_nCh2 = 0;
    int64_t m_nSessionWords = 0;
    int m_nZeroRun = 0;
    int64_t m_nOrderErrors = 0;
    bool m_bFaulty = false;
    bool m_bLowBattery = false;
    bool m_bLowBatteryInFrame = false;
    int m_nSessionHigh = -1;
    int m_nSessionLow = -1;
    int m_nFirstSession = -1;
    int64_t m_nChanges = 0;
    int64_t m_nChangesInFrame = 0;
    int m_nMismatches = 0;
    int m_nSinceMatch = 0;
    bool m_bStop = false;
};
