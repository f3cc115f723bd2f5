// Dicom Settings (dialog 197): the nine texts of the DICOM network clients and the DICOM export.
#pragma once

#include "platform/ui/Dialog.h"

#include <string>

class CDicomSettings : public ui::CDialog
{
public:
    explicit CDicomSettings(const ui::DialogResource& resource) : ui::CDialog(resource) {}

    bool OnInitDialog() override;
    // Takes the texts back (hosts up to 253 characters, the others up to 49, ports re-formatted);
    // an AE title that is no valid AE title (longer than 16 characters, empty or only blanks, a
    // backslash or a control character) keeps the dialog open with a message.
    void OnOK() override;

    std::string m_strAESCU, m_strAESCP, m_strPacsServer, m_strPacsServerPort, m_strWLAESCP,
        m_strWorklistServer, m_strWorklistServerPort, m_strLocalMoveScuPort, m_strInstitutionName;
};
