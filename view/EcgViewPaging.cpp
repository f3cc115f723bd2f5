// Pages of a shown recording: loading a screen or an overview page into the traces, scroll bars,
// closing the recording and the file error messages.
#include "dsp/DSP_RunningMean.h"
#include "platform/ui/MessageBox.h"
#include "repodata/RepositoryFiles.h"
#include "view/EcgView.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>

namespace
{

// These codes earn a sample the beat flag in LoadPage, and their record value is used as the beat
// interval.
bool IsBeatCode(int code)
{
    return code == 1 || code == 13 || code == 5 || code == 6 || code == 8 || code == 10;
}

} // namespace

// Ignores trace numbers out of range. Traces up to kAvf are scaled for display, while heart rate,
// speed and GPS values go in as they are, so the order of the trace constants matters. The flag
// must fit into int8_t; the flag codes LoadPage uses, -110 to 99, do.
void CEcgView::AddSample(int trace, double value, int flag)
{
    if (trace < 0 || trace >= kTraceCount)
        return;
    if (trace <= kAvf)
        value *= kDisplayScale;
    m_traces[size_t(trace)]->Add(value, int8_t(flag), m_bOverview);
}

// Reads n records after position start into the traces, which the caller has reset. Records count
// from 1, and a page is half a screen: with 1000 samples per screen, page 3 and offset 200 give
// start 1700 and records 1701 to 2700. In the overview a page is one row and ten rows are read, so
// page 2 with 6000 samples per row starts at 12000 and covers 60000 records.
void CEcgView::LoadPage(int page, int offset)
{
    // Both means are local, so averaging begins anew with each page and nothing carries over from
    // the page shown before.
    DSP_RunningMean hrMean, speedMean;
    hrMean.Step(0, 0, true);
    speedMean.Step(0, 0, true);

    long long n, start;
    if (m_bOverview)
    {
        n = 10LL * m_nOverviewSamples;
        start = (long long)page * m_nOverviewSamples;
    }
    else
    {
        n = m_nSamplesPerScreen;
        start = offset + (long long)page * (m_nSamplesPerScreen / 2);
        m_nPageStart = int(start);
    }
    // At the beginning of the recording few or no records are there to warm the filters, so what
    // they hold from the page shown before is dropped.
    if (page < 1)
    {
        m_filterII.ResetLowPass();
        m_filterI.ResetLowPass();
        m_filterIII.ResetLowPass();
    }

    const long long count = m_ecgFile.GetRecordCount();
    EcgRecord rec;

    // Warm the display filters on the records that end at the page start.
    long long w = std::min<long long>(start, 15000);
    // With start 20000 this runs over records 5002 to 20000, the last one before the page. With
    // start 0 or a negative start it does nothing.
    for (long long i = 1; i <= w - 1; ++i)
    {
        long long index = start - w + 1 + i;
        if (index > count)
            break;
        m_ecgFile.GetRecord(rec, uint32_t(index));
        // Records with a negative code are events and carry no samples for the filters.
        if (rec.code >= 0)
        {
            m_filterII.Step(rec.Channel(0));
            m_filterI.Step(rec.Channel(1));
            m_filterIII.Step(rec.Channel(2));
        }
    }

    // An event record has no sample of its own, so it is remembered here and shown on the next
    // sample record.
    bool bookmark = false, deviceEvent = false, comment = false, gps = false;
    // Markers 1..4 (codes -102 .. -105) are pending each on its own, so two different markers before one
    // sample are both shown: the lower-numbered one on this sample, the other on the next.
    bool marker[4] = {false, false, false, false};
    int commentIndex = 0;
    double speed = -1, gpsValue = -1;
    for (long long k = 1; k <= n; ++k)
    {
        long long e = start + k;
        // Bookmarks are compared before the record is read, so one that falls on an event record
        // passes to the next sample.
        for (const Bookmark& b : m_reportInfo.bookmarks)
            if (b.sample == e)
                bookmark = true;
        if (e > count)
            break;
        // Positions before the first record (a page left of the start) have no samples.
        if (e < 1)
            continue;
        m_ecgFile.GetRecord(rec, uint32_t(e));
        if (rec.code < 0)
        {
            switch (rec.code)
            {
            case -100:
                comment = true;
                commentIndex = rec.value;
                break;
            case -101:
            {
                gps = true;
                speed = speedMean.Step(int(rec.value) * 10, m_nSpeedAveraging, false) / 10;
                // The low 16 bits are read as a signed number: 0xFF38 gives -200.
                gpsValue = int16_t(uint16_t(rec.channel[2] & 0xFFFF));
                break;
            }
            case -102:
            case -103:
            case -104:
            case -105:
                // For example, code -104 sets marker[2].
                marker[-102 - rec.code] = true;
                break;
            default:
                deviceEvent = true;
                break;
            }
            // The event record has used up one of the page's n positions without adding to the
            // traces.
            continue;
        }

        double ii = m_filterII.Step(rec.Channel(0));
        double i1 = m_filterI.Step(rec.Channel(1));
        double iii = m_filterIII.Step(rec.Channel(2));

        // A sample carries one flag, and the order of these tests is the priority. A device event,
        // comment, marker or bookmark that loses stays pending for a later sample. A plain beat
        // comes last, so its flag gives way to everything else.
        int flag = 0;
        if (rec.code == 99)
            flag = 99;
        else if (deviceEvent)
        {
            flag = 1;
            deviceEvent = false;
        }
        else if (comment)
        {
            flag = -100;
            comment = false;
        }
        else if (gps)
            flag = -101;
        else if (rec.code == 1)
            flag = 2;
        else if (std::any_of(std::begin(marker), std::end(marker), [](bool m) { return m; }))
        {
            const int m = int(std::find(std::begin(marker), std::end(marker), true) - std::begin(marker));
            flag = -102 - m;
            marker[m] = false;
        }
        else if (bookmark)
        {
            flag = -110;
            bookmark = false;
        }
        else if (IsBeatCode(rec.code))
            flag = 3;

        // Only lead II carries the flag; the other leads get 0.
        AddSample(kLeadI, i1, 0);
        AddSample(kLeadII, ii, flag);
        AddSample(kLeadIII, iii, 0);
        AddSample(kAvr, -(ii + i1) / 2, 0);
        AddSample(kAvl, i1 - ii / 2, 0);
        AddSample(kAvf, ii - i1 / 2, 0);

        // Each branch adds one value to heart rate, speed and GPS, so these traces stay in step
        // with the leads. The test for zero guards the division below, and a pending GPS record
        // takes precedence over the beat.
        if (IsBeatCode(rec.code) && rec.value != 0 && !gps)
        {
            m_nRrInterval = rec.value;
            // 60000 milliseconds a minute: an interval of 800 gives 75 and one of 857 gives 70,
            // the fraction being cut off.
            int rate = int(60000 / rec.value);
            if (m_bHeartRateView)
                rate = hrMean.Step(rate * 10, m_nHrAveraging, false) / 10;
            AddSample(kHeartRate, rate, commentIndex);
            AddSample(kSpeed, -1, 0);
            AddSample(kGps, -1, 0);
            commentIndex = 0;
        }
        else if (gps)
        {
            AddSample(kSpeed, speed, 0);
            AddSample(kGps, gpsValue, 0);
            AddSample(kHeartRate, -1, 0);
            commentIndex = 0;
            gps = false;
        }
        else
        {
            AddSample(kHeartRate, 0, commentIndex);
            AddSample(kSpeed, -1, 0);
            AddSample(kGps, -1, 0);
            commentIndex = 0;
        }
    }
}

