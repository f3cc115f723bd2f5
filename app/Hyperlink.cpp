// The link static of the About box.
#include "app/Hyperlink.h"

// Marks a static text as a link and lets the pointer switch its underline, until the restore call
// takes the marks and the hover handler away again. Both calls must name the same control id.
bool MakeStaticHyperlinkById(ui::CDialog& dialog, int id)
{
    ui::ControlState* c = dialog.Control(id);
    if (!c || c->res->kind != ui::ControlKind::Static)
        return false;
    c->link = true;
    c->underlined = false;
    dialog.OnHover(id,
                   [&dialog, id](bool inside)
                   {
                       // Looked up anew on each hover change, so no control pointer is kept
                       // between events; the dialog itself is held by reference and must outlive
                       // the handler.
                       if (ui::ControlState* s = dialog.Control(id))
                           s->underlined = inside;
                   });
    dialog.Touch();
    return true;
}

void RestoreStaticHyperlink(ui::CDialog& dialog, int id)
{
    if (ui::ControlState* c = dialog.Control(id))
    {
        c->underlined = false;
        c->link = false;
    }
    dialog.OnHover(id, nullptr);
}
