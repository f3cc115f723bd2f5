// Construction and destruction of the ECG view: its settings, filters, traces and state.
#include "view/EcgView.h"

#include "platform/Locale.h"
#include "platform/LogFile.h"
#include "platform/ui/WinApp.h"
#include "res/Resource.h"
#include "view/AcousticBeat.h"
#include "view/EcgAppState.h"

#include <cassert>
#include <thread>

#ifndef MV_SERVICE_ENDPOINT
// A build that defines the macro itself keeps its own value.
#define MV_SERVICE_ENDPOINT ""
#endif

namespace
{

// Indexed by device, 0 to 7. The first section doubles as the place of the settings that all
// devices share.
const char* const kSections[] = {"Options",  "Options1", "Options2", "Options3",
                                 "Options4", "Options5", "Options6", "Options7"};

// Shared by all views; while it is empty, FullScreenClientSize falls back to a fixed size.
std::function<std::pair<int, int>()> g_screenSize;

} // namespace

// The constructor picks its grid from this size, so a provider has to be set before the view is
// made to influence that choice. Passing nullptr brings the fixed size back.
void CEcgView::SetScreenSizeProvider(std::function<std::pair<int, int>()> provider)
{
    g_screenSize = std::move(provider);
}

std::pair<int, int> CEcgView::FullScreenClientSize()
{
    return g_screenSize ? g_screenSize() : std::pair<int, int>(1920, 1040);
}

// An application state must exist before a view is constructed and while its commands are in use,
// since the update rules come back here on each evaluation.
CEcgAppState& CEcgView::App() const
{
    CEcgAppState* state = GetAppState();
    assert(state && "an ECG view needs the application state");
    return *state;
}

// Without an application object the default is returned, so a view can also be built with no
// profile behind it.
int CEcgView::ProfileInt(const char* section, const char* entry, int def) const
{
    ui::CWinApp* app = ui::AfxGetApp();
    return app ? app->GetProfileInt(section, entry, def) : def;
}

std::string CEcgView::ProfileString(const char* section, const char* entry, const std::string& def) const
{
    ui::CWinApp* app = ui::AfxGetApp();
    return app ? app->GetProfileString(section, entry, def) : def;
}

