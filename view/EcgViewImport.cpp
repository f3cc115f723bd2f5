// Recordings that come into the repository: the row and file an import or a cut makes, showing them.
#include "view/EcgView.h"

#include "platform/LogFile.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{

// A date some seconds later on the wall clock; dates before 1970 keep their year.
mv::DateTime AddSeconds(const mv::DateTime& date, long long seconds)
{
    // A zero shift hands the date back untouched, without a trip through the clock conversions.
    if (seconds == 0)
        return date;
    const std::time_t t = date.ToTime();
    if (t != -1)
        return mv::DateTime::FromTime(t + std::time_t(seconds));
    // Not a moment of the local clock: count on the calendar alone.
    std::tm tm = date.ToTm();
    // Splitting off whole days keeps the seconds field small, and timegm carries any excess into
    // the higher fields. 90000 seconds, for example, add 1 day and 3600 seconds.
    tm.tm_sec += int(seconds % 86400);
    tm.tm_mday += int(seconds / 86400);
    // timegm and gmtime_r both work in UTC, so no daylight-saving change can shift the result.
    tm.tm_isdst = 0;
    const std::time_t u = ::timegm(&tm);
    std::tm out{};
    ::gmtime_r(&u, &out);
    // std::tm counts years from 1900 and months from 0, hence the two corrections.
    return mv::DateTime{out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min, out.tm_sec};
}

} // namespace

// Makes the repository entry and points the id, date and path members at it. After true the caller
// fills the file and must end with CommitNewRecording or AbandonNewRecording. After false nothing
// is pending, but the id and path may have been cleared, so a caller that still shows another
// recording has to put them back.
bool CEcgView::BeginNewRecording(const mv::DateTime& date, const std::string& accession,
                                 const std::string& source, const std::string& what)
{
    // Only one new recording can be pending. Dropping an old one clears m_ecgPath, so source must
    // be a copy and not a reference to that member.
    AbandonNewRecording();
    const int loaded = GetPatient(m_patientId);
    // A failed read gives -1, which must not replace the current patient id.
    if (loaded != -1)
        m_patientId = loaded;
    if (loaded == -1 || !m_newRecording.Begin(m_patientId, m_strPatientTexts[0], date, accession, source))
    {
        // When the patient could not be read, Begin was never called, so that case is tested
        // before asking for its failure.
        if (loaded == -1 || m_newRecording.Fail() == repository::NewRecording::Failure::Database)
        {
            mv::AppLog(0,
                       what + ": " + (loaded == -1 ? "the patient cannot be read" : m_newRecording.Reason()));
            ui::AfxMessageBox(what + ": the repository database cannot be opened. Nothing was stored.",
                              ui::MB_OK | ui::MB_ICONWARNING);
            return false;
        }
        const std::string& reason = m_newRecording.Reason();
        const std::string path = m_newRecording.Path();
        mv::AppLog(0, what + ": " + path + " cannot be made: " + reason);
        m_ecgDate = date;
        m_ecgId = -1;
        m_ecgPath.clear();
        ui::AfxMessageBox(what + ": the file\n" + path + "\ncannot be created (" + reason +
                              "). Nothing was stored.",
                          ui::MB_OK | ui::MB_ICONWARNING);
        return false;
    }
    m_ecgId = m_newRecording.EcgId();
    m_ecgDate = date;
    m_ecgPath = m_newRecording.Path();
    return true;
}

// True means the recording is stored. False means either that none was pending or that storing
// failed, in which case it has been abandoned and the id and path no longer name it.
bool CEcgView::CommitNewRecording(const std::string& what)
{
    if (!HasNewRecording())
        return false;
    if (!m_newRecording.Commit())
    {
        AbandonNewRecording();
        ui::AfxMessageBox(what +
                              ": the size of the new recording cannot be stored in the repository database. "
                              "Nothing was stored.",
                          ui::MB_OK | ui::MB_ICONWARNING);
        return false;
    }
    return true;
}

void CEcgView::AbandonNewRecording()
{
    // With nothing pending, the id and path belong to the recording on show and must stay.
    if (!HasNewRecording())
        return;
    m_newRecording.Abandon();
    m_ecgId = -1;
    m_ecgPath.clear();
}

