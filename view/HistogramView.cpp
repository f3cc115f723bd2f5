// The histogram view's commands: both lead back to the ECG view.
#include "view/HistogramView.h"

#include "res/Resource.h"

CHistogramView::CHistogramView()
{
    // These replace the ECG view's own entries for the two commands.
    OnCommand(res::ID_HEART_RATE_VIEW, [this] { OnHeartRateView(); });
    OnUpdateCommand(res::ID_HEART_RATE_VIEW,
                    [](ui::CCmdUI* c)
                    {
                        c->SetCheck(1);
                        c->Enable(true);
                    });
    OnCommand(res::ID_HISTOGRAM, [this] { OnHistogram(); });
    OnUpdateCommand(res::ID_HISTOGRAM,
                    [](ui::CCmdUI* c)
                    {
                        c->Enable(true);
                        c->SetCheck(1);
                    });
}

void CHistogramView::OnHeartRateView()
{
    m_bHeartRateView = false;
    // The frame is told first: activating the ECG view closes this window and its view with it.
    FrameSetHeartRateViewMode(false);
    FrameSetEcgViewMode(true);
    AppActivateEcgView();
}

void CHistogramView::OnHistogram()
{
    AppActivateEcgView();
}

void CHistogramView::OnDraw(ui::CDC* dc)
{
    (void)GetDocument();
    // The window's background, as the framework erases it; the view itself draws nothing.
    if (dc && !dc->IsPrinting())
        dc->FillSolidRect(dc->GetClipBox(), ui::RGB(255, 255, 255));
}
