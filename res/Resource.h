// Resource and command ids of the program: menus, toolbar, bitmaps, dialogs and their controls.
#pragma once

#include "platform/ui/CommandIds.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Resources.h"

namespace res
{

enum : int
{
    IDR_ECGTYPE = 1,
    IDD_SYSTEM_INFO = 131,
    IDD_ANALYSIS = 174,
    IDD_HEART_RANGE = 178,
    IDD_EDIT_TEMPLATE = 181,
    IDR_TEMPLATE_MENU = 183,
    IDR_MAINFRAME = 184,
    IDD_COMMENT = 195,
    IDD_RHYTHM = 196,
    IDD_HR_ZONES = 217,
    IDD_ABOUTBOX = 218,
    IDR_TOOLBAR = 225,
    IDB_TOOLBAR = 235,
    IDB_TOOLBAR_DISABLED = 236,
    IDI_ABOUT = 250,
    IDD_OPEN = 160,
    IDD_PATIENT = 221,
    IDD_IMPORT_ECG = 161,
    IDD_IMPORT = 162,
    IDD_IMPORT_FILTER = 176,
};

// Commands of the menus and toolbars (the framework's own ids are in platform/ui/CommandIds.h).
enum : unsigned
{
    ID_FEED_INCREASE = 32803,
    ID_FEED_DECREASE = 32804,
    ID_GAIN_DECREASE = 32805,
    ID_GAIN_INCREASE = 32806,
    ID_MONITOR_ECG = 32773,
    ID_RECORD_ECG = 32776,
    ID_LEAD_SINGLE = 32785,
    ID_LEAD_EINTHOVEN = 32786,
    ID_LEAD_GOLDBERGER = 32790,
    ID_ARTIFACT_FILTER = 32816,
    ID_SYSTEM_INFO = 32817,
    ID_ECG_OPTIONS = 32820,
    ID_SELECT_PATIENT = 32843,
    ID_IMPORT_ECG = 32857,
    ID_EXPORT_ECG = 32859,
    ID_GRID = 32862,
    ID_ACOUSTIC_BEAT = 32874,
    ID_MULTI_VIEW = 32883,
    ID_SYSTEM_SETTINGS = 32885,
    ID_SEND_DICOM = 32899,
    ID_DICOM_SETTINGS = 32903,
    ID_UPLOAD_NOW = 32935,
    ID_UPLOAD_LATER = 32936,
    ID_CHECK_UPDATES = 32941,
    ID_SAVE_PDF = 32942,
};

// Commands of the ECG view that menu 184 does not offer; they are handled when issued.
enum : unsigned
{
    IDC_OVERVIEW_LEAD = 103,
    IDC_VIEW_CONTROL_104 = 104,
    ID_LEAD_GOLDBERGER_I = 32788,
    ID_FILTER_50HZ = 32814,
    ID_FILTER_60HZ = 32815,
    ID_NO_ACTION = 32841,
    ID_COLOR_SCHEME = 32850,
    ID_PLAY_BACKWARD = 32853,
    ID_PLAY_FORWARD = 32854,
    ID_OVERVIEW = 32865,
    ID_PRINT_SCREEN = 32866,
    ID_CUT_SAVE = 32869,
    ID_START_ANALYSIS = 32871,
    ID_SHOW_R_MARKS = 32872,
    ID_HEART_RATE_RANGE = 32876,
    ID_FOETUS_ECG = 32880,
    ID_HEART_RATE_VIEW = 32882,
    ID_LARGE_HEART_RATE = 32884,
    ID_SHOW_COMMENTS = 32897,
    ID_DICOM_TEST_LOAD = 32900,
    ID_WORKLIST_QUERY = 32905,
    ID_SHOW_GPS = 32906,
    ID_ADDRESS_DATA = 32907,
    ID_RECALCULATE_RR = 32908,
    ID_HR_OVER_SPEED = 32925,
    ID_HISTOGRAM = 32926,
    ID_HR_ZONES = 32927,
};

// Controls of the dialogs.
enum : int
{
    IDC_LINK = 1000,
    IDC_SERIAL_NUMBER = 1001,
    IDC_BATTERY = 1002,
    IDC_FIRMWARE = 1003,
    // Heart Rate Range.
    IDC_HR_UPPER = 1035,
    IDC_HR_CHECK_UPPER = 1059,
    IDC_HR_SPIN_LOWER = 1061,
    IDC_HR_SPIN_UPPER = 1062,
    IDC_HR_LOWER = 1063,
    IDC_HR_CHECK_LOWER = 1070,
    IDC_COMMENT = 1102,
    // Heart Rate Zones.
    IDC_SPIN_HR_AVERAGING = 1107,
    IDC_SPIN_SPEED_AVERAGING = 1108,
    IDC_HR_AVERAGING = 1138,
    IDC_HR_ZONE3 = 1139,
    IDC_HR_ZONE4 = 1140,
    IDC_HR_ZONE1 = 1142,
    IDC_HR_ZONE2 = 1143,
    IDC_SPEED_AVERAGING = 1145,
    IDC_VERSION = 1154,
    // ECG Analysis (174); its hidden Charting group uses 1107, 1108, 1138 and 1145 as above.
    IDC_SPIN_MAX_DEVIATION = 1033,
    IDC_RR_ANALYSIS_EQUINE = 1039,
    IDC_CLASSIFICATION = 1040,
    IDC_CALCULATE_FECG = 1041,
    IDC_MAX_DEVIATION = 1065,
    IDC_DETECT_NEGATIVE = 1070,
    IDC_EINTHOVEN_I = 1097,
    IDC_EINTHOVEN_II = 1098,
    IDC_EINTHOVEN_III = 1099,
    IDC_SPIN_BLANKING_TIME = 1103,
    IDC_BLANKING_TIME = 1104,
    IDC_SPIN_DETECTION_LIMIT = 1109,
    IDC_DETECTION_LIMIT = 1110,
    IDC_COUPLET_LIMIT = 1144,
    // Edit Template (181), in the order of its radio group.
    IDC_TEMPLATE_NORMAL = 1085,
    IDC_TEMPLATE_VENTRICULAR = 1071,
    IDC_TEMPLATE_ATRIAL = 1086,
    IDC_TEMPLATE_ESCAPE = 1130,
    IDC_TEMPLATE_FUSION = 1131,
    IDC_TEMPLATE_UNCLASSIFIED = 1087,
    // Interval Analysis Options (196).
    IDC_SPIN_MAX_PAUSE = 1033,
    IDC_RHYTHM_PAUSES = 1068,
    IDC_RHYTHM_TACHYCARDIA = 1070,
    IDC_MAX_PAUSE = 1105,
    IDC_MAX_HEART_RATE = 1106,
    IDC_SPIN_MAX_HEART_RATE = 1108,
    // The About box's texts that the installation sets.
    IDC_ABOUT_PRODUCT = 1201,
    IDC_ABOUT_FIRM = 1202,
    IDC_ABOUT_SERVICE = 1203,
    // Select & Manage Patient and Open & Manage ECG.
    IDC_PATIENT_LIST = 1006,
    IDC_NEW_PATIENT_NAME = 1007,
    IDC_OWNER_FIRSTNAME = 1012,
    IDC_OWNER_LASTNAME = 1013,
    IDC_PATIENT_SAVE = 1020,
    IDC_LOAD_WORKLIST = 1021,
    IDC_PATIENT_NEW = 1023,
    IDC_QUERY_PACS = 1024,
    IDC_ECG_LIST = 1027,
    IDC_DELETE = 1029,
    IDC_SHOW_ALL_PATIENTS = 1035,
    IDC_SHOW_ACTIVE_PATIENT = 1126,
    IDC_SHOW_WORKLIST = 1127,
    IDC_SHOW_PACS_LIST = 1128,
    IDC_PATIENT_DCMPID = 1134,
    IDC_PATIENT_ID_FILTER = 1137,
    // Import ECG (162), Import ECG: Select patient (161), Import Filter (176).
    IDC_IMPORT_DATE = 1030,
    IDC_IMPORT_TIME = 1031,
    IDC_IMPORT_PATIENT = 1047,
    IDC_IMPORT_PATIENT_LIST = 1053,
    IDC_IMPORT_NEW_PATIENT = 1051,
    IDC_IMPORT_PNAME = 1007,
    IDC_IMPORT_SPECIES = 1055,
    IDC_IMPORT_SEX = 1056,
    IDC_IMPORT_BIRTHDATE = 1058,
    IDC_IMPORT_LASTNAME = 1013,
    IDC_IMPORT_FIRSTNAME = 1012,
    IDC_IMPORT_STREET = 1014,
    IDC_IMPORT_ZIP = 1015,
    IDC_IMPORT_CITY = 1016,
    IDC_IMPORT_COUNTRY = 1057,
    IDC_IMPORT_REMARK = 1025,
    IDC_POWER_GROUP = 1046,
    IDC_NO_FILTER = 1042,
    IDC_50HZ_FILTER = 1043,
    IDC_60HZ_FILTER = 1044,
    IDC_IMPORT_ARTEFACT = 1045,
};

const ui::MenuResource& MainMenu();
// Menu 183, "Template Information": kept by every view, shown by none.
const ui::MenuResource& TemplateMenu();
const ui::ToolBarResource& MainToolBar();
// nullptr for an id the program has no dialog of.
const ui::DialogResource* FindDialog(int id);
// The beat-analysis dialogs 174, 181 and 196; nullptr for any other id.
const ui::DialogResource* FindAnalysisDialog(int id);
// The repository's dialogs (Select & Manage Patient, Open & Manage ECG); FindDialog finds them too.
const ui::DialogResource* FindRepositoryDialog(int id);
// The import dialogs 161, 162 and 176; FindDialog finds them too.
const ui::DialogResource* FindImportDialog(int id);
// The toolbar bitmaps: one 24-pixel-wide true-colour image per button, side by side; an unknown id gives
// an empty bitmap.
ui::Bitmap LoadBitmap(int id);

} // namespace res
