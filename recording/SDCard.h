// Conversion of SD-card stream files and older header-less float files into .ecg recordings.
#pragma once

#include "dsp/DSP_FECG.h"
#include "dsp/DSP_FilterBank.h"
#include "dsp/DSP_HighPass.h"
#include "dsp/DSP_LowPass.h"
#include "dsp/DSP_SmallSections.h"
#include "recording/DeviceWord.h"
#include "recording/Fclass.h"
#include "recording/FileStream.h"
#include "recording/SDCardScanner.h"

#include <array>
#include <cstdint>
#include <filesystem>

// Turns a card's framed device stream (.dat) or an older file of float records into a version 2
// recording, written through the inherited create stream. Each view owns one; the import drives it
// on the GUI thread: open both files, convert, close both. The filter and status state carry over
// from one conversion to the next. A destination whose writing failed is removed when it is closed,
// so that no truncated recording is left behind as if it were whole. Never throws.
class TSDCard : public Fclass
{
public:
    TSDCard();
    ~TSDCard() override;

    // 0, or -1 after "Could not open SD Card file !" or "Could not Create destination file !".
    // artefactMode 1 switches the artefact flag of the three input banks on; mains (50, 60, 0) goes to
    // all four banks. The destination gets a header with an all-zero patient block.
    int OpenSource(const std::filesystem::path& src, const std::filesystem::path& dst, int artefactMode,
                   int mains);
    // The next word of the source; got is false at its end (a half-taken word there is dropped).
    uint16_t ReadDeviceWord(bool& got);
    // Converts the opened source into records of the destination. False when nothing was open, the
    // source could not be read or a record could not be written.
    bool ConvertRawStream();
    // 1 when every whole 16-byte record of the source reached the destination; 0 when a file could not
    // be opened or written (then no destination is left). Closes both files itself.
    int ConvertFloatRecords(const std::filesystem::path& src, const std::filesystem::path& dst);
    // Closes both files; false (and the destination removed) when writing it failed.
    bool CloseBoth();
    // A text report on the raw stream of src, written to dst; 0, or -1 after a message.
    int WriteDiagnostics(const std::filesystem::path& src, const std::filesystem::path& dst);

    // The owner copies the device's range factors in when it is built.
    void SetRangeFactors(const std::array<double, 5>& factors) { m_rangeFactors = factors; }
    const std::array<double, 5>& RangeFactors() const { return m_rangeFactors; }

    const DSP_FilterBank& FilterBank(int i) const { return m_filterBank[i]; }
    const SDCardStatus& Status() const { return m_status; }

    static constexpr int kRecordBuffer = 1000;

private:
    bool OpenSourceFile(const std::filesystem::path& src);

    DeviceUnframer m_unframer;
    // The view's chain of filters is mirrored here; only the three input banks are stepped.
    DSP_FilterBank m_filterBank[4];
    DSP_LowPass35Hz m_lowPass35[2];
    DSP_HighPass0p8Hz m_highPass0p8;
    DSP_Difference m_difference[2];
    DSP_FECG m_fecg;
    SDCardStatus m_status;
    std::array<double, 5> m_rangeFactors;
    mv::CFileStream m_source;
    std::filesystem::path m_destination;
    bool m_bDestinationFailed = false;
};
