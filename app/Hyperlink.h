// Turns a dialog's static text into a link: dark blue, hand cursor, underlined while the pointer is on it.
#pragma once

#include "platform/ui/Dialog.h"

// The link colour, red 0, green 0, blue 192.
inline constexpr uint32_t kHyperlinkColour = 0xFF0000C0;

// True when the control is a static of the running dialog; clicks on it then reach the dialog.
bool MakeStaticHyperlinkById(ui::CDialog& dialog, int id);
// The dialog closes: the plain font comes back.
void RestoreStaticHyperlink(ui::CDialog& dialog, int id);
