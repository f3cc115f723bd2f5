// Key and button releases and pointer moves over the view: the window system's default handling only.
#include "view/EcgView.h"

void CEcgView::OnKeyUp(unsigned, unsigned, unsigned) {}

void CEcgView::OnLButtonUp(int, int) {}

void CEcgView::OnMouseUp(MouseButton button, int x, int y)
{
    if (button == MouseButton::Left)
        OnLButtonUp(x, y);
}

void CEcgView::OnMouseMove(int x, int y)
{
    ui::CView::OnMouseMove(x, y);
}
