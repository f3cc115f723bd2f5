// Key and left-button releases over the view: nothing beyond the window system's default handling.
#include "view/EcgView.h"

void CEcgView::OnKeyUp(unsigned, unsigned, unsigned) {}

void CEcgView::OnLButtonUp(int, int) {}
