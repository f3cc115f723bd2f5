// The heart-rate range and zone commands of the view: their dialogs and the settings they store.
#include "platform/LogFile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "res/Resource.h"
#include "view/AcousticBeat.h"
#include "view/DlgHRZones.h"
#include "view/DlgHeartRange.h"
#include "view/EcgView.h"

#include <string>

namespace
{

// Runs two modal dialogs for the view, one for the heart-rate limits and their checks, the other
// for averaging and four zones. The handlers look up a dialog description, copy the view's members
// into the dialog and, after IDOK, copy the result back and store it through WriteInt. The
// outcomes of the writes are joined into one flag, so a failure brings a single message. The
// finder below is shared by the whole process, so replacing it affects every view.
std::function<const ui::DialogResource*(int)> g_dialogFinder;

// False when the value could not be saved; the caller tells the user once per dialog.
bool WriteInt(const char* section, const std::string& entry, int value)
{
    ui::CWinApp* app = ui::AfxGetApp();
    // Without an application object there is nowhere to store, and that counts as success, so no
    // message appears.
    return !app || app->WriteProfileInt(section, entry, value);
}

} // namespace

void CEcgView::SetDialogResourceFinder(std::function<const ui::DialogResource*(int)> finder)
{
    g_dialogFinder = std::move(finder);
}

const ui::DialogResource* CEcgView::FindDialogResource(int id)
{
    // An empty finder falls back to the built-in lookup, so setting an empty function undoes an
    // earlier replacement.
    return g_dialogFinder ? g_dialogFinder(id) : res::FindDialog(id);
}

void CEcgView::OnHeartRateRange()
{
    const ui::DialogResource* resource = FindDialogResource(res::IDD_HEART_RANGE);
    if (!resource)
    {
        mv::AppLog(0, "Heart Rate Range: the dialog has no description");
        return;
    }
    CDlgHeartRange dlg(*resource);
    // The dialog is filled before the members are reloaded below, so it opens with the values in
    // use even where they differ from the stored ones.
    dlg.m_bCheckUpper = m_bHeartRateCheck;
    dlg.m_bCheckLower = m_bHeartRateCheckLow;
    dlg.m_nLowerLimit = m_nLowerFrequency;
    dlg.m_nUpperLimit = m_nUpperFrequency;

    // The view goes back to what is stored, so a cancelled dialog leaves it as the settings say.
    m_nLowerFrequency = ProfileInt(m_pszSection, "Lower Frequency", 50);
    m_nUpperFrequency = ProfileInt(m_pszSection, "Upper Frequency", 130);
    m_bHeartRateCheck = ProfileInt(m_pszSection, "Heart Rate Check", 0) != 0;
    m_bHeartRateCheckLow = ProfileInt(m_pszSection, "Heart Rate Check Low", 0) != 0;

    if (dlg.DoModal() == ui::IDOK)
    {
        m_bHeartRateCheck = dlg.m_bCheckUpper;
        bool saved = WriteInt(m_pszSection, "Heart Rate Check", m_bHeartRateCheck ? 1 : 0);
        m_bHeartRateCheckLow = dlg.m_bCheckLower;
        // With no check left, a sounding alarm or beat tone ends now.
        if (!m_bHeartRateCheck && !m_bHeartRateCheckLow)
            AcousticBeat::Stop(m_nDevice);
        // The write stands left of && so that it still runs after an earlier one has failed.
        saved = WriteInt(m_pszSection, "Heart Rate Check Low", m_bHeartRateCheckLow ? 1 : 0) && saved;
        m_nLowerFrequency = dlg.m_nLowerLimit;
        saved = WriteInt(m_pszSection, "Lower Frequency", m_nLowerFrequency) && saved;
        m_nUpperFrequency = dlg.m_nUpperLimit;
        saved = WriteInt(m_pszSection, "Upper Frequency", m_nUpperFrequency) && saved;
        if (!saved)
            ui::ReportSettingsNotSaved();
    }
    Invalidate(true);
}

void CEcgView::OnHeartRateZones()
{
    const ui::DialogResource* resource = FindDialogResource(res::IDD_HR_ZONES);
    if (!resource)
    {
        mv::AppLog(0, "Heart Rate Zones: the dialog has no description");
        return;
    }
    DlgHRZones dlg(*resource);
    dlg.m_nHrAveraging = m_nHrAveraging;
    dlg.m_nSpeedAveraging = m_nSpeedAveraging;
    for (int i = 0; i < 4; ++i)
        dlg.m_nZone[i] = m_nHrZone[i];
    // Nothing in the view has been touched yet, so a cancel needs no restoring.
    if (dlg.DoModal() != ui::IDOK)
        return;

    bool saved = WriteInt(m_pszSection, "HR averaging", dlg.m_nHrAveraging);
    saved = WriteInt(m_pszSection, "SPEED averaging", dlg.m_nSpeedAveraging) && saved;
    m_nHrAveraging = dlg.m_nHrAveraging;
    m_nSpeedAveraging = dlg.m_nSpeedAveraging;
    for (int i = 0; i < 4; ++i)
        m_nHrZone[i] = dlg.m_nZone[i];
    saved = WriteInt("Options", "HR averaging", m_nHrAveraging) && saved;
    saved = WriteInt("Options", "SPEED averaging", m_nSpeedAveraging) && saved;
    // The entries run from "HR Zone1" to "HR Zone4" for indexes 0 to 3.
    for (int i = 0; i < 4; ++i)
        saved = WriteInt("Options", "HR Zone" + std::to_string(i + 1), m_nHrZone[i]) && saved;
    if (!saved)
        ui::ReportSettingsNotSaved();

    m_nHrViewPage = GetPagePosition(false);
    ShowPage(m_nHrViewPage, m_nPageOffset);
    Invalidate(true);
}
