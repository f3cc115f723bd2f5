// The ECG view: everything of one device or one shown recording, and its live acquisition.
#pragma once

#include "dsp/DSP_ChannelFilter.h"
#include "dsp/DSP_FECG.h"
#include "dsp/DSP_FilterBank.h"
#include "dsp/DSP_HighPass.h"
#include "dsp/DSP_LowPass.h"
#include "dsp/DSP_PulseRate.h"
#include "dsp/DSP_SmallSections.h"
#include "platform/DateTime.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Print.h"
#include "recording/DeviceFrameDecoder.h"
#include "recording/DeviceStreamClient.h"
#include "recording/EcgFormat.h"
#include "recording/Fclass.h"
#include "recording/FileLock.h"
#include "recording/ReportInfo.h"
#include "recording/ResultFile.h"
#include "recording/SDCard.h"
#include "recording/SerialDeviceLink.h"
#include "recording/Tserie.h"
#include "repodata/NewRecording.h"
#include "view/ViewSweep.h"

#include <array>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A scroll bar of the view as the model keeps it; the window applies it.
struct ViewScrollBar
{
    int id = 0;
    bool enabled = false;
    int minimum = 0;
    int maximum = 0;
    int page = 0;
    int position = 0;
};

// Rectangles in device pixels.
struct ViewRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Where one paint puts its bands, worked out before anything is drawn; the drawing and the hit tests
// read it.
struct ViewLayout
{
    ViewRect area; // the client, inside the Multi View border
    ViewRect header, column, strip, traces;
    // Screen only: a printed page leaves the screen's as they were.
    ViewRect hScroll, vScroll;
    ViewRect hScrollBand, vScrollBand; // the header-coloured room around each bar
};

class CEcgAppState;

class CEcgView : public ui::CView
{
public:
    // Trace indices.
    enum Trace : int
    {
        kLeadI,
        kLeadII,
        kLeadIII,
        kAvr,
        kAvl,
        kAvf,
        kHeartRate,
        kSpeed,
        kGps,
        kTraceCount
    };

    static constexpr unsigned kMonitorTimer = 1;
    static constexpr unsigned kPlaybackTimer = 2;
    static constexpr double kDisplayScale = ecg::kAmplitudeScale;

    CEcgView();
    ~CEcgView() override;

    // ---- Timers and window ----
    void OnTimer(unsigned id) override;
    bool IsMonitoring() const override { return m_bMonitoring; }
    bool IsRecording() const override { return m_bRecording; }
    // Asks the window to repaint; the window counts the requests in tests.
    virtual void Invalidate(bool erase = true);
    int InvalidateCount() const { return m_nInvalidates; }

    // Wall clock of recordings and the steady clock of their time limit; tests replace both.
    virtual std::time_t WallNow() const { return std::time(nullptr); }
    virtual std::chrono::steady_clock::time_point SteadyNow() const
    {
        return std::chrono::steady_clock::now();
    }
    // Size of a maximised window's client area, which decides the paper height; the window side
    // sets the provider, the default is a wide screen.
    static void SetScreenSizeProvider(std::function<std::pair<int, int>()> provider);
    static std::pair<int, int> FullScreenClientSize();
    // Pauses the GUI thread (after finishing a file, between System Info questions).
    virtual void Pause(int milliseconds);

    // ---- Display model ----
    void SetPaperFeed(int step);
    void SetGain(int step);
    void SetOverviewPaperFeed(int step);
    void SetOverviewGain(int step);
    void SetHeartRatePaperFeed(int step);
    void SetHeartRateGain();
    void SetTraceCount(int count);
    int GetTraceCount() const { return m_nTraceCount; }
    void SetEcgMode(int mode);
    void SetNotchFilter(int hz);
    void SetArtifactFilter(int on);
    int OverviewSampleAt(int x, int y, bool printing);
    int SampleAtX(int x);
    // The trace shown in layout row r.
    int TraceOfRow(int row) const;

    // ---- Paging of a shown recording ----
    void LoadPage(int page, int offset);
    void ShowPage(int page, int offset);
    void ShowSample(int sample);
    void ShowOverviewPage(int row);
    void UpdatePageScrollBar(int pos);
    void UpdateOverviewScrollBar(int row);
    int GetPagePosition(bool printing) const;
    int GetOverviewPosition(bool printing) const;
    void ResetTraces();
    void CloseEcg();
    // Closes the shown recording before another is opened: first page, no overview, R marks or
    // comments, scroll bars off, and no '^' left in the path of the next one.
    void CloseEcgForOpening();
    void ShowFileError(int code);
    void AddSample(int trace, double value, int flag);

