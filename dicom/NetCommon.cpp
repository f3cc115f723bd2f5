// Shared pieces of the DICOM network clients.
#include "dicom/NetCommon.h"

#include "platform/LogFile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"

#include <dcmtk/dcmnet/dcmlayer.h>
#include <dcmtk/dcmnet/dcmtrans.h>
#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/dcmnet/dul.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace dicom
{

namespace
{

// Not owned. Each BusyScope built outside a network worker takes this pointer; while it is null,
// work runs without a display and is never told to stop.
NetProgress* g_progress = nullptr;

// How often the busy display is redrawn, and Cancel looked at, while network work runs.
constexpr auto kTick = std::chrono::milliseconds(50);

// What the GUI thread and one piece of network work share.
struct NetWork
{
    // Guards the other fields, except that cancelled is also read without it, which is why that
    // one is atomic.
    std::mutex mutex;
    // Notified once, when the work is done; it cuts short the GUI thread's wait in its polling
    // loop.
    std::condition_variable changed;
    bool done = false;
    std::string text; // the step reached
    std::atomic<bool> cancelled{false};
    // At 0 the connections are shut down in the same loop pass that sees the Cancel.
    int stopsItself = 0;   // seconds the work may take to stop by itself after Cancel
    std::set<int> sockets; // the work's open connections
    bool shutDown = false;
    std::vector<std::tuple<std::string, std::string, unsigned>> boxes;

    // Under the mutex: a blocked read or wait on any of them returns at once.
    void ShutDownLocked()
    {
        // The flag stays set so that a connection opened after this moment is shut down too, by
        // the TrackedConnection constructor.
        shutDown = true;
        for (int fd : sockets)
            ::shutdown(fd, SHUT_RDWR);
    }
};

// Set only on a worker thread started by RunNetWork, for as long as its work runs. Being non-null
// is how the other functions know that they run inside such work.
thread_local std::shared_ptr<NetWork> t_work;

// The work's progress: the step is kept for the GUI thread, Cancel read from it.
class WorkProgress : public NetProgress
{
public:
    // Empty because RunNetWork has already opened the real display on the GUI thread; a BusyScope
    // inside the work only passes on its steps.
    void Begin(const std::string&, bool) override {}
    bool Step(const std::string& text) override
    {
        const std::lock_guard<std::mutex> lock(t_work->mutex);
        t_work->text = text;
        return !t_work->cancelled;
    }
    void End() override {}
};

thread_local WorkProgress t_workProgress;

// Boxes of the work, kept until it ends; each answers as the default backend would.
class KeptBoxes : public ui::MessageBoxBackend
{
public:
    // Runs on the worker and returns at once, so the work never waits for the user. The low four
    // bits of type select the buttons: the Yes/No kinds are answered Yes, all others OK.
    int Show(const std::string& text, const std::string& caption, unsigned type) override
    {
        const std::lock_guard<std::mutex> lock(t_work->mutex);
        t_work->boxes.emplace_back(text, caption, type);
        const unsigned buttons = type & 0xF;
        return buttons == ui::MB_YESNO || buttons == ui::MB_YESNOCANCEL ? ui::IDYES : ui::IDOK;
    }
};

thread_local KeptBoxes t_keptBoxes;

// A plain TCP connection the GUI thread can shut down while the work waits on it. It leaves the set
// before its socket is closed, so a number the system hands out again is never touched.
class TrackedConnection : public DcmTCPConnection
{
public:
    TrackedConnection(DcmNativeSocketType socket, std::shared_ptr<NetWork> work)
        : DcmTCPConnection(socket), m_fd(int(socket)), m_work(std::move(work))
    {
        const std::lock_guard<std::mutex> lock(m_work->mutex);
        m_work->sockets.insert(m_fd);
        // Covers a connection made after the Cancel has already shut down the others; without this
        // the work could block on the new one.
        if (m_work->shutDown)
            ::shutdown(m_fd, SHUT_RDWR);
    }
    ~TrackedConnection() override { Forget(); }
    void close() override
    {
        Forget();
        DcmTCPConnection::close();
    }
    void closeTransportConnection() override
    {
        Forget();
        DcmTCPConnection::closeTransportConnection();
    }

private:
    // May run several times for one connection, through close and then the destructor. Only the
    // first call erases: by the second, the same number may belong to a newer connection in the
    // set.
    void Forget()
    {
        if (m_fd < 0)
            return;
        const std::lock_guard<std::mutex> lock(m_work->mutex);
        m_work->sockets.erase(m_fd);
        m_fd = -1;
    }
    int m_fd;
    std::shared_ptr<NetWork> m_work;
};

class TrackingLayer : public DcmTransportLayer
{
public:
    explicit TrackingLayer(std::shared_ptr<NetWork> work) : m_work(std::move(work)) {}
    // Only plain TCP is offered; a request for a secure connection gets null.
    DcmTransportConnection* createConnection(DcmNativeSocketType socket, OFBool secure) override
    {
        if (secure)
            return nullptr;
        return new TrackedConnection(socket, m_work);
    }

private:
    std::shared_ptr<NetWork> m_work;
};

// The toolkit keeps the socket of a connection to its subclasses; a member pointer named through one
// reaches it.
struct SocketAccess : DcmTransportConnection
{
    using DcmTransportConnection::getSocket;
};

// In seconds. Without an application object, without an entry, or with zero or a negative value,
// the timeout is 30.
int TimeoutSetting(const char* entry)
{
    ui::CWinApp* app = ui::AfxGetApp();
    const int value = app ? app->GetProfileInt("Options", entry, 30) : 30;
    return value > 0 ? value : 30;
}

} // namespace

NetTimeouts ReadNetTimeouts()
{
    NetTimeouts t;
    t.connect = TimeoutSetting("DICOM Connection Timeout");
    t.acse = TimeoutSetting("DICOM ACSE Timeout");
    t.dimse = TimeoutSetting("DICOM DIMSE Timeout");
    return t;
}

std::string Describe(const DicomPeer& peer)
{
    return peer.calledAE + " at " + peer.host + ":" + std::to_string(peer.port);
}

bool IsValidUid(const std::string& uid)
{
    if (uid.empty() || uid.size() > 64 || uid.front() == '.' || uid.back() == '.')
        return false;
    for (size_t i = 0; i < uid.size(); ++i)
    {
        const char c = uid[i];
        if (c == '.')
        {
            // Reading i + 1 stays in range because a UID ending in a dot was refused above.
            if (uid[i + 1] == '.')
                return false;
        }
        else if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Empty text passes, so a caller that needs a value must check for that itself. The 16 counts
// bytes, and bytes from 0x80 up are let through. The backslash is refused because DICOM uses it to
// separate multiple values.
bool IsValidShortString(const std::string& text)
{
    if (text.size() > 16)
        return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || c == '\\')
            return false;
    return true;
}

// Unlike a short string, an AE title may be neither empty nor all spaces.
bool IsValidAeTitle(const std::string& title)
{
    return !title.empty() && IsValidShortString(title) && title.find_first_not_of(' ') != std::string::npos;
}

// Reads leading blanks, one sign and digits, and stops at the first other character: " +104x"
// gives 104, "abc" gives 0. Values beyond int are clamped, but nothing limits the result to the
// range of TCP ports: "70000" gives 70000.
int PortNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    {
        value = value * 10 + (text[i] - '0');
        // Holding the value one above INT_MAX keeps the next multiplication far from overflow
        // however many digits follow. The extra one also lets a long negative number end exactly
        // at INT_MIN.
        if (value > INT_MAX)
            value = INT_MAX + 1LL;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

// The masks match whole families of codes, so 0xB007 gives "0xB007 (Warning)" and 0xA702 "0xA702
// (Out of resources)". A code that no branch knows, such as 0x0110, keeps "Failure".
std::string StatusText(Uint16 status)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", unsigned(status));
    std::string meaning = "Failure";
    if (status == STATUS_Success)
        meaning = "Success";
    else if ((status & 0xF000) == 0xB000)
        meaning = "Warning";
    else if ((status & 0xFF00) == 0xA700)
        meaning = "Out of resources";
    else if ((status & 0xFF00) == 0xA900)
        meaning = "Data set does not match SOP class";
    else if ((status & 0xF000) == 0xC000)
        meaning = "Cannot understand";
    else if (status == 0xA801)
        meaning = "Move destination unknown";
    else if (status == 0xFE00)
        meaning = "Cancelled";
    else if (status == 0x0122)
        meaning = "SOP class not supported";
    return std::string(hex) + " (" + meaning + ")";
}

void LogAndShow(const std::string& text)
{
    mv::AppLog(1, text);
    ui::AfxMessageBox(text);
}

// A BusyScope copies the pointer when it is built, so a change here does not reach scopes already
// open, and the old object must outlive them.
void SetNetProgress(NetProgress* progress)
{
    g_progress = progress;
}

// Runs the work on its own thread while the calling thread keeps the display alive, polls for
// Cancel and afterwards shows the kept boxes. The call still blocks until the work has ended, so
// the work may capture the caller's locals by reference.
bool RunNetWork(const std::string& title, const std::function<bool()>& work)
{
    // Already inside network work: run directly on this worker, under the same display and Cancel.
    if (t_work)
        return work();
    auto shared = std::make_shared<NetWork>();
    bool result = false;
    std::exception_ptr failure;
    std::thread worker(
        [&, shared]
        {
            t_work = shared;
            ui::SetThreadMessageBoxBackend(&t_keptBoxes);
            try
            {
                result = work();
            }
            catch (...)
            {
                // An exception leaving the thread function would end the process, so it is carried
                // over and rethrown on the calling thread.
                failure = std::current_exception();
            }
            // The box backend goes first because it writes through t_work, which the next line
            // clears.
            ui::SetThreadMessageBoxBackend(nullptr);
            t_work.reset();
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->done = true;
            shared->changed.notify_all();
        });
    {
        // This thread has no t_work, so the scope takes the real display. The enclosing block
        // closes it before the join and before any kept box is shown.
        BusyScope busy(title, true);
        std::unique_lock<std::mutex> lock(shared->mutex);
        std::chrono::steady_clock::time_point cancelledAt{};
        size_t keptBefore = 0;
        while (!shared->done)
        {
            // The mutex is free during Idle and Step, otherwise the worker would block whenever it
            // reports a step or keeps a box.
            lock.unlock();
            const bool idled = busy.Idle(int(kTick.count()));
            lock.lock();
            // A display that cannot idle would turn this loop into a busy spin; the timed wait
            // paces it instead and ends early when the work is done.
            if (!idled)
                shared->changed.wait_for(lock, kTick);
            // Work that finished during the wait is not redrawn, and a Cancel pressed this late no
            // longer counts.
            if (shared->done)
                break;
            const std::string text = shared->cancelled ? std::string("Cancelling ...") : shared->text;
            lock.unlock();
            // The display pumps the window's events: it paints, timers fire, Cancel can be pressed.
            const bool goOn = busy.Step(text);
            lock.lock();
            const auto now = std::chrono::steady_clock::now();
            if (!goOn && !shared->cancelled)
            {
                shared->cancelled = true;
                // Boxes kept up to here are still shown later. With one box before the Cancel and
                // two after it, the first is shown and the other two are only logged.
                keptBefore = shared->boxes.size();
                cancelledAt = now;
                mv::AppLog(1, title + ": cancelled by the user");
            }
            // With stopsItself at 5, the connections are cut in the first pass at least 5 seconds
            // after the Cancel. The loop then goes on until the work has returned; the thread is
            // never killed.
            if (shared->cancelled && !shared->shutDown &&
                now >= cancelledAt + std::chrono::seconds(shared->stopsItself))
                shared->ShutDownLocked();
        }
        // What failed because of the Cancel is not reported as a fault.
        if (shared->cancelled)
            for (size_t i = keptBefore; i < shared->boxes.size(); ++i)
                mv::AppLog(2, "Not shown after Cancel: " + std::get<0>(shared->boxes[i]));
        if (shared->cancelled)
            shared->boxes.resize(keptBefore);
    }
    // The thread must be joined before it goes out of scope, since destroying a joinable
    // std::thread ends the program.
    worker.join();
    // Shown in the order they were raised, and before an exception is passed on, so messages that
    // preceded the failure are not lost.
    for (const auto& [text, caption, type] : shared->boxes)
        ui::MessageBox(text, caption, type);
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

// False outside RunNetWork. Long loops in the work can ask this between steps without taking the
// mutex.
bool NetWorkCancelled()
{
    return t_work && t_work->cancelled;
}

// To be called from inside the work, and ignored elsewhere. The loop reads the value afresh on
// each pass, so a change still counts after Cancel, until the connections are shut down.
void NetWorkStopsItself(int seconds)
{
    if (!t_work)
        return;
    const std::lock_guard<std::mutex> lock(t_work->mutex);
    t_work->stopsItself = seconds < 0 ? 0 : seconds;
}

int SocketOf(T_ASC_Association* assoc)
{
    if (!assoc || !assoc->DULassociation)
        return -1;
    DcmTransportConnection* c = DUL_getTransportConnection(assoc->DULassociation);
    // Named through the subclass, the pointer still has the base class's member type, so it can be
    // applied to any connection and not just to a SocketAccess.
    constexpr DcmNativeSocketType (DcmTransportConnection::*get)() = &SocketAccess::getSocket;
    return c ? int((c->*get)()) : -1;
}

// Only ends the connection; the association object stays allocated and its owner must still
// destroy it.
void AbortNow(T_ASC_Association* assoc)
{
    if (!assoc)
        return;
    // The toolkit waits after its A-ABORT until the peer closes; with our side's reading shut, that
    // wait ends at once and the A-ABORT still goes out.
    const int fd = SocketOf(assoc);
    if (fd >= 0)
        ::shutdown(fd, SHUT_RD);
    ASC_abortAssociation(assoc);
}

// The target is chosen once: inside network work the steps go to the GUI thread's loop, elsewhere
// straight to the installed display.
BusyScope::BusyScope(const std::string& title, bool canCancel)
    : m_progress(t_work ? &t_workProgress : g_progress)
{
    if (m_progress)
        m_progress->Begin(title, canCancel);
}

BusyScope::~BusyScope()
{
    if (m_progress)
        m_progress->End();
}

// False tells the caller that no waiting was done and it must pace itself.
bool BusyScope::Idle(int milliseconds)
{
    return m_progress && m_progress->Idle(milliseconds);
}

bool BusyScope::Step(const std::string& text)
{
    // Without a display nobody can cancel, so the answer is to go on.
    return !m_progress || m_progress->Step(text);
}

// Listed by preference: explicit syntax in this machine's byte order, which needs no swapping,
// then the other explicit one, and implicit little endian last.
std::vector<std::string> UncompressedSyntaxes()
{
    if (gLocalByteOrder == EBO_LittleEndian)
        return {UID_LittleEndianExplicitTransferSyntax, UID_BigEndianExplicitTransferSyntax,
                UID_LittleEndianImplicitTransferSyntax};
    return {UID_BigEndianExplicitTransferSyntax, UID_LittleEndianExplicitTransferSyntax,
            UID_LittleEndianImplicitTransferSyntax};
}

ScuAssociation::ScuAssociation(const NetTimeouts& timeouts) : m_timeouts(timeouts) {}

// An association still open here was not released, for instance after an early return, and is
// aborted. The network goes last because the association runs over it.
ScuAssociation::~ScuAssociation()
{
    if (m_assoc)
    {
        if (m_open)
            AbortNow(m_assoc);
        ASC_dropSCPAssociation(m_assoc);
        ASC_destroyAssociation(&m_assoc);
    }
    if (m_net)
        ASC_dropNetwork(&m_net);
}

// Must succeed before Request, which uses m_net. A port above 0 also lets this side accept
// associations; 0 or less only requests them. The connection timeout is a global of the toolkit,
// so it applies to the whole process.
OFCondition ScuAssociation::InitNetwork(int acceptPort)
{
    dcmConnectionTimeout.set(Sint32(m_timeouts.connect));
    OFCondition cond = ASC_initializeNetwork(acceptPort > 0 ? NET_ACCEPTORREQUESTOR : NET_REQUESTOR,
                                             acceptPort, m_timeouts.acse, &m_net);
    // Network work's connections are known to the GUI thread, which shuts them down on Cancel.
    if (cond.good() && t_work)
        cond = ASC_setTransportLayer(m_net, new TrackingLayer(t_work), 1);
    return cond;
}

// Once the request has been made, m_assoc may be set even on failure. m_open then stays false, so
// the destructor frees the association without sending an abort.
OFCondition ScuAssociation::Request(const DicomPeer& peer, const std::vector<Context>& contexts,
                                    bool& rejected)
{
    rejected = false;
    T_ASC_Parameters* params = nullptr;
    OFCondition cond = ASC_createAssociationParameters(&params, ASC_DEFAULTMAXPDU);
    if (cond.bad())
        return cond;
    ASC_setAPTitles(params, peer.callingAE.c_str(), peer.calledAE.c_str(), nullptr);
    cond = ASC_setTransportLayerType(params, OFFalse);
    char localHost[128] = {0};
    ::gethostname(localHost, sizeof localHost - 1);
    char peerHost[512];
    // The toolkit expects host and port in one string, such as "pacs:104".
    std::snprintf(peerHost, sizeof peerHost, "%s:%d", peer.host.c_str(), peer.port);
    if (cond.good())
        cond = ASC_setPresentationAddresses(params, localHost, peerHost);
    for (size_t i = 0; cond.good() && i < contexts.size(); ++i)
    {
        std::vector<const char*> syntaxes;
        for (const std::string& s : contexts[i].transferSyntaxes)
            syntaxes.push_back(s.c_str());
        // The ids go in as given; DICOM requires them to be odd, from 1 to 255, and unique within
        // the association.
        cond = ASC_addPresentationContext(params, contexts[i].id, contexts[i].abstractSyntax.c_str(),
                                          syntaxes.data(), int(syntaxes.size()));
    }
    if (cond.bad())
    {
        ASC_destroyAssociationParameters(&params);
        return cond;
    }
    // The association owns the parameters from here, also when the request fails.
    cond = ASC_requestAssociation(m_net, params, &m_assoc);
    if (cond.bad())
    {
        // No association was created to take over the parameters, so they must be freed here.
        if (!m_assoc)
            ASC_destroyAssociationParameters(&params);
        // Lets the caller tell a peer that answered with a refusal from one that could not be
        // reached or failed otherwise.
        if (cond == DUL_ASSOCIATIONREJECTED)
            rejected = true;
        return cond;
    }
    m_open = true;
    return cond;
}

OFCondition ScuAssociation::Release()
{
    if (!m_assoc || !m_open)
        return EC_Normal;
    // Cleared before the attempt, so that after a failed release the abort below is the only one
    // and the destructor does not repeat it. A second Release returns EC_Normal and sends nothing.
    m_open = false;
    OFCondition cond = ASC_releaseAssociation(m_assoc);
    if (cond.bad())
        AbortNow(m_assoc);
    return cond;
}

void ScuAssociation::Abort()
{
    if (m_assoc && m_open)
        AbortNow(m_assoc);
    m_open = false;
}

// Returns 0 when nothing fits, which is never a valid context id. An empty syntax accepts
// whichever transfer syntax the peer chose; otherwise the context must have been accepted with
// exactly that one.
T_ASC_PresentationContextID ScuAssociation::AcceptedContext(const std::string& sopClass,
                                                            const std::string& syntax) const
{
    if (!m_assoc)
        return 0;
    if (syntax.empty())
        return ASC_findAcceptedPresentationContextID(m_assoc, sopClass.c_str());
    return ASC_findAcceptedPresentationContextID(m_assoc, sopClass.c_str(), syntax.c_str());
}

// A peer can accept the association and still refuse every context in it, so a successful Request
// alone does not mean that anything can be sent.
bool ScuAssociation::AnyContextAccepted() const
{
    return m_assoc && ASC_countAcceptedPresentationContexts(m_assoc->params) > 0;
}

} // namespace dicom
