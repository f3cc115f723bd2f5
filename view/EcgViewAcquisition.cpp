// Live acquisition: connecting the device link, the acquisition timer, device commands, and what the
// device words become: samples, heart rate and records. The frame checks and marks are DeviceFrameDecoder's.
#include "platform/LogFile.h"
#include "recording/DeviceWord.h"
#include "view/EcgAppState.h"
#include "view/EcgView.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

// "%d" of the number a port text starts with.
std::string PortText(const std::string& text, int add = 0)
{
    return std::to_string(std::atoi(text.c_str()) + add);
}

constexpr int kRecordBuffer = 1000;
constexpr int kRecordsPerCommit = 250;
// A tick reads at most this long: a stream whose bytes never pause for the socket's wait would
// otherwise keep the tick, and the window, for as long as it flows. What is left waits for the next tick.
constexpr auto kTickReadBudget = std::chrono::milliseconds(30);
static_assert(kRecordsPerCommit <= kRecordBuffer);

} // namespace

std::string CEcgView::GetDeviceLabel(int device) const
{
    return device >= 0 && device <= 6 ? App().m_strServerLabel[device] : std::string();
}

void CEcgView::SendDeviceByte(uint8_t byte)
{
    if (App().m_nComMode != 0)
        m_streamClient.SendCommandByte(byte);
    else
        m_serialLink.SendByte(byte);
}

bool CEcgView::ConnectDevice(const std::string& host, const std::string& port, int serialPort)
{
    CEcgAppState& app = App();
    for (double& v : m_dChannel)
        v = 0;
    for (double& v : m_dRecordValue)
        v = 0;
    m_dLeadI = m_dLeadII = m_dLeadIII = 0;
    m_dHeartRate = 0;

    bool connected = false;
    if (app.m_nComMode != 0)
    {
        if (!app.m_nComByName)
            connected = m_streamClient.ConnectStream(host, port, m_bPending);
        else
        {
            std::string basePort = PortText(app.m_strServerPort);
            std::string label = GetDeviceLabel(m_nServerDevice);
            m_streamClient.ClearError();
            m_bPending = true;
            if (m_streamClient.m_nStreamPort > 0)
                connected = m_streamClient.ConnectStream(
                    app.m_strServerIP, std::to_string(m_streamClient.m_nStreamPort), m_bPending);
            else
                m_streamClient.m_nStreamPort =
                    app.m_nMobileService
                        ? m_streamClient.RequestStreamPortHttp(app.m_strServerIP, basePort, label, m_bPending)
                        : m_streamClient.RequestStreamPort(app.m_strServerIP, basePort, label, m_bPending);
        }
    }
    else
        connected = m_serialLink.OpenPortAsync(serialPort, m_bPending);

    ResetTraces();
    ResetFrameDecoder();
    m_bConnected = connected;
    if (connected)
        SetDeviceRange(m_nRequestedRange);
    m_dPeak = 0;
    if (m_bEcgOpen)
    {
        ClearShownRecording();
        m_bPlayForward = m_bPlayBackward = false;
        if (m_nPlaybackTimer != -1)
        {
            KillTimer(kPlaybackTimer);
            m_nPlaybackTimer = -1;
        }
    }
    if (connected)
        ApplyTraceCount(m_nTraceCount);
    return connected;
}

int CEcgView::DisconnectDevice()
{
    int result;
    if (App().m_nComMode != 0)
        result = m_streamClient.CloseStream();
    else
        result = m_serialLink.Close(m_nSerialInterface - 1);
    m_bConnected = false;
    m_streamClient.m_nStreamPort = -1;
    return result;
}

void CEcgView::SetDeviceRange(int range)
{
    if (!m_bConnected)
        return;
    SendDeviceByte('\\');
    if (range >= 1 && range <= 4)
        SendDeviceByte(uint8_t('0' + range));
    m_nRange = range;
    m_frameDecoder.RangeSent();
}

void CEcgView::ApplyTraceCount(int count)
{
    if (m_bConnected)
    {
        SendDeviceByte('\\');
        SendDeviceByte('A');
    }
    ResetTraces();
    SetTraceCount(count);
}

void CEcgView::ResendDeviceMode()
{
    SetDeviceRange(m_nRange);
    if (m_bConnected)
    {
        SendDeviceByte('\\');
        SendDeviceByte(m_nTraceCount > 2 ? 'E' : 'A');
    }
}

