// Cursor shapes and the busy cursor on wxWidgets.
#include "platform/wx/WxCursor.h"

#include <wx/cursor.h>
#include <wx/utils.h>

namespace uiwx
{

void WxCursors::Show(ui::Cursor shape)
{
    switch (shape)
    {
    case ui::Cursor::Arrow:
        // The windows' own cursors again.
        wxSetCursor(wxNullCursor);
        break;
    case ui::Cursor::Wait:
        wxSetCursor(wxCursor(wxCURSOR_WAIT));
        break;
    case ui::Cursor::Cross:
        wxSetCursor(wxCursor(wxCURSOR_CROSS));
        break;
    }
}

// What wxBusyCursor does for a scope, here for the program's busy state.
void WxCursors::Busy(bool on)
{
    if (on)
        wxBeginBusyCursor();
    else if (wxIsBusy())
        wxEndBusyCursor();
}

} // namespace uiwx
