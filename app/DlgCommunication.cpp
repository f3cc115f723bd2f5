// Communication dialogs.
#include "app/DlgCommunication.h"

#include "res/Resource.h"
#include "res/SettingsDialogs.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// Moves communication settings between public members and the controls of three dialogs. The
// caller fills the members first, OnInitDialog shows them, and OnOK reads the controls back before
// it ends the dialog. List selections count from 0, while gain is kept from 1, so it is shifted on
// the way in and out.
constexpr int kNetworkControls[] = {res::IDC_SERVER_IP, res::IDC_BASE_PORT};

// Expects a gain of 1 to 4, shown as entries 0 to 3, and a convergence of 0 for SLOW or 1 for
// FAST. The entry order is therefore the meaning of the stored number.
void FillGainAndConvergence(ui::CDialog& d, int gain, int convergence)
{
    for (const char* g : {"1", "2", "3", "4"})
        d.AddComboString(res::IDC_GAIN, g);
    d.SetCurSel(res::IDC_GAIN, gain - 1);
    d.AddComboString(res::IDC_CONVERGENCE, "SLOW");
    d.AddComboString(res::IDC_CONVERGENCE, "FAST");
    d.SetCurSel(res::IDC_CONVERGENCE, convergence);
}

} // namespace

// Rewriting the number also drops leading zeros and trailing text: "0104x" becomes "104".
std::string PortText(const std::string& text)
{
    return std::to_string(std::atoi(text.c_str()));
}

// The handlers only switch which fields are usable; the mode itself is read from the radio buttons
// in OnOK.
CDlgGeneralOptions::CDlgGeneralOptions(const ui::DialogResource& resource) : ui::CDialog(resource)
{
    OnCommand(res::IDC_MODE_SERIAL, [this] { EnableNetwork(false); });
    OnCommand(res::IDC_MODE_NETWORK, [this] { EnableNetwork(true); });
}

void CDlgGeneralOptions::EnableNetwork(bool enable)
{
    for (int id : kNetworkControls)
        EnableDlgItem(id, enable);
    for (int i = 0; i < 7; ++i)
        EnableDlgItem(res::DeviceLabelId(i), enable);
}

bool CDlgGeneralOptions::OnInitDialog()
{
    AddComboString(res::IDC_LANGUAGE, "English");
    SetCurSel(res::IDC_LANGUAGE, m_nLanguage);
    AddComboString(res::IDC_POWER_FREQUENCY, "50 Hz");
    AddComboString(res::IDC_POWER_FREQUENCY, "60 Hz");
    SetCurSel(res::IDC_POWER_FREQUENCY, m_nPowerFrequency);
    SetDlgItemText(res::IDC_SERVER_IP, m_strServerIP);
    SetDlgItemText(res::IDC_BASE_PORT, m_strServerPort);
    for (int i = 0; i < 7; ++i)
        SetDlgItemText(res::DeviceLabelId(i), m_strLabel[i]);
    CheckRadioButton(res::IDC_MODE_SERIAL, res::IDC_MODE_NETWORK,
                     m_nComMode == 1 ? res::IDC_MODE_NETWORK : res::IDC_MODE_SERIAL);
    // Whatever the caller passed is replaced by 1, and the box is checked and locked, so OnOK
    // reads 1 back.
    m_nRetrieveConfig = 1;
    CheckDlgButton(res::IDC_RETRIEVE_CONFIG, 1);
    EnableDlgItem(res::IDC_RETRIEVE_CONFIG, false);
    CheckDlgButton(res::IDC_MOBILE_SERVICE, m_nMobileService == 1 ? 1 : 0);
    // Run after the fields are filled, so the enabled state matches the mode shown before the
    // first click.
    EnableNetwork(m_nComMode == 1);
    return true;
}

void CDlgGeneralOptions::OnOK()
{
    m_strServerIP = GetDlgItemText(res::IDC_SERVER_IP, 19);
    m_strServerPort = PortText(GetDlgItemText(res::IDC_BASE_PORT, 19));
    for (int i = 0; i < 7; ++i)
    {
        m_strLabel[i] = GetDlgItemText(res::DeviceLabelId(i), 49);
        // Labels are stored without blanks: "Room 1" becomes "Room_1" and appears that way when
        // the dialog is next filled from the member. CDlgSystemOptions leaves blanks alone.
        std::replace(m_strLabel[i].begin(), m_strLabel[i].end(), ' ', '_');
    }
    // The list positions are stored as they are, so 0 means 50 Hz and 1 means 60 Hz. Reordering
    // the entries would change the meaning of stored settings.
    m_nLanguage = GetCurSel(res::IDC_LANGUAGE);
    m_nPowerFrequency = GetCurSel(res::IDC_POWER_FREQUENCY);
    m_nRetrieveConfig = IsDlgButtonChecked(res::IDC_RETRIEVE_CONFIG) ? 1 : 0;
    m_nMobileService = IsDlgButtonChecked(res::IDC_MOBILE_SERVICE) ? 1 : 0;
    m_nComMode = IsDlgButtonChecked(res::IDC_MODE_NETWORK) ? 1 : 0;
    EndDialog(ui::IDOK);
}

