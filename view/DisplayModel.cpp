// The view's paper model: feed and gain steps, lead modes, trace layout, filter switches, hit tests.
#include "view/EcgView.h"

namespace
{

// Samples across the page width. Samples times speed stays constant: with a base of 2000, step 1
// gives 80000 samples at 2.5 mm/s and step 5 gives 4000 at 50 mm/s, both 200000. An unknown step
// gets the base.
int FeedSamples(int step, int base)
{
    switch (step)
    {
    case 1:
        return 40 * base;
    case 2:
        return 20 * base;
    case 3:
        return 10 * base;
    case 4:
        return 4 * base;
    case 5:
        return 2 * base;
    case 6:
        return base;
    case 7:
        return base / 2;
    default:
        return base;
    }
}

// The overview has a 0.5 mm/s step 0 of its own; the other steps are those of the paper feed.
int OverviewFeedSamples(int step, int base)
{
    return step == 0 ? 200 * base : FeedSamples(step, base);
}

// Units over the page height, so a higher gain step means fewer units. With a base of 2000, step 0
// gives 8000 and step 5 gives 500; step 4 truncates to 666.
int GainUnits(int step, int base)
{
    switch (step)
    {
    case 0:
        return 4 * base;
    case 1:
        return 2 * base;
    case 2:
        return base;
    case 3:
        return base / 2;
    case 4:
        return base / 3;
    case 5:
        return base / 4;
    default:
        return base;
    }
}

// These counts ignore the base: samples times cm/min stays near 1200000, as in 480000 x 2.5 for
// step 5. Step 0 falls to the default, which equals step 2.
int HeartRateFeedSamples(int step)
{
    switch (step)
    {
    case 1:
        return 2400000;
    case 2:
        return 1200000;
    case 3:
        return 800000;
    case 4:
        return 600000;
    case 5:
        return 480000;
    case 6:
        return 400000;
    case 7:
        return 342857;
    default:
        return 1200000;
    }
}

} // namespace

// Must run before m_nSamplesPerScreen takes its new value, because the old one turns the scroll
// position into a sample. Positions count half pages: offset 500, position 3 and 4000 samples per
// page give 6500.
int CEcgView::KeptFirstSample(int newSamples)
{
    // The first sample of the page, or the sample under the zoom anchor centred on the new page.
    int p = m_hScrollBar.position;
    int f = m_nPageOffset + (p * m_nSamplesPerScreen) / 2;
    if (m_nZoomAnchorX >= 0)
    {
        double perSample = double(m_rcTraces.Width()) / m_nSamplesPerScreen;
        f = int(m_nPageOffset + (perSample > 0 ? m_nZoomAnchorX / perSample : 0.0) +
                (p * m_nSamplesPerScreen) / 2);
        // With traces 1000 pixels wide and the anchor at 250, the sample above becomes 500 + 1000
        // + 6000 = 7500, and a new page of 2000 samples starts at 6500. Close to the beginning the
        // result stops at 0.
        f = (newSamples / 2 < f) ? f - newSamples / 2 : 0;
    }
    // The anchor serves a single change; the next one keeps the first sample again unless a new
    // anchor is set.
    m_nZoomAnchorX = -1;
    return f;
}

void CEcgView::ApplySamplesPerScreen(int samples)
{
    m_nSamplesPerScreen = samples;
    for (int i = 0; i <= kHeartRate; ++i)
        m_traces[size_t(i)]->Reset(m_nSamplesPerScreen, m_nAmplitudeUnits);
    // Lays out the baselines again and redraws an open recording, so callers settle scroll
    // position and page offset first.
    SetTraceCount(GetTraceCount());
}

void CEcgView::SetPaperFeed(int step)
{
    int a = FeedSamples(step, m_nBaseSamples);
    if (m_bEcgOpen && !m_bOverview)
    {
        int f = KeptFirstSample(a);
        m_nSamplesPerScreen = a;
        // The first sample is split into whole pages and a rest: 6500 at 2000 per page gives
        // position 6 and offset 500.
        UpdatePageScrollBar(2 * (f / a));
        m_nPageOffset = f % a;
    }
    ApplySamplesPerScreen(a);
}

void CEcgView::SetHeartRatePaperFeed(int step)
{
    int a = HeartRateFeedSamples(step);
    if (m_bEcgOpen && m_bHeartRateView)
    {
        int f = KeptFirstSample(a);
        m_nSamplesPerScreen = a;
        UpdatePageScrollBar(2 * (f / a));
        // Heart-rate pages start on a page boundary: first sample 3000000 at 1200000 per page
        // gives position 4, and the rest of 600000 is dropped.
        m_nPageOffset = 0;
    }
    ApplySamplesPerScreen(a);
}

void CEcgView::SetGain(int step)
{
    m_nAmplitudeUnits = GainUnits(step, m_nBaseAmplitude);
    // The overview draws with m_nOverviewAmplitude, so the new units are just stored here.
    if (m_bOverview)
        return;
    for (int i = 0; i <= kHeartRate; ++i)
        m_traces[size_t(i)]->Reset(m_nSamplesPerScreen, m_nAmplitudeUnits);
    SetTraceCount(GetTraceCount());
}

void CEcgView::SetHeartRateGain()
{
    m_nAmplitudeUnits = 250;
    if (!m_bHeartRateView)
        return;
    for (int i = 0; i <= kHeartRate; ++i)
        m_traces[size_t(i)]->Reset(m_nSamplesPerScreen, 250);
    SetTraceCount(GetTraceCount());
}

