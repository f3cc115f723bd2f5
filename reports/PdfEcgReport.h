// The PDF report of a recording's bookmarked strips: ECG paper at true paper speed and amplitude, two
// strips to a US Letter page under a header with the logo, the institution and the patient.
#pragma once

#include "recording/EcgFormat.h"
#include "recording/ReportInfo.h"
#include "reports/pdfTserie.h"

#include <array>
#include <filesystem>
#include <hpdf.h>
#include <string>

class Fclass;

namespace reports
{
class PdfPage;
}

// Calling order: construct, SetPaperSpeed, SetAmplitude, SetLeadMode, WritePdf.
class PdfEcgReport
{
public:
    // Page units are quarter points; a Letter page measures 2448 x 3168 of them.
    static constexpr int kPageWidth = 2448;
    static constexpr int kPageHeight = 3168;
    static constexpr double kUnitsPerMm = 4 * 72 / 25.4;
    // The strip on paper: 170 x 95 mm, its grid lines 5 mm apart (every second one solid).
    static constexpr double kStripWidthMm = 170;
    static constexpr double kStripHeightMm = 95;
    static constexpr double kGridMm = 5;
    static constexpr int kStripLeft = 240;
    static constexpr int kStripTop[2] = {474, 1738};
    // The nominal strip the speed and gain captions are worked out for: 20 x 20 cm.
    static constexpr double kNominalMm = 200;
    static constexpr double kSampleScale = ecg::kAmplitudeScale;
    // The longest strip: feed step 1, 1.25 mm/s over 170 mm.
    static constexpr int kLongestStrip = 68000;

    struct Rect
    {
        double left = 0, top = 0, right = 0, bottom = 0;
    };

    PdfEcgReport();

    // Feed step 1..7 of the view (1.25 .. 100 mm/s).
    void SetPaperSpeed(int feedStep);
    // Gain step 0..5 of the view (2.5 .. 40 mm/mV).
    void SetAmplitude(int gainStep);
    // 1, 3 or 6 leads; a count outside 1..6 leaves everything as it was.
    void SetLeadMode(int leadCount);

    // The logo drawn at the left of the header; by default talvo-logo-color.png beside the program.
    // A logo that cannot be read leaves the header without it.
    void SetLogoFile(const std::filesystem::path& file) { m_logoFile = file; }
    // The TrueType font of every text; by default Liberation Sans.
    void SetFontFile(const std::filesystem::path& file) { m_fontFile = file; }

    // Writes one strip per bookmark to pdfPath, through a temporary file beside it. False with the reason
    // in error; no file is then left at pdfPath (an earlier file there stays as it was). Texts are UTF-8.
    bool WritePdf(const ReportInfo& report, PatientInfo patient, Fclass* ecg, const std::string& pdfPath,
                  const std::string& dateText, const std::string& institution, std::string& error);

    // The nominal samples of a strip (those the captions are worked out for) and those drawn.
    int SamplesPerStrip() const { return m_nSamplesPerStrip; }
    int ShownSamples() const { return m_nShownSamples; }
    int AmplitudeUnits() const { return m_nAmplitudeUnits; }
    int LeadCount() const { return m_nLeadCount; }
    const std::string& PaperSpeedCaption() const { return m_strPaperSpeed; }
    const std::string& AmplitudeCaption() const { return m_strAmplitude; }
    double PaperSpeedMmPerSecond() const;
    double AmplitudeMmPerMv() const;
    const pdfTserie& Lead(int i) const { return m_leads[size_t(i)]; }
    static Rect StripRect(int index);

    // Fills the six lead buffers from the records after startSample; events mark the next lead II sample.
    void FillStrip(int startSample, Fclass* ecg);

private:
    void AddLeadSample(int lead, double value, bool flag);
    void ResetTraces();
    void DrawStrip(reports::PdfPage& page);
    void DrawGrid(reports::PdfPage& page);
    void DrawMarkers(reports::PdfPage& page);
    void DrawLeadTrace(reports::PdfPage& page, int lead);
    void DrawTextLine(reports::PdfPage& page, double xLeft, double xRight, double y,
                      const std::string& leftTop, const std::string& rightTop, const std::string& leftBottom,
                      const std::string& rightBottom);

    std::array<pdfTserie, 6> m_leads;
    int m_nSamplesPerStrip = 2000;
    int m_nShownSamples = 1700;
    int m_nAmplitudeUnits = 2000;
    int m_nGridWidth = 20;
    int m_nGridHeight = 20;
    int m_nLeadCount = 3;
    Rect m_strip;
    int m_nBaseAmplitude = 2000;
    int m_nBaseSamples = 2000;
    std::string m_strPaperSpeed;
    std::string m_strAmplitude;
    std::array<std::string, 6> m_leadNames{"I", "II", "III", "aVR", "aVL", "aVF"};
    HPDF_Font m_mainFont = nullptr;
    HPDF_Font m_labelFont = nullptr;
    bool m_bUnicode = false;
    std::filesystem::path m_logoFile;
    std::filesystem::path m_fontFile;
};