// The order matters: the traces and the profile section come first because later steps use them,
// the base sizes precede the gain and feed setters that multiply them, and the commands are
// registered last.
CEcgView::CEcgView()
{
    CEcgAppState& app = App();
    ui::CWinApp* winApp = ui::AfxGetApp();

    // SetGain and SetPaperFeed further down index into m_traces, so the traces have to exist by
    // then.
    for (int i = 0; i < kTraceCount; ++i)
        m_traces.push_back(std::make_unique<Tserie>(app.m_bMultiView));

    m_nDevice = app.m_nDeviceIndex;
    // Chosen before the first profile read. Device 3 uses "Options3"; device 0 and indexes outside
    // 1..7 use "Options".
    m_pszSection = (m_nDevice >= 1 && m_nDevice <= 7) ? kSections[m_nDevice] : kSections[0];
    m_nSerialInterface = ProfileInt(m_pszSection, "Serial Interface", 1);
    mv::SetProgramLocale(app.m_nLanguage == 1 ? 1 : 0);

    // The service endpoint: an empty value is replaced by the installation's endpoint.
    if (ProfileString(m_pszSection, "QuellorantURL", "").empty() && winApp)
        winApp->WriteProfileString(m_pszSection, "QuellorantURL", MV_SERVICE_ENDPOINT);
    // Read after the write above, so a freshly stored endpoint is picked up at once; the default
    // covers the case without an application object.
    m_strServiceUrl = ProfileString(m_pszSection, "QuellorantURL", MV_SERVICE_ENDPOINT);

    m_nRequestedRange = 2;
    m_sdCard.SetRangeFactors(
        {m_rangeFactors[0], m_rangeFactors[1], m_rangeFactors[2], m_rangeFactors[3], m_rangeFactors[4]});
    m_nConvergence = ProfileInt(m_pszSection, "Convergence", 1);
    m_strDeviceName = "Ecg";
    // The step size comes from the stored convergence setting, so that setting has to be read
    // first.
    m_fecg.SetStepSize(DSP_FECG::StepSizeForConvergence(m_nConvergence));

    // A device defaults to its own index when that lies in 0..7, otherwise to 0: device 3 gives 3,
    // device 9 gives 0.
    m_nServerDevice =
        ProfileInt(m_pszSection, "ServerDevice", (m_nDevice >= 0 && m_nDevice <= 7) ? m_nDevice : 0);
    m_nLowerFrequency = ProfileInt(m_pszSection, "Lower Frequency", 50);
    m_nUpperFrequency = ProfileInt(m_pszSection, "Upper Frequency", 130);
    m_bHeartRateCheck = ProfileInt(m_pszSection, "Heart Rate Check", 0) != 0;
    m_bHeartRateCheckLow = ProfileInt(m_pszSection, "Heart Rate Check Low", 0) != 0;
    // Goes to the shared application state, not the view: constructing another view reads the
    // profile again and overwrites the value there.
    app.m_bSerialMode = ProfileInt("Options", "SerialMode", 0) != 0;
    m_nHrAveraging = ProfileInt("Options", "HR averaging", 1);
    m_nSpeedAveraging = ProfileInt("Options", "SPEED averaging", 1);
    static const int zoneDefaults[4] = {90, 120, 150, 180};
    // The keys count from 1, so index 0 reads "HR Zone1" with default 90 and index 3 reads "HR
    // Zone4" with default 180.
    for (int i = 0; i < 4; ++i)
        m_nHrZone[i] = ProfileInt("Options", ("HR Zone" + std::to_string(i + 1)).c_str(), zoneDefaults[i]);

    // These network settings also belong to the application state, so they come from "Options"
    // whatever the device, and each new view reloads them.
    app.m_strPacsServer = ProfileString("Options", "PACS Server", "Server");
    app.m_strPacsServerPort = ProfileString("Options", "PACS Server Port", "104");
    app.m_strAESCP = ProfileString("Options", "AESCP", "SERVERAE");
    app.m_strAESCU = ProfileString("Options", "AESCU", "CLIENTAE");
    app.m_strWorklistServer = ProfileString("Options", "Worklist Server", "WLServer");
    app.m_strWorklistServerPort = ProfileString("Options", "Worklist Server Port", "104");
    app.m_strWLAESCP = ProfileString("Options", "WLAESCP", "WLSERVERAE");
    app.m_strInstitutionName = ProfileString("Options", "Institution Name", "");
    // Ports below 1024 need root on Linux; stored values are kept.
    app.m_strLocalMoveScuPort = ProfileString("Options", "Local MoveSCU Port", "11112");

    m_strSerialNumber = ProfileString(m_pszSection, "SerialNumber", "");
    m_nRecTimeLimit = ProfileInt(m_pszSection, "RecTimeLimit", 0);
    m_bLargeHeartRate = ProfileInt(m_pszSection, "LargeHR", 0) != 0;
    m_bShowGps = ProfileInt(m_pszSection, "ShowGPS", 0) != 0;

    m_bMonitoring = false;
    m_bRecording = false;
    // A new view starts with patient 1: the stored ID is overwritten here, not read back.
    // GetPatient then supplies the ID that is kept.
    m_patientId = 1;
    if (winApp)
        winApp->WriteProfileInt(m_pszSection, "Patient ID", 1);
    m_patientId = GetPatient(1);
    m_ecgId = GetEcgRecord(-1);
    // Builds the name from both IDs, so it has to follow the two lookups.
    MakeEcgFileName(m_patientId, m_ecgId);

    // Puts the device's tone row into its idle state with the default tone. For a device outside
    // the table's rows 0..3 this does nothing.
    AcousticBeat::InitRow(m_nDevice);
    m_recordStart = m_currentTime = WallNow();
    m_recordStartSteady = SteadyNow();

    m_bFilterAF = ProfileInt("Options", "Filter AF", 0) != 0;
    m_bFilter50Hz = ProfileInt("Options", "Filter 50 Hz", 0) != 0;
    m_bFilter60Hz = ProfileInt("Options", "Filter 60 Hz", 0) != 0;
    // 50 Hz wins when both switches are stored as on; 0 is passed when neither is.
    SetNotchFilter(m_bFilter50Hz ? 50 : (m_bFilter60Hz ? 60 : 0));
    SetArtifactFilter(m_bFilterAF ? 1 : 0);

    m_nColorScheme = ProfileInt("Options", "Color Scheme", 0);

    // Has to be set before the feed setters below, which multiply it: step 5 turns 2000 into 4000
    // samples.
    m_nBaseSamples = 2000;
    m_nGridColumnsCm = 40;
    auto [cx, cy] = FullScreenClientSize();
    // A height of 0 gives aspect 0 and so the taller grid, without a division by zero.
    double aspect = cy > 0 ? double(cx) / double(cy) : 0.0;
    // 1920 x 1040 gives 1.85 and the 20 cm grid; 1280 x 1024 gives 1.25 and the 30 cm grid. Both
    // hold 100 base units per centimetre, so a gain step has the same scale on either.
    if (aspect > 1.4)
    {
        m_nGridRowsCm = 20;
        m_nBaseAmplitude = 2000;
    }
    else
    {
        m_nGridRowsCm = 30;
        m_nBaseAmplitude = 3000;
    }
    m_nSavedGridRowsCm = m_nGridRowsCm;
    m_nSavedBaseAmplitude = m_nBaseAmplitude;

    m_dHeartRate = 0.0;
    m_bBatteryOk = 1;
    m_nEcgMode = ProfileInt(m_pszSection, "ECG Mode", 3);
    // SetEcgMode ignores a stored mode outside 0..4, so these labels remain as the fallback in
    // that case.
    m_traceLabels = {"aVL", "I", "aVR", "II", "aVF", "III"};
    m_modeNames = {"Single Lead", "Einthoven", "Goldberger I", "Goldberger", "Foetus Mode", "Heart Rate"};
    m_bHeartRateView = false;
    SetEcgMode(m_nEcgMode);

    m_nGainStep = 2;
    // The entries follow the steps of GainUnits: step 2 returns the base itself and goes with 10
    // mm/mV, step 0 returns four times the base and goes with 2.5 mm/mV.
    m_gainCaptions = {"2.5 mm/mV", "5 mm/mV", "10 mm/mV", "20 mm/mV", "30 mm/mV", "40 mm/mV"};
    SetGain(2);
    m_nFeedStep = 5;
    // Entry 0 matches the extra step of the overview; the normal page uses steps 1 to 7. Step 5
    // spreads 4000 samples over the width, matching 50 mm/s.
    m_feedCaptions = {"0.5 mm/s", "2.5 mm/s", "5 mm/s",   "10 mm/s",
                      "25 mm/s",  "50 mm/s",  "100 mm/s", "200 mm/s"};
    SetPaperFeed(5);
    m_nOverviewGainStep = ProfileInt(m_pszSection, "Overview Amplification", 0);
    m_nOverviewFeedStep = ProfileInt(m_pszSection, "Overview Paper Feed", 3);
    // Needs m_nBaseSamples: the default step 3 gives 10 x 2000 = 20000 samples per overview row.
    SetOverviewPaperFeed(m_nOverviewFeedStep);
    SetOverviewGain(m_nOverviewGainStep);
    m_nHrFeedStep = ProfileInt(m_pszSection, "Paper Feed HR", 2);
    m_hrFeedCaptions = {"0.25 cm/min", "0.5 cm/min", "1 cm/min", "1.5 cm/min",
                        "2 cm/min",    "2.5 cm/min", "3 cm/min", "3.5 cm/min"};

    InitStatusFields();

    // The gain and feed setters stop at kHeartRate; this loop runs over the full set of traces
    // with the final page size.
    for (int i = 0; i < kTraceCount; ++i)
        m_traces[size_t(i)]->Reset(m_nSamplesPerScreen, m_nAmplitudeUnits);
    ResetTraces();
    // Places the baselines once more, now that the amplitude units are final.
    SetTraceCount(m_nTraceCount);

    ResetFrameDecoder();
    m_fecg.Reset();
    m_nHrGridRowsCm = 25;
    m_templateMenu = &res::TemplateMenu();

    // The handlers capture this, so they are tied to this very object and must not be called after
    // it is gone.
    RegisterCommands();
}

