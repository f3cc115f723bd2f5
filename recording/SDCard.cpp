// Conversion of SD-card streams and older float files into recordings, and the stream diagnostics.
#include "recording/SDCard.h"

#include "dsp/RangeFactorTable.h"
#include "platform/LogFile.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Turns a card stream or a file of float records into a recording, and writes a text report on a
// card stream. For a conversion, OpenSource prepares both files, ConvertRawStream takes words
// through the unframer, the scanner and the filter banks and appends records in blocks, and
// CloseBoth decides whether the destination stays. ConvertFloatRecords runs its whole sequence
// itself. A failure met while converting is kept in m_bDestinationFailed until CloseBoth acts on
// it, so a conversion is finished only after that call.
constexpr const char* kSourceFailText = "Could not open SD Card file !";
constexpr const char* kDestinationFailText = "Could not Create destination file !";
constexpr int kReportRuleWidth = 37;

// Channels of a marker record are integers; a float outside their range (or not a number) is pinned.
int32_t TruncateToInt32(float v)
{
    if (std::isnan(v))
        return 0;
    // The bound is 2^31, which a float holds exactly, unlike INT32_MAX. Casting a float beyond the
    // integer's range is undefined, so both bounds are tested before the cast.
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

uint16_t TruncateToValue(float v)
{
    // The negated comparison also catches NaN, which then gives 0. Fractions are cut: 12.9 gives
    // 12, and 70000 is pinned to 65535.
    if (!(v > 0))
        return 0;
    return v < 65536.0f ? static_cast<uint16_t>(v) : uint16_t(0xFFFF);
}

// The record an older file stores as three channels and a float marker.
EcgRecord FloatRecord(const unsigned char* bytes)
{
    const float c[3] = {std::bit_cast<float>(ecg::Get32(bytes)), std::bit_cast<float>(ecg::Get32(bytes + 4)),
                        std::bit_cast<float>(ecg::Get32(bytes + 8))};
    const float m = std::bit_cast<float>(ecg::Get32(bytes + 12));
    EcgRecord r;
    // NaN fails this test and both tests below, so such a record ends up as a packet error.
    if (m >= 0)
    {
        r.code = ecg::CODE_SAMPLE;
        r.value = TruncateToValue(m);
        // The stored bits are copied as they are, without passing through a float.
        for (int i = 0; i < 3; ++i)
            r.channel[static_cast<size_t>(i)] = ecg::Get32(bytes + 4 * i);
        return r;
    }
    // -1000 has to be tested first, as it also lies below -0.9. Otherwise -3 gives an order error
    // with value 3, -0.95 one with value 0, and -0.5 a packet error.
    if (m == -1000.0f)
        r.code = ecg::CODE_COMMENT;
    else if (m < -0.9f)
    {
        r.code = ecg::CODE_ORDER_ERROR;
        r.value = TruncateToValue(-m);
    }
    else
        r.code = ecg::CODE_PACKET_ERROR;
    for (int i = 0; i < 3; ++i)
        r.SetChannelInt(i, TruncateToInt32(c[i]));
    return r;
}

// Writes the findings of a scan as lines of text, each led by the number of its word.
class CReportWriter : public SDCardListener
{
public:
    // Only a reference is kept, so the stream must outlive the writer.
    explicit CReportWriter(mv::CFileStream& out) : m_out(out) {}

    void Line(const std::string& text)
    {
        // Write results are not checked line by line: the stream keeps its error state, and its
        // Close reports it.
        m_out.Write(text.data(), text.size());
        m_out.Write("\n", 1);
    }
    void Rule() { Line(std::string(kReportRuleWidth, '-')); }

    void OnOrderError(int64_t word, int previousCounter, int channel, int64_t position) override
    {
        Line(N(word) + " channel_error: P=" + N(previousCounter) + " C=" + N(channel) + " L=" + N(position));
    }
    void OnLengthError(int64_t word, int counter, int64_t count, int64_t ch1, int64_t ch2,
                       int64_t sessionWords) override
    {
        Line(N(word) + " packet_error_len: " + " P=" + N(counter) + " L=" + N(count) + " C0=" + N(ch1) +
             " C1=" + N(ch2) + " S=" + N(sessionWords));
    }
    void OnAlternationError(int64_t word, int counter, int64_t ch1, int64_t ch2,
                            int64_t sessionWords) override
    {
        Line(N(word) + " packet_error: " + " P=" + N(counter) + " C0=" + N(ch1) + " C1=" + N(ch2) +
             " S=" + N(sessionWords));
    }
    void OnCounterGap(int64_t word, int previousCounter, int counter) override
    {
        Line(N(word) + " packet_error_nr: " + N(previousCounter) + " / " + N(counter));
    }
    void OnFirstSession(int id) override { Line("session: " + N(id)); }
    void OnSessionError(int64_t word, int firstId, int id) override
    {
        Line(N(word) + " session_error: " + N(firstId) + " / " + N(id));
    }

private:
    static std::string N(int64_t v) { return std::to_string(v); }

    mv::CFileStream& m_out;
};

} // namespace

