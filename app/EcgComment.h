// The comment dialog: one multi-line comment, read back on OK.
#pragma once

#include "platform/ui/Dialog.h"

#include <string>

class cEcgComment : public ui::CDialog
{
public:
    cEcgComment();

    bool OnInitDialog() override;
    void OnOK() override;

    std::string m_strComment;
};
