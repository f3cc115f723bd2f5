// Repaint of what a monitoring tick changed: the sweep band of the traces, the status fields and the
// bottom line are drawn again on the window's kept picture, and only those rectangles reach the window.
#include "view/EcgAppState.h"
#include "view/EcgView.h"
#include "view/VCMemDC.h"

#include <algorithm>
#include <cairo.h>
#include <cstdio>
#include <cstring>
#include <utility>

namespace
{

constexpr size_t kMaxPending = 32;

template <typename T> void Put(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void Put(std::string& out, const std::string& value)
{
    Put(out, value.size());
    out += value;
}

void Put(std::string& out, const ViewRect& r)
{
    for (int v : {r.left, r.top, r.right, r.bottom})
        Put(out, v);
}

void Put(std::string& out, const ViewScrollBar& b)
{
    for (int v : {b.id, int(b.enabled), b.minimum, b.maximum, b.page, b.position})
        Put(out, v);
}

// True when every pixel of r lies in one of rects[from..].
bool Covered(const ui::CRect& r, const std::vector<ui::CRect>& rects, size_t from = 0)
{
    if (r.Width() <= 0 || r.Height() <= 0)
        return true;
    for (size_t i = from; i < rects.size(); ++i)
    {
        const ui::CRect& p = rects[i];
        if (p.left >= r.right || p.right <= r.left || p.top >= r.bottom || p.bottom <= r.top)
            continue;
        const int top = std::max(r.top, p.top), bottom = std::min(r.bottom, p.bottom);
        return Covered({r.left, r.top, r.right, p.top}, rects, i + 1) &&
               Covered({r.left, p.bottom, r.right, r.bottom}, rects, i + 1) &&
               Covered({r.left, top, p.left, bottom}, rects, i + 1) &&
               Covered({p.right, top, r.right, bottom}, rects, i + 1);
    }
    return false;
}

// Marks of lead II that write a text beside their line.
bool WritesText(int flag)
{
    return flag == -110 || flag == -100 || flag == -101 || (flag <= -102 && flag >= -105);
}

// Sorted x ranges joined where they overlap or nearly touch, so the window gets few rectangles.
std::vector<std::pair<int, int>> Join(std::vector<std::pair<int, int>> spans, int gap)
{
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> out;
    for (const auto& s : spans)
    {
        if (s.second <= s.first)
            continue;
        if (!out.empty() && s.first <= out.back().second + gap)
            out.back().second = std::max(out.back().second, s.second);
        else
            out.push_back(s);
    }
    return out;
}

uint32_t* Row(ui::CImageSurface& image, int y)
{
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image.Surface()) +
                                       size_t(y) * size_t(cairo_image_surface_get_stride(image.Surface())));
}

void Snapshot(ui::CImageSurface& image, const ui::CRect& r, std::vector<uint32_t>& out)
{
    cairo_surface_flush(image.Surface());
    const size_t w = size_t(r.Width());
    out.resize(w * size_t(r.Height()));
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(out.data() + size_t(y - r.top) * w, Row(image, y) + r.left, w * sizeof(uint32_t));
}

// The columns of r whose pixels differ from the snapshot, as x ranges.
std::vector<std::pair<int, int>> ChangedColumns(ui::CImageSurface& image, const ui::CRect& r,
                                                const std::vector<uint32_t>& before)
{
    cairo_surface_flush(image.Surface());
    const size_t w = size_t(r.Width());
    std::vector<char> changed(w, 0);
    for (int y = r.top; y < r.bottom; ++y)
    {
        const uint32_t* now = Row(image, y) + r.left;
        const uint32_t* was = before.data() + size_t(y - r.top) * w;
        if (std::memcmp(now, was, w * sizeof(uint32_t)) == 0)
            continue;
        for (size_t x = 0; x < w; ++x)
            changed[x] |= char(now[x] != was[x]);
    }
    std::vector<std::pair<int, int>> spans;
    for (size_t x = 0; x < w; ++x)
    {
        if (!changed[x])
            continue;
        size_t end = x;
        while (end < w && changed[end])
            ++end;
        spans.push_back({r.left + int(x), r.left + int(end)});
        x = end;
    }
    return Join(spans, 8);
}

ui::CRect Clamp(const ui::CRect& r, int width, int height)
{
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
}

} // namespace

std::string CEcgView::SweepLayout() const
{
    const CEcgAppState* app = GetAppState();
    std::string k;
    Put(k, m_rcClient);
    Put(k, app && app->m_bMultiView);
    Put(k, app ? app->m_nLanguage : 0);
    for (bool b : {m_bActive, m_bGrid, m_bShowGps, m_bShowRMarks, m_bShowComments, m_bLargeHeartRate,
                   m_bEcgOpen, m_bOverview, m_bHeartRateView})
        Put(k, b);
    for (int v : {m_nColorScheme, m_nGridColumnsCm, m_nGridRowsCm, m_nTraceCount, m_nModeTraceCount,
                  m_nEcgMode, m_nFeedStep, m_nGainStep, m_nSamplesPerScreen, m_nAmplitudeUnits,
                  m_normalFontHeight, m_boldFontHeight})
        Put(k, v);
    Put(k, m_hScrollBar);
    Put(k, m_vScrollBar);
    for (int w : m_statusWidths)
        Put(k, w);
    for (int f : m_statusOrder)
        Put(k, f);
    for (const std::string& c : m_statusCaptions)
        Put(k, c);
    for (const std::string& l : m_traceLabels)
        Put(k, l);
    for (int row = 0; row < m_nTraceCount; ++row)
        Put(k, TraceOfRow(row));
    for (const auto& t : m_traces)
    {
        Put(k, t->m_dBaseline);
        Put(k, t->m_nPenStyle);
        Put(k, t->m_nSize);
    }
    return k;
}