void CEcgView::SetOverviewGain(int step)
{
    m_nOverviewAmplitude = GainUnits(step, m_nBaseAmplitude);
    if (m_bEcgOpen && m_bOverview)
    {
        for (int i = 0; i <= kAvf; ++i)
            m_traces[size_t(i)]->Reset(m_nOverviewSamples, m_nOverviewAmplitude);
        ShowOverviewPage(GetOverviewPosition(false));
    }
}

void CEcgView::SetOverviewPaperFeed(int step)
{
    int a = OverviewFeedSamples(step, m_nBaseSamples);
    if (m_bEcgOpen && m_bOverview)
    {
        int p = GetOverviewPosition(false);
        double first = double(int(p * double(m_nOverviewSamples) / 10.0));
        m_nOverviewSamples = a;
        for (int i = 0; i <= kAvf; ++i)
            m_traces[size_t(i)]->Reset(m_nOverviewSamples, m_nOverviewAmplitude);
        // The factor 10 cancels out, leaving the row scaled by old over new samples: row 6 at
        // 20000 samples per row becomes row 3 at 40000.
        ShowOverviewPage(int(first / m_nOverviewSamples * 10.0));
        return;
    }
    m_nOverviewSamples = a;
}

void CEcgView::SetTraceCount(int count)
{
    // Each trace gets an equal band with its baseline in the middle: 2000 units and 3 traces give
    // 333, 999 and 1665. A count above 9 leaves the layout alone and goes straight to the redraw.
    if (count <= 9)
    {
        m_nTraceCount = count;
        int h = m_nAmplitudeUnits;
        if (count == 1)
            m_traces[kLeadII]->m_dBaseline = h / 2;
        else if (count > 0)
            for (int i = 0; i < count; ++i)
                m_traces[size_t(i)]->m_dBaseline = i * (h / count) + (h / count) / 2;
    }
    if (m_bEcgOpen)
        ShowPage(GetPagePosition(false), m_nPageOffset);
}

void CEcgView::SetEcgMode(int mode)
{
    switch (mode)
    {
    case 0:
        m_nModeTraceCount = 1;
        m_traceLabels = {"II"};
        break;
    case 1:
        m_nModeTraceCount = 3;
        m_traceLabels = {"I", "II", "III"};
        break;
    case 2:
        m_nModeTraceCount = 6;
        m_traceLabels = {"aVL", "I", "aVR", "II", "aVF", "III"};
        m_bCabreraOrder = true;
        break;
    case 3:
        m_nModeTraceCount = 6;
        m_traceLabels = {"I", "II", "III", "aVR", "aVL", "aVF"};
        m_bCabreraOrder = false;
        break;
    case 4:
        m_nModeTraceCount = 3;
        m_traceLabels = {"M + F", "M", "F"};
        break;
    default:
        return;
    }
    ApplyTraceCount(m_nModeTraceCount);
}

// Keeps the rows in step with the labels of SetEcgMode: in mode 2, row 3 is labelled II and maps
// to kLeadII. Below three traces, row 0 gives trace 1.
int CEcgView::TraceOfRow(int row) const
{
    static const int cabrera[6] = {kAvl, kLeadI, kAvr, kLeadII, kAvf, kLeadIII};
    if (m_nTraceCount < 3)
        return row + 1;
    if (m_nTraceCount == 6 && m_bCabreraOrder && row >= 0 && row < 6)
        return cabrera[row];
    return row;
}

void CEcgView::SetNotchFilter(int hz)
{
    for (DSP_FilterBank* b : {&m_bankCh1, &m_bankCh2, &m_bankCh3, &m_bankHr})
        b->m_nMains = hz;
    for (DSP_ChannelFilter* f : {&m_filterII, &m_filterI, &m_filterIII})
        f->m_nMains = hz;
}

// Unlike the notch setting, this leaves m_bankHr untouched. A value other than 1 switches the
// filter off.
void CEcgView::SetArtifactFilter(int on)
{
    for (DSP_FilterBank* b : {&m_bankCh1, &m_bankCh2, &m_bankCh3})
        b->m_bArtifact = on == 1;
    for (DSP_ChannelFilter* f : {&m_filterII, &m_filterI, &m_filterIII})
        f->m_bArtifact = on == 1;
}

int CEcgView::OverviewSampleAt(int x, int y, bool printing)
{
    if (!(m_bEcgOpen && m_bOverview))
        return 0;
    int p = GetOverviewPosition(printing);
    const ViewRect& r = m_rcTraces;
    double perSample = double(r.Width()) / m_nOverviewSamples;
    double perRow = r.Height() / 10.0;
    if (perSample <= 0 || perRow <= 0)
        return 0;
    // The overview stacks ten rows and p counts rows. At 20000 samples per row, p = 2 and a point
    // halfway across the fourth row give 10000 + 40000 + 60000 = 110000.
    long long sample = (long long)((x - r.left) / perSample + double(p) * m_nOverviewSamples) +
                       (long long)((y - r.top) / perRow) * m_nOverviewSamples;
    long long count = m_ecgFile.GetRecordCount();
    return int(sample > count ? count : sample);
}

int CEcgView::SampleAtX(int x)
{
    if (!m_bEcgOpen || m_bOverview)
        return 0;
    const ViewRect& r = m_rcTraces;
    double perSample = double(r.Width()) / m_nSamplesPerScreen;
    if (perSample <= 0)
        return 0;
    long long sample = (long long)((x - r.left) / perSample + m_nPageStart);
    long long count = m_ecgFile.GetRecordCount();
    return int(sample > count ? count : sample);
}