// The table's factors apply until SetRangeFactors replaces them.
TSDCard::TSDCard() : m_rangeFactors(RangeFactorTable) {}

TSDCard::~TSDCard()
{
    CloseBoth();
}

bool TSDCard::OpenSourceFile(const fs::path& src)
{
    m_source.ClearError();
    return m_source.Open(src, mv::CFileStream::Mode::Read);
}

// The source is opened before the destination is truncated, so a source that cannot be opened
// leaves an existing destination untouched. After a -1 the source may still be open; CloseBoth
// closes it.
int TSDCard::OpenSource(const fs::path& src, const fs::path& dst, int artefactMode, int mains)
{
    CloseBoth();
    m_unframer.Reset();
    // A frame cut off at the end of an earlier file must not run into the first frame of this one.
    m_status.m_words.StartFrame();
    for (int i = 0; i < 3; ++i)
        m_filterBank[i].m_bArtifact = artefactMode == 1;
    for (DSP_FilterBank& bank : m_filterBank)
        bank.m_nMains = mains;

    if (!OpenSourceFile(src))
    {
        ui::AfxMessageBox(kSourceFailText);
        return -1;
    }
    // Creating the destination truncates it: it must never be the card file itself.
    std::error_code ec;
    // The files themselves are compared, so a link or another spelling of the path is caught too.
    // A destination that does not exist yet gives false, not an exception.
    if (fs::equivalent(src, dst, ec))
    {
        mv::AppLog(0, "SD-card conversion: the destination is the source file itself");
        ui::AfxMessageBox(kDestinationFailText);
        return -1;
    }
    mv::CFileStream& out = CreateStream();
    out.ClearError();
    if (!out.Open(dst, mv::CFileStream::Mode::CreateTruncate))
    {
        ui::AfxMessageBox(kDestinationFailText);
        return -1;
    }
    // Set before the header is written, so that CloseBoth knows which file to remove if the header
    // fails.
    m_destination = dst;
    m_bDestinationFailed = false;
    WriteHeader(false);
    if (out.Failed())
    {
        CloseBoth();
        ui::AfxMessageBox(kDestinationFailText);
        return -1;
    }
    return 0;
}

uint16_t TSDCard::ReadDeviceWord(bool& got)
{
    // The unframer fetches bytes through the callback. The flag, not the byte, marks the end, so a
    // real zero byte is not mistaken for it.
    return m_unframer.ReadDeviceWord(got,
                                     [this](bool& have)
                                     {
                                         const int b = m_source.ReadByte();
                                         have = b >= 0;
                                         return static_cast<uint8_t>(have ? b : 0);
                                     });
}