    // ---- Device link ----
    bool ConnectDevice(const std::string& host, const std::string& port, int serialPort);
    int DisconnectDevice();
    void SetDeviceRange(int range);
    void ApplyTraceCount(int count);
    void ResendDeviceMode();
    void ResetFrameDecoder();
    int ReadDeviceText(char* destination);
    void ProcessDeviceData();
    std::string GetDeviceLabel(int device) const;

    // ---- Monitoring, recording, System Info ----
    void OnMonitorEcg();
    void OnUpdateMonitorEcg(ui::CCmdUI* cmdUI);
    void OnRecordEcg();
    void OnPlaybackTimer();
    void OnUpdateRecordEcg(ui::CCmdUI* cmdUI);
    void OnSystemInfo();
    void StartMonitorTimer();
    void StopMonitorTimer();
    // The three answers System Info shows; filled by OnSystemInfo before the dialog runs.
    struct SystemInfoAnswers
    {
        std::string serialNumber;
        std::string firmware;
        std::string battery;
    };
    // Shows the System Info dialog; the window side replaces it.
    virtual void ShowSystemInfo(const SystemInfoAnswers& answers);

    // ---- Heart beat and alarm tones ----
    void CheckHeartRateAlarm(int rate, bool noSignal);
    void OnAcousticHeartBeat();
    void OnUpdateAcousticHeartBeat(ui::CCmdUI* cmdUI);

    // ---- Repository records ----
    int GetPatient(int patientId);
    int64_t GetEcgRecord(int64_t ecgId);
    void MakeEcgFileName(int patientId, int64_t ecgId);
    int WriteEcgSize(const std::string& path, int64_t ecgId);
    void EmptyBookmarks();
    // The view's side of Open & Manage ECG, after its dialog: shows the recording picked, makes a
    // worklist patient active, or drops the display when the shown recording was deleted.
    void AfterOpenDialog(bool ok, int viewMode, int patientId, int64_t ecgId);
    // The view's side of Select & Manage Patient, after its dialog.
    void AfterSelectPatient(bool ok, int patientId);
    // Loads the active patient; when the database cannot be opened the number stays and the user is told.
    void ReloadActivePatient();
    // Forgets the shown recording: bookmarks, results companion, overview, playback, scroll bars, traces.
    void DropDisplayState();
    // Before an imported recording is begun: no overview, R marks or comments.
    void HideOverviewAndMarks();
    // Once its row and file are made: scroll bars off and no cursors until it is shown.
    void DisableScrollingAndCursors();

    // ---- Drawing, heart-rate curve, overview, cursors and printing ----
    // Colour roles of the schemes; the table is filled at every paint.
    enum ColourRole : int
    {
        kClrHeader,
        kClrTraceArea,
        kClrSeparator,
        kClrText,
        kClrHighlight,
        kClrTrace,
        kClrSpeed,
        kClrGpsCurve,
        kClrGrid5,
        kClrGrid1,
        kClrEvent,
        kClrComment,
        kClrEctopic,
        kClrNormalBeat,
        kClrGpsMarker,
        kClrBookmark,
        kClrErase,
        kClrCursor,
        kClrActiveBorder,
        kColourRoles
    };
    // What a status-field position shows.
    enum StatusField : int
    {
        kFieldHeartRate,
        kFieldDateTime,
        kFieldMode,
        kFieldGain,
        kFieldFeed,
        kFieldFilter,
        kFieldXCursor,
        kFieldYCursor,
        kFieldHrLimits,
        kFieldBattery,
        kFieldRecording
    };
    static constexpr int kPointCapacity = 4000000;
    static constexpr int kMultiViewPointCapacity = 400000;

