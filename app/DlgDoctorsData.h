// The practice's address (dialog 198): five lines, read and written as "Doctor Data Line 1".."5".
#pragma once

#include "platform/ui/Dialog.h"

class CDlgDoctorsData : public ui::CDialog
{
public:
    explicit CDlgDoctorsData(const ui::DialogResource& resource) : ui::CDialog(resource) {}

    bool OnInitDialog() override;
    // Writes the five lines, empty ones too; a line that cannot be written is reported.
    void OnOK() override;

    bool m_bInitialised = false;
};