// A running recording is completed first, then the device is disconnected, and after that the
// shown file, the result file and the timers are released.
CEcgView::~CEcgView()
{
    m_sdCard.CloseBoth();
    if (HasNewRecording())
        AbandonNewRecording();
    if (m_bRecording)
    {
        // The file is finished before its fate is decided: discarded if it stayed empty, otherwise
        // committed. An empty file after a write failure is not discarded but takes the commit
        // path, and a failed commit ends in LetGo.
        m_ecgFile.FinishCreate();
        // Closed before any sample arrived: nothing to keep (the window is going, so the log tells it).
        if (m_nRecordsWritten == 0 && !m_bRecordWriteFailed)
        {
            mv::AppLog(0, "Record ECG: no ECG data arrived, the recording is not kept: " + m_ecgPath);
            DiscardRecording();
        }
        else if (!m_recording.Commit())
            m_recording.LetGo();
        m_bRecording = false;
    }
    if (m_bMonitoring)
    {
        DisconnectDevice();
        m_bMonitoring = false;
    }
    if (m_bEcgOpen)
    {
        m_ecgFile.Close();
        m_bEcgOpen = false;
        EmptyBookmarks();
        m_bPlayForward = m_bPlayBackward = false;
        // -1 marks a timer that is not running, here and for the monitor timer below.
        if (m_nPlaybackTimer != -1)
            KillTimer(kPlaybackTimer);
    }
    if (m_bResultFileOpen)
        m_resultFile.Close();
    RemoveDicomTempFile();
    if (m_nMonitorTimer != -1)
        KillTimer(kMonitorTimer);
    // A tone sequence of this device ends after its current tone.
    AcousticBeat::Stop(m_nDevice);
}

