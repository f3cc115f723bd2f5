// The view's display commands: lead modes, gain and paper feed, filters, show switches, colours,
// overview and heart-rate view, playback and marker search, RR recalculation and view activation.
#include "platform/LogFile.h"
#include "platform/ui/WinApp.h"
#include "view/EcgAppState.h"
#include "view/EcgView.h"
#include "view/ViewCursor.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{

// Stores a setting through the application object. Without one the value is silently dropped,
// while the display change itself still takes effect.
void WriteInt(const char* section, const char* entry, int value)
{
    if (ui::CWinApp* app = ui::AfxGetApp())
        app->WriteProfileInt(section, entry, value);
}

// Tells which record codes count as beats for the RR recalculation. A comment record (-100) is
// none, so it neither ends nor starts an interval.
bool IsBeatCode(int code)
{
    return code == 1 || code == 5 || code == 6 || code == 8 || code == 10 || code == 13;
}

} // namespace

// A mode outside 0 to 4 is ignored before any state changes. Mode 4 turns the foetus display on
// and the others turn it off.
void CEcgView::OnLeadMode(int mode)
{
    if (mode < 0 || mode > 4)
        return;
    m_nEcgMode = mode;
    m_bFoetusMode = mode == 4;
    if (mode <= 3)
    {
        // OnHeartRateView toggles, so it may be called only while that view is on; otherwise it
        // would enter the view instead of leaving it.
        if (m_bHeartRateView)
            OnHeartRateView();
        // Mode 4 never gets here, so the stored setting keeps the last mode from 0 to 3.
        WriteInt(m_pszSection, "ECG Mode", mode);
    }
    SetEcgMode(mode);
    Invalidate(true);
}

// Overview and traces keep separate gain steps, both held within 0 to 5. At step 5 another call
// computes 6, is clamped back to 5 and applies the same gain again. Only the overview step is
// stored here.
void CEcgView::OnIncreaseGain()
{
    CShownWaitCursor wait;
    if (m_bOverview)
    {
        m_nOverviewGainStep = std::clamp(m_nOverviewGainStep + 1, 0, 5);
        WriteInt(m_pszSection, "Overview Amplification", m_nOverviewGainStep);
        SetOverviewGain(m_nOverviewGainStep);
    }
    else
    {
        m_nGainStep = std::clamp(m_nGainStep + 1, 0, 5);
        SetGain(m_nGainStep);
        // A height picked at the old gain no longer fits the redrawn trace, so both cursor heights
        // are reset. The overview branch leaves them alone.
        m_yCursor[0] = m_yCursor[1] = -100;
    }
    Invalidate(true);
}

void CEcgView::OnDecreaseGain()
{
    CShownWaitCursor wait;
    if (m_bOverview)
    {
        m_nOverviewGainStep = std::clamp(m_nOverviewGainStep - 1, 0, 5);
        WriteInt(m_pszSection, "Overview Amplification", m_nOverviewGainStep);
        SetOverviewGain(m_nOverviewGainStep);
    }
    else
    {
        m_nGainStep = std::clamp(m_nGainStep - 1, 0, 5);
        SetGain(m_nGainStep);
        m_yCursor[0] = m_yCursor[1] = -100;
    }
    Invalidate(true);
}

// The overview flag is tested first, so it wins when the heart-rate view is on as well. The ranges
// differ: 0 to 6 for the overview, 1 to 6 for heart rate, 1 to 7 for the traces, whose step is not
// stored here.
void CEcgView::OnIncreasePaperFeed()
{
    CShownWaitCursor wait;
    if (m_bOverview)
    {
        m_nOverviewFeedStep = std::clamp(m_nOverviewFeedStep + 1, 0, 6);
        WriteInt(m_pszSection, "Overview Paper Feed", m_nOverviewFeedStep);
        SetOverviewPaperFeed(m_nOverviewFeedStep);
    }
    else if (m_bHeartRateView)
    {
        m_nHrFeedStep = std::clamp(m_nHrFeedStep + 1, 1, 6);
        WriteInt(m_pszSection, "Paper Feed HR", m_nHrFeedStep);
        SetHeartRatePaperFeed(m_nHrFeedStep);
    }
    else
    {
        m_nFeedStep = std::clamp(m_nFeedStep + 1, 1, 7);
        SetPaperFeed(m_nFeedStep);
    }
    Invalidate(true);
}

