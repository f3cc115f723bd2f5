// The cursor on wxWidgets: wxSetCursor for a shape, the busy cursor for long work.
#pragma once

#include "platform/ui/Cursor.h"

namespace uiwx
{

class WxCursors : public ui::CursorBackend
{
public:
    void Show(ui::Cursor shape) override;
    void Busy(bool on) override;
};

} // namespace uiwx