bool TSDCard::ConvertRawStream()
{
    if (!m_source.IsOpen() || !IsCreating())
        return false;
    CSDCardScanner scanner(m_status);
    std::vector<EcgRecord> buffer;
    buffer.reserve(kRecordBuffer);
    bool ok = true;
    auto push = [&](const EcgRecord& r)
    {
        buffer.push_back(r);
        if (buffer.size() == kRecordBuffer)
        {
            ok = AppendRecords(buffer.data(), buffer.size());
            buffer.clear();
        }
    };

    // Records of zero channel-1 words in a row wait here: a card file ends in zero filler, and the run
    // of it on which the conversion ends is not signal. Any other word lets them through.
    std::vector<EcgRecord> zeroRun;
    auto release = [&]
    {
        for (const EcgRecord& r : zeroRun)
            push(r);
        zeroRun.clear();
    };

    // Range 0 applies until a frame end brings another index. x, f2 and f3 outlive the loop pass
    // because a record joins the current channel-1 word with the latest results of channel 2.
    double k = m_rangeFactors[0];
    double x = 0;
    double f2 = 0;
    double f3 = 0;
    bool got = false;
    uint16_t word = ReadDeviceWord(got);
    while (got && ok)
    {
        const SDCardStep step = scanner.Take(word);
        const DeviceWord w(word);
        // Waiting records are released before the current word is handled, so they stay ahead of
        // any sample or marker it yields.
        const bool zeroWord = step.m_kind == SDCardStep::kChannel1 && w.Value() == 0;
        if (!zeroWord && !zeroRun.empty())
            release();
        switch (step.m_kind)
        {
        case SDCardStep::kChannel1:
        {
            x = step.m_dSample;
            // The bank is stepped even when no record is due, as before the first frame end, so
            // its state follows the whole stream.
            const double f1 = -m_filterBank[0].Step(x) * k;
            if (step.m_bRecordDue)
            {
                EcgRecord r;
                r.SetChannel(0, static_cast<float>(f1));
                r.SetChannel(1, static_cast<float>(f2));
                r.SetChannel(2, static_cast<float>(f3));
                if (zeroWord)
                    zeroRun.push_back(r);
                else
                    push(r);
            }
            break;
        }
        case SDCardStep::kChannel2:
        {
            const double y = step.m_dSample;
            f2 = m_filterBank[1].Step(y) * k;
            // The third bank gets the negated sum of both samples: x = 100 and y = 40 give -140.
            // No record is made here; the next channel-1 word picks up f2 and f3.
            f3 = m_filterBank[2].Step(-x - y) * k;
            break;
        }
        case SDCardStep::kFrameEnd:
            // An index outside the table leaves k alone. A new factor acts on the words after this
            // frame end, not on samples already written.
            if (step.m_nRangeIndex >= 0 && step.m_nRangeIndex < static_cast<int>(m_rangeFactors.size()))
                k = m_rangeFactors[static_cast<size_t>(step.m_nRangeIndex)];
            if (step.m_bHasMarker)
                push(step.m_marker);
            break;
        case SDCardStep::kNothing:
            break;
        }
        // Tested after the switch, so a frame end that stops the scan can still deliver its
        // marker.
        if (scanner.Stopped())
            break;
        word = ReadDeviceWord(got);
    }
    // Two zero channel-1 words in a row are never two samples (the channels alternate): a run of them
    // at the end is the card's filler, and the recording ends with the last real sample. A single zero
    // sample may be real and is kept.
    if (ok && zeroRun.size() == 1)
        release();
    if (ok && !buffer.empty())
        ok = AppendRecords(buffer.data(), buffer.size());
    // The loop sees only that no word came; the stream's error state tells a read failure from the
    // normal end.
    if (m_source.Failed())
    {
        mv::AppLog(0, "SD-card conversion: reading the card file failed");
        ok = false;
    }
    // Set for a source failure too: the destination is then incomplete, and CloseBoth removes it.
    if (!ok)
        m_bDestinationFailed = true;
    return ok;
}

int TSDCard::ConvertFloatRecords(const fs::path& src, const fs::path& dst)
{
    if (OpenSource(src, dst, 0, 0) != 0)
    {
        CloseBoth();
        return 0;
    }
    const int64_t length = m_source.Length();
    bool ok = length >= 0;
    // Trailing bytes short of a record are ignored: 100 bytes hold 6 records of 16, with 4 left
    // over.
    const int64_t n = ok ? length / static_cast<int64_t>(ecg::kRecordSize) : 0;
    std::vector<EcgRecord> buffer;
    buffer.reserve(kRecordBuffer);
    m_source.Seek(0);
    unsigned char bytes[ecg::kRecordSize];
    for (int64_t i = 0; i < n && ok; ++i)
    {
        // The count comes from the file's length, so a short read is an error here, not the end.
        if (m_source.Read(bytes, sizeof bytes) != sizeof bytes)
        {
            mv::AppLog(0, "SD-card conversion: reading the older recording failed");
            ok = false;
            break;
        }
        buffer.push_back(FloatRecord(bytes));
        if (buffer.size() == kRecordBuffer)
        {
            ok = AppendRecords(buffer.data(), buffer.size());
            buffer.clear();
        }
    }
    if (ok && !buffer.empty())
        ok = AppendRecords(buffer.data(), buffer.size());
    if (!ok)
        m_bDestinationFailed = true;
    // Closing writes out what is still buffered and can itself fail, so success needs both
    // results.
    const bool closed = CloseBoth();
    return ok && closed ? 1 : 0;
}

