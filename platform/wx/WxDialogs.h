// Dialogs built from their descriptions as wx dialogs; the ui dialog keeps the state, wx shows it.
#pragma once

#include "platform/ui/Dialog.h"

#include <string>

namespace ui
{
class CDialog;
}

namespace uiwx
{

class WxDialogBackend : public ui::DialogBackend
{
public:
    int RunModal(ui::CDialog& dialog) override;

    // The dialog now on screen, for tests that drive the program from inside; nullptr when none.
    static ui::CDialog* Current();
    // Clicks a control of the dialog on screen as the user would; false when there is none.
    static bool ClickCurrent(int controlId);
    // Selects a row of a list (or an entry of a combo) of the dialog on screen as the user would.
    static bool SelectCurrent(int controlId, int index);
    // Clicks a column heading of a list of the dialog on screen.
    static bool ClickHeaderCurrent(int controlId, int column);
    // Types a text into an edit of the dialog on screen, replacing what it held.
    static bool TypeCurrent(int controlId, const std::string& text);
    // The dialog on screen closed as by its close box; false when there is none.
    static bool CloseCurrent();
    // A point of a control of the dialog on screen in screen pixels (negative values count from its right
    // or bottom edge); false when there is no such control.
    static bool ControlToScreen(int controlId, int& x, int& y);
    // Each text control of the dialog on screen: its rectangle, the size its text needs and whether the
    // whole text is shown; "no dialog" when there is none.
    static std::string DescribeCurrentFit();
    // Each list column of the dialog on screen beside the room its texts need.
    static std::string DescribeCurrentColumns();
};

} // namespace uiwx