namespace
{

// The texts of the large figures, as the grid draws them.
std::pair<std::string, std::string> LargeTexts(double heartRate, bool monitoring, int speed)
{
    char rate[32] = "", metres[32];
    if (heartRate > 0 && monitoring)
        std::snprintf(rate, sizeof rate, "%dbpm", int(heartRate));
    std::snprintf(metres, sizeof metres, "%3.1f m/s", speed / 10.0);
    return {rate, metres};
}

} // namespace

void CEcgView::RememberSweepTraces()
{
    ViewSweep& s = m_sweep;
    s.traces.resize(m_traces.size());
    for (size_t t = 0; t < m_traces.size(); ++t)
    {
        const Tserie& trace = *m_traces[t];
        s.traces[t] = {trace.AddCount(), trace.ResetCount(), trace.m_nHead, trace.m_nCount, trace.m_nSize};
    }
    const Tserie& lead2 = *m_traces[kLeadII];
    const int n = std::clamp(std::min(m_nSamplesPerScreen, lead2.Capacity()), 0, kPointCapacity);
    // Slots not written yet hold no mark.
    const int valid = std::clamp(lead2.m_nCount, 0, n);
    s.flags.assign(size_t(n), 0);
    for (int i = 0; i < valid; ++i)
        s.flags[size_t(i)] = lead2.Flag(i);
    std::tie(s.largeRate, s.largeSpeed) =
        LargeTexts(m_dHeartRate, m_bMonitoring, m_frameDecoder.SpeedValue());
}

void CEcgView::RememberSweep(ui::COLORREF background)
{
    m_sweep.repaintAll = false;
    m_sweep.pending.clear();
    m_sweep.background = background;
    m_sweep.layout = SweepLayout();
    RememberSweepTraces();
}

bool CEcgView::CopyChangedToWindow(ui::CDC* target)
{
    ViewSweep& s = m_sweep;
    const std::vector<ui::CRect>& update = target->UpdateRects();
    if (target->IsPrinting() || update.empty() || s.repaintAll || !s.picture || !s.picture->IsValid())
        return false;
    const ui::CRect clip = target->GetClipBox();
    if (clip.left != m_rcClient.left || clip.top != m_rcClient.top || clip.right != m_rcClient.right ||
        clip.bottom != m_rcClient.bottom || clip.left != 0 || clip.top != 0 ||
        s.picture->Width() != clip.Width() || s.picture->Height() != clip.Height())
        return false;
    // Anything else the window asks for (uncovered, resized, changed without a repaint request) is
    // painted whole, as it always was.
    for (const ui::CRect& r : update)
        if (!Covered(r, s.pending))
            return false;
    if (s.layout != SweepLayout())
        return false;
    VCMemDC::Copy(target, *s.picture, 0, 0, update);
    s.pending.clear();
    return true;
}

void CEcgView::RepaintPicturePart(const ui::CRect& rect, unsigned parts)
{
    ui::CImageSurface& picture = *m_sweep.picture;
    cairo_t* cr = picture.Cairo();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_clip(cr);
    {
        ui::CDC dc(cr);
        dc.SetClipBox(rect);
        // What a full paint starts from, then its own parts in its own order.
        dc.SetBkColor(m_sweep.background);
        dc.FillSolidRect(rect, m_sweep.background);
        DrawParts(&dc, parts);
    }
    cairo_restore(cr);
}

