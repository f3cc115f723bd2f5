// The About box and the link it opens through the shell layer.
#include "app/AboutDlg.h"

#include "app/Hyperlink.h"
#include "platform/Shell.h"
#include "platform/ui/WinApp.h"
#include "res/Resource.h"

namespace
{

// Fills the About box from the settings and turns one static control into a link. Each text is
// looked up when it is asked for and falls back to a built-in default. The link's look is applied
// when the box opens and taken back when it is destroyed.
const char kSection[] = "About";

// Without an application object the default is returned, so the static text methods also work
// before one exists.
std::string Setting(const char* entry, const char* def)
{
    ui::CWinApp* app = ui::AfxGetApp();
    return app ? app->GetProfileString(kSection, entry, def) : std::string(def);
}

} // namespace

CAboutDlg::CAboutDlg() : ui::CDialog(*res::FindDialog(res::IDD_ABOUTBOX))
{
    OnCommand(res::IDC_LINK, [this] { OnLinkClicked(); });
}

std::string CAboutDlg::ProductText()
{
    return Setting("Product",
                   "Mirovanta ECG records, shows and files the electrocardiograms of animal patients.");
}

std::string CAboutDlg::FirmText()
{
    return Setting("Firm", "Talvo-Telemedicine");
}

std::string CAboutDlg::ServiceText()
{
    return Setting("Service",
                   "Quellorant, the Talvo telemedicine service, has recorded ECGs read by specialists.");
}

std::string CAboutDlg::LinkText()
{
    return Setting("Link Text", "www.talvo-telemedicine.example");
}

// Independent of LinkText: an installation that changes the shown address must set this entry too,
// or the click still opens the old target.
std::string CAboutDlg::LinkTarget()
{
    return Setting("Link Target", "https://www.talvo-telemedicine.example/");
}

bool CAboutDlg::OnInitDialog()
{
    SetDlgItemText(res::IDC_ABOUT_PRODUCT, ProductText());
    SetDlgItemText(res::IDC_ABOUT_FIRM, FirmText());
    SetDlgItemText(res::IDC_ABOUT_SERVICE, ServiceText());
    SetDlgItemText(res::IDC_LINK, LinkText());
    MakeStaticHyperlinkById(*this, res::IDC_LINK);
    return ui::CDialog::OnInitDialog();
}

void CAboutDlg::OnDestroy()
{
    RestoreStaticHyperlink(*this, res::IDC_LINK);
}

void CAboutDlg::OnLinkClicked()
{
    // A target that cannot be opened shows nothing; the box stays open.
    mv::shell::OpenUrl(LinkTarget());
}
