// Monitor ECG, Record ECG and System Info: starting and stopping the device, recordings into the
// repository, and the device's own answers.
#include "platform/LogFile.h"
#include "platform/ui/MessageBox.h"
#include "repodata/RepositoryFiles.h"
#include "view/AcousticBeat.h"
#include "view/EcgAppState.h"
#include "view/EcgView.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

// Controls live acquisition, recording, device queries and timed playback. OnMonitorEcg is a
// toggle: it connects the device and starts a 50 ms timer, or ends any recording, disconnects and
// opens what was recorded. OnRecordEcg toggles recording and starts monitoring first if needed.
// StartRecording makes the repository entry and file, CommitRecording pushes appended data towards
// the disk, and StopRecording keeps or discards the result. m_nLastRecordedId carries a kept
// recording from StopRecording to OpenLastRecording, with -1 meaning there is none.
void CEcgView::StartMonitorTimer()
{
    SetTimer(kMonitorTimer, 50);
    m_nMonitorTimer = int(kMonitorTimer);
    if (!App().m_bMultiView && m_statusCaptions.size() > 1)
        m_statusCaptions[1] = App().m_nLanguage == 1 ? "Aufnahmezeit" : "Recording Time";
}

void CEcgView::StopMonitorTimer()
{
    KillTimer(kMonitorTimer);
    m_nMonitorTimer = -1;
    // Puts back the caption that StartMonitorTimer replaced; the size test covers a status bar
    // with fewer than two captions.
    if (!App().m_bMultiView && m_statusCaptions.size() > 1)
        m_statusCaptions[1] =
            App().m_nLanguage == 1 ? "Wochentag | Datum | Uhrzeit" : "Weekday | Date | Time";
    Invalidate(true);
}

void CEcgView::OnUpdateMonitorEcg(ui::CCmdUI* cmdUI)
{
    cmdUI->SetCheck(m_bMonitoring ? 1 : 0);
}

void CEcgView::OnUpdateRecordEcg(ui::CCmdUI* cmdUI)
{
    cmdUI->SetCheck(m_bRecording ? 1 : 0);
}

// The resets at the top run in both directions, so neither a start nor a stop inherits counters, a
// lost-link state or a sounding beat.
void CEcgView::OnMonitorEcg()
{
    CEcgAppState& app = App();
    m_frameDecoder.ForgetButton();
    m_serialLink.SelectSlot(m_nDevice);
    app.m_bStartedWithDicomFile = false;
    m_nSampleCounter = 0;
    AcousticBeat::Stop(m_nDevice);
    m_nIdlePolls = 0;
    m_bNoUsableSignal = false;
    m_frameDecoder.ClearTextStart();
    m_bLinkLost = false;
    m_lastSampleSteady = SteadyNow();

    if (!m_bMonitoring)
    {
        // Cleared so that stopping without having recorded does not reopen an older recording.
        m_nLastRecordedId = -1;
        m_bPending = false;
        m_bAccessValueReported = false;
        m_nPageOffset = 0;
        m_bMonitoring = true;
        m_ecgId = -1;
        m_ecgPath.clear();
        m_resultPath.clear();
        ClearShownRecording();
        m_bOverview = false;
        m_bSelecting = false;
        m_bCutEnable = false;
        if (m_bHeartRateView)
        {
            // Live traces use the normal view, so the feed and gain steps are applied again, as
            // when leaving the heart-rate view by a double click.
            m_bHeartRateView = false;
            SetPaperFeed(m_nFeedStep);
            SetGain(m_nGainStep);
            m_ecgFile.GetRecordingInfo().recalculated = 0;
        }
        m_hScrollBar.enabled = false;
        m_vScrollBar.enabled = false;
        // 50 Hz wins if both flags are set, and 0 is passed when neither is.
        SetNotchFilter(m_bFilter50Hz ? 50 : (m_bFilter60Hz ? 60 : 0));
        SetArtifactFilter(m_bFilterAF ? 1 : 0);
        m_fecg.Reset();
        m_streamClient.m_nStreamPort = -1;
        // The port is the configured one plus the device number: "4000" with device 2 gives
        // "4002". The serial interface is passed one lower than the member holds.
        ConnectDevice(app.m_strServerIP,
                      std::to_string(std::atoi(app.m_strServerPort.c_str()) + m_nServerDevice),
                      m_nSerialInterface - 1);
        StartMonitorTimer();
        return;
    }

    // Must come before the disconnect and the test below, because stopping the recording is what
    // sets m_nLastRecordedId.
    if (m_bRecording)
        OnRecordEcg();
    DisconnectDevice();
    m_bMonitoring = false;
    StopMonitorTimer();
    if (m_nLastRecordedId >= 0)
        OpenLastRecording();
}

