// The heart-rate view's curves, the overview of ten compressed rows, the measuring cursors and the
// heart-rate smoothing ring.
#include "view/EcgAppState.h"
#include "view/EcgView.h"

#include <algorithm>

using ui::CDC;

namespace
{

// A polyline of many points goes out in pieces the drawing back end handles well.
constexpr int kPolylinePiece = 16000;

// Walks through the points in blocks, so 40000 points leave in pieces that start at 0, 16000 and
// 32000. Up to 16000 points go out in a single call.
void PolylinePieces(CDC* dc, const ui::CPoint* points, int count)
{
    int drawn = 0;
    if (count > kPolylinePiece)
        while (count - 1 - drawn > kPolylinePiece)
        {
            dc->Polyline(points + drawn, kPolylinePiece);
            drawn += kPolylinePiece;
        }
    dc->Polyline(points + drawn, count - 1 - drawn);
}

} // namespace

// Draws a step curve: the rates come from this row's trace, the beat flags from lead II at the
// same index, and the last accepted rate is held until a later beat replaces it. Before the first
// accepted beat the curve runs at zero.
void CEcgView::DrawHeartRateCurve(CDC* dc, int row)
{
    if (row < 0 || row >= kTraceCount)
        return;
    const Tserie& trace = *m_traces[size_t(row)];
    const Tserie& lead2 = *m_traces[kLeadII];
    const ViewRect& r = m_rcTraces;
    const int S = m_nSamplesPerScreen;
    const int H = m_nAmplitudeUnits;
    if (S <= 0 || H <= 0)
        return;
    const ui::CPen curve{trace.m_nPenStyle, 2, trace.m_penColour};
    const ui::CPen beatLine{ui::PS_SOLID, 1, Colour(kClrComment)};
    // A side effect of this paint: the average that SmoothHeartRate keeps starts from nothing
    // afterwards.
    SmoothHeartRate(0, 0, true);
    int held = 0;
    bool previousNormal = false;
    const double ys = double(r.Height()) / H;
    const int n = std::min(S, trace.m_nCount);
    // m_points is scratch space shared by the drawing methods. It grows here and does not shrink,
    // so just the first n entries belong to this curve.
    if (m_points.size() < size_t(n))
        m_points.resize(size_t(n));
    int newestX = -1;
    const int newest = trace.LastIndex();
    for (int i = 0; i < n; ++i)
    {
        int x = int(double(i) * r.Width() / S + 0.5) + r.left;
        int v = int(trace.Value(i));
        int f = i < lead2.m_nCount ? lead2.Flag(i) : 0;
        // A rate is shown only for a normal beat that follows a normal beat.
        if (v != 0 && f == 2 && previousNormal)
            held = v;
        if (f == 99)
        {
            dc->SelectPen(beatLine);
            dc->MoveTo(x, r.top);
            dc->LineTo(x, r.bottom);
        }
        // Updated after the rate was taken, so a beat cannot count as its own predecessor. Flags
        // other than 2 and 3 leave the state alone.
        if (f == 3)
            previousNormal = false;
        else if (f == 2)
            previousNormal = true;
        // With a height of 500, H of 250 and a held rate of 60, ys is 2 and the point lies int(500
        // - 120.5) = 379 below the top.
        int y = int(H * ys - (held * ys + 0.5)) + r.top;
        m_points[size_t(i)] = {x, y};
        if (i == newest)
            newestX = x;
    }
    if (n > 1)
    {
        dc->SelectPen(curve);
        PolylinePieces(dc, m_points.data(), n);
    }
    if (!m_bEcgOpen && !m_bOverview && newestX >= r.left && newestX < r.right)
        dc->FillSolidRect({newestX, r.top, newestX + 10, r.bottom}, Colour(kClrErase));
}

