// The settings dialogs through their commands, with the scripted dialog backend acting as the user.
#include "res/SettingsDialogs.h"
#include "AppViewFixture.h"
#include "app/DlgCommunication.h"
#include "platform/Profile.h"
#include "platform/UniqueFd.h"
#include "res/Resource.h"
#include "telemed/ServiceAccount.h"

#include <cerrno>

namespace fs = std::filesystem;

namespace
{

// Drives the options, practice address, system and DICOM dialogs from opening to OK or Cancel and
// checks what ends up in the settings. A test first queues a dialog script, and the text of a
// message box it expects, and then sends the command, because the script runs while the modal
// dialog is open. After that it compares the "Options" section of the profile, and in places the
// members of the view or the application. The tests on failed saves put a hook in place of the
// file sync, and take it out before the results are read.
class SettingsDialogsTest : public apptest::AppViewTest
{
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        view = Start();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests use
        // view without checking it again.
        ASSERT_NE(view, nullptr);
        // This follows Start, since app is there only from then on. The value lies in the same
        // section that the tests hand to StoreServiceCredentials.
        app->WriteProfileString("Options", "ServicePasswordKey", "Kx7pQ2zM");
    }
    // Not deleted here. The system settings command rebuilds the views, so the test for it looks
    // at app afterwards and not at this pointer.
    CEcgAppView* view = nullptr;
};

TEST_F(SettingsDialogsTest, EcgOptionsShowsTheDeviceAndStoresEverythingOnOk)
{
    // The device settings go into both the profile and the view's members, so the dialog starts
    // from the same state whichever of the two it reads.
    app->WriteProfileInt("Options", "Serial Interface", 255);
    app->WriteProfileInt("Options", "RecTimeLimit", 1);
    app->WriteProfileString("Options", "SerialNumber", "SN-1");
    view->m_nSerialInterface = 255;
    view->m_nRecTimeLimit = 1;
    view->m_strSerialNumber = "SN-1";
    ASSERT_TRUE(telemed::StoreServiceCredentials("Options", "vet", "old-pw"));
    dialogs.Expect(res::IDD_MIROVANTA_OPTIONS,
                   [](ui::CDialog& d)
                   {
                       // The checks of the starting state come before the first edit, because the
                       // steps below change the same controls.
                       EXPECT_EQ(d.GetDlgItemText(res::IDC_COM_PORT), "COM 255");
                       EXPECT_EQ(d.GetDlgItemText(res::IDC_SERVICE_USER), "vet");
                       EXPECT_EQ(d.GetDlgItemText(res::IDC_SERVICE_PASSWORD), "old-pw");
                       EXPECT_EQ(d.GetCurSel(res::IDC_RECORDING_TIME), 1);
                       EXPECT_FALSE(d.IsDlgItemVisible(res::IDC_SERIAL_COMMUNICATION));
                       EXPECT_FALSE(d.IsDlgItemVisible(res::IDC_OPTIONS_SERIAL_NUMBER));
                       EXPECT_FALSE(d.IsDlgItemVisible(res::IDC_LABEL_SERIAL_NUMBER));
                       EXPECT_FALSE(d.IsDlgItemVisible(res::IDC_PAIRING));
                       d.Spin(res::IDC_COM_SPIN, -1); // up: 255 wraps to 1
                       EXPECT_EQ(d.GetDlgItemText(res::IDC_COM_PORT), "COM 1");
                       d.Spin(res::IDC_COM_SPIN, 1); // down: 1 wraps to 255
                       // The second step down is an ordinary one, 255 to 254, and 254 is the port
                       // expected in the profile after OK.
                       d.Spin(res::IDC_COM_SPIN, 1);
                       EXPECT_EQ(d.GetDlgItemText(res::IDC_COM_PORT), "COM 254");
                       d.Type(res::IDC_SERVICE_USER, "clinic-7");
                       // 21 characters is the longest password taken here; the next test types 22
                       // and is refused.
                       d.Type(res::IDC_SERVICE_PASSWORD, std::string(21, 'p'));
                       d.Select(res::IDC_RECORDING_TIME, 0);
                       d.Click(ui::IDOK);
                   });
    ASSERT_TRUE(Command(res::ID_ECG_OPTIONS));
    EXPECT_EQ(app->GetProfileInt("Options", "Serial Interface", 0), 254);
    // The fallback -1 differs from the expected 0, so a missing key fails here instead of passing
    // as a stored 0. The SerialMode check below works the same way.
    EXPECT_EQ(app->GetProfileInt("Options", "RecTimeLimit", -1), 0);
    // The serial number field is hidden in this dialog, yet OK must leave the stored number as it
    // was.
    EXPECT_EQ(app->GetProfileString("Options", "SerialNumber", ""), "SN-1");
    EXPECT_EQ(app->GetProfileString("Options", "QLRUser", ""), "clinic-7");
    EXPECT_EQ(app->GetProfileInt("Options", "SerialMode", -1), 0);
    telemed::ServiceAccount account;
    // The password is read back through the counterpart of StoreServiceCredentials, so the check
    // does not depend on the form it is stored in.
    telemed::ReadServiceCredentials("Options", account);
    EXPECT_EQ(account.password, std::string(21, 'p'));
    // OK has to carry the new user into the properties file in the data folder too, on a line that
    // ends with CR LF.
    EXPECT_NE(
        mvtest::ReadFile(fs::path(view->m_strDataFolder) / "corvane.properties").find("QLRUser=clinic-7\r\n"),
        std::string::npos);
}