// The traces must be reset before loading, because LoadPage only appends. The offset is not
// stored, so callers keep m_nPageOffset themselves.
void CEcgView::ShowPage(int page, int offset)
{
    ResetTraces();
    LoadPage(page, offset);
    UpdatePageScrollBar(page);
    Invalidate(true);
}

// Centres the sample on the screen. With 1000 samples per screen, sample 3700 gives a = 3200,
// hence page 6 and offset 200, and LoadPage starts at 200 + 6 * 500 = 3200. A sample in the first
// half screen shows the start of the recording.
void CEcgView::ShowSample(int sample)
{
    m_bOverview = false;
    int half = m_nSamplesPerScreen / 2;
    int a = half < sample ? sample - half : 0;
    m_nPageOffset = a % m_nSamplesPerScreen;
    ShowPage(2 * (a / m_nSamplesPerScreen), a % m_nSamplesPerScreen);
    m_hScrollBar.enabled = true;
    m_vScrollBar.enabled = false;
}

// m_bOverview must be set by now, or LoadPage would take the row for a half-screen page.
void CEcgView::ShowOverviewPage(int row)
{
    ResetTraces();
    LoadPage(row, 0);
    UpdateOverviewScrollBar(row);
    Invalidate(true);
}

// Positions count half screens, and the 0.99 rounds a partial one up: at 1000 samples per screen,
// 10000 records give a maximum of 20 and 10100 give 21. m_nSamplesPerScreen must not be zero.
void CEcgView::UpdatePageScrollBar(int pos)
{
    float records = float(m_ecgFile.GetRecordCount());
    m_hScrollBar.minimum = 0;
    m_hScrollBar.maximum = int(std::trunc(2.0f * records / float(m_nSamplesPerScreen) - 1.0f + 0.99f)) + 1;
    m_hScrollBar.page = 2;
    m_hScrollBar.position = pos;
}

void CEcgView::UpdateOverviewScrollBar(int row)
{
    m_vScrollBar.minimum = 0;
    // A recording shorter than one row still has row 0, never a negative range.
    m_vScrollBar.maximum =
        m_nOverviewSamples > 0 ? std::max(m_ecgFile.GetRecordCount() / m_nOverviewSamples - 1, 0) : 0;
    m_vScrollBar.page = 10;
    m_vScrollBar.position = row;
}

