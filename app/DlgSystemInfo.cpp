// The System Info box's data exchange.
#include "app/DlgSystemInfo.h"

#include "res/Resource.h"

CDlgSystemInfo::CDlgSystemInfo() : ui::CDialog(*res::FindDialog(res::IDD_SYSTEM_INFO)) {}

void CDlgSystemInfo::DoDataExchange(ui::CDataExchange* pDX)
{
    ui::DDX_Text(pDX, res::IDC_SERIAL_NUMBER, m_strSerialNumber);
    ui::DDX_Text(pDX, res::IDC_FIRMWARE, m_strFirmwareVersion);
    ui::DDX_Text(pDX, res::IDC_BATTERY, m_strBatteryVoltage);
}
