// ECG Options (dialog 219): the device's COM port, its serial number, the recording time and the
// telemedicine account.
#pragma once

#include "platform/ui/Dialog.h"

#include <string>

class CDlgMirovantaOptions : public ui::CDialog
{
public:
    explicit CDlgMirovantaOptions(const ui::DialogResource& resource);

    bool OnInitDialog() override;
    void OnOK() override;
    // The up arrow's step is -1: the port moves against it and wraps within 1..255.
    void OnDeltaposPort(int delta);

    int m_nComPort = 1;
    std::string m_strSerialNumber;
    std::string m_strUser;
    std::string m_strPassword;
    int m_nRecordingTime = 0; // 0 "30 sec", 1 "1 min"
    bool m_bSerialCommunication = false;

private:
    void ShowPort();
};