// A printed page is a whole screen, two positions: page 3 starts at position 4.
int CEcgView::GetPagePosition(bool printing) const
{
    return printing ? 2 * m_nPrintPage - 2 : m_hScrollBar.position;
}

// A printed overview page holds ten rows: page 3 starts at row 20.
int CEcgView::GetOverviewPosition(bool printing) const
{
    return printing ? 10 * m_nPrintPage - 10 : m_vScrollBar.position;
}

// Sizes the traces by m_bOverview, so set that flag before calling.
void CEcgView::ResetTraces()
{
    for (auto& t : m_traces)
    {
        if (m_bOverview)
            t->Reset(m_nOverviewSamples, m_nOverviewAmplitude);
        else
            t->Reset(m_nSamplesPerScreen, m_nAmplitudeUnits);
    }
}

// Leaves m_ecgPath as it is. The result file and the temporary DICOM file are dealt with even when
// no recording is open.
void CEcgView::ClearShownRecording()
{
    if (m_bEcgOpen)
    {
        m_ecgFile.Close();
        m_bEcgOpen = false;
        EmptyBookmarks();
        m_resultPath.clear();
    }
    CloseResultFile();
    RemoveDicomTempFile();
}

void CEcgView::RemoveDicomTempFile()
{
    if (m_strDicomTempPath.empty())
        return;
    // The file is closed first, because some platforms refuse to delete a file that is open.
    if (m_ecgFile.IsOpen() || m_ecgFile.IsCreating())
        m_ecgFile.Close();
    std::error_code ec;
    // With the error code argument a failed removal does not throw; the path is forgotten either
    // way.
    std::filesystem::remove(m_strDicomTempPath, ec);
    m_strDicomTempPath.clear();
    m_strDicomSourcePath.clear();
}

// Can be called repeatedly; without an open result file it does nothing.
void CEcgView::CloseResultFile()
{
    if (m_bResultFileOpen)
    {
        m_resultFile.Close();
        m_bResultFileOpen = false;
    }
}

// Needs m_bEcgOpen and m_ecgPath set beforehand. Afterwards m_resultPath is filled only if the
// file was really opened.
void CEcgView::OpenResultFile()
{
    CloseResultFile();
    m_resultPath.clear();
    if (!m_bEcgOpen || m_ecgPath.empty())
        return;
    const std::filesystem::path companion = CResultFile::PathFor(m_ecgPath);
    std::error_code ec;
    // Without the comparison a recording could be opened a second time as its own result file. A
    // companion that does not exist simply leaves the view without one.
    if (companion == std::filesystem::path(m_ecgPath) || !std::filesystem::is_regular_file(companion, ec))
        return;
    m_bResultFileOpen = m_resultFile.OpenForUpdate(companion, 1);
    if (m_bResultFileOpen)
        m_resultPath = companion.string();
}

// Ends the recording and playback but keeps m_ecgPath and m_ecgId, so callers that change the
// patient clear these themselves.
void CEcgView::CloseEcg()
{
    ClearShownRecording();
    for (auto& t : m_traces)
        t->Reset(m_nSamplesPerScreen, m_nAmplitudeUnits);
    ResetFrameDecoder();
    ResetTraces();
    m_bOverview = false;
    m_hScrollBar.enabled = false;
    m_vScrollBar.enabled = false;
    m_nRrInterval = 0;
    m_bCutEnable = false;
    m_nSavedPosition = 1;
    m_bPlayForward = m_bPlayBackward = false;
    if (m_nPlaybackTimer != -1)
    {
        KillTimer(kPlaybackTimer);
        m_nPlaybackTimer = -1;
    }
}

void CEcgView::CloseEcgForOpening()
{
    m_bOverview = false;
    m_bShowRMarks = false;
    m_bShowComments = false;
    m_hScrollBar.enabled = false;
    m_vScrollBar.enabled = false;
    m_nPageOffset = 0;
    // CloseEcg keeps m_ecgPath, which is why the path can still be adjusted below.
    CloseEcg();
    // Only the file's own name: a repository folder may hold a "^" of its own.
    const size_t slash = m_ecgPath.find_last_of('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    m_ecgPath = m_ecgPath.substr(0, name) + RepositoryFiles::CaretsToUnderscores(m_ecgPath.substr(name));
}

// The recording is closed before the message appears, so callers must not go on using it. An
// unlisted code gives a box without text.
void CEcgView::ShowFileError(int code)
{
    CloseEcg();
    const char* text = "";
    switch (code)
    {
    case -1:
        text = "Failed to open file!";
        break;
    case -2:
        text = "Failed to import file!";
        break;
    case -3:
        text = "Failed to export file!";
        break;
    case -4:
        text = "Failed to write to file!";
        break;
    case -5:
        text = "Failed to save cut file!";
        break;
    default:
        break;
    }
    ui::AfxMessageBox(text, ui::MB_OK);
}