void CEcgView::SweepTraceRects(std::vector<ui::CRect>& rects, bool& wholeArea)
{
    const ViewSweep& s = m_sweep;
    const ViewRect& r = m_rcTraces;
    const int S = m_nSamplesPerScreen;
    if (S <= 0 || r.Width() <= 0 || r.Height() <= 0 || s.traces.size() != m_traces.size())
    {
        wholeArea = true;
        return;
    }
    const double xs = double(r.Width()) / S;
    auto X = [&](int i) { return int(std::clamp(i, 0, S - 1) * xs + 0.5) + r.left; };
    const Tserie& lead2 = *m_traces[kLeadII];
    // Beat labels sit between two beats, so a new beat moves labels far from the sweep.
    const bool beatLabels = m_bShowRMarks && m_nFeedStep > 3 && m_traces[kHeartRate]->m_nCount > 0;
    std::vector<std::pair<int, int>> spans;
    for (size_t t = 0; t < m_traces.size(); ++t)
    {
        const Tserie& trace = *m_traces[t];
        const ViewSweep::TraceMark& was = s.traces[t];
        if (trace.ResetCount() != was.resets || trace.m_nSize != was.size)
        {
            wholeArea = true;
            return;
        }
        const uint64_t added = trace.AddCount() - was.adds;
        if (added == 0)
            continue;
        if (trace.m_nSize != S || added >= uint64_t(S) || was.head < 0 || was.head >= S)
        {
            wholeArea = true;
            return;
        }
        // The slots written since: from the old head on, around the ring.
        const int a = was.head, b = a + int(added) - 1;
        std::vector<std::pair<int, int>> pieces;
        if (b < S)
            pieces.push_back({a, b});
        else
        {
            pieces.push_back({a, S - 1});
            pieces.push_back({0, b - S});
        }
        for (const auto& [p, q] : pieces)
        {
            if (int(t) == kLeadII)
                for (int i = p; i <= q && size_t(i) < s.flags.size(); ++i)
                {
                    const int before = s.flags[size_t(i)], now = lead2.Flag(i);
                    if (WritesText(before) || WritesText(now) ||
                        (beatLabels && (before == 2 || before == 3 || now == 2 || now == 3)))
                    {
                        wholeArea = true;
                        return;
                    }
                }
            // Segments from the points before, marks and lines two pixels wide, the sweep band and
            // event hatches ten pixels to the right.
            spans.push_back({X(p - 2) - 2, X(q + 1) + 12});
        }
        // The band of the newest sample before, which goes now.
        const int oldNewest = was.head == 0 ? S - 1 : was.head - 1;
        spans.push_back({X(oldNewest) - 2, X(oldNewest) + 12});
    }

    // The large figures, when they changed.
    if (m_bLargeHeartRate)
    {
        const auto texts = LargeTexts(m_dHeartRate, m_bMonitoring, m_frameDecoder.SpeedValue());
        if (texts.first != s.largeRate || texts.second != s.largeSpeed)
        {
            ui::CDC dc(m_sweep.picture->Cairo());
            const int height = std::max(r.Height() / 5, 1);
            dc.SelectFont({height, false});
            int width = 0;
            for (const std::string* text : {&texts.first, &texts.second, &s.largeRate, &s.largeSpeed})
                width = std::max(width, dc.GetTextExtent(*text).cx);
            // Glyphs may reach past their advance.
            spans.push_back({r.left, r.left + 10 + width + height / 2});
        }
    }

    for (const auto& [x0, x1] : Join(spans, 16))
    {
        const int left = std::max(x0, r.left), right = std::min(x1, r.right + 1);
        if (right > left)
            rects.push_back({left, r.top, right, r.bottom + 1});
    }
}

void CEcgView::RepaintChanged()
{
    ViewSweep& s = m_sweep;
    const bool live = !m_bEcgOpen && !m_bOverview && !m_bHeartRateView;
    if (!live || s.repaintAll || !s.picture || !s.picture->IsValid() || m_rcClient.left != 0 ||
        m_rcClient.top != 0 || s.picture->Width() != m_rcClient.Width() ||
        s.picture->Height() != m_rcClient.Height() || s.layout != SweepLayout())
    {
        Invalidate(true);
        return;
    }
    ui::CImageSurface& picture = *s.picture;
    const int width = picture.Width(), height = picture.Height();

    std::vector<ui::CRect> changed;
    bool wholeArea = false;
    SweepTraceRects(changed, wholeArea);
    if (wholeArea)
        changed = {{m_rcTraces.left, m_rcTraces.top, m_rcTraces.right + 1, m_rcTraces.bottom + 1}};
    for (ui::CRect& r : changed)
    {
        r = Clamp(r, width, height);
        if (r.Width() > 0 && r.Height() > 0)
            RepaintPicturePart(r, kPartTraces);
    }

    // The status fields and the bottom line are drawn again; only the columns that came out
    // different go to the window.
    for (const auto& [part, area] :
         {std::pair<unsigned, ViewRect>{kPartHeader, m_layout.header}, {kPartStrip, m_layout.strip}})
    {
        const ui::CRect r = Clamp({area.left, area.top, area.right, area.bottom}, width, height);
        if (r.Width() <= 0 || r.Height() <= 0)
            continue;
        Snapshot(picture, r, s.before);
        RepaintPicturePart(r, part);
        for (const auto& [x0, x1] : ChangedColumns(picture, r, s.before))
            changed.push_back({x0, r.top, x1, r.bottom});
    }
    RememberSweepTraces();

    // A window that does not paint (minimised, covered) would collect rectangles without end;
    // past a few ticks' worth the next paint is a whole one.
    if (s.pending.size() + changed.size() > kMaxPending)
    {
        Invalidate(true);
        return;
    }
    bool any = false;
    for (const ui::CRect& r : changed)
    {
        if (r.Width() <= 0 || r.Height() <= 0)
            continue;
        s.pending.push_back(r);
        InvalidateWindowRect(r.left, r.top, r.right, r.bottom);
        any = true;
    }
    if (any)
        ++m_nInvalidates;
}