    void OnDraw(ui::CDC* dc) override;
    void MeasureStatusFields(ui::CDC* dc);
    // Fills m_layout for a paint on the screen or a printer page, from the client or printable
    // rectangle and the measured status fields.
    void LayOut(bool printing);
    void DrawGrid(ui::CDC* dc);
    void DrawTrace(ui::CDC* dc, int row);
    void DrawOutlineRect(ui::CDC* dc, int left, int top, int right, int bottom);
    void DrawHeartRateCurve(ui::CDC* dc, int row);
    void DrawSpeedCurve(ui::CDC* dc, int row);
    void DrawGpsCurve(ui::CDC* dc, int row);
    void DrawOverview(ui::CDC* dc, int trace);
    void DrawCursors(ui::CDC* dc);
    int SmoothHeartRate(int value, int n, bool reset);
    bool SetXCursor1(int x);
    bool SetXCursor2(int x);
    void SetYCursor1(int y);
    void SetYCursor2(int y);
    void ClearXCursors();
    void ClearYCursors();
    // Captions, width samples and the order of the status fields, by Multi View and language.
    void InitStatusFields();
    ui::COLORREF Colour(int role) const { return m_colours[size_t(role)]; }
    static ui::COLORREF SchemeColour(int scheme, int role);
    // Opens a stored recording read-only and shows its first page; false with nothing shown.
    bool ShowStoredFile(const std::string& path) override;

    bool OnPreparePrinting(ui::CPrintInfo* info) override;
    void OnBeginPrinting(ui::CDC* dc, ui::CPrintInfo* info) override;
    void OnPrint(ui::CDC* dc, ui::CPrintInfo* info) override;
    void OnEndPrinting(ui::CDC* dc, ui::CPrintInfo* info) override;
    // The Print and Print Preview commands: the program's printer through the toolkit's print loop.
    virtual void OnFilePrint();
    virtual void OnFilePrintPreview();
    // The Print Screen command: the view's own picture on the default printer, landscape.
    virtual void OnPrintScreen();

    std::array<ui::COLORREF, kColourRoles> m_colours{};
    int m_normalFontHeight = 14;
    int m_boldFontHeight = 20;
    std::vector<std::string> m_statusSamples;
    std::vector<int> m_statusWidths;
    std::vector<int> m_statusOrder;
    ViewLayout m_layout;
    ViewRect m_rcPrint;
    int m_nPrintScaleX = 1, m_nPrintScaleY = 1;
    int m_nPrintMarginX = 0, m_nPrintMarginY = 0;
    bool m_bXCursorState = false, m_bYCursorState = false;
    int m_nSmoothCount = 0, m_nSmoothSum = 0, m_nSmoothIndex = 0;
    std::array<int, 512> m_smoothRing{};
    std::vector<ui::CPoint> m_points;

    // ---- 1. Device and registry section ----
    int m_nDevice = 0;
    const char* m_pszSection = "Options";
    int m_nSerialInterface = 1;
    int m_nServerDevice = 0;
    std::string m_strDeviceName;
    int m_nConvergence = 1;

    // ---- 2. Alarm and averaging ----
    int m_nLowerFrequency = 50;
    int m_nUpperFrequency = 130;
    bool m_bHeartRateCheck = false;
    bool m_bHeartRateCheckLow = false;
    int m_nHrAveraging = 1;
    int m_nSpeedAveraging = 1;
    int m_nHrZone[4] = {90, 120, 150, 180};

    // ---- 3. State flags ----
    bool m_bMonitoring = false;
    bool m_bRecording = false;
    bool m_bEcgOpen = false;
    bool m_bResultFileOpen = false;
    bool m_bOverview = false;
    bool m_bHeartRateView = false;
    bool m_bFoetusMode = false;
    bool m_bActive = false;
    bool m_bLargeHeartRate = false;
    bool m_bShowRMarks = false;
    bool m_bShowComments = false;
    bool m_bShowGps = false;
    bool m_bGrid = true;
    bool m_bAcousticBeat = false;
    bool m_bPlayForward = false;
    bool m_bPlayBackward = false;
    bool m_bConnected = false;
    int m_bBatteryOk = 1;
    bool m_bCutEnable = false;
    bool m_bSelecting = false;

    // ---- 4. Recording identity ----
    std::string m_ecgPath;
    std::string m_resultPath;
    int64_t m_ecgId = -1;
    int64_t m_nLastRecordedId = -1;
    mv::DateTime m_ecgDate;
    int m_patientId = 1;
    std::string m_strDcmPatientId;
    std::string m_strPatientTexts[11];
    std::string m_strDicomPatientName, m_strDicomPatientNumber, m_strDicomBirthDate, m_strDicomPatientId;
    mv::DateTime m_dicomStudyDate;
    // The temporary recording a DICOM file named on the command line was converted into, and that file;
    // the temporary recording is removed when it is closed or the view ends.
    std::string m_strDicomTempPath;
    std::string m_strDicomSourcePath;
    void RemoveDicomTempFile();
    // The temporary recording made for a DICOM file (source) belongs to the view from here on.
    void AdoptDicomTempFile(const std::string& tempPath, const std::string& sourcePath);
    // The patient and study the DICOM file names, for the header of its recording; no patient number.
    void SetDicomStudy(const mv::DateTime& studyDate, const std::string& patientName,
                       const std::string& birthDate, const std::string& patientId);
    // The converted DICOM recording, open in m_ecgFile, shown from its first page in its lead mode.
    void ShowDicomRecording();
    PatientInfo m_patientInfo;
    ReportInfo m_reportInfo;

