// Practice/Clinic dialog.
#include "app/DlgDoctorsData.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "res/SettingsDialogs.h"

#include <string>

namespace
{

constexpr int kLines[5] = {res::IDC_DOCTOR_LINE1, res::IDC_DOCTOR_LINE2, res::IDC_DOCTOR_LINE3,
                           res::IDC_DOCTOR_LINE4, res::IDC_DOCTOR_LINE5};

std::string Entry(int i)
{
    return "Doctor Data Line " + std::to_string(i + 1);
}

} // namespace

bool CDlgDoctorsData::OnInitDialog()
{
    ui::CWinApp* app = ui::AfxGetApp();
    for (int i = 0; i < 5; ++i)
    {
        SetDlgItemText(kLines[i], app ? app->GetProfileString("Options", Entry(i), "") : "");
        EnableDlgItem(kLines[i], true);
    }
    EnableDlgItem(ui::IDOK, true);
    m_bInitialised = true;
    return true;
}

void CDlgDoctorsData::OnOK()
{
    std::string lines[5];
    for (int i = 0; i < 5; ++i)
        lines[i] = GetDlgItemText(kLines[i]);
    EndDialog(ui::IDOK);
    ui::CWinApp* app = ui::AfxGetApp();
    bool stored = app != nullptr;
    for (int i = 0; i < 5 && stored; ++i)
        stored = app->WriteProfileString("Options", Entry(i), lines[i]);
    if (!stored)
        ui::ReportSettingsNotSaved();
}