TEST_F(SettingsDialogsTest, EcgOptionsRefusesALongPasswordAndCancelChangesNothing)
{
    ASSERT_TRUE(telemed::StoreServiceCredentials("Options", "vet", "kept"));
    dialogs.Expect(res::IDD_MIROVANTA_OPTIONS,
                   [](ui::CDialog& d)
                   {
                       // One character over the accepted 21.
                       d.Type(res::IDC_SERVICE_PASSWORD, std::string(22, 'p'));
                       d.Click(ui::IDOK);
                   });
    boxes.Expect("Password to long !");
    ASSERT_TRUE(Command(res::ID_ECG_OPTIONS));
    telemed::ServiceAccount account;
    telemed::ReadServiceCredentials("Options", account);
    // The refused OK must leave the earlier password in place, neither cut to 21 characters nor
    // emptied.
    EXPECT_EQ(account.password, "kept");

    dialogs.Expect(res::IDD_MIROVANTA_OPTIONS,
                   [](ui::CDialog& d)
                   {
                       d.Type(res::IDC_SERVICE_USER, "someone");
                       d.Spin(res::IDC_COM_SPIN, -1);
                       d.Click(ui::IDCANCEL);
                   });
    // Read after the refused OK and before the second dialog, so a difference later can come only
    // from the cancelled one.
    int port = view->m_nSerialInterface;
    ASSERT_TRUE(Command(res::ID_ECG_OPTIONS));
    EXPECT_EQ(app->GetProfileString("Options", "QLRUser", ""), "vet");
    EXPECT_EQ(view->m_nSerialInterface, port);
}