    // ---- 6. Timers ----
    int m_nMonitorTimer = -1;
    int m_nPlaybackTimer = -1;

    // ---- 7. Recording clock ----
    std::time_t m_recordStart = 0;
    std::time_t m_currentTime = 0;
    std::chrono::steady_clock::time_point m_recordStartSteady;
    int m_nElapsedSeconds = 0;

    // ---- 8. Display state ----
    int m_nEcgMode = 3;
    int m_nModeTraceCount = 6;
    std::vector<std::string> m_traceLabels;
    int m_nGainStep = 2;
    int m_nFeedStep = 5;
    int m_nOverviewGainStep = 0;
    int m_nOverviewFeedStep = 3;
    int m_nHrFeedStep = 2;
    int m_nOverviewLead = 1;
    int m_nColorScheme = 0;
    bool m_bCabreraOrder = false;
    bool m_bFilterAF = false;
    bool m_bFilter50Hz = false;
    bool m_bFilter60Hz = false;

    // ---- 9. Layout model ----
    int m_nBaseSamples = 2000;
    int m_nBaseAmplitude = 2000;
    int m_nGridColumnsCm = 40;
    int m_nGridRowsCm = 20;
    int m_nHrGridRowsCm = 25;
    int m_nSavedBaseAmplitude = 2000;
    int m_nSavedGridRowsCm = 20;
    int m_nSamplesPerScreen = 4000;
    int m_nAmplitudeUnits = 2000;
    int m_nOverviewSamples = 20000;
    int m_nOverviewAmplitude = 8000;
    int m_nTraceCount = 6;
    int m_nPageStart = 0;
    int m_nPageOffset = 0;
    int m_nSavedHrOffset = 0;
    int m_nZoomAnchorX = -1;
    // The trace area of the last layout, under the name the view's code knows it by.
    ViewRect& m_rcTraces = m_layout.traces;
    ViewRect m_rcClient;
    int m_nSavedPosition = 1;
    int m_nPrintPage = 1;
    bool m_bPrinting = false;
    int m_nRrInterval = 0;
    int m_savedPagePositions[4] = {0, 0, 0, 0};
    int m_nLastPageFirst = -1;
    int m_nLastPageLast = -1;

    // ---- 10. Cursors ----
    int m_xCursor[2] = {-100, -100};
    int m_yCursor[2] = {-100, -100};

    // ---- 11. Header texts ----
    std::vector<std::string> m_modeNames;
    std::vector<std::string> m_gainCaptions;
    std::vector<std::string> m_feedCaptions;
    std::vector<std::string> m_hrFeedCaptions;
    std::vector<std::string> m_statusCaptions;

    // ---- 14. Scroll bars ----
    ViewScrollBar m_hScrollBar{101};
    ViewScrollBar m_vScrollBar{102};

    // ---- 15. Files ----
    Fclass m_ecgFile;
    CResultFile m_resultFile;
    // Converts SD-card streams and older header-less files for the import; the device's range factors.
    TSDCard m_sdCard;

    // ---- Recordings that come in: import and cut and save (EcgViewImport.cpp) ----
    // What the new file is made from, for the lead mode of its display.
    enum ImportKind : int
    {
        kImportEcg,
        kImportDat,
        kImportDce,
    };
    // A new row of table Ecg for the active patient with its file, made together: the row is added
    // with this date and accession number, and the file named by the repository's rule is created empty
    // and locked until its size is stored, so that a start-up repair treats a crash mid-import like one
    // mid-recording. False, with no row and no file left and the user told why, when either cannot be
    // made, or when the name is taken (the source itself included). what names the command in messages.
    bool BeginNewRecording(const mv::DateTime& date, const std::string& accession, const std::string& source,
                           const std::string& what);
    // The file is complete: its size goes into the row and the lock is released. False, with row and
    // file removed and the user told, when the size cannot be stored.
    bool CommitNewRecording(const std::string& what);
    // Removes the new file and its row again (a failed conversion, a cancelled dialog).
    void AbandonNewRecording();
    bool HasNewRecording() const { return m_newRecording.IsHeld(); }
    // Opens the new recording (m_ecgPath) and shows its first page; "Failed to import file!" when it
    // cannot be opened.
    void ShowImportedRecording(ImportKind kind);
    // The last step of an import that got past its file dialog: the row's date, the page shown again.
    void FinishImport(int pageOffset);
    repository::NewRecording m_newRecording;

