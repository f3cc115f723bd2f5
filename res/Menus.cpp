// Menu 184 and toolbar 225 of the main frame.
#include "res/Resource.h"

namespace res
{

namespace
{

// Builds the main menu, the template menu and the main toolbar as constant data, each made on the
// first call of its function and shared by later calls. Item and Separator make the entries inside
// the popups, while the popups themselves are written out with id 0 and a list of children. The
// toolbar repeats commands of the main menu under the same ids, so a command can be handled in one
// place whichever way it is issued.
ui::MenuItem Item(unsigned id, const char* text, bool checkable = false)
{
    // The empty braces stand for the list of children, since an entry made here is a leaf; the
    // values must keep the order of MenuItem's fields.
    return {id, text, {}, checkable};
}
ui::MenuItem Separator()
{
    // A separator is an item left at its defaults, without text or children.
    return {};
}

} // namespace

// In the texts a single & marks the access key and && prints one ampersand. What follows \t is
// just the shortcut shown beside the entry, so changing it does not change the key that works.
const ui::MenuResource& MainMenu()
{
    // A local static is built once, on the first call, so the menu is ready even if another file's
    // static initialiser asks for it. The last argument true marks entries that can carry a check
    // mark, such as the lead choices and the grid.
    static const ui::MenuResource menu{
        IDR_MAINFRAME,
        {
            {0,
             "&File",
             {Item(ID_SELECT_PATIENT, "&Select && Manage Patient...\tCtrl+P"), Separator(),
              Item(ui::ID_FILE_OPEN, "&Open && Manage ECG...\tCtrl+O"),
              Item(ID_UPLOAD_NOW, "&Upload to Quellorant"),
              Item(ID_UPLOAD_LATER, "Upload to Quellorant Later"), Item(ID_SEND_DICOM, "Send via DICOM"),
              Item(ID_SAVE_PDF, "Save As PDF"), Separator(), Item(ID_IMPORT_ECG, "&Import ECG..."),
              Item(ID_EXPORT_ECG, "&Export ECG..."), Separator(), Item(ui::ID_APP_EXIT, "E&xit")}},
            {0,
             "&ECG",
             {Item(ID_MONITOR_ECG, "&Start ECG\tCtrl+M", true),
              Item(ID_RECORD_ECG, "&Record ECG\tCtrl+R", true),
              Item(ID_ACOUSTIC_BEAT, "&Acoustic Heart Beat\tCtrl+A", true), Separator(),
              Item(ID_LEAD_SINGLE, "&Single Lead", true), Item(ID_LEAD_EINTHOVEN, "&Einthoven", true),
              Item(ID_LEAD_GOLDBERGER, "Goldberger", true), Separator(),
              Item(ID_ARTIFACT_FILTER, "Artifact &Filter", true), Separator(),
              Item(ID_GAIN_DECREASE, "&Decrease Gain"), Item(ID_GAIN_INCREASE, "&Increase Gain"),
              Item(ID_FEED_DECREASE, "&Decrease Paper Feed"),
              Item(ID_FEED_INCREASE, "&Increase Paper Feed")}},
            {0,
             "Settings",
             {Item(ID_ECG_OPTIONS, "ECG &Options..."), Item(ID_DICOM_SETTINGS, "Dicom Settings")}},
            {0, "&View", {Separator(), Item(ID_GRID, "&Grid", true)}},
            {0,
             "&Help",
             {Item(ui::ID_APP_ABOUT, "&About Mirovanta..."), Item(ID_SYSTEM_INFO, "&System Info..."),
              Item(ID_CHECK_UPDATES, "Check for Updates")}},
        }};
    return menu;
}

// The single popup has no entries; its text is what tells it from a separator, which has no
// children either.
const ui::MenuResource& TemplateMenu()
{
    static const ui::MenuResource menu{IDR_TEMPLATE_MENU, {{0, "Template Information", {}}}};
    return menu;
}

// The buttons that toggle here (start, record, heart beat and grid) are checkable in the menu too,
// and both places have to agree.
const ui::ToolBarResource& MainToolBar()
{
    // The two 24s are the button image size, and empty braces make a gap. The bitmap holds one
    // image per button side by side, so the 17 buttons need 17 * 24 = 408 pixels, and adding,
    // removing or moving a button calls for the same change in the bitmap. These texts use a
    // single & because they are not menu texts.
    static const ui::ToolBarResource toolbar{IDR_TOOLBAR,
                                             24,
                                             24,
                                             {
                                                 {ID_SELECT_PATIENT, "Select & Manage Patient"},
                                                 {ID_MONITOR_ECG, "Start ECG", true},
                                                 {},
                                                 {ID_SAVE_PDF, "Save As PDF"},
                                                 {},
                                                 {ui::ID_FILE_OPEN, "Open & Manage ECG"},
                                                 {ID_IMPORT_ECG, "Import ECG"},
                                                 {ID_EXPORT_ECG, "Export ECG"},
                                                 {},
                                                 {ID_ACOUSTIC_BEAT, "Acoustic Heart Beat", true},
                                                 {ID_GAIN_DECREASE, "Decrease Gain"},
                                                 {ID_GAIN_INCREASE, "Increase Gain"},
                                                 {ID_FEED_DECREASE, "Decrease Paper Feed"},
                                                 {ID_FEED_INCREASE, "Increase Paper Feed"},
                                                 {ID_GRID, "Grid", true},
                                                 {},
                                                 {ID_RECORD_ECG, "Record ECG", true},
                                                 {ID_UPLOAD_NOW, "Upload to Quellorant"},
                                                 {ID_UPLOAD_LATER, "Upload to Quellorant Later"},
                                                 {ID_SEND_DICOM, "Send via DICOM"},
                                                 {},
                                                 {ui::ID_APP_ABOUT, "About Mirovanta"},
                                             }};
    return toolbar;
}

} // namespace res