// Makes saving fail at one chosen value. It counts the syncs of a single profile write, then lets
// the dialog store a set number of whole values before each further sync fails as on a full disk.
// This relies on every value costing the same number of syncs.
TEST_F(SettingsDialogsTest, EcgOptionsTellsWhenTheAccountCannotBeSaved)
{
    ASSERT_TRUE(telemed::StoreServiceCredentials("Options", "vet", "old-pw"));
    // How many syncs one stored value takes, so a failure can be put on one chosen value.
    int syncs = 0;
    mv::SetFsyncHook(
        [&syncs](int)
        {
            ++syncs;
            return 0;
        });
    app->WriteProfileInt("Options", "Calibration", 1);
    // Taken out so that the writes of the cases below are not counted, and because the hook refers
    // to a local variable.
    mv::SetFsyncHook({});
    const int perValue = syncs;
    // With 0 syncs per value, both cases would get an allowance of 0 and the failure could not be
    // put on a chosen value.
    ASSERT_GT(perValue, 0);
    const std::string told = "The settings could not be saved to " + app->Profile().File().string() + ".";
    // The dialog writes, in order: Serial Interface, SerialNumber, QLRUser, RecTimeLimit, SerialMode,
    // QLRPassword.
    const struct
    {
        const char* name;
        // Number of values that get through before the failure. 2 lets Serial Interface and
        // SerialNumber pass and stops QLRUser; 5 lets everything up to SerialMode pass and stops
        // QLRPassword.
        int valuesStored;
        // User and password expected afterwards. Values stored before the failure stay, so the
        // second case ends with the new user beside the old password.
        const char* user;
        const char* password;
    } cases[] = {{"QLRUser fails", 2, "vet", "old-pw"}, {"QLRPassword fails", 5, "clinic-7", "old-pw"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from the same account, whatever the one before it left behind. It has
        // to be stored while no hook is set, or its own syncs would use up the allowance.
        ASSERT_TRUE(telemed::StoreServiceCredentials("Options", "vet", "old-pw"));
        dialogs.Expect(res::IDD_MIROVANTA_OPTIONS,
                       [](ui::CDialog& d)
                       {
                           d.Type(res::IDC_SERVICE_USER, "clinic-7");
                           d.Type(res::IDC_SERVICE_PASSWORD, "new-pw");
                           d.Click(ui::IDOK);
                       });
        boxes.Expect(told);
        int calls = 0;
        // If one value took 2 syncs, the first case would allow 4 and the second 10.
        const int allowed = c.valuesStored * perValue;
        mv::SetFsyncHook(
            [&calls, allowed](int)
            {
                // The count goes up before the comparison: with 4 allowed, calls 1 to 4 succeed
                // and the fifth and all later ones fail.
                if (++calls <= allowed)
                    return 0;
                // The hook follows the convention of fsync: -1 as the result and the reason in
                // errno.
                errno = ENOSPC;
                return -1;
            });
        ASSERT_TRUE(Command(res::ID_ECG_OPTIONS));
        // The hook refers to calls, which ends with this pass of the loop, so it must be gone
        // before the next pass stores its account.
        mv::SetFsyncHook({});
        // Together the two checks ask for exactly the one expected box: no second message for the
        // same failure, and none left waiting.
        EXPECT_TRUE(boxes.Unexpected().empty());
        EXPECT_TRUE(boxes.Unconsumed().empty());
        boxes.Clear();
        EXPECT_EQ(app->GetProfileString("Options", "QLRUser", ""), c.user);
        telemed::ServiceAccount account;
        telemed::ReadServiceCredentials("Options", account);
        EXPECT_EQ(account.password, c.password);
    }
}

TEST_F(SettingsDialogsTest, PracticeAddressWritesAllFiveLines)
{
    app->WriteProfileString("Options", "Doctor Data Line 3", "old");
    dialogs.Expect(res::IDD_DOCTORS_DATA,
                   [](ui::CDialog& d)
                   {
                       EXPECT_EQ(d.GetDlgItemText(res::IDC_DOCTOR_LINE3), "old");
                       EXPECT_TRUE(d.IsDlgItemEnabled(ui::IDOK));
                       // The ampersand must come back from the profile exactly as typed.
                       d.Type(res::IDC_DOCTOR_LINE1, "Dr. Vet & Partner");
                       d.Type(res::IDC_DOCTOR_LINE3, "");
                       d.Click(ui::IDOK);
                   });
    ASSERT_TRUE(Command(res::ID_ADDRESS_DATA));
    // The fallback "-" tells a missing key from one stored as empty text, which matters for the
    // lines checked next.
    EXPECT_EQ(app->GetProfileString("Options", "Doctor Data Line 1", "-"), "Dr. Vet & Partner");
    for (const char* line : {"Doctor Data Line 2", "Doctor Data Line 3", "Doctor Data Line 5"})
        EXPECT_EQ(app->GetProfileString("Options", line, "-"), "") << line;

    dialogs.Expect(res::IDD_DOCTORS_DATA,
                   [](ui::CDialog& d)
                   {
                       d.Type(res::IDC_DOCTOR_LINE2, "x");
                       d.Click(ui::IDCANCEL);
                   });
    ASSERT_TRUE(Command(res::ID_ADDRESS_DATA));
    // Still the empty value from the first OK; the "x" typed before Cancel is dropped.
    EXPECT_EQ(app->GetProfileString("Options", "Doctor Data Line 2", "-"), "");
}

TEST_F(SettingsDialogsTest, SystemSettingsStoresTheCommunicationSettings)
{
    dialogs.Expect(res::IDD_GENERAL_OPTIONS,
                   [](ui::CDialog& d)
                   {
                       EXPECT_EQ(d.IsDlgButtonChecked(res::IDC_RETRIEVE_CONFIG), 1);
                       EXPECT_FALSE(d.IsDlgItemEnabled(res::IDC_RETRIEVE_CONFIG));
                       // The mode the dialog opens in is not fixed here; the address field just
                       // has to agree with it.
                       bool network = d.IsDlgButtonChecked(res::IDC_MODE_NETWORK) != 0;
                       EXPECT_EQ(d.IsDlgItemEnabled(res::IDC_SERVER_IP), network);
                       // The fields follow the mode at once, without OK. Going to serial and back
                       // to network checks both directions and leaves network selected, which is
                       // stored as ComMode 1.
                       d.Click(res::IDC_MODE_SERIAL);
                       EXPECT_FALSE(d.IsDlgItemEnabled(res::IDC_SERVER_IP));
                       EXPECT_FALSE(d.IsDlgItemEnabled(res::DeviceLabelId(6)));
                       d.Click(res::IDC_MODE_NETWORK);
                       EXPECT_TRUE(d.IsDlgItemEnabled(res::IDC_BASE_PORT));
                       EXPECT_FALSE(d.IsDlgItemEnabled(res::IDC_RETRIEVE_CONFIG));
                       d.Type(res::IDC_SERVER_IP, "127.0.0.1");
                       // Just the leading digits are kept, so this is stored as 4711.
                       d.Type(res::IDC_BASE_PORT, "4711abc");
                       // The label index counts from 0 and the profile key from 1, so label 1 is
                       // stored as ServerLabel2. Its blanks become underscores.
                       d.Type(res::DeviceLabelId(1), "ICU bed 2");
                       d.Select(res::IDC_POWER_FREQUENCY, 1);
                       d.Click(res::IDC_MOBILE_SERVICE);
                       d.Click(ui::IDOK);
                   });
    ASSERT_TRUE(Command(res::ID_SYSTEM_SETTINGS));
    EXPECT_EQ(app->GetProfileInt("Options", "ComMode", -1), 1);
    EXPECT_EQ(app->GetProfileString("Options", "ServerIP", ""), "127.0.0.1");
    EXPECT_EQ(app->GetProfileString("Options", "ServerPort", ""), "4711");
    EXPECT_EQ(app->GetProfileString("Options", "ServerLabel2", ""), "ICU_bed_2");
    EXPECT_EQ(app->GetProfileInt("Options", "Power Frequency", -1), 1);
    EXPECT_EQ(app->GetProfileInt("Options", "ComByName", -1), 1);
    EXPECT_NE(app->m_pMainFrame->MDIGetActive(), nullptr) << "the views were rebuilt";
}

// Builds the dialogs directly from their templates and calls DoModal, without a menu command.
// Values go in and come out through the dialogs' members, so the checks after OK read those and
// not the profile.
TEST_F(SettingsDialogsTest, TheTwoUnreachedOptionDialogs)
{
    {
        CDlgSystemOptions dlg(*res::FindDialog(res::IDD_SYSTEM_OPTIONS));
        // The gain counts from 1 and the list from 0: gain 3 is shown as entry 2, and choosing
        // entry 0 gives gain 1.
        dlg.m_nGain = 3;
        dlg.m_nConvergence = 1;
        dlg.m_strServerPort = "104";
        dialogs.Expect(res::IDD_SYSTEM_OPTIONS,
                       [](ui::CDialog& d)
                       {
                           EXPECT_EQ(d.GetCurSel(res::IDC_GAIN), 2);
                           EXPECT_EQ(d.GetCurSel(res::IDC_CONVERGENCE), 1);
                           EXPECT_FALSE(d.IsDlgItemEnabled(res::IDC_BASE_PORT));
                           d.Select(res::IDC_GAIN, 0);
                           // The control four ids after the first radio button stands for device
                           // 2, so the id offset is not the device number.
                           d.Click(res::IDC_DEVICE_RADIO1 + 4);
                           d.Click(ui::IDOK);
                       });
        ASSERT_EQ(dlg.DoModal(), ui::IDOK);
        EXPECT_EQ(dlg.m_nGain, 1);
        EXPECT_EQ(dlg.m_nDevice, 2);
        // The port field is disabled, but OK must hand its value back unchanged.
        EXPECT_EQ(dlg.m_strServerPort, "104");
    }
    {
        CDlgSerialSystemOptions dlg(*res::FindDialog(res::IDD_SERIAL_SYSTEM_OPTIONS));
        dlg.m_nComPort = 1;
        dialogs.Expect(res::IDD_SERIAL_SYSTEM_OPTIONS,
                       [](ui::CDialog& d)
                       {
                           EXPECT_FALSE(d.IsDlgItemVisible(res::IDC_OPTIONS_SERIAL_NUMBER));
                           EXPECT_FALSE(d.IsDlgItemVisible(res::IDC_LABEL_BLUETOOTH));
                           // One step down from COM 1 wraps round to 255, as in the ECG options.
                           d.Spin(res::IDC_COM_SPIN, 1);
                           EXPECT_EQ(d.GetDlgItemText(res::IDC_COM_PORT), "COM 255");
                           d.Type(res::IDC_SERIAL_DEVICE_LABEL, std::string(60, 'L'));
                           d.Click(ui::IDOK);
                       });
        ASSERT_EQ(dlg.DoModal(), ui::IDOK);
        EXPECT_EQ(dlg.m_nComPort, 255);
        // Of the 60 characters typed, the first 49 are kept.
        EXPECT_EQ(dlg.m_strDeviceLabel, std::string(49, 'L'));
    }
    // Reading stops at the first character that is not a digit, so "12 34" gives 12. Text without
    // leading digits gives 0.
    EXPECT_EQ(PortText("12 34"), "12");
    EXPECT_EQ(PortText("abc"), "0");
}

} // namespace

