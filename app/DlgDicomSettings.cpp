// Dicom Settings dialog.
#include "app/DlgDicomSettings.h"

#include "dicom/NetCommon.h"
#include "platform/ui/MessageBox.h"
#include "res/SettingsDialogs.h"

namespace
{

// Edits the network identity of this program and its worklist and PACS peers. OnInitDialog copies
// the members into the fields; OnOK reads the fields into locals, checks the three AE titles and
// only then replaces the members. A refused title leaves the dialog open with the typed text and
// the members untouched.
constexpr size_t kHostChars = 253; // a whole DNS name
// Deliberately above the 16 characters of an AE title: with a limit of 16 the field would be cut
// while being read, and the length check in OnOK could never fire.
constexpr size_t kTextChars = 49;

// Ports are stored in the form dicom::PortNumber makes of them, so the stored text can differ from
// what was typed.
std::string PortText(const std::string& text)
{
    return std::to_string(dicom::PortNumber(text));
}

} // namespace

bool CDicomSettings::OnInitDialog()
{
    SetDlgItemText(res::IDC_DICOM_OWN_AE, m_strAESCU);
    SetDlgItemText(res::IDC_DICOM_OWN_PORT, m_strLocalMoveScuPort);
    SetDlgItemText(res::IDC_DICOM_WL_HOST, m_strWorklistServer);
    SetDlgItemText(res::IDC_DICOM_WL_AE, m_strWLAESCP);
    SetDlgItemText(res::IDC_DICOM_WL_PORT, m_strWorklistServerPort);
    SetDlgItemText(res::IDC_DICOM_PACS_HOST, m_strPacsServer);
    SetDlgItemText(res::IDC_DICOM_PACS_AE, m_strAESCP);
    SetDlgItemText(res::IDC_DICOM_PACS_PORT, m_strPacsServerPort);
    SetDlgItemText(res::IDC_DICOM_INSTITUTION, m_strInstitutionName);
    return true;
}

void CDicomSettings::OnOK()
{
    // Nothing goes straight into a member here, since a later check may still refuse the input.
    const std::string pacsHost = GetDlgItemText(res::IDC_DICOM_PACS_HOST, kHostChars);
    const std::string pacsPort = GetDlgItemText(res::IDC_DICOM_PACS_PORT, 19);
    const std::string ownAE = GetDlgItemText(res::IDC_DICOM_OWN_AE, kTextChars);
    const std::string pacsAE = GetDlgItemText(res::IDC_DICOM_PACS_AE, kTextChars);
    const std::string wlHost = GetDlgItemText(res::IDC_DICOM_WL_HOST, kHostChars);
    const std::string wlPort = GetDlgItemText(res::IDC_DICOM_WL_PORT, 19);
    const std::string wlAE = GetDlgItemText(res::IDC_DICOM_WL_AE, kTextChars);
    const std::string ownPort = GetDlgItemText(res::IDC_DICOM_OWN_PORT, 19);
    const std::string institution = GetDlgItemText(res::IDC_DICOM_INSTITUTION, kTextChars);
    // A title the network cannot send as it stands would be cut or changed on the way and name
    // another peer, or none.
    for (const auto& [title, label] :
         {std::pair{ownAE, "Mirovanta AE Title"}, std::pair{wlAE, "Worklist Server AE Title"},
          std::pair{pacsAE, "Destination AE Title"}})
    {
        // Sixteen characters pass, seventeen are refused. Length is tested first so that an
        // overlong title gets its own message, which quotes it. The titles are checked in the
        // order own, worklist, destination, and the first bad one ends the attempt, so one message
        // appears per press of OK.
        if (title.size() > 16)
        {
            ui::AfxMessageBox(std::string(label) + " \"" + title +
                                  "\" is longer than the 16 characters DICOM allows. Please shorten it.",
                              ui::MB_OK | ui::MB_ICONWARNING);
            return;
        }
        if (!dicom::IsValidAeTitle(title))
        {
            ui::AfxMessageBox(std::string(label) +
                                  " is no valid AE title: it must not be empty or only blanks, and must "
                                  "not hold a backslash or a control character. Please correct it.",
                              ui::MB_OK | ui::MB_ICONWARNING);
            return;
        }
    }
    // Reached only when all three titles passed, so the settings change together or not at all.
    // Hosts and the institution are taken over unchecked, and an empty one is stored as empty.
    m_strPacsServer = pacsHost;
    m_strPacsServerPort = PortText(pacsPort);
    m_strAESCU = ownAE;
    m_strAESCP = pacsAE;
    m_strWorklistServer = wlHost;
    m_strWorklistServerPort = PortText(wlPort);
    m_strWLAESCP = wlAE;
    m_strLocalMoveScuPort = PortText(ownPort);
    m_strInstitutionName = institution;
    EndDialog(ui::IDOK);
}
