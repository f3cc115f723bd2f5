// The view's window messages: creation and destruction, the two scroll bars and the mouse, which sets
// and deletes bookmarks, jumps out of the overview and the heart-rate view, and zooms the paper feed.
#include "view/EcgView.h"

#include "platform/ui/Cursor.h"

#include <algorithm>
#include <ctime>

namespace
{

bool Inside(const ViewRect& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A zoom leaves no measuring cursor behind (nor a cut between them).
void ForgetCursors(CEcgView& view)
{
    view.m_xCursor[0] = view.m_xCursor[1] = -100;
    view.m_yCursor[0] = view.m_yCursor[1] = -100;
    view.m_bCutEnable = false;
}

// The moment of a sample: the recording's start plus whole seconds at 500 samples per second; a start
// outside 1970..3000 counts as the year 3000.
mv::DateTime SampleTime(const mv::DateTime& recordingDate, int sample)
{
    mv::DateTime start = recordingDate;
    if (start.year < 1970 || start.year > 3000)
        start.year = 3000;
    std::tm tm = start.ToTm();
    tm.tm_sec += sample / 500;
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    return t == std::time_t(-1) ? start : mv::DateTime::FromTime(t);
}

} // namespace

int CEcgView::OnCreate()
{
    m_nPlaybackTimer = -1;
    // Placeholders until a recording is shown.
    for (ViewScrollBar* bar : {&m_hScrollBar, &m_vScrollBar})
    {
        bar->enabled = false;
        bar->minimum = 0;
        bar->maximum = 2000;
        bar->page = 2;
        bar->position = 1500;
    }
    return 0;
}

void CEcgView::OnDestroy()
{
    KillTimer(kPlaybackTimer);
    m_nPlaybackTimer = -1;
}

void CEcgView::OnHScroll(int code, int pos)
{
    ViewScrollBar& bar = m_hScrollBar;
    int position = bar.position;
    switch (code)
    {
    case SB_LINELEFT:
    case SB_PAGELEFT:
        position -= bar.page;
        break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
        position += bar.page;
        break;
    case SB_LEFT:
        position = 0;
        break;
    case SB_RIGHT:
        position = bar.maximum;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        position = pos;
        break;
    default:
        return;
    }
    if (position < 0)
    {
        position = 0;
        m_nPageOffset = 0;
    }
    if (position > bar.maximum - 1)
    {
        position = std::max(0, bar.maximum - 1);
        m_nPageOffset = 0;
    }
    bar.position = position;
    ShowPage(position, m_nPageOffset);
}

void CEcgView::OnVScroll(int code, int pos)
{
    // Stays up at the end of a scroll until the pointer moves.
    ui::SetCursor(ui::Cursor::Wait);
    ViewScrollBar& bar = m_vScrollBar;
    int position = bar.position;
    switch (code)
    {
    case SB_LINEUP:
        position -= 1;
        break;
    case SB_LINEDOWN:
        position += 1;
        break;
    case SB_PAGEUP:
        position -= bar.page;
        break;
    case SB_PAGEDOWN:
        position += bar.page;
        break;
    case SB_TOP:
        position = 0;
        break;
    case SB_BOTTOM:
        position = bar.maximum;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        position = pos;
        break;
    default:
        return;
    }
    bar.position = std::clamp(position, 0, std::max(0, bar.maximum));
    if (m_bOverview)
        ShowOverviewPage(bar.position);
    ui::SetCursor(ui::Cursor::Arrow);
}

void CEcgView::OnLButtonDblClk(int x, int y)
{
    if (!m_bEcgOpen || !Inside(m_rcTraces, x, y))
        return;
    if (m_bOverview)
    {
        ui::SetCursor(ui::Cursor::Wait);
        ShowSample(OverviewSampleAt(x, y, false));
        ui::SetCursor(ui::Cursor::Cross);
        return;
    }
    if (m_bHeartRateView)
    {
        FrameSetEcgViewMode(true);
        FrameSetHeartRateViewMode(false);
        m_nHrViewPage = GetPagePosition(false);
        LeaveHeartRateViewAt(SampleAtX(x));
        return;
    }
    m_nZoomAnchorX = x - m_rcTraces.left;
    OnIncreasePaperFeed();
    ForgetCursors(*this);
    Invalidate(true);
}

void CEcgView::LeaveHeartRateViewAt(int sample)
{
    m_bHeartRateView = false;
    SetPaperFeed(m_nFeedStep);
    SetGain(m_nGainStep);
    ShowSample(sample);
}

void CEcgView::OnRButtonDblClk(int x, int y)
{
    if (!m_bEcgOpen || !Inside(m_rcTraces, x, y))
        return;
    if (m_bOverview)
    {
        ui::SetCursor(ui::Cursor::Wait);
        ShowSample(OverviewSampleAt(x, y, false));
        ui::SetCursor(ui::Cursor::Cross);
        return;
    }
    if (m_bHeartRateView)
    {
        LeaveHeartRateViewAt(SampleAtX(x));
        return;
    }
    m_nZoomAnchorX = x - m_rcTraces.left;
    OnDecreasePaperFeed();
    ForgetCursors(*this);
    Invalidate(true);
}

void CEcgView::OnLButtonDown(int x, int /*y*/)
{
    // The overview maps no x to one sample; a click there marks nothing.
    if (!m_bEcgOpen || m_bOverview)
        return;
    Bookmark mark;
    mark.sample = SampleAtX(x);
    mark.time = SampleTime(m_ecgDate, mark.sample);
    m_reportInfo.bookmarks.push_back(mark);
    ShowPage(GetPagePosition(false), m_nPageOffset);
}

void CEcgView::OnRButtonDown(int /*x*/, int /*y*/)
{
    EmptyBookmarks();
    if (m_bEcgOpen && m_bOverview)
        ShowOverviewPage(GetOverviewPosition(false));
    else
        ShowPage(GetPagePosition(false), m_nPageOffset);
}