// The row picks colour and divisor. A value is taken where lead II carries flag -101 and is held
// in between, so the curve moves in steps.
void CEcgView::DrawSpeedCurve(CDC* dc, int row)
{
    if (row < 0 || row >= kTraceCount)
        return;
    Tserie& trace = *m_traces[size_t(row)];
    const Tserie& lead2 = *m_traces[kLeadII];
    const ViewRect& r = m_rcTraces;
    const int S = m_nSamplesPerScreen;
    const int H = m_nAmplitudeUnits;
    if (S <= 0 || H <= 0)
        return;
    // The trace has this colour for the length of the call; the last line puts the common trace
    // colour back. The early returns stand above, so they cannot leave it changed.
    trace.m_penColour = Colour(row == kSpeed ? kClrSpeed : kClrGpsCurve);
    const double ys = double(r.Height()) / H;
    // The GPS value is drawn on a tenth of the speed scale.
    const double divisor = row == kGps ? 10.0 : 1.0;
    const int n = std::min(S, trace.m_nCount);
    if (m_points.size() < size_t(n))
        m_points.resize(size_t(n));
    int held = 0;
    int newestX = -1;
    const int newest = trace.LastIndex();
    for (int i = 0; i < n; ++i)
    {
        int x = int(double(i) * r.Width() / S + 0.5) + r.left;
        int v = int(trace.Value(i));
        if (i < lead2.m_nCount && lead2.Flag(i) == -101)
            held = v;
        // With ys at 2, a held value of 50 rises 100 pixels for speed but 10 for GPS.
        int y = int(H * ys - (held * ys / divisor + 0.5)) + r.top;
        m_points[size_t(i)] = {x, y};
        if (i == newest)
            newestX = x;
    }
    if (n > 1)
    {
        dc->SelectPen({trace.m_nPenStyle, 2, trace.m_penColour});
        PolylinePieces(dc, m_points.data(), n);
    }
    if (!m_bEcgOpen && !m_bOverview && newestX >= r.left && newestX < r.right)
        dc->FillSolidRect({newestX, r.top, newestX + 10, r.bottom}, Colour(kClrErase));
    trace.m_penColour = Colour(kClrTrace);
}

void CEcgView::DrawGpsCurve(CDC* dc, int row)
{
    DrawSpeedCurve(dc, row);
}

// Row i shows the samples from i * a onwards; with a at 1000, row 3 starts at sample 3000. Rows
// past the last sample stay blank. The flags come from lead II, whichever trace t names.
void CEcgView::DrawOverview(CDC* dc, int t)
{
    if (t < 0 || t >= kTraceCount)
        return;
    const Tserie& trace = *m_traces[size_t(t)];
    const Tserie& lead2 = *m_traces[kLeadII];
    const ViewRect& r = m_rcTraces;
    const int a = m_nOverviewSamples;
    const int b = m_nOverviewAmplitude;
    if (a <= 0 || b <= 0)
        return;
    const ui::CPen pen{trace.m_nPenStyle, 1, trace.m_penColour};
    const ui::CPen eventTick{ui::PS_SOLID, 2, Colour(kClrEvent)};
    const ui::CPen ectopicTick{ui::PS_SOLID, 3, Colour(kClrEctopic)};
    const ui::CPen commentTick{ui::PS_SOLID, 3, Colour(kClrComment)};
    const double xs = double(r.Width()) / a;
    const double ys = double(r.Height()) / b;
    // Ticks reach one millivolt up and down.
    const int k = int(double(r.Height()) / b * 100);
    if (m_points.size() < size_t(a))
        m_points.resize(size_t(a));
    const int count = std::min(trace.m_nCount, trace.Capacity());
    for (int i = 0; i < 10; ++i)
    {
        // With b at 1000 the baselines are 50, 150 and so on to 950, the middle of each tenth.
        const int baseline = i * b / 10 + b / 20;
        int j = 0;
        for (; j < a && (long long)i * a + j < count; ++j)
        {
            const int n = i * a + j;
            int x = int(j * xs + 0.5) + r.left;
            int y = int(baseline * ys - (trace.Value(n) * ys + 0.5)) + r.top;
            m_points[size_t(j)] = {x, y};
            const int flag = n < lead2.m_nCount ? lead2.Flag(n) : 0;
            const ui::CPen* tick = nullptr;
            if (flag == 1)
                tick = &eventTick;
            else if (flag == 3 && m_bShowRMarks)
                tick = &ectopicTick;
            else if (flag == -100 && m_bShowComments)
                tick = &commentTick;
            // Ticks go out while the points are still being gathered, so the curve is stroked over
            // them.
            if (tick)
            {
                dc->SelectPen(*tick);
                dc->MoveTo(x, y - k);
                dc->LineTo(x, y + k);
            }
        }
        if (j > 1)
        {
            dc->SelectPen(pen);
            dc->Polyline(m_points.data(), j - 1);
        }
    }
}