void CEcgView::OpenLastRecording()
{
    m_nLastPageFirst = m_nLastPageLast = -1;
    m_patientId = GetPatient(m_patientId);
    m_ecgId = GetEcgRecord(m_nLastRecordedId);
    MakeEcgFileName(m_patientId, m_ecgId);
    m_bSelecting = false;
    m_bCutEnable = false;
    CloseEcgForOpening();
    if (m_ecgPath.empty() || !m_ecgFile.OpenForUpdate(m_ecgPath, 1))
        return;
    m_bEcgOpen = true;
    EmptyBookmarks();
    OpenResultFile();
    // The heart-rate view is kept only for a file marked as recalculated.
    if (m_bHeartRateView && !m_ecgFile.GetRecordingInfo().recalculated)
        m_bHeartRateView = false;
    m_hScrollBar.enabled = true;
    ShowPage(0, 0);
    UpdateOverviewScrollBar(0);
    for (int& p : m_savedPagePositions)
        p = 0;
}

// Returns false when the entry or the file could not be made; OnRecordEcg then takes its recording
// flag back, while monitoring goes on.
bool CEcgView::StartRecording()
{
    m_nElapsedSeconds = 0;
    m_nLastRecordedId = -1;
    m_bEcgOpen = false;
    EmptyBookmarks();
    m_resultPath.clear();
    CloseResultFile();
    m_bOverview = false;
    m_bSelecting = false;
    m_bCutEnable = false;
    m_hScrollBar.enabled = false;
    m_vScrollBar.enabled = false;
    m_ecgFile.GetRecordingInfo().ecgMode = m_nEcgMode;

    // One clock reading serves both the stored date and the start of the elapsed time, so the two
    // agree.
    std::time_t now = WallNow();
    mv::DateTime start = mv::DateTime::FromTime(now);
    // The name appears already locked, so a repair by another instance never takes the new file, and
    // never over a file that is there.
    if (!m_recording.Begin(m_patientId, m_strPatientTexts[0], start, m_strAccessionNo))
    {
        if (m_recording.Fail() == repository::NewRecording::Failure::Database)
        {
            mv::AppLog(1, "Record ECG: " + m_recording.Reason());
            ui::AfxMessageBox("The ECG cannot be recorded: the repository database cannot be opened.",
                              ui::MB_OK);
            return false;
        }
        // Told as a file the recording class cannot create.
        mv::AppLog(0, "Record ECG: " + m_recording.Path() + " cannot be made: " + m_recording.Reason());
        ui::AfxMessageBox("Could not open file !");
        return false;
    }

    // Done after Begin, which therefore receives the name with any carets still in it.
    m_strPatientTexts[0] = RepositoryFiles::CaretsToUnderscores(m_strPatientTexts[0]);
    m_recordStart = m_currentTime = now;
    m_recordStartSteady = SteadyNow();
    m_ecgId = m_recording.EcgId();
    m_ecgDate = start;
    m_ecgPath = m_recording.Path();
    m_nRecordsWritten = 0;
    m_bRecordWriteFailed = false;
    if (m_ecgFile.Create(m_ecgPath) != 1)
    {
        // No file, so no row either: the recording does not start.
        DiscardRecording();
        return false;
    }
    // The header is on the disk before the first record.
    if (!m_ecgFile.CommitAppended(true))
        m_bRecordWriteFailed = true;
    m_nRecordsSynced = 0;
    m_lastRecordSync = SteadyNow();
    return true;
}

// Used when the file cannot be created and when no data arrived. It clears m_ecgPath, so a caller
// that wants to log the path must do so first.
void CEcgView::DiscardRecording()
{
    m_recording.Abandon();
    m_ecgId = -1;
    m_ecgPath.clear();
}

// Does nothing unless a file is being created. Appended data is committed at each call, but a sync
// is requested at most once a second and only when records were added since the last one. With 500
// written and 500 synced, no sync is asked for.
void CEcgView::CommitRecording()
{
    if (!m_ecgFile.IsCreating())
        return;
    const auto now = SteadyNow();
    const bool sync =
        m_nRecordsWritten > m_nRecordsSynced && now - m_lastRecordSync >= std::chrono::seconds(1);
    if (!m_ecgFile.CommitAppended(sync))
    {
        // The flag stays set until the next StartRecording, so StopRecording reports a failure
        // even if later writes succeed.
        m_bRecordWriteFailed = true;
        return;
    }
    // The marks move only after a successful commit, so a failed sync is due again at the next
    // call.
    if (sync)
    {
        m_lastRecordSync = now;
        m_nRecordsSynced = m_nRecordsWritten;
    }
}

