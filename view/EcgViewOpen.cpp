// The view after Open & Manage ECG and Select & Manage Patient: the recording shown, the active patient;
// the display state around imports and the recording converted from a DICOM file on the command line.
#include "view/EcgView.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"

#include <algorithm>
#include <string>

namespace
{

// Does nothing when there is no application object.
void WritePatientId(const char* section, int patientId)
{
    if (ui::CWinApp* app = ui::AfxGetApp())
        app->WriteProfileInt(section, "Patient ID", patientId);
}

} // namespace

// Passes m_patientId to GetPatient and adopts the id that comes back, so callers set m_patientId
// first. On -1 the member keeps the value the caller gave it.
void CEcgView::ReloadActivePatient()
{
    int loaded = GetPatient(m_patientId);
    if (loaded == -1)
    {
        // A later recording would otherwise be filed under patient -1.
        ui::AfxMessageBox(
            "The repository database cannot be opened, so the patient's data cannot be shown. The "
            "active patient stays patient " +
                std::to_string(m_patientId) + ".",
            ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    m_patientId = loaded;
}

// Puts the view back to showing nothing, while the active patient and m_ecgPath stay as they are.
// m_bOverview has to be cleared before ResetTraces, which picks the size of the traces by that
// flag.
void CEcgView::DropDisplayState()
{
    EmptyBookmarks();
    m_bEcgOpen = false;
    m_ecgFile.Close();
    CloseResultFile();
    m_bOverview = false;
    m_bPlayForward = m_bPlayBackward = false;
    // -1 stands for no running timer, so the timer is killed once and the member is put back to
    // -1.
    if (m_nPlaybackTimer != -1)
    {
        KillTimer(kPlaybackTimer);
        m_nPlaybackTimer = -1;
    }
    m_hScrollBar.enabled = false;
    m_vScrollBar.enabled = false;
    ResetTraces();
}

// On OK the patient and the recording are switched and the file is opened; otherwise only the
// recording's number and file name are looked up again. View mode 2 leaves early, with no
// recording open.
void CEcgView::AfterOpenDialog(bool ok, int viewMode, int patientId, int64_t ecgId)
{
    if (ok)
    {
        m_patientId = patientId;
        WritePatientId(m_pszSection, m_patientId);
        ReloadActivePatient();
        m_ecgId = GetEcgRecord(ecgId);
        MakeEcgFileName(m_patientId, m_ecgId);
        if (viewMode == 2)
        {
            // A worklist patient is active now; no recording is shown.
            DropDisplayState();
            return;
        }
        // Besides closing the earlier recording, this rewrites the name part of m_ecgPath, so it
        // has to run before that path is opened.
        CloseEcgForOpening();
        if (!m_ecgPath.empty() && m_ecgFile.OpenForUpdate(m_ecgPath, 1))
        {
            EmptyBookmarks();
            m_bEcgOpen = true;
            m_resultPath.clear();
            CloseResultFile();
            // A recording of mode 4 gets no result file: m_resultPath stays empty. Other
            // recordings take their mode from the profile, with 3 as the default.
            if (m_ecgFile.GetRecordingInfo().ecgMode == 4)
            {
                OnLeadMode(4);
                m_bFoetusMode = true;
            }
            else
            {
                m_nEcgMode = ProfileInt(m_pszSection, "ECG Mode", 3);
                SetEcgMode(m_nEcgMode);
                m_bFoetusMode = false;
                m_resultPath = m_ecgPath;
                // For example, "rec.ecg" becomes "rec.pda"; the comparison is case-sensitive.
                if (m_resultPath.size() >= 3 && m_resultPath.compare(m_resultPath.size() - 3, 3, "ecg") == 0)
                    m_resultPath.replace(m_resultPath.size() - 3, 3, "pda");
                m_bResultFileOpen = m_resultFile.OpenForUpdate(m_resultPath, 1);
            }
            if (m_bHeartRateView && !m_ecgFile.GetRecordingInfo().recalculated)
                OnHeartRateView();
            m_hScrollBar.enabled = true;
            ShowPage(0, 0);
            UpdateOverviewScrollBar(0);
            m_nSavedTracePage = 0;
            m_nHrViewPage = 0;
            ShowPage(0, 0);
        }
        else
        {
            EmptyBookmarks();
            m_bEcgOpen = false;
            CloseResultFile();
            m_bPlayForward = m_bPlayBackward = false;
            if (m_nPlaybackTimer != -1)
            {
                KillTimer(kPlaybackTimer);
                m_nPlaybackTimer = -1;
            }
            // m_bEcgOpen is already false here, so the CloseEcg inside ShowFileError would skip
            // the file. It is therefore closed explicitly.
            m_ecgFile.Close();
            ShowFileError(-1);
        }
    }
    else
    {
        // Delete may have removed the shown recording; its number is then -1.
        m_ecgId = GetEcgRecord(ecgId);
        MakeEcgFileName(m_patientId, m_ecgId);
        if (m_ecgId == -1)
            DropDisplayState();
    }
    // After a cancelled dialog this reloads the screen at the scroll position and offset the user
    // had. DropDisplayState has cleared m_bEcgOpen if the recording is gone, so nothing is loaded
    // then.
    if (m_bEcgOpen)
        ShowPage(GetPagePosition(false), m_nPageOffset);
    Invalidate(true);
}

// The recording stays open when the dialog is cancelled or the same patient is chosen again.
void CEcgView::AfterSelectPatient(bool ok, int patientId)
{
    if (ok && patientId != m_patientId)
    {
        CloseEcg();
        m_patientId = patientId;
        WritePatientId(m_pszSection, m_patientId);
        m_ecgId = -1;
        // CloseEcg leaves m_ecgPath alone, and the path still belongs to the previous patient.
        m_ecgPath.clear();
        m_resultPath.clear();
    }
    // The patient may have been edited in the dialog.
    ReloadActivePatient();
    Invalidate(true);
}

// Only changes the flags; the traces keep their contents until a page is loaded again.
void CEcgView::HideOverviewAndMarks()
{
    m_bOverview = false;
    m_bShowRMarks = false;
    m_bShowComments = false;
}

// A thumb drag under way ends as well: the next mouse move finds the bar disabled and
// ScrollDragPosition resets the drag.
void CEcgView::DisableScrollingAndCursors()
{
    m_hScrollBar.enabled = false;
    m_vScrollBar.enabled = false;
    ClearXCursors();
    ClearYCursors();
}

// From here on the view deletes tempPath: RemoveDicomTempFile does so when the recording is
// cleared. Close the previous recording before this call, or the new file would be removed along
// with it. The source path is only forgotten, not deleted.
void CEcgView::AdoptDicomTempFile(const std::string& tempPath, const std::string& sourcePath)
{
    m_strDicomTempPath = tempPath;
    m_strDicomSourcePath = sourcePath;
}

void CEcgView::SetDicomStudy(const mv::DateTime& studyDate, const std::string& patientName,
                             const std::string& birthDate, const std::string& patientId)
{
    m_dicomStudyDate = studyDate;
    m_strDicomPatientName = patientName;
    // Emptied so that a number from an earlier study does not stay with this one.
    m_strDicomPatientNumber.clear();
    m_strDicomBirthDate = birthDate;
    m_strDicomPatientId = patientId;
}

// Expects m_ecgFile to be open already, since the mode and the page are read from it.
void CEcgView::ShowDicomRecording()
{
    const RecordingInfo& info = m_ecgFile.GetRecordingInfo();
    if (m_bHeartRateView && !info.recalculated)
        OnHeartRateView();
    if (info.ecgMode == 4)
    {
        m_nEcgMode = 4;
        m_bFoetusMode = true;
        SetEcgMode(4);
    }
    else
    {
        // Mode 4 is reserved for recordings that carry it themselves, so a stored 4 becomes 3 and
        // a stored -1 becomes 0.
        const int mode = std::clamp(ProfileInt(m_pszSection, "ECG Mode", 3), 0, 3);
        m_nEcgMode = mode;
        m_bFoetusMode = false;
        SetEcgMode(mode);
    }
    m_bEcgOpen = true;
    EmptyBookmarks();
    CloseResultFile();
    // The overview flag and the offset must be settled before ShowPage, which loads an overview
    // page while the flag is set.
    m_bOverview = false;
    m_hScrollBar.enabled = true;
    m_nPageOffset = 0;
    ShowPage(0, 0);
    UpdateOverviewScrollBar(0);
    m_nSavedTracePage = 0;
}