void CEcgView::ResetFrameDecoder()
{
    m_frameDecoder.Reset();
}

int CEcgView::ReadDeviceText(char* destination)
{
    return m_frameDecoder.ReadText(destination);
}

bool CEcgView::RequestOrConnect()
{
    CEcgAppState& app = App();
    if (!app.m_nComByName)
    {
        m_bConnected = m_streamClient.ConnectStream(
            app.m_strServerIP, PortText(app.m_strServerPort, m_nServerDevice), m_bPending);
        return m_bConnected;
    }
    std::string label = GetDeviceLabel(m_nServerDevice);
    std::string basePort = PortText(app.m_strServerPort);
    if (m_streamClient.m_nStreamPort < 1)
    {
        m_streamClient.m_nStreamPort =
            app.m_nMobileService
                ? m_streamClient.RequestStreamPortHttp(app.m_strServerIP, basePort, label, m_bPending)
                : m_streamClient.RequestStreamPort(app.m_strServerIP, basePort, label, m_bPending);
        ReportMissingAccessValue();
        return false;
    }
    m_bConnected = m_streamClient.ConnectStream(app.m_strServerIP,
                                                std::to_string(m_streamClient.m_nStreamPort), m_bPending);
    return m_bConnected;
}

// Without the access value no HTTP port request can be sent: the request fails on every tick, so the
// user is told once per monitoring, in the log and in the caption over the recording time.
void CEcgView::ReportMissingAccessValue()
{
    if (!m_streamClient.AccessValueMissing() || m_bAccessValueReported)
        return;
    m_bAccessValueReported = true;
    mv::AppLog(0, std::string("Monitoring: the mobile service is on, but the setting ") +
                      DeviceStreamClient::kAccessValueEntry +
                      " (section Options) holds no usable ICU server access value; no port request is sent");
    if (!App().m_bMultiView && m_statusCaptions.size() > 1)
        m_statusCaptions[1] = App().m_nLanguage == 1 ? "Kein ICU-Server-Zugangswert (IcuServerAccess)"
                                                     : "No ICU server access value (IcuServerAccess)";
    Invalidate(true);
}

void CEcgView::OnTimer(unsigned id)
{
    if (id == kPlaybackTimer)
    {
        OnPlaybackTimer();
        return;
    }
    if (id != kMonitorTimer)
        return;
    // A modal box shown during a tick keeps the timers running; a nested tick would decode on top of
    // the unfinished one and could stack box upon box.
    if (m_bInMonitorTick)
        return;
    struct TickGuard
    {
        bool& flag;
        explicit TickGuard(bool& f) : flag(f) { flag = true; }
        ~TickGuard() { flag = false; }
    } guard(m_bInMonitorTick);

    // The time limit runs on the tick's own clock, so an unpainted view stops in time as well.
    if (m_bRecording)
    {
        m_currentTime = WallNow();
        auto elapsed =
            std::chrono::duration_cast<std::chrono::seconds>(SteadyNow() - m_recordStartSteady).count();
        m_nElapsedSeconds = int(elapsed);
        if ((m_nRecTimeLimit == 0 && elapsed >= 30) || (m_nRecTimeLimit != 0 && elapsed >= 60))
            OnRecordEcg();
    }

    bool read = false;
    if (App().m_nComMode == 0)
    {
        if (!m_bPending || m_bConnected)
        {
            // CheckCarrier reports a failure: a failed open or a lost carrier.
            if (!m_serialLink.CheckCarrier())
                m_bConnected = true;
            else
            {
                DisconnectDevice();
                m_bPending = false;
                m_bConnected = m_serialLink.OpenPortAsync(m_nSerialInterface - 1, m_bPending);
                if (m_bConnected)
                {
                    SetDeviceRange(m_nRequestedRange);
                    ApplyTraceCount(m_nTraceCount);
                }
            }
            ProcessDeviceData();
            RepaintChanged();
            read = true;
        }
        else
        {
            m_bConnected = m_serialLink.OpenPortAsync(m_nSerialInterface - 1, m_bPending);
            if (m_bConnected)
            {
                SetDeviceRange(m_nRequestedRange);
                ApplyTraceCount(m_nTraceCount);
            }
        }
    }
    else if (!m_bPending || m_bConnected)
    {
        if (m_streamClient.HasError())
        {
            DisconnectDevice();
            m_bPending = false;
            if (RequestOrConnect())
            {
                SetDeviceRange(m_nRequestedRange);
                ApplyTraceCount(m_nTraceCount);
            }
        }
        if (m_bConnected)
        {
            ProcessDeviceData();
            RepaintChanged();
            read = true;
        }
    }
    else if (RequestOrConnect())
    {
        SetDeviceRange(m_nRequestedRange);
        ApplyTraceCount(m_nTraceCount);
    }
    WatchLink(read);
}