bool TSDCard::CloseBoth()
{
    m_source.Close();
    m_source.ClearError();
    mv::CFileStream& out = CreateStream();
    // Taken before Close, which would lose the answer. Without an open destination nothing is
    // removed.
    const bool wasOpen = out.IsOpen();
    // A converted recording is forced to the disk before the import relies on it.
    bool ok = !wasOpen || out.Close(true);
    out.ClearError();
    if (m_bDestinationFailed)
        ok = false;
    if (wasOpen && !ok && !m_destination.empty())
    {
        std::error_code ec;
        fs::remove(m_destination, ec);
        // Also reached from the destructor, which must not throw for want of memory for the log line.
        try
        {
            mv::AppLog(0, "SD-card conversion: writing " + m_destination.string() +
                              " failed; the incomplete file was removed");
        }
        catch (...)
        {
        }
    }
    // With both members reset, a repeated call finds nothing to remove and returns true.
    m_destination.clear();
    m_bDestinationFailed = false;
    return ok;
}

int TSDCard::WriteDiagnostics(const fs::path& src, const fs::path& dst)
{
    CloseBoth();
    m_unframer.Reset();
    if (!OpenSourceFile(src))
    {
        ui::AfxMessageBox(kSourceFailText);
        return -1;
    }
    std::error_code ec;
    mv::CFileStream out;
    // The same-file test stands first, so that opening the report cannot truncate the source.
    if (fs::equivalent(src, dst, ec) || !out.Open(dst, mv::CFileStream::Mode::CreateTruncate))
    {
        m_source.Close();
        ui::AfxMessageBox(kDestinationFailText);
        return -1;
    }

    CReportWriter report(out);
    report.Line(src.string());
    report.Rule();
    // The scanner calls the report as its listener, so findings are written while the words pass;
    // the steps Take returns are not used.
    CSDCardScanner scanner(m_status, &report, false);
    bool got = false;
    uint16_t word = ReadDeviceWord(got);
    while (got && !scanner.Stopped())
    {
        scanner.Take(word);
        if (scanner.Stopped())
            break;
        word = ReadDeviceWord(got);
    }

    const SDCardTotals& t = scanner.Totals();
    auto n = [](int64_t v) { return std::to_string(v); };
    report.Rule();
    report.Line("session: " + n(t.m_nFirstSession));
    report.Line("session_errors: " + n(t.m_nSessionErrors));
    report.Rule();
    report.Line("circles: " + n(t.m_nWraps));
    report.Rule();
    report.Line("packets: " + n(t.m_nFrames));
    // Counts only frames of the right length; those of a wrong length appear in the next line
    // alone.
    report.Line("packet_errors: " + n(t.m_nAlternationErrors));
    report.Line("packets_errors_len: " + n(t.m_nLengthErrors));
    report.Line("packets_errors_nr: " + n(t.m_nCounterGaps));
    report.Rule();
    report.Line("battery_low: " + n(t.m_nLowBatteryFrames));
    report.Rule();
    report.Line("channel_errors: " + n(t.m_nOrderErrors));
    report.Rule();

    // Read before ClearError wipes the state.
    const bool readOk = !m_source.Failed();
    m_source.Close();
    m_source.ClearError();
    // Close stands first in the condition, so the report is closed before removal even when
    // reading failed.
    if (!out.Close(true) || !readOk)
    {
        fs::remove(dst, ec);
        mv::AppLog(0, "SD-card diagnostics: writing " + dst.string() + " failed");
        return -1;
    }
    return 0;
}