    // ---- 16. Device links and decoder ----
    DeviceStreamClient m_streamClient;
    SerialDeviceLink m_serialLink;
    bool m_bPending = false;
    int m_nRequestedRange = 2;
    int m_nRange = 0;
    double m_rangeFactors[5] = {1.0, 1.6, 1.25, 0.8, 0.421053};
    // The frame state of the stream, for reading; only the acquisition feeds it.
    const DeviceFrameDecoder& FrameDecoder() const { return m_frameDecoder; }
    int m_nIdlePolls = 0;
    bool m_bNoUsableSignal = false;
    double m_dChannel[3] = {0, 0, 0};
    double m_dRecordValue[3] = {0, 0, 0};
    double m_dLeadII = 0, m_dLeadI = 0, m_dLeadIII = 0;
    double m_dPeak = 0;
    int m_nSamplesSinceBeat = 0;
    long long m_nSampleCounter = 0;
    double m_dHeartRate = 0;
    long long m_nRecordsWritten = 0;
    bool m_bRecordWriteFailed = false;
    // Its file is locked from creation until its size is stored, so a repair by another instance skips it.
    repository::NewRecording m_recording;
    // Records written when the file was last forced to the disk, and when that was.
    long long m_nRecordsSynced = 0;
    std::chrono::steady_clock::time_point m_lastRecordSync;
    bool m_bInMonitorTick = false;
    // The missing ICU server access value has been told to the user in this monitoring.
    bool m_bAccessValueReported = false;
    // No sample for kLinkLostAfter: the heart rate shows "-" and the caption over the recording time
    // tells the link is lost, until samples come again.
    static constexpr std::chrono::seconds kLinkLostAfter{4};
    bool m_bLinkLost = false;
    std::chrono::steady_clock::time_point m_lastSampleSteady;

    // ---- 17. Filters ----
    DSP_PulseRate m_pulseRate;
    DSP_FilterBank m_bankCh1, m_bankCh2, m_bankCh3, m_bankHr;
    DSP_ChannelFilter m_filterII, m_filterI, m_filterIII;
    DSP_Difference m_difference[2];
    DSP_LowPass35Hz m_lowPass35[2];
    DSP_HighPass0p8Hz m_highPass0p8;
    DSP_Mean4 m_mean4;
    DSP_FECG m_fecg;

    // ---- 18. Traces ----
    std::vector<std::unique_ptr<Tserie>> m_traces;

    // ---- 21. Menu 183, kept and never shown ----
    const ui::MenuResource* m_templateMenu = nullptr;

    // ---- Heart rate over speed and the recalculated foetal channel ----
    // (heart rate, speed) pairs of the last BuildHeartRateSpeedTable; nothing reads them yet.
    struct HeartRateSpeedTable
    {
        static constexpr int kPairs = 2048;
        static constexpr int kSpeedBins = 250;
        std::array<std::pair<int, int>, kPairs> pairs;
        std::array<int, kSpeedBins> speedBins;
        int count = 0;
    };
    HeartRateSpeedTable m_hrSpeedTable;
    void BuildHeartRateSpeedTable(int from, int to);
    // Channel 3 of the shown recording becomes the foetal signal separated from channels 1 and 2; the
    // file is marked as recalculated (ECG mode 4). False when nothing is shown or a write failed.
    bool RecalculateChannel();
    // The update handlers of a popup's items, in order: the state each item gets (a sub-menu takes
    // its first item's); a command nobody handles is disabled.
    std::vector<ui::CCmdUI> UpdatePopupMenu(const ui::MenuItem& popup);

    // ---- 22. Service strings ----
    std::string m_strServiceUrl;
    std::string m_strDataFolder;
    std::string m_strServiceUser;
    std::string m_strServicePassword;
    std::string m_strSerialNumber;
    std::string m_strAccessionNo;
    int m_nRecTimeLimit = 0;