void CEcgView::WatchLink(bool read)
{
    if (!m_bMonitoring)
        return;
    if (!read)
    {
        // A tick without a link reads nothing, as an empty read does: the lost-signal alarm sees
        // a stream whose server went away as it sees a silent one.
        ++m_nIdlePolls;
        CheckHeartRateAlarm(-1, m_nIdlePolls > 150);
    }
    if (!m_bLinkLost && SteadyNow() - m_lastSampleSteady >= kLinkLostAfter)
        SetLinkLost(true);
}

void CEcgView::SetLinkLost(bool lost)
{
    m_bLinkLost = lost;
    if (lost)
    {
        // As after 2000 samples without a beat: no rate until the detector finds beats again, and
        // no interval measured across the gap.
        m_dHeartRate = 0;
        m_dPeak = 0;
        m_nSamplesSinceBeat = 0;
        mv::AppLog(0, "Monitoring: no sample from the device for " + std::to_string(kLinkLostAfter.count()) +
                          " s, the link is lost");
    }
    else
        mv::AppLog(0, "Monitoring: samples arrive again");
    // The missing access value is the reason the link never came; its caption stays.
    if (!App().m_bMultiView && m_statusCaptions.size() > 1 && !m_bAccessValueReported)
    {
        const bool german = App().m_nLanguage == 1;
        m_statusCaptions[1] = lost ? (german ? "Verbindung unterbrochen" : "Device link lost")
                                   : (german ? "Aufnahmezeit" : "Recording Time");
    }
    Invalidate(true);
}

void CEcgView::AppendRecord(EcgRecord* buffer, int& fill, const EcgRecord& record)
{
    buffer[fill++] = record;
    // Half a second of signal at most waits here, however long one tick reads.
    if (fill == kRecordsPerCommit)
        FlushRecords(buffer, fill);
}

void CEcgView::FlushRecords(EcgRecord* buffer, int& fill)
{
    if (fill > 0 && m_ecgFile.IsCreating())
    {
        if (!m_ecgFile.AppendRecords(buffer, size_t(fill)))
            m_bRecordWriteFailed = true;
        else
            m_nRecordsWritten += fill;
    }
    fill = 0;
    CommitRecording();
}

void CEcgView::ProcessDeviceData()
{
    const bool tcp = App().m_nComMode != 0;
    auto read = [&](bool& got) -> uint16_t
    {
        uint16_t w = tcp ? m_streamClient.ReadDeviceWord(got) : m_serialLink.ReadDeviceWord(got);
        if (!got)
            ++m_nIdlePolls;
        return w;
    };

    EcgRecord buffer[kRecordBuffer];
    int fill = 0;
    m_frameDecoder.StartReadPass();
    bool got = false;
    uint16_t word = read(got);
    // A range index outside the table never indexes it.
    const double k = (m_nRange >= 0 && m_nRange < 5) ? m_rangeFactors[m_nRange] : 1.0;
    CheckHeartRateAlarm(-1, m_nIdlePolls > 150);
    const long long samplesBefore = m_nSampleCounter;

    // Real time, not the recording clock: this bounds how long the window waits.
    const auto readUntil = std::chrono::steady_clock::now() + kTickReadBudget;
    unsigned words = 0;
    while (got)
    {
        DeviceWord w(word);
        const int subtype = w.Subtype();
        const int value = w.Value();
        const double sample = value / 2.0;
        switch (w.Type())
        {
        case 0:
            OnChannel1Word(subtype, value, sample, k, buffer, fill);
            break;
        case 1:
            OnChannel2Word(subtype, sample, k);
            break;
        case 2:
            m_frameDecoder.TakeAuxiliary(subtype, value, App().m_nMobileService != 0);
            break;
        default:
            OnFrameEnd(subtype, value, buffer, fill);
            break;
        }
        if ((++words % 64) == 0 && std::chrono::steady_clock::now() >= readUntil)
            break;
        word = read(got);
    }
    FlushRecords(buffer, fill);
    if (m_nSampleCounter != samplesBefore)
    {
        m_lastSampleSteady = SteadyNow();
        if (m_bLinkLost)
            SetLinkLost(false);
    }
}

