// ECG Options dialog.
#include "app/DlgMirovantaOptions.h"

#include "res/Resource.h"
#include "res/SettingsDialogs.h"

#include <string>

CDlgMirovantaOptions::CDlgMirovantaOptions(const ui::DialogResource& resource) : ui::CDialog(resource)
{
    OnSpinDelta(res::IDC_COM_SPIN, [this](int delta) { OnDeltaposPort(delta); });
}

void CDlgMirovantaOptions::ShowPort()
{
    SetDlgItemText(res::IDC_COM_PORT, "COM " + std::to_string(m_nComPort));
}

bool CDlgMirovantaOptions::OnInitDialog()
{
    ShowPort();
    SetDlgItemText(res::IDC_OPTIONS_SERIAL_NUMBER, m_strSerialNumber);
    SetDlgItemText(res::IDC_SERVICE_USER, m_strUser);
    SetDlgItemText(res::IDC_SERVICE_PASSWORD, m_strPassword);
    AddComboString(res::IDC_RECORDING_TIME, "30 sec");
    AddComboString(res::IDC_RECORDING_TIME, "1 min");
    SetCurSel(res::IDC_RECORDING_TIME, m_nRecordingTime);
    ShowDlgItem(res::IDC_SERIAL_COMMUNICATION, false);
    EnableDlgItem(res::IDC_OPTIONS_SERIAL_NUMBER, false);
    ShowDlgItem(res::IDC_OPTIONS_SERIAL_NUMBER, false);
    ShowDlgItem(res::IDC_LABEL_SERIAL_NUMBER, false);
    for (int id : {res::IDC_COM_PORT, res::IDC_COM_SPIN, res::IDC_LABEL_SERIAL_COMMUNICATION})
    {
        ShowDlgItem(id, true);
        EnableDlgItem(id, true);
    }
    return true;
}

void CDlgMirovantaOptions::OnDeltaposPort(int delta)
{
    m_nComPort -= delta;
    if (m_nComPort < 1)
        m_nComPort = 255;
    else if (m_nComPort > 255)
        m_nComPort = 1;
    ShowPort();
}

void CDlgMirovantaOptions::OnOK()
{
    m_strUser = GetDlgItemText(res::IDC_SERVICE_USER, 49);
    m_strPassword = GetDlgItemText(res::IDC_SERVICE_PASSWORD, 49);
    m_strSerialNumber = GetDlgItemText(res::IDC_OPTIONS_SERIAL_NUMBER, 49);
    m_nRecordingTime = GetCurSel(res::IDC_RECORDING_TIME);
    m_bSerialCommunication = IsDlgButtonChecked(res::IDC_SERIAL_COMMUNICATION) != 0;
    EndDialog(ui::IDOK);
}
