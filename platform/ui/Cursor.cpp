// The cursor state and its backend.
#include "platform/ui/Cursor.h"

namespace ui
{

namespace
{

CursorBackend* g_backend = nullptr;
Cursor g_shape = Cursor::Arrow;
int g_busyDepth = 0;

} // namespace

void SetCursorBackend(CursorBackend* backend)
{
    g_backend = backend;
}

void SetCursor(Cursor shape)
{
    // Every paint asks for the arrow; the backend hears only of changes.
    if (shape == g_shape)
        return;
    g_shape = shape;
    if (g_backend)
        g_backend->Show(shape);
}

Cursor CurrentCursor()
{
    return g_busyDepth > 0 ? Cursor::Wait : g_shape;
}

void PointerMoved()
{
    if (g_shape != Cursor::Arrow)
        SetCursor(Cursor::Arrow);
}

void BeginWaitCursor()
{
    if (g_busyDepth++ == 0 && g_backend)
        g_backend->Busy(true);
}

void EndWaitCursor()
{
    if (g_busyDepth == 0)
        return;
    if (--g_busyDepth == 0 && g_backend)
        g_backend->Busy(false);
}

bool IsBusy()
{
    return g_busyDepth > 0;
}

} // namespace ui
