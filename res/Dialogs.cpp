// Dialogs 218 (About), 131 (System Info) and 195 (Comment), in dialog units.
#include "res/Resource.h"

namespace res
{

namespace
{

using ui::ControlKind;

const ui::DialogResource kAbout{IDD_ABOUTBOX,
                                "About Mirovanta",
                                270,
                                150,
                                {
                                    {ControlKind::Icon, IDI_ABOUT, "", 10, 10, 21, 20, 0},
                                    {ControlKind::Static, IDC_VERSION, "Mirovanta\u00ae ECG App Version 6.3.0 Build: 022",
                                     40, 10, 220, 10, 0},
                                    {ControlKind::Static, IDC_ABOUT_PRODUCT, "", 40, 26, 220, 18, 0},
                                    {ControlKind::Static, IDC_ABOUT_FIRM, "", 40, 48, 220, 18, 0},
                                    {ControlKind::Static, IDC_ABOUT_SERVICE, "", 40, 70, 220, 18, 0},
                                    {ControlKind::Static, -1,
                                     "This program uses the DCMTK toolkit (OFFIS e.V.) for DICOM.", 40, 92, 220, 10,
                                     0},
                                    {ControlKind::Static, IDC_LINK, "", 40, 108, 220, 10, 0},
                                    {ControlKind::Button, ui::IDOK, "OK", 210, 128, 50, 14, ui::CS_DEFAULT},
                                }};

const ui::DialogResource kSystemInfo{
    IDD_SYSTEM_INFO,
    "System Info",
    200,
    92,
    {
        {ControlKind::Static, -1, "Serial Number", 10, 12, 70, 10, 0},
        {ControlKind::Edit, IDC_SERIAL_NUMBER, "", 85, 10, 105, 13, ui::CS_READONLY},
        {ControlKind::Static, -2, "Firmware Version", 10, 30, 70, 10, 0},
        {ControlKind::Edit, IDC_FIRMWARE, "", 85, 28, 105, 13, ui::CS_READONLY},
        {ControlKind::Static, -3, "Battery Power", 10, 48, 70, 10, 0},
        {ControlKind::Edit, IDC_BATTERY, "", 85, 46, 75, 13, ui::CS_READONLY},
        {ControlKind::Static, -4, "Volt", 165, 48, 25, 10, 0},
        {ControlKind::Button, ui::IDOK, "OK", 140, 70, 50, 14, ui::CS_DEFAULT},
    }};

const ui::DialogResource kComment{IDD_COMMENT,
                                  "Comment",
                                  220,
                                  120,
                                  {
                                      {ControlKind::Static, -1, "Insert Comment", 10, 8, 200, 10, 0},
                                      {ControlKind::Edit, IDC_COMMENT, "", 10, 20, 200, 72,
                                       ui::CS_MULTILINE | ui::CS_VSCROLL},
                                      {ControlKind::Button, ui::IDOK, "OK", 104, 98, 50, 14, ui::CS_DEFAULT},
                                      {ControlKind::Button, ui::IDCANCEL, "Cancel", 160, 98, 50, 14, 0},
                                  }};

} // namespace

const ui::DialogResource* FindDialog(int id)
{
    for (const ui::DialogResource* d : {&kAbout, &kSystemInfo, &kComment})
        if (d->id == id)
            return d;
    return nullptr;
}

} // namespace res
