// The application's ECG view.
#include "app/EcgAppView.h"

#include "app/DlgSystemInfo.h"

void CEcgAppView::ShowSystemInfo(const SystemInfoAnswers& answers)
{
    CDlgSystemInfo dlg;
    dlg.m_strSerialNumber = answers.serialNumber;
    dlg.m_strFirmwareVersion = answers.firmware;
    dlg.m_strBatteryVoltage = answers.battery;
    dlg.DoModal();
}