    // ---- Commands, window messages and the heart-rate dialogs ----
    // Scroll requests, numbered as the window system sends them.
    enum ScrollCode : int
    {
        SB_LINEUP = 0,
        SB_LINELEFT = 0,
        SB_LINEDOWN = 1,
        SB_LINERIGHT = 1,
        SB_PAGEUP = 2,
        SB_PAGELEFT = 2,
        SB_PAGEDOWN = 3,
        SB_PAGERIGHT = 3,
        SB_THUMBPOSITION = 4,
        SB_THUMBTRACK = 5,
        SB_TOP = 6,
        SB_LEFT = 6,
        SB_BOTTOM = 7,
        SB_RIGHT = 7,
        SB_ENDSCROLL = 8,
    };
    // Where the view finds the descriptions of its dialogs; the program passes res::FindDialog.
    static void SetDialogResourceFinder(std::function<const ui::DialogResource*(int)> finder);
    static const ui::DialogResource* FindDialogResource(int id);

    void OnActivateView(bool activate) override;
    void OnDestroy() override;

    int OnCreate();
    // Nothing is erased: every paint copies a complete picture.
    bool OnEraseBkgnd() const { return false; }
    void OnHScroll(int code, int pos);
    void OnVScroll(int code, int pos);
    void OnLButtonDblClk(int x, int y);
    void OnRButtonDblClk(int x, int y);
    // Back to the trace view from the heart-rate view, with the sample centred.
    void LeaveHeartRateViewAt(int sample);
    void OnLButtonDown(int x, int y);
    void OnRButtonDown(int x, int y);
    // The window's mouse presses: on a drawn scroll bar they page it, elsewhere they are clicks.
    void OnMouseDown(MouseButton button, int x, int y, bool doubleClick) override;
    // Key and left-button releases change nothing of the view; pointer moves and releases carry a
    // scroll bar's thumb drag, and the pointer's default handling brings the arrow back after a wait
    // or cross cursor.
    void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;
    void OnLButtonUp(int x, int y);
    void OnMouseUp(MouseButton button, int x, int y) override;
    void OnMouseMove(int x, int y) override;
    // The drawn scroll bars' own mouse: arrows, track, thumb drag and their context menu.
    bool ScrollBarPress(MouseButton button, int x, int y);
    void ScrollBarMenu(bool horizontal, int along);
    void ScrollBy(bool horizontal, int code, int pos);
    // The position the dragged thumb has reached with the pointer at x, y; none, with the drag ended,
    // when its bar was disabled meanwhile.
    std::optional<int> ScrollDragPosition(int x, int y);
    // A thumb being dragged: 0 none, 1 the horizontal bar, 2 the vertical one; the grab is the pointer's
    // distance from the thumb's start.
    int m_nScrollDrag = 0;
    int m_nScrollGrab = 0;

    void OnLeadMode(int mode);
    void OnIncreaseGain();
    void OnDecreaseGain();
    void OnIncreasePaperFeed();
    void OnDecreasePaperFeed();
    void OnArtifactFilter();
    void OnFilter50Hz();
    void OnFilter60Hz();
    void OnLargeHeartRate();
    void OnShowGps();
    void OnShowRMarks();
    void OnShowComments();
    void OnColorScheme();
    void OnGrid();
    void OnOverview();
    void OnOverviewLead();
    void OnHeartRateView();
    void OnPlayBackward();
    void OnPlayForward();
    void StopPlayback();
    void OnRecalculateRrIntervals();
    void OnHeartRateRange();
    void OnHeartRateZones();
    void OnHeartRateOverSpeed();
    void OnHistogram();

    // Commands whose work lives in other parts of the program (repository, DICOM, reports,
    // telemedicine, printing, settings dialogs); the application's view connects them.
    virtual void OnSelectPatient() {}
    virtual void OnFileOpen() {}
    virtual void OnUploadNow() {}
    virtual void OnUploadLater() {}
    virtual void OnSendDicom() {}
    virtual void OnSaveAsPdf() {}
    virtual void OnImportEcg() {}
    virtual void OnExportEcg() {}
    virtual void OnEcgOptions() {}
    virtual void OnDicomSettings() {}
    virtual void OnCheckForUpdates() {}
    // Cut and save: the section between the two X cursors as a new recording of the active patient.
    virtual void OnCutAndSave();
    virtual void OnFilePrintDirect() {}
    virtual void OnAddressData() {}
    virtual void OnDicomTestLoad() {}
    virtual void OnWorklistQuery() {}
    virtual void OpenCommandLineDicom() {}

