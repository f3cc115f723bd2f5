// Dialogs built from their descriptions as wx dialogs; the ui dialog keeps the state, wx shows it.
#pragma once

#include "platform/ui/Dialog.h"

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
};

} // namespace uiwx