// The x cursors are kept as sample numbers of the whole recording and the y cursors in amplitude
// units, so both survive paging and resizing. -100 means not set.
void CEcgView::DrawCursors(CDC* dc)
{
    const ViewRect& r = m_rcTraces;
    const int S = m_nSamplesPerScreen;
    const int H = m_nAmplitudeUnits;
    if (S <= 0 || H <= 0)
        return;
    const ui::CPen old = dc->SelectPen({ui::PS_SOLID, 1, Colour(kClrCursor)});
    const long long p = GetPagePosition(m_bPrinting);
    for (int c : m_xCursor)
    {
        if (c == -100)
            continue;
        // Page positions count half screens. With S at 2000, p at 3 and an offset of 100, sample
        // 3600 lies 500 samples into the page, a quarter of the width.
        int x = int(double(c - p * (S / 2) - m_nPageOffset) * r.Width() / S) + r.left;
        if (x >= r.left && x <= r.right)
        {
            dc->MoveTo(x, r.top);
            dc->LineTo(x, r.bottom);
        }
    }
    if (!m_bHeartRateView)
        for (int c : m_yCursor)
        {
            if (c == -100)
                continue;
            int y = int(double(c) * r.Height() / H);
            if (y >= 0 && y < r.Height())
            {
                dc->MoveTo(r.left, r.top + y);
                dc->LineTo(r.right, r.top + y);
            }
        }
    dc->SelectPen(old);
}

// Moving average kept as a running sum. It covers the last n values only while n, from 1 to 512,
// stays the same between resets.
int CEcgView::SmoothHeartRate(int value, int n, bool reset)
{
    if (reset)
    {
        m_nSmoothCount = m_nSmoothSum = m_nSmoothIndex = 0;
        m_smoothRing.fill(0);
        return 0;
    }
    int w;
    // Until n values have come in, the divisor is the number received: 60 and then 70 with n at 4
    // give 60 / 1 and 130 / 2 = 65.
    if (m_nSmoothCount < n)
        w = ++m_nSmoothCount;
    else
        w = n;
    if (w > 512 || w < 1)
        w = 512;
    int ring = (n > 512 || n < 1) ? 512 : n;
    if (m_nSmoothIndex >= ring)
        m_nSmoothIndex = 0;
    // The slot's old value leaves the sum as the new one enters; on the first lap that old value
    // is zero.
    m_nSmoothSum += value - m_smoothRing[size_t(m_nSmoothIndex)];
    m_smoothRing[size_t(m_nSmoothIndex)] = value;
    if (++m_nSmoothIndex >= ring)
        m_nSmoothIndex = 0;
    return m_nSmoothSum / w;
}

namespace
{

// Returns false and leaves the cursor as it was when no recording is open. A position past the
// last record unsets the cursor, and the repaint then removes its line.
bool XCursorAt(CEcgView& v, int x, int& cursor)
{
    if (!v.m_bEcgOpen)
        return false;
    const int S = v.m_nSamplesPerScreen;
    const double perSample = S > 0 ? double(v.m_rcTraces.Width()) / S : 0.0;
    long long sample =
        perSample > 0
            ? (long long)(v.m_nPageOffset + x / perSample + double(v.GetPagePosition(false)) * (S / 2))
            : 0;
    bool inside = sample < v.m_ecgFile.GetRecordCount();
    cursor = inside ? int(sample) : -100;
    v.Invalidate(true);
    return inside;
}

} // namespace

bool CEcgView::SetXCursor1(int x)
{
    return XCursorAt(*this, x, m_xCursor[0]);
}

bool CEcgView::SetXCursor2(int x)
{
    return XCursorAt(*this, x, m_xCursor[1]);
}

// Without a usable scale the cursor is unset. There is no range check here: DrawCursors skips
// positions outside the area.
void CEcgView::SetYCursor1(int y)
{
    double perUnit = m_nAmplitudeUnits > 0 ? double(m_rcTraces.Height()) / m_nAmplitudeUnits : 0.0;
    m_yCursor[0] = perUnit > 0 ? int((y - m_rcTraces.top) / perUnit) : -100;
    Invalidate(true);
}

void CEcgView::SetYCursor2(int y)
{
    double perUnit = m_nAmplitudeUnits > 0 ? double(m_rcTraces.Height()) / m_nAmplitudeUnits : 0.0;
    m_yCursor[1] = perUnit > 0 ? int((y - m_rcTraces.top) / perUnit) : -100;
    Invalidate(true);
}

// Also resets m_bCutEnable, which ClearYCursors does not touch.
void CEcgView::ClearXCursors()
{
    m_xCursor[0] = m_xCursor[1] = -100;
    m_bXCursorState = false;
    m_bCutEnable = false;
    Invalidate(true);
}

void CEcgView::ClearYCursors()
{
    m_yCursor[0] = m_yCursor[1] = -100;
    m_bYCursorState = false;
    Invalidate(true);
}