void CEcgView::OnDecreasePaperFeed()
{
    CShownWaitCursor wait;
    if (m_bOverview)
    {
        m_nOverviewFeedStep = std::clamp(m_nOverviewFeedStep - 1, 0, 6);
        WriteInt(m_pszSection, "Overview Paper Feed", m_nOverviewFeedStep);
        SetOverviewPaperFeed(m_nOverviewFeedStep);
    }
    else if (m_bHeartRateView)
    {
        m_nHrFeedStep = std::clamp(m_nHrFeedStep - 1, 1, 6);
        WriteInt(m_pszSection, "Paper Feed HR", m_nHrFeedStep);
        SetHeartRatePaperFeed(m_nHrFeedStep);
    }
    else
    {
        m_nFeedStep = std::clamp(m_nFeedStep - 1, 1, 7);
        SetPaperFeed(m_nFeedStep);
    }
    Invalidate(true);
}

void CEcgView::OnArtifactFilter()
{
    m_bFilterAF = !m_bFilterAF;
    Invalidate(true);
    WriteInt("Options", "Filter AF", m_bFilterAF ? 1 : 0);
    SetArtifactFilter(m_bFilterAF ? 1 : 0);
    if (m_bEcgOpen)
    {
        // The page shown is loaded again through the changed filters; the second pass starts the new
        // filter from the state the first one left.
        const int page = GetPagePosition(false);
        // The page number was taken once beforehand, so both passes load the same stretch of
        // signal.
        ShowPage(page, m_nPageOffset);
        ShowPage(page, m_nPageOffset);
    }
}

// The two notch filters exclude each other, so both settings are written each time. With 60 Hz on,
// the first call gives 50 on, 60 off and a notch at 50; a second call gives 0 for both, and 60 Hz
// does not come back.
void CEcgView::OnFilter50Hz()
{
    const bool wasOn = m_bFilter50Hz;
    m_bFilter50Hz = !m_bFilter50Hz;
    if (!wasOn && m_bFilter60Hz)
        m_bFilter60Hz = false;
    Invalidate(true);
    WriteInt("Options", "Filter 50 Hz", m_bFilter50Hz ? 1 : 0);
    WriteInt("Options", "Filter 60 Hz", m_bFilter60Hz ? 1 : 0);
    SetNotchFilter(m_bFilter50Hz ? 50 : (m_bFilter60Hz ? 60 : 0));
}

void CEcgView::OnFilter60Hz()
{
    const bool wasOn = m_bFilter60Hz;
    m_bFilter60Hz = !m_bFilter60Hz;
    if (!wasOn && m_bFilter50Hz)
        m_bFilter50Hz = false;
    Invalidate(true);
    WriteInt("Options", "Filter 50 Hz", m_bFilter50Hz ? 1 : 0);
    WriteInt("Options", "Filter 60 Hz", m_bFilter60Hz ? 1 : 0);
    SetNotchFilter(m_bFilter50Hz ? 50 : (m_bFilter60Hz ? 60 : 0));
}

void CEcgView::OnLargeHeartRate()
{
    m_bLargeHeartRate = !m_bLargeHeartRate;
    WriteInt(m_pszSection, "LargeHR", m_bLargeHeartRate ? 1 : 0);
    Invalidate(true);
}

void CEcgView::OnShowGps()
{
    m_bShowGps = !m_bShowGps;
    WriteInt(m_pszSection, "ShowGPS", m_bShowGps ? 1 : 0);
    Invalidate(true);
}

// This switch and the comment switch also change the play commands: with either on, they jump to
// the next marker instead of running the playback timer.
void CEcgView::OnShowRMarks()
{
    m_bShowRMarks = !m_bShowRMarks;
    Invalidate(true);
}

void CEcgView::OnShowComments()
{
    m_bShowComments = !m_bShowComments;
    Invalidate(true);
}

