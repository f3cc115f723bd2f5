// The comment dialog: the edit gets the focus; OK keeps at most 149 characters.
#include "app/EcgComment.h"

#include "res/Resource.h"

cEcgComment::cEcgComment() : ui::CDialog(*res::FindDialog(res::IDD_COMMENT)) {}

bool cEcgComment::OnInitDialog()
{
    ui::CDialog::OnInitDialog();
    SetDlgItemText(res::IDC_COMMENT, m_strComment);
    GotoDlgCtrl(res::IDC_COMMENT);
    // The focus is set here.
    return false;
}

void cEcgComment::OnOK()
{
    m_strComment = GetDlgItemText(res::IDC_COMMENT, 149);
    EndDialog(ui::IDOK);
}