// The argument is ignored: a call marks the whole sweep for repainting, and does so before the
// window is asked to paint.
void CEcgView::Invalidate(bool)
{
    ++m_nInvalidates;
    m_sweep.repaintAll = true;
    InvalidateWindow();
}

// Blocks the calling thread for the whole time, so on the GUI thread no messages are handled
// meanwhile.
void CEcgView::Pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Also disables saving as PDF, whose update rule checks for bookmarks.
void CEcgView::EmptyBookmarks()
{
    m_reportInfo.bookmarks.clear();
}

// Binds command IDs to handlers and update rules. The rules are closures evaluated on each menu
// update, so they see the current state and nothing has to be registered again when it changes.
// They copy the small state lambdas, because references to these locals would dangle once this
// function returns.
void CEcgView::RegisterCommands()
{
    using ui::CCmdUI;
    // The states the update rules read: M monitoring, R recording, F a recording shown, O overview,
    // H heart-rate view, V multi view, A the shown file's channel 3 recalculated.
    auto M = [this] { return m_bMonitoring; };
    auto F = [this] { return m_bEcgOpen; };
    auto O = [this] { return m_bOverview; };
    auto H = [this] { return m_bHeartRateView; };
    auto V = [this] { return App().m_bMultiView; };
    auto A = [this] { return m_ecgFile.GetRecordingInfo().recalculated != 0; };
    auto institution = [this] { return !App().m_strInstitutionName.empty(); };
    auto on = [this](unsigned id, std::function<void()> handler, std::function<void(CCmdUI*)> update)
    {
        OnCommand(id, std::move(handler));
        // With nullptr as the rule the command gets no update handler at all, as for the screen
        // print.
        if (update)
            OnUpdateCommand(id, std::move(update));
    };
    // Turns a yes/no rule into an update handler; the rule is moved into the closure and asked
    // anew on each update.
    auto enableWhen = [](std::function<bool()> rule)
    { return [rule = std::move(rule)](CCmdUI* c) { c->Enable(rule()); }; };
    auto checkWhen = [](std::function<bool()> rule)
    { return [rule = std::move(rule)](CCmdUI* c) { c->SetCheck(rule() ? 1 : 0); }; };
    // The lead modes stay off while the overview shows or a foetal recording runs.
    auto leadMode = [this, O](int mode)
    {
        return [this, O, mode](CCmdUI* c)
        {
            // A foetal recording needs its mode unchanged, so both flags must be set to block;
            // during an ordinary recording the lead modes can still be switched.
            if (O() || (m_bRecording && m_bFoetusMode))
            {
                c->SetCheck(0);
                c->Enable(false);
            }
            else
                c->SetCheck(m_nEcgMode == mode ? 1 : 0);
        };
    };

    // File menu.
    on(
        res::ID_SELECT_PATIENT, [this] { OnSelectPatient(); }, enableWhen([=] { return !M(); }));
    on(
        ui::ID_FILE_OPEN, [this] { OnFileOpen(); }, enableWhen([=] { return !M(); }));
    on(
        res::ID_UPLOAD_NOW, [this] { OnUploadNow(); }, enableWhen([=] { return !M() && F() && !O(); }));
    on(
        res::ID_UPLOAD_LATER, [this] { OnUploadLater(); }, enableWhen([=] { return !M() && F() && !O(); }));
    // Besides a shown recording this needs an institution name in the application state; unlike
    // the uploads it stays available in the overview.
    on(
        res::ID_SEND_DICOM, [this] { OnSendDicom(); },
        enableWhen([=] { return !M() && F() && institution(); }));
    // Depends on bookmarks alone, not on the monitoring or file state.
    on(
        res::ID_SAVE_PDF, [this] { OnSaveAsPdf(); },
        enableWhen([this] { return !m_reportInfo.bookmarks.empty(); }));
    on(
        res::ID_IMPORT_ECG, [this] { OnImportEcg(); }, enableWhen([=] { return !M(); }));
    on(
        res::ID_EXPORT_ECG, [this] { OnExportEcg(); },
        enableWhen([=] { return !M() && F() && institution(); }));

    // ECG, Settings, View and Help menus.
    on(
        res::ID_MONITOR_ECG, [this] { OnMonitorEcg(); }, [this](CCmdUI* c) { OnUpdateMonitorEcg(c); });
    on(
        res::ID_RECORD_ECG, [this] { OnRecordEcg(); }, [this](CCmdUI* c) { OnUpdateRecordEcg(c); });
    on(
        res::ID_ACOUSTIC_BEAT, [this] { OnAcousticHeartBeat(); },
        [this](CCmdUI* c) { OnUpdateAcousticHeartBeat(c); });
    on(
        res::ID_LEAD_SINGLE, [this] { OnLeadMode(0); }, leadMode(0));
    on(
        res::ID_LEAD_EINTHOVEN, [this] { OnLeadMode(1); }, leadMode(1));
    on(
        res::ID_LEAD_GOLDBERGER, [this] { OnLeadMode(3); }, leadMode(3));
    on(
        res::ID_ARTIFACT_FILTER, [this] { OnArtifactFilter(); }, checkWhen([this] { return m_bFilterAF; }));
    // The overview has a gain step of its own, so the rule tests the step that applies to the
    // current display. Steps run from 0 to 5, and the command goes off at the end of the range; in
    // the heart-rate view both gain commands are off.
    on(
        res::ID_GAIN_DECREASE, [this] { OnDecreaseGain(); },
        enableWhen([=, this] { return !H() && (O() ? m_nOverviewGainStep : m_nGainStep) != 0; }));
    on(
        res::ID_GAIN_INCREASE, [this] { OnIncreaseGain(); },
        enableWhen([=, this] { return !H() && (O() ? m_nOverviewGainStep : m_nGainStep) != 5; }));
    // The lower end differs by display: step 1 for the heart-rate view and the normal page, step 0
    // for the overview.
    on(
        res::ID_FEED_DECREASE, [this] { OnDecreasePaperFeed(); },
        enableWhen([=, this]
                   { return H() ? m_nHrFeedStep > 1 : (O() ? m_nOverviewFeedStep > 0 : m_nFeedStep > 1); }));
    // The upper end is step 6 for the heart-rate view and the overview, step 7 for the normal
    // page.
    on(
        res::ID_FEED_INCREASE, [this] { OnIncreasePaperFeed(); },
        enableWhen([=, this]
                   { return H() ? m_nHrFeedStep < 6 : (O() ? m_nOverviewFeedStep < 6 : m_nFeedStep < 7); }));
    on(
        res::ID_ECG_OPTIONS, [this] { OnEcgOptions(); }, enableWhen([=] { return !M(); }));
    on(
        res::ID_DICOM_SETTINGS, [this] { OnDicomSettings(); }, enableWhen([=] { return !M(); }));
    on(
        res::ID_GRID, [this] { OnGrid(); }, checkWhen([this] { return m_bGrid; }));
    // Offered while the device is monitored but not during a recording.
    on(
        res::ID_SYSTEM_INFO, [this] { OnSystemInfo(); },
        enableWhen([this] { return m_bMonitoring && !m_bRecording; }));
    on(
        res::ID_CHECK_UPDATES, [this] { OnCheckForUpdates(); }, enableWhen([] { return true; }));

    // Offered only by menu 128.
    on(
        res::ID_CUT_SAVE, [this] { OnCutAndSave(); }, enableWhen([this] { return m_bCutEnable; }));
    on(
        res::ID_PRINT_SCREEN, [this] { OnPrintScreen(); }, nullptr);
    on(
        ui::ID_FILE_PRINT, [this] { OnFilePrint(); }, enableWhen([=] { return !M() && F(); }));
    on(
        ui::ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); }, enableWhen([=] { return !M() && F(); }));
    on(
        res::ID_HEART_RATE_RANGE, [this] { OnHeartRateRange(); }, enableWhen([=] { return !M(); }));
    on(
        res::ID_LEAD_GOLDBERGER_I, [this] { OnLeadMode(2); }, leadMode(2));
    // Stricter than the other lead modes: a recording of either kind disables it, so foetus mode
    // can't be entered or left by this command midway.
    on(
        res::ID_FOETUS_ECG, [this] { OnLeadMode(4); },
        [=, this](CCmdUI* c)
        {
            c->Enable(!(O() || m_bRecording));
            c->SetCheck(m_nEcgMode == 4 ? 1 : 0);
        });
    on(
        res::ID_HEART_RATE_VIEW, [this] { OnHeartRateView(); },
        [=](CCmdUI* c)
        {
            // The view needs a file with recalculated channel 3, and it is blocked in multi view
            // and in the overview.
            if (!A() || V() || O())
            {
                c->SetCheck(0);
                c->Enable(false);
            }
            else
                c->SetCheck(H() ? 1 : 0);
        });
    on(
        res::ID_FILTER_50HZ, [this] { OnFilter50Hz(); }, checkWhen([this] { return m_bFilter50Hz; }));
    on(
        res::ID_FILTER_60HZ, [this] { OnFilter60Hz(); }, checkWhen([this] { return m_bFilter60Hz; }));
    on(
        res::ID_SHOW_COMMENTS, [this] { OnShowComments(); },
        [this](CCmdUI* c)
        {
            c->Enable(true);
            c->SetCheck(m_bShowComments ? 1 : 0);
        });
    on(
        res::ID_SHOW_GPS, [this] { OnShowGps(); },
        [this](CCmdUI* c)
        {
            c->Enable(true);
            c->SetCheck(m_bShowGps ? 1 : 0);
        });
    on(
        res::ID_START_ANALYSIS, [] {}, enableWhen([=] { return F(); }));
    on(
        res::ID_SHOW_R_MARKS, [this] { OnShowRMarks(); },
        [=, this](CCmdUI* c)
        {
            c->SetCheck(m_bShowRMarks ? 1 : 0);
            // The check mark follows the setting even while the command is disabled.
            c->Enable(!M() && F() && A());
        });
    on(
        res::ID_RECALCULATE_RR, [this] { OnRecalculateRrIntervals(); },
        enableWhen([=] { return F() && A(); }));
    on(
        res::ID_ADDRESS_DATA, [this] { OnAddressData(); }, [](CCmdUI*) {});
    on(
        res::ID_OVERVIEW, [this] { OnOverview(); },
        [=](CCmdUI* c)
        {
            const bool enabled = !M() && F() && !V();
            c->Enable(enabled);
            // The check mark needs the command to be enabled too, so it disappears in multi view
            // or while monitoring even if the overview flag is set.
            c->SetCheck(O() && enabled ? 1 : 0);
        });
    on(
        res::ID_COLOR_SCHEME, [this] { OnColorScheme(); }, checkWhen([this] { return m_nColorScheme == 1; }));
    on(
        res::ID_PLAY_BACKWARD, [this] { OnPlayBackward(); },
        [=, this](CCmdUI* c)
        {
            c->Enable(!M() && F() && !O());
            // In the overview the mark is hidden without touching the playback flag.
            c->SetCheck(m_bPlayBackward && !O() ? 1 : 0);
        });
    on(
        res::ID_PLAY_FORWARD, [this] { OnPlayForward(); },
        [=, this](CCmdUI* c)
        {
            c->Enable(!M() && F() && !O());
            c->SetCheck(m_bPlayForward && !O() ? 1 : 0);
        });
    on(
        res::ID_LARGE_HEART_RATE, [this] { OnLargeHeartRate(); },
        checkWhen([this] { return m_bLargeHeartRate; }));

    // On no menu.
    on(
        res::ID_HR_OVER_SPEED, [this] { OnHeartRateOverSpeed(); },
        [this](CCmdUI* c)
        {
            c->Enable(m_bShowGps);
            c->SetCheck(0);
        });
    on(
        res::ID_HISTOGRAM, [this] { OnHistogram(); },
        [](CCmdUI* c)
        {
            c->Enable(false);
            c->SetCheck(0);
        });
    on(
        res::ID_HR_ZONES, [this] { OnHeartRateZones(); }, enableWhen([] { return true; }));
    on(
        res::ID_NO_ACTION, [] {}, nullptr);
    on(
        res::ID_DICOM_TEST_LOAD, [this] { OnDicomTestLoad(); }, enableWhen([=] { return !M(); }));
    on(
        res::ID_WORKLIST_QUERY, [this] { OnWorklistQuery(); }, enableWhen([=] { return !M(); }));
    on(
        ui::ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); }, nullptr);
    // Usable only while the overview is shown, the one display it acts on.
    on(
        res::IDC_OVERVIEW_LEAD, [this] { OnOverviewLead(); }, enableWhen([=] { return O(); }));
    on(
        res::IDC_VIEW_CONTROL_104, [] {}, enableWhen([] { return false; }));
}