bool CDlgSystemOptions::OnInitDialog()
{
    FillGainAndConvergence(*this, m_nGain, m_nConvergence);
    SetDlgItemText(res::IDC_SERVER_IP, m_strServerIP);
    SetDlgItemText(res::IDC_BASE_PORT, m_strServerPort);
    for (int i = 0; i < 7; ++i)
        SetDlgItemText(res::DeviceLabelId(i), m_strLabel[i]);
    // The device buttons use every second id: device 3 is IDC_DEVICE_RADIO1 + 6, and device 6 ends
    // the range at + 12. The clamp keeps an out-of-range device from selecting an id outside the
    // group.
    CheckRadioButton(res::IDC_DEVICE_RADIO1, res::IDC_DEVICE_RADIO1 + 12,
                     res::IDC_DEVICE_RADIO1 + 2 * std::clamp(m_nDevice, 0, 6));
    // Server, port and labels are for display here; OnOK still reads them back, with the port
    // normalised by PortText.
    EnableDlgItem(res::IDC_SERVER_IP, false);
    EnableDlgItem(res::IDC_BASE_PORT, false);
    for (int i = 0; i < 7; ++i)
        EnableDlgItem(res::DeviceLabelId(i), false);
    return true;
}

void CDlgSystemOptions::OnOK()
{
    m_strServerIP = GetDlgItemText(res::IDC_SERVER_IP, 19);
    m_strServerPort = PortText(GetDlgItemText(res::IDC_BASE_PORT, 19));
    for (int i = 0; i < 7; ++i)
        m_strLabel[i] = GetDlgItemText(res::DeviceLabelId(i), 49);
    // If no button is checked, m_nDevice keeps its former value.
    for (int i = 0; i < 7; ++i)
        if (IsDlgButtonChecked(res::IDC_DEVICE_RADIO1 + 2 * i))
            m_nDevice = i;
    m_nConvergence = GetCurSel(res::IDC_CONVERGENCE);
    m_nGain = GetCurSel(res::IDC_GAIN) + 1;
    EndDialog(ui::IDOK);
}

CDlgSerialSystemOptions::CDlgSerialSystemOptions(const ui::DialogResource& resource) : ui::CDialog(resource)
{
    OnSpinDelta(res::IDC_COM_SPIN, [this](int delta) { OnDeltaposPort(delta); });
}

bool CDlgSerialSystemOptions::OnInitDialog()
{
    SetDlgItemText(res::IDC_COM_PORT, "COM " + std::to_string(m_nComPort));
    FillGainAndConvergence(*this, m_nGain, m_nConvergence);
    SetDlgItemText(res::IDC_SERIAL_DEVICE_LABEL, m_strDeviceLabel);
    // The serial number field is hidden and locked, while the port controls below are shown and
    // enabled; this sets the dialog up for a COM port.
    EnableDlgItem(res::IDC_OPTIONS_SERIAL_NUMBER, false);
    ShowDlgItem(res::IDC_OPTIONS_SERIAL_NUMBER, false);
    for (int id : {res::IDC_COM_PORT, res::IDC_COM_SPIN})
    {
        ShowDlgItem(id, true);
        EnableDlgItem(id, true);
    }
    ShowDlgItem(res::IDC_LABEL_SERIAL_COMMUNICATION2, true);
    ShowDlgItem(res::IDC_LABEL_BLUETOOTH, false);
    return true;
}

// A negative delta raises the port. Stepping past an end wraps to the other: 1 with delta 1 gives
// 255, and 255 with delta -1 gives 1. A larger step does not carry its remainder over, so 3 with
// delta 5 also gives 255.
void CDlgSerialSystemOptions::OnDeltaposPort(int delta)
{
    m_nComPort -= delta;
    if (m_nComPort < 1)
        m_nComPort = 255;
    else if (m_nComPort > 255)
        m_nComPort = 1;
    SetDlgItemText(res::IDC_COM_PORT, "COM " + std::to_string(m_nComPort));
}

// The port is not read here because OnDeltaposPort has already kept m_nComPort up to date.
void CDlgSerialSystemOptions::OnOK()
{
    m_strDeviceLabel = GetDlgItemText(res::IDC_SERIAL_DEVICE_LABEL, 49);
    m_nConvergence = GetCurSel(res::IDC_CONVERGENCE);
    m_nGain = GetCurSel(res::IDC_GAIN) + 1;
    m_strSecondText = GetDlgItemText(res::IDC_OPTIONS_SERIAL_NUMBER, 49);
    EndDialog(ui::IDOK);
}