void CEcgView::OnColorScheme()
{
    // The dark scheme hides the grid; the light one brings it back.
    m_nColorScheme = m_nColorScheme == 0 ? 1 : 0;
    m_bGrid = m_nColorScheme == 0;
    WriteInt("Options", "Color Scheme", m_nColorScheme);
    Invalidate(true);
}

// This choice lasts only until the next OnColorScheme, which sets the grid from the scheme again.
void CEcgView::OnGrid()
{
    m_bGrid = !m_bGrid;
    Invalidate(true);
}

// Also called when nothing is playing. The -1 marks the timer as stopped, which ConnectDevice
// checks before it kills the timer itself.
void CEcgView::StopPlayback()
{
    m_bPlayForward = m_bPlayBackward = false;
    KillTimer(kPlaybackTimer);
    m_nPlaybackTimer = -1;
}

void CEcgView::OnOverview()
{
    CShownWaitCursor wait;
    StopPlayback();
    m_bOverview = !m_bOverview;
    if (m_bEcgOpen)
    {
        // The flag has already been flipped, so this branch handles leaving the overview.
        if (!m_bOverview)
        {
            SetTraceCount(m_nTraceCount);
            ShowPage(GetPagePosition(false), m_nPageOffset);
            m_vScrollBar.enabled = false;
            m_hScrollBar.enabled = true;
        }
        else
        {
            ShowOverviewPage(GetOverviewPosition(false));
            m_vScrollBar.enabled = true;
            m_hScrollBar.enabled = false;
        }
    }
    Invalidate(true);
}

void CEcgView::OnOverviewLead()
{
    CShownWaitCursor wait;
    // The lead is not passed in but read from the settings, so the caller must have stored the
    // choice first; 1 applies if there is none.
    m_nOverviewLead = ProfileInt(m_pszSection, "Overview", 1);
    SetOverviewPaperFeed(m_nOverviewFeedStep);
    Invalidate(true);
}

void CEcgView::OnHeartRateView()
{
    CShownWaitCursor wait;
    StopPlayback();
    m_bHeartRateView = !m_bHeartRateView;
    if (m_bHeartRateView)
    {
        FrameSetEcgViewMode(false);
        FrameSetHeartRateViewMode(true);
        // The trace position is saved before the feed changes and the offset is cleared, because
        // leaving the view restores exactly this page and offset.
        m_nSavedTracePage = GetPagePosition(false);
        m_nSavedPageOffset = m_nPageOffset;
        m_nPageOffset = 0;
        SetHeartRatePaperFeed(m_nHrFeedStep);
        SetHeartRateGain();
        ShowPage(m_nHrViewPage, 0);
    }
    else
    {
        FrameSetHeartRateViewMode(false);
        FrameSetEcgViewMode(true);
        // Read before the trace feed is restored, so it is still a heart-rate page; the next entry
        // into the view returns to it with offset 0.
        m_nHrViewPage = GetPagePosition(false);
        SetPaperFeed(m_nFeedStep);
        SetGain(m_nGainStep);
        m_nPageOffset = m_nSavedPageOffset;
        ShowPage(m_nSavedTracePage, m_nPageOffset);
    }
    Invalidate(true);
}

namespace
{

// Searches from start for a record with an ectopic-beat code (13) or a comment (-100), one record at
// a time towards the first record (step -1) or the last (step +1); the index where it stopped.
int SearchMarker(Fclass& file, int start, int step)
{
    const int count = file.GetRecordCount();
    int i = start;
    EcgRecord rec;
    // Going back, the search stops at 1 without reading that record; going forward, it stops at
    // count likewise. A start already past the limit is returned unchanged.
    while (step < 0 ? i > 1 : i < count)
    {
        file.GetRecord(rec, uint32_t(i));
        if (rec.code == 13 || rec.code == -100)
            break;
        i += step;
    }
    return i;
}

} // namespace

