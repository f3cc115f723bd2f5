// Open & Manage ECG and Select & Manage Patient as commands of a view.
#include "repository/RepositoryCommands.h"

#include "platform/ui/MessageBox.h"
#include "repository/DlgOpen.h"
#include "repository/DlgPatient.h"
#include "res/Resource.h"
#include "view/EcgAppState.h"
#include "view/EcgView.h"

namespace repository
{

// Runs the two repository dialogs for a view: the view's current ids go in before DoModal(), and
// the resulting ids go back to it afterwards together with whether OK was pressed.
void OpenAndManageEcg(CEcgView& view)
{
    view.ClearXCursors();
    view.ClearYCursors();
    CDlgOpen dlg(*res::FindDialog(res::IDD_OPEN));
    dlg.m_nPatientId = view.m_patientId;
    dlg.m_nEcgId = view.m_ecgId;
    dlg.m_pEcgFile = &view.m_ecgFile;
    if (CEcgAppState* app = GetAppState())
        app->m_bStartedWithDicomFile = false;
    const int result = dlg.DoModal();
    view.AfterOpenDialog(result == ui::IDOK, dlg.m_nViewMode, dlg.m_nPatientId, dlg.m_nEcgId);
}

void SelectAndManagePatient(CEcgView& view)
{
    CDlgPatient dlg(*res::FindDialog(res::IDD_PATIENT));
    dlg.m_nPatientId = view.m_patientId;
    if (CEcgAppState* app = GetAppState())
        app->m_bStartedWithDicomFile = false;
    const int result = dlg.DoModal();
    // The id is handed over after Cancel as well, because Save and Delete in the dialog take
    // effect at once and may have changed it.
    view.AfterSelectPatient(result == ui::IDOK, dlg.m_nPatientId);
}

} // namespace repository
