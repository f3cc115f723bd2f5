// The wait cursor while a display command works, the arrow once it is done.
#pragma once

#include "platform/ui/Cursor.h"

class CShownWaitCursor
{
public:
    CShownWaitCursor() { ui::SetCursor(ui::Cursor::Wait); }
    ~CShownWaitCursor() { ui::SetCursor(ui::Cursor::Arrow); }
    CShownWaitCursor(const CShownWaitCursor&) = delete;
    CShownWaitCursor& operator=(const CShownWaitCursor&) = delete;
};
