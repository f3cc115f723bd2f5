// The System Info box: the device's serial number, firmware version and battery voltage, read-only.
#pragma once

#include "platform/ui/Dialog.h"

#include <string>

class CDlgSystemInfo : public ui::CDialog
{
public:
    CDlgSystemInfo();

    void DoDataExchange(ui::CDataExchange* pDX) override;

    std::string m_strSerialNumber;
    std::string m_strFirmwareVersion;
    std::string m_strBatteryVoltage;
};