    // What the view tells the main frame and the application; both do nothing while the program
    // has no second or third view kind.
    virtual void FrameSetEcgViewMode(bool /*on*/) {}
    virtual void FrameSetHeartRateViewMode(bool /*on*/) {}
    virtual void AppOpenSecondView() {}
    virtual void AppActivateSecondView() {}
    virtual void AppOpenThirdView() {}
    virtual void AppActivateThirdView() {}
    virtual void AppActivateEcgView() {}

    // Page memories of the trace display and the heart-rate view.
    int m_nSavedTracePage = 0;
    int m_nHrViewPage = 0;
    int m_nSavedPageOffset = 0;

    // ---- Repaint of what a monitoring tick changed (EcgViewSweep.cpp) ----
    // The parts of one paint; a tick draws some of them under a clip.
    enum PaintPart : unsigned
    {
        kPartTraces = 1,
        kPartHeader = 2,
        kPartStrip = 4,
        kPartFrame = 8, // lead column, scroll bars
        kPartAll = 15,
    };
    // The parts of one paint over the last layout.
    void DrawParts(ui::CDC* dc, unsigned parts);
    // After a tick's decoding: brings the window's picture up to date where the tick changed it and
    // asks the window to repaint those rectangles only; a full repaint when the layout changed.
    void RepaintChanged();
    ViewSweep m_sweep;

protected:
    int m_nInvalidates = 0;

private:
    // The bands of one paint, in the order DrawParts draws them.
    void DrawTraceArea(ui::CDC* dc);
    void DrawBands(ui::CDC* dc, unsigned parts); // backgrounds and separators
    void DrawScrollBars(ui::CDC* dc);
    void DrawBottomLine(ui::CDC* dc);
    void DrawStatusFields(ui::CDC* dc);
    // A status field's text and colour; false for fields that show none.
    bool StatusFieldValue(int field, std::time_t now, std::string& value, ui::COLORREF& colour);
    std::string DateTimeFieldText(std::time_t now, ui::COLORREF& colour);
    void DrawLeadColumn(ui::CDC* dc);
    void DrawHeartRateScales(ui::CDC* dc);
    // Word counts, frame checks and frame marks of the stream; the view does the signal processing.
    DeviceFrameDecoder m_frameDecoder;

    CEcgAppState& App() const;
    int ProfileInt(const char* section, const char* entry, int def) const;
    std::string ProfileString(const char* section, const char* entry, const std::string& def) const;
    void RegisterCommands();
    void ClearShownRecording();
    void CloseResultFile();
    // Opens the results companion beside the shown recording, when there is one (silently otherwise).
    void OpenResultFile();
    int KeptFirstSample(int newSamples);
    void ApplySamplesPerScreen(int samples);
    bool StartRecording();
    void StopRecording();
    void OpenLastRecording();
    void FlushRecords(EcgRecord* buffer, int& fill);
    // Once per tick: the appended records go out to the file, and at most once a second to the disk.
    void CommitRecording();
    void AppendRecord(EcgRecord* buffer, int& fill, const EcgRecord& record);
    void OnChannel1Word(int subtype, int value, double sample, double k, EcgRecord* buffer, int& fill);
    void OnChannel2Word(int subtype, double sample, double k);
    void OnFrameEnd(int subtype, int counter, EcgRecord* buffer, int& fill);
    void SendDeviceByte(uint8_t byte);
    bool RequestOrConnect();
    void ReportMissingAccessValue();
    // Once per monitor tick: a tick that read nothing counts as an empty read for the lost-signal
    // alarm, and samples missing for kLinkLostAfter mark the link as lost.
    void WatchLink(bool read);
    void SetLinkLost(bool lost);
    // Removes the file and the row of the recording being made, and forgets it.
    void DiscardRecording();
    std::string SweepLayout() const;
    void RememberSweep(ui::COLORREF background);
    void RememberSweepTraces();
    bool CopyChangedToWindow(ui::CDC* target);
    void SweepTraceRects(std::vector<ui::CRect>& rects, bool& wholeArea);
    void RepaintPicturePart(const ui::CRect& rect, unsigned parts);
};