// Finishes the file, then reopens it to count what it holds. Zero records discard the recording;
// any other count keeps it, including -1 for a file that could not be reopened.
void CEcgView::StopRecording()
{
    m_bOverview = false;
    m_bSelecting = false;
    m_bCutEnable = false;
    m_hScrollBar.enabled = false;
    // FinishCreate stands first so that the file is finished even when an earlier write has
    // failed.
    if (!m_ecgFile.FinishCreate() || m_bRecordWriteFailed)
    {
        mv::AppLog(0, "Failed to write to file: " + m_ecgPath);
        ui::AfxMessageBox("Failed to write to file!", ui::MB_OK);
    }
    Pause(100);
    m_bEcgOpen = false;
    EmptyBookmarks();
    m_resultPath.clear();
    CloseResultFile();
    // The record count as the file holds it.
    const int records = m_ecgFile.OpenForUpdate(m_ecgPath, 1) ? m_ecgFile.GetRecordCount() : -1;
    m_ecgFile.Close();
    if (records == 0)
    {
        // Nothing arrived (the device or its server never answered): no recording to keep. The row
        // has no size yet, so a crash before it is gone leaves what the start-up repair removes.
        mv::AppLog(0, "Record ECG: no ECG data arrived, the recording is not kept: " + m_ecgPath);
        DiscardRecording();
        ui::AfxMessageBox(
            "Warning: no ECG data arrived from the device, so nothing was recorded. Please check "
            "the connection to the device and try again.",
            ui::MB_OK);
        return;
    }
    // A size that cannot be stored leaves the row to the start-up repair.
    if (!m_recording.Commit())
        m_recording.LetGo();
    // Handed to OnMonitorEcg, which opens this recording once monitoring stops.
    m_nLastRecordedId = m_ecgId;
    m_ecgId = -1;
    // At 0.002 s a record, 10000 records are 20 seconds. 5750 records are reported as 11 sec., the
    // fraction being cut off. An unknown count of -1 gives no warning.
    if (records >= 0 && records < 10000)
    {
        char text[200];
        std::snprintf(
            text, sizeof text,
            "Warning: the length of this ECG (%d sec.) is insufficient for a diagnostic read. Please try "
            "again.",
            int(records * 0.002));
        ui::AfxMessageBox(text, ui::MB_OK);
    }
}

void CEcgView::OnRecordEcg()
{
    App().m_bStartedWithDicomFile = false;
    // The flag flips before anything else, so the rest of the method acts on the wanted state.
    // OnMonitorEcg relies on this when it calls here to end a running recording.
    m_bRecording = !m_bRecording;
    if (!m_bMonitoring && m_bRecording)
    {
        OnMonitorEcg();
        StartMonitorTimer();
    }
    if (m_bRecording)
    {
        if (!StartRecording())
            m_bRecording = false;
    }
    else
        StopRecording();
}

void CEcgView::ShowSystemInfo(const SystemInfoAnswers&) {}

// The device is asked only while monitoring, when a connection has been set up; otherwise the
// answers are shown as constructed.
void CEcgView::OnSystemInfo()
{
    SystemInfoAnswers answers;
    if (m_bMonitoring)
    {
        const bool tcp = App().m_nComMode != 0;
        auto ask = [&](char letter)
        {
            if (tcp)
                m_streamClient.SendDeviceCommand(letter);
            else
                m_serialLink.SendDeviceCommand(letter);
            // The order matters: the device gets 380 ms to reply, the received data is processed,
            // and only then is the text read. Three questions therefore take over a second.
            Pause(380);
            ProcessDeviceData();
            char text[256];
            ReadDeviceText(text);
            return std::string(text);
        };
        answers.serialNumber = ask('S');
        answers.firmware = ask('V');
        std::string battery = ask('B').substr(0, 3);
        // Anything but three leading digits shows as "-". The casts are needed because isdigit is
        // undefined for negative char values.
        if (battery.size() == 3 && std::isdigit(static_cast<unsigned char>(battery[0])) &&
            std::isdigit(static_cast<unsigned char>(battery[1])) &&
            std::isdigit(static_cast<unsigned char>(battery[2])))
        {
            char text[32];
            // The digits are hundredths. The added half keeps values off the exact rounding tie:
            // "365" becomes 3.655 and shows 3.7, "364" becomes 3.645 and shows 3.6.
            std::snprintf(text, sizeof text, "%0.1f", (std::atoi(battery.c_str()) + 0.5) / 100.0);
            answers.battery = text;
        }
        else
            answers.battery = "-";
    }
    ShowSystemInfo(answers);
}

// Moves one scroll position per tick and ends itself at either end, or when the recording is
// closed or the overview is shown.
void CEcgView::OnPlaybackTimer()
{
    if (!m_bEcgOpen || m_bOverview || (!m_bPlayForward && !m_bPlayBackward))
    {
        m_bPlayForward = m_bPlayBackward = false;
        KillTimer(kPlaybackTimer);
        m_nPlaybackTimer = -1;
        return;
    }
    int pos = m_hScrollBar.position;
    // The factor 2 makes positions count half screens. With 10000 records and 2500 samples per
    // screen, last is 7, and forward play stops at position 6.
    int last = 2 * m_ecgFile.GetRecordCount() / m_nSamplesPerScreen - 1;
    if (m_bPlayForward && pos + 1 < last)
        ++pos;
    else if (m_bPlayBackward && pos - 1 >= 0)
        --pos;
    else
    {
        m_bPlayForward = m_bPlayBackward = false;
        KillTimer(kPlaybackTimer);
        m_nPlaybackTimer = -1;
        return;
    }
    UpdatePageScrollBar(pos);
    LoadPage(pos, m_nPageOffset);
    Invalidate(true);
}
