// The mouse cursor: a shape set until the pointer next moves over a window, and a busy state for long
// work that holds the wait cursor until the work ends. Routed to a backend: wx in the program, a
// recording backend in tests.
#pragma once

#include <vector>

namespace ui
{

enum class Cursor
{
    Arrow,
    Wait,
    Cross,
};

class CursorBackend
{
public:
    virtual ~CursorBackend() = default;
    // Shows the shape over the program's windows.
    virtual void Show(Cursor shape) = 0;
    // The busy state begins (depth 0 -> 1) or ends (1 -> 0); while it lasts the wait cursor shows.
    virtual void Busy(bool on) = 0;
};

// The backend in force; nullptr restores the default, which keeps the state and shows nothing.
void SetCursorBackend(CursorBackend* backend);

// Shows a shape at once (the backend hears only of a change); it stays until the next SetCursor or until the
// pointer moves (PointerMoved).
void SetCursor(Cursor shape);
// The shape shown now: the wait cursor while busy, else the last one set.
Cursor CurrentCursor();
// The pointer moved over a window of the program: a shape set by SetCursor gives way to the arrow,
// as a window's own cursor comes back; the busy state is not affected.
void PointerMoved();

// Busy state, nestable: the wait cursor shows from the first Begin to the last End.
void BeginWaitCursor();
void EndWaitCursor();
bool IsBusy();

// The wait cursor for the life of a scope, also when the scope ends by an exception.
class CWaitCursor
{
public:
    CWaitCursor() { BeginWaitCursor(); }
    ~CWaitCursor() { EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// Test backend: keeps every shape shown and every change of the busy state.
class ScriptedCursors : public CursorBackend
{
public:
    void Show(Cursor shape) override { shown.push_back(shape); }
    void Busy(bool on) override { busy.push_back(on); }

    std::vector<Cursor> shown;
    std::vector<bool> busy;
};

} // namespace ui
