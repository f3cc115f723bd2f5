// File dialogs shown with the desktop's own chooser (wxFileDialog).
#pragma once

#include "platform/ui/FileDialog.h"

#include <string>

class wxFileDialog;

namespace uiwx
{

class WxFileDialogBackend : public ui::FileDialogBackend
{
public:
    ui::FileDialogAnswer Show(const ui::FileDialogRequest& request) override;

    // The chooser on screen, for the probe; nullptr when none is shown.
    static wxFileDialog* Current();
    // The probe's answer to the chooser on screen: the path is chosen and the dialog closed with OK.
    static bool AcceptCurrent(const std::string& path);
};

} // namespace uiwx
