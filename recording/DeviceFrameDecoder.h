// The frame state of the live device stream: the words of each frame are counted and checked, and
// what the frames tell (battery, button, status and event marks, the device's text) is kept.
#pragma once

#include "recording/DeviceWord.h"
#include "recording/EcgFormat.h"

#include <array>

// Sees every word the view reads, in order; the signal processing of the sample words stays with the view.
class DeviceFrameDecoder
{
public:
    // What a frame end asks of the reader.
    struct FrameEnd
    {
        bool faulty = false;
        // Marker records for the file being recorded, oldest first (none when not recording).
        std::array<EcgRecord, 2> markers{};
        int markerCount = 0;
        // More than five well-formed frames reported a range other than the one sent: send it again.
        bool resendMode = false;
        // 1 while the low-battery score is below 131.
        int batteryOk = 1;
        // The button was held in more than three frames in a row.
        bool buttonPressed = false;
    };
    // What the next channel-1 sample carries: the lead II mark and the speed and GPS values (-1 none).
    struct SampleMarks
    {
        int marker = 0;
        int speed = -1;
        int gps = -1;
    };

    // A link connects or a shown recording is closed: battery, button, word counts, order and counter.
    void Reset();
    // At the start of each read pass: no doubled status word 9 and no speed or GPS value for the traces.
    void StartReadPass();
    // Monitoring starts: no held button counted.
    void ForgetButton();
    // Monitoring starts: the first character of the device text is NUL; its length stays.
    void ClearTextStart() { m_deviceText[0] = '\0'; }

    void TakeChannel1(int subtype);
    void TakeChannel2(int subtype);
    // Text characters (subtype 0) and, with the mobile service, status words (subtype 3).
    void TakeAuxiliary(int subtype, int value, bool mobileService);
    // range is the range last sent to the device; recording decides the marker records and whether an
    // order error makes the frame faulty.
    FrameEnd TakeFrameEnd(int subtype, int counter, bool recording, int range);
    // Hands the marks to the channel-1 sample being drawn; they are gone afterwards.
    SampleMarks TakeSampleMarks();
    // The range was sent to the device: the mismatch count starts again.
    void RangeSent() { m_nRangeMismatch = 0; }

    // Copies the text answer collected so far (up to a carriage return or NUL) and empties it; the
    // result is its length, 0 when it reached 255.
    int ReadText(char* destination);

    int LastCounter() const { return m_nLastCounter; }
    int LowBatteryScore() const { return m_nLowBatteryScore; }
    int RangeMismatch() const { return m_nRangeMismatch; }
    int OrderErrors() const { return m_nOrderErrors; }
    // Low 11 bits of status word 10 of the latest status frame.
    int SpeedValue() const { return m_nSpeedValue; }

private:
    int m_nRangeMismatch = 0;
    int m_nCh1Words = 0, m_nCh2Words = 0, m_nTextWords = 0;
    int m_nOrderErrors = 0;
    int m_nLastCounter = -1;
    int m_nStatusIndex = 0;
    bool m_bStatusFrame = false;
    int m_nLastWordType = -1;
    bool m_bLowBattery = false;
    int m_nLowBatteryScore = 0;
    bool m_bButtonHeld = false;
    int m_nButtonFrames = 0;
    int m_nTraceMarker = 0;
    int m_nDeviceTextLength = 0;
    char m_deviceText[256] = {};
    int m_statusWords[13] = {};
    int m_nSpeedValue = 0;  // low 11 bits of status word 10
    int m_nGpsValue = 0;    // doubled status word 9 when word 10 arrived
    int m_nTraceSpeed = -1; // values for traces 7 and 8 within one read pass, -1 none
    int m_nTraceGps = -1;
    bool m_bEvent[4] = {false, false, false, false};
};