// Expects m_ecgPath to name the finished file. On success the view starts at its first page with
// bookmarks and result file cleared; on failure it is left closed with playback stopped.
void CEcgView::ShowImportedRecording(ImportKind kind)
{
    // A DICOM file shown from the command line gives way for good: its temporary recording goes.
    RemoveDicomTempFile();
    if (m_ecgFile.OpenForUpdate(m_ecgPath, 1))
    {
        const RecordingInfo& info = m_ecgFile.GetRecordingInfo();
        if (kind == kImportDat)
            m_bHeartRateView = false;
        else if (m_bHeartRateView && !info.recalculated)
            OnHeartRateView();
        if (kind != kImportDat && info.ecgMode == 4)
        {
            m_nEcgMode = 4;
            SetEcgMode(4);
            m_bFoetusMode = true;
        }
        else
        {
            // The stored mode is limited to 0 to 3, so a stored 7 becomes 3; mode 4 is reached
            // only through the file's own mark.
            m_nEcgMode = std::clamp(ProfileInt(m_pszSection, "ECG Mode", 3), 0, 3);
            SetEcgMode(m_nEcgMode);
            m_bFoetusMode = false;
        }
        m_bEcgOpen = true;
        EmptyBookmarks();
        CloseResultFile();
        m_resultPath.clear();
        // Every road leaves the new recording scrollable.
        m_hScrollBar.enabled = true;
        m_nPageOffset = 0;
        m_nSavedPageOffset = 0;
        ShowPage(0, 0);
        UpdateOverviewScrollBar(0);
        m_nSavedTracePage = 0;
        m_nHrViewPage = 0;
        return;
    }
    m_bEcgOpen = false;
    EmptyBookmarks();
    CloseResultFile();
    m_bPlayForward = m_bPlayBackward = false;
    // -1 stands for no running timer.
    if (m_nPlaybackTimer != -1)
    {
        KillTimer(kPlaybackTimer);
        m_nPlaybackTimer = -1;
    }
    ShowFileError(-2);
}

// Reads the record back by its id and redraws. The page is shown only if the recording could be
// opened.
void CEcgView::FinishImport(int pageOffset)
{
    m_bOverview = false;
    m_ecgId = GetEcgRecord(m_ecgId);
    if (m_bEcgOpen)
    {
        m_nPageOffset = pageOffset;
        ShowPage(GetPagePosition(false), m_nPageOffset);
    }
    Invalidate(true);
}

void CEcgView::OnCutAndSave()
{
    ui::CWaitCursor wait;
    // A negative position means the cursor is not set, so both ends are needed before a cut.
    if (m_xCursor[0] < 0 || m_xCursor[1] < 0 || !m_bEcgOpen)
        return;
    // Either cursor may be the earlier one.
    const int from = std::min(m_xCursor[0], m_xCursor[1]);
    const int to = std::max(m_xCursor[0], m_xCursor[1]);
    const std::string what = "The ECG section cannot be saved";
    // Both are copied because BeginNewRecording overwrites the members, and the failure branch
    // needs the old values.
    const std::string source = m_ecgPath;
    const int64_t sourceId = m_ecgId;
    // 500 samples a second, whole seconds.
    const mv::DateTime start = AddSeconds(m_ecgDate, from / 500);
    if (!BeginNewRecording(start, std::string(), source, what))
    {
        m_ecgId = sourceId;
        m_ecgPath = source;
        return;
    }
    // The source is still the open file here, while m_ecgPath already names the new one that
    // receives the section.
    if (m_ecgFile.SaveRange(m_ecgPath, from, to) == 0)
    {
        AbandonNewRecording();
        ShowFileError(-5);
        return;
    }
    CloseResultFile();
    if (!CommitNewRecording(what))
    {
        ShowFileError(-5);
        return;
    }
    // From here the section is committed, so a failed opening below closes the view but does not
    // remove the new recording.
    m_ecgId = GetEcgRecord(m_ecgId);
    if (m_ecgFile.OpenForUpdate(m_ecgPath, 1))
    {
        ClearXCursors();
        ClearYCursors();
        m_bEcgOpen = true;
        EmptyBookmarks();
        m_resultPath.clear();
        m_hScrollBar.enabled = true;
        ShowPage(0, 0);
        UpdateOverviewScrollBar(0);
        return;
    }
    ResetTraces();
    m_ecgFile.FinishCreate();
    m_bEcgOpen = false;
    EmptyBookmarks();
    m_bPlayForward = m_bPlayBackward = false;
    if (m_nPlaybackTimer != -1)
    {
        KillTimer(kPlaybackTimer);
        m_nPlaybackTimer = -1;
    }
    ShowFileError(-1);
}
