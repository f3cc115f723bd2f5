// The About box: version, the installation's texts about product, firm and service, and a link.
#pragma once

#include "platform/ui/Dialog.h"

#include <string>

class CAboutDlg : public ui::CDialog
{
public:
    CAboutDlg();

    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnLinkClicked();

    // The installation's texts, section "About" of the settings.
    static std::string ProductText();
    static std::string FirmText();
    static std::string ServiceText();
    static std::string LinkText();
    static std::string LinkTarget();
};