void CEcgView::OnChannel1Word(int subtype, int value, double sample, double k, EcgRecord* buffer, int& fill)
{
    m_frameDecoder.TakeChannel1(subtype);
    m_dChannel[0] = sample;

    double x = m_bankCh1.Step(m_dChannel[0]);
    m_dLeadII = m_filterII.Step(-x) * k;
    m_dRecordValue[0] = -x * k;

    // Live heart rate: R peaks on the first difference of the low-passed raw channel.
    double y = m_bankHr.Step(double(value));
    double z = m_lowPass35[0].Step(-y);
    double d = m_difference[0].Step(z * k) * 10.0;
    double a = std::fabs(d);
    if (a > m_dPeak)
        m_dPeak = a;
    if (m_nSamplesSinceBeat < 2000)
    {
        if (a > std::fabs(0.75 * m_dPeak) && m_nSamplesSinceBeat >= 120)
        {
            double rate = 60.0 / (m_nSamplesSinceBeat * 0.002);
            m_nSamplesSinceBeat = 0;
            m_bNoUsableSignal = m_dPeak < 180;
            if (!m_bNoUsableSignal)
                m_dHeartRate = rate;
            else
                rate = 0;
            m_dPeak = 0;
            if (m_nIdlePolls < 151)
                CheckHeartRateAlarm(int(rate), m_bNoUsableSignal);
            else
                CheckHeartRateAlarm(-1, true);
        }
    }
    else
    {
        m_dPeak = 0;
        m_nSamplesSinceBeat = 0;
        m_dHeartRate = 0;
    }

    if (m_nEcgMode == 4)
    {
        m_fecg.Step(&m_dRecordValue[0], &m_dRecordValue[1], &m_dRecordValue[2]);
        m_bFoetusMode = true;
    }

    const double i1 = m_dLeadI, ii = m_dLeadII;
    const DeviceFrameDecoder::SampleMarks marks = m_frameDecoder.TakeSampleMarks();
    AddSample(kLeadI, i1, 0);
    AddSample(kLeadII, ii, marks.marker);
    AddSample(kLeadIII, m_dLeadIII, 0);
    AddSample(kAvr, -(ii + i1) / 2, 0);
    AddSample(kAvl, i1 - ii / 2, 0);
    AddSample(kAvf, ii - i1 / 2, 0);
    AddSample(kSpeed, marks.speed, 0);
    AddSample(kGps, marks.gps, 0);

    ++m_nSamplesSinceBeat;

    if (m_bRecording)
    {
        EcgRecord r;
        r.SetChannel(0, float(m_dRecordValue[0]));
        r.SetChannel(1, float(m_dRecordValue[1]));
        r.SetChannel(2, float(m_dRecordValue[2]));
        AppendRecord(buffer, fill, r);
    }
    ++m_nSampleCounter;
}

void CEcgView::OnChannel2Word(int subtype, double sample, double k)
{
    m_frameDecoder.TakeChannel2(subtype);
    m_dChannel[1] = sample;
    m_dChannel[2] = -m_dChannel[0] - m_dChannel[1];

    double y = m_bankCh2.Step(m_dChannel[1]);
    m_dLeadI = m_filterI.Step(y) * k;
    m_dRecordValue[1] = y * k;
    double w = m_bankCh3.Step(m_dChannel[2]);
    m_dLeadIII = m_filterIII.Step(w) * k;
    m_dRecordValue[2] = w * k;
}

void CEcgView::OnFrameEnd(int subtype, int counter, EcgRecord* buffer, int& fill)
{
    const DeviceFrameDecoder::FrameEnd end =
        m_frameDecoder.TakeFrameEnd(subtype, counter, m_bRecording, m_nRange);
    // A faulty frame keeps the alarm at no signal until the next frame end.
    m_nIdlePolls = end.faulty ? 500 : 0;
    for (int i = 0; i < end.markerCount; ++i)
        AppendRecord(buffer, fill, end.markers[size_t(i)]);
    if (end.resendMode)
        ResendDeviceMode();
    m_bBatteryOk = end.batteryOk;
    if (end.buttonPressed && !m_bRecording)
    {
        // Records already buffered belong to no file: the new recording starts clean.
        fill = 0;
        OnRecordEcg();
    }
}