namespace
{

// One dialog run covers both outcomes: the first OK is refused for the 17-character title, the
// second stores everything, including what was typed before the refusal.
TEST_F(SettingsDialogsTest, DicomSettingsCutsReformatsAndRefusesLongAeTitles)
{
    const std::string longHost = std::string(260, 'h');
    dialogs.Expect(res::IDD_DICOM_SETTINGS,
                   [&](ui::CDialog& d)
                   {
                       EXPECT_EQ(d.GetDlgItemText(res::IDC_DICOM_OWN_PORT), "11112");
                       EXPECT_EQ(d.GetDlgItemText(res::IDC_DICOM_PACS_HOST), "Server");
                       // Leading blanks and trailing letters are dropped, which leaves 104. The
                       // next two show that a minus sign is kept and that text without a number
                       // becomes 0.
                       d.Type(res::IDC_DICOM_PACS_PORT, "  104x");
                       d.Type(res::IDC_DICOM_WL_PORT, "-7");
                       d.Type(res::IDC_DICOM_OWN_PORT, "abc");
                       d.Type(res::IDC_DICOM_PACS_HOST, longHost);
                       d.Type(res::IDC_DICOM_OWN_AE, std::string(17, 'A'));
                       d.Click(ui::IDOK); // refused: the dialog stays open
                       d.Type(res::IDC_DICOM_OWN_AE, std::string(16, 'A'));
                       d.Click(ui::IDOK);
                   });
    // Queued once, since the second OK, with 16 characters, must pass without a message.
    boxes.Expect("Mirovanta AE Title \"" + std::string(17, 'A') +
                 "\" is longer than the 16 characters DICOM allows. Please shorten it.");
    ASSERT_TRUE(Command(res::ID_DICOM_SETTINGS));
    EXPECT_EQ(app->GetProfileString("Options", "PACS Server Port", ""), "104");
    EXPECT_EQ(app->GetProfileString("Options", "Worklist Server Port", ""), "-7");
    EXPECT_EQ(app->GetProfileString("Options", "Local MoveSCU Port", ""), "0");
    // A host name is cut without a message, here from 260 characters to 253, whereas a long AE
    // title is refused.
    EXPECT_EQ(app->GetProfileString("Options", "PACS Server", ""), longHost.substr(0, 253));
    EXPECT_EQ(app->GetProfileString("Options", "AESCU", ""), std::string(16, 'A'));
    // OK updates the application's own member as well as the profile.
    EXPECT_EQ(app->m_strPacsServerPort, "104");

    // Cancel changes nothing.
    dialogs.Expect(res::IDD_DICOM_SETTINGS,
                   [&](ui::CDialog& d)
                   {
                       d.Type(res::IDC_DICOM_PACS_PORT, "9");
                       d.Click(ui::IDCANCEL);
                   });
    ASSERT_TRUE(Command(res::ID_DICOM_SETTINGS));
    EXPECT_EQ(app->GetProfileString("Options", "PACS Server Port", ""), "104");
}

TEST_F(SettingsDialogsTest, DicomSettingsRefusesAeTitlesTheNetworkCannotSend)
{
    const std::string refused =
        " is no valid AE title: it must not be empty or only blanks, and must not hold a "
        "backslash or a control character. Please correct it.";
    struct Case
    {
        int control;
        // In the table "\\" is a single backslash and "\t" a tab, the control character of the
        // second case.
        std::string title;
        const char* label;
    } cases[] = {
        {res::IDC_DICOM_PACS_AE, "PACS\\2", "Destination AE Title"},
        {res::IDC_DICOM_WL_AE, "WL\tAE", "Worklist Server AE Title"},
        {res::IDC_DICOM_OWN_AE, "    ", "Mirovanta AE Title"},
        {res::IDC_DICOM_OWN_AE, "", "Mirovanta AE Title"},
    };
    // The stored title and the one the running application holds are both noted, since a refused
    // dialog must change neither.
    const std::string before = app->GetProfileString("Options", "AESCP", "-"), held = app->m_strAESCP;
    for (const Case& c : cases)
    {
        dialogs.Expect(res::IDD_DICOM_SETTINGS,
                       [&](ui::CDialog& d)
                       {
                           d.Type(c.control, c.title);
                           d.Click(ui::IDOK); // refused: the dialog stays open
                           // The refusal leaves the dialog open, so the script needs Cancel to end
                           // it.
                           d.Click(ui::IDCANCEL);
                       });
        boxes.Expect(std::string(c.label) + refused);
        ASSERT_TRUE(Command(res::ID_DICOM_SETTINGS)) << c.title;
        EXPECT_EQ(boxes.Unconsumed(), std::vector<std::string>{}) << c.title;
    }
    EXPECT_EQ(app->GetProfileString("Options", "AESCP", "-"), before);
    EXPECT_EQ(app->m_strAESCP, held);
}

TEST_F(SettingsDialogsTest, DicomSettingsThatCannotBeSavedShowTheSettingsBox)
{
    // A new Profile on the same file shows what is on disk, not what the application holds in
    // memory. The check at the end reads the same way.
    const std::string stored =
        mv::Profile(app->Profile().File()).GetString("Options", "PACS Server Port", "-");
    mv::SetFsyncHook(
        [](int)
        {
            errno = EIO;
            return -1;
        });
    dialogs.Expect(res::IDD_DICOM_SETTINGS,
                   [](ui::CDialog& d)
                   {
                       d.Type(res::IDC_DICOM_PACS_PORT, "4242");
                       d.Click(ui::IDOK);
                   });
    boxes.Expect("The settings could not be saved to " + app->Profile().File().string() + ".");
    // The result is kept and asserted after the hook is removed, because a failing ASSERT leaves
    // the test at once and would leave the hook set for later tests.
    const bool ran = Command(res::ID_DICOM_SETTINGS);
    mv::SetFsyncHook({});
    ASSERT_TRUE(ran);
    EXPECT_EQ(boxes.Unconsumed(), std::vector<std::string>{});
    EXPECT_EQ(mv::Profile(app->Profile().File()).GetString("Options", "PACS Server Port", "-"), stored);
}

} // namespace