void CEcgView::OnPlayBackward()
{
    CShownWaitCursor wait;
    if (m_bShowRMarks || m_bShowComments)
    {
        StopPlayback();
        const int s = m_nSamplesPerScreen;
        // Pages advance by half a screen. The start lies 10 records before the middle of the
        // screen, so a marker at the middle is not found again. With s = 5000, page 3 and offset 0
        // it is 7500 + 2500 - 10 = 9990.
        int start = m_bOverview ? 0 : GetPagePosition(false) * (s / 2) + m_nPageOffset + s / 2 - 10;
        ShowSample(std::max(0, SearchMarker(m_ecgFile, start, -1)));
        return;
    }
    // The same command again stops playback, while the opposite one only swaps the flags and sets
    // the shared timer anew.
    if (m_bPlayBackward)
    {
        StopPlayback();
        return;
    }
    m_bPlayBackward = true;
    m_bPlayForward = false;
    SetTimer(kPlaybackTimer, 750);
    m_nPlaybackTimer = int(kPlaybackTimer);
}

void CEcgView::OnPlayForward()
{
    CShownWaitCursor wait;
    if (m_bShowRMarks || m_bShowComments)
    {
        StopPlayback();
        const int s = m_nSamplesPerScreen;
        int start = m_bOverview ? 0 : GetPagePosition(false) * (s / 2) + m_nPageOffset + s / 2 + 10;
        int found = SearchMarker(m_ecgFile, start, +1);
        // Without a further marker the search ends at the record count; going back one screen
        // keeps the end of the recording in view. With 3000 records and s = 5000 this gives -2000,
        // which is raised to 0 below.
        if (found >= m_ecgFile.GetRecordCount())
            found -= s;
        ShowSample(std::max(0, found));
        return;
    }
    if (m_bPlayForward)
    {
        StopPlayback();
        return;
    }
    m_bPlayForward = true;
    m_bPlayBackward = false;
    SetTimer(kPlaybackTimer, 750);
    m_nPlaybackTimer = int(kPlaybackTimer);
}

// Rewrites each beat's RR value as its distance to the beat before it. Beats at records 1000 and
// 1400 give 800 ms for the second; the first beat keeps its stored value.
void CEcgView::OnRecalculateRrIntervals()
{
    const int count = m_ecgFile.GetRecordCount();
    int previous = 0;
    EcgRecord rec;
    for (int i = 1; i <= count; ++i)
    {
        m_ecgFile.GetRecord(rec, uint32_t(i));
        // A beat whose value is 0 is passed over entirely and does not become the previous one, so
        // the next interval spans it. Written values are at least 2, so a repeated run finds the
        // same beats.
        if (!IsBeatCode(rec.code) || rec.value == 0)
            continue;
        if (previous > 0)
        {
            // Two milliseconds per record; a gap the 16-bit field cannot hold is stored as its largest value.
            const int rr = std::min(2 * std::abs(previous - i), 65535);
            // The first failed write ends the run; beats patched before it keep their new values.
            if (m_ecgFile.PatchCode(uint32_t(i), rec.code, uint16_t(rr)) != 0)
            {
                mv::AppLog(0, "Recalculate RR-Intervals: writing record " + std::to_string(i) + " failed");
                ShowFileError(-4);
                return;
            }
        }
        previous = i;
    }
    // Loads the page again, since the records behind it have changed.
    ShowPage(GetPagePosition(false), m_nPageOffset);
    Invalidate(true);
}

void CEcgView::OnHeartRateOverSpeed()
{
    BuildHeartRateSpeedTable(1, m_ecgFile.GetRecordCount() - 1);
    AppOpenSecondView();
    AppActivateSecondView();
}

void CEcgView::OnHistogram()
{
    AppOpenThirdView();
    AppActivateThirdView();
}

void CEcgView::OnActivateView(bool activate)
{
    m_bActive = activate;
    // The converted DICOM file is converted again only when it is no longer shown.
    const bool dicomShown = m_bEcgOpen && !m_strDicomTempPath.empty();
    // This runs on deactivation too, as the argument only sets the active flag.
    if (App().m_bStartedWithDicomFile && !dicomShown)
    {
        CloseEcg();
        OpenCommandLineDicom();
    }
    Invalidate(true);
}
