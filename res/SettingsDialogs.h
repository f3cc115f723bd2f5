// Ids of the settings dialogs 219 (ECG Options), 198 (Practice/Clinic), 179 (ECG General Settings),
// 134 and 180 (the two further communication dialogs) and of their controls.
#pragma once

#include "platform/ui/Resources.h"

namespace res
{

enum : int
{
    IDD_SYSTEM_OPTIONS = 134,
    IDD_GENERAL_OPTIONS = 179,
    IDD_SERIAL_SYSTEM_OPTIONS = 180,
    IDD_DOCTORS_DATA = 198,
    IDD_MIROVANTA_OPTIONS = 219,
    IDD_DICOM_SETTINGS = 197,

    // Dicom Settings (197)
    IDC_DICOM_PACS_AE = 1111,
    IDC_DICOM_PACS_PORT = 1112,
    IDC_DICOM_PACS_HOST = 1113,
    IDC_DICOM_OWN_AE = 1114,
    IDC_DICOM_WL_PORT = 1120,
    IDC_DICOM_WL_HOST = 1124,
    IDC_DICOM_WL_AE = 1125,
    IDC_DICOM_OWN_PORT = 1129,
    IDC_DICOM_INSTITUTION = 1159,

    IDC_LANGUAGE = 1004,
    IDC_GAIN = 1005,
    IDC_POWER_FREQUENCY = 1008,
    IDC_DOCTOR_LINE5 = 1018,
    IDC_PAIRING = 1019,
    IDC_COM_SPIN = 1033,
    IDC_BASE_PORT = 1034,
    IDC_RETRIEVE_CONFIG = 1040,
    IDC_MOBILE_SERVICE = 1041,
    IDC_COM_PORT = 1066,
    IDC_SERVER_IP = 1067,
    IDC_DEVICE_RADIO1 = 1068,
    IDC_DEVICE_LABEL1 = 1069, // the labels run 1069, 1071, ... 1081
    IDC_SERIAL_COMMUNICATION = 1070,
    IDC_MODE_SERIAL = 1082,
    IDC_MODE_NETWORK = 1083,
    IDC_CONVERGENCE = 1084,
    IDC_SERIAL_DEVICE_LABEL = 1085,
    IDC_OPTIONS_SERIAL_NUMBER = 1102,
    IDC_DOCTOR_LINE1 = 1115,
    IDC_DOCTOR_LINE2 = 1116,
    IDC_DOCTOR_LINE3 = 1117,
    IDC_DOCTOR_LINE4 = 1118,
    IDC_SERVICE_USER = 1147,
    IDC_SERVICE_PASSWORD = 1149,
    IDC_RECORDING_TIME = 1151,
    IDC_LABEL_SERIAL_COMMUNICATION = 1155,
    IDC_LABEL_SERIAL_NUMBER = 1156,
    IDC_LABEL_BLUETOOTH = 1157,
    IDC_LABEL_SERIAL_COMMUNICATION2 = 1158,
};

// The id of device label i (0..6).
constexpr int DeviceLabelId(int i)
{
    return IDC_DEVICE_LABEL1 + 2 * i;
}

// nullptr for an id that is not one of these dialogs.
const ui::DialogResource* FindSettingsDialog(int id);

} // namespace res
