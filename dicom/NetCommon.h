// What the DICOM network clients share: time limits, value checks, the report of a failure, the busy
// display, and an association that is always taken down.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>

#include <functional>
#include <string>
#include <vector>

namespace dicom
{

// Seconds; settings "DICOM Connection Timeout", "DICOM ACSE Timeout", "DICOM DIMSE Timeout" of
// section "Options", 30 each when missing or not a positive number.
struct NetTimeouts
{
    int connect = 30;
    int acse = 30;
    int dimse = 30;
};
NetTimeouts ReadNetTimeouts();

// A peer as the settings name it.
struct DicomPeer
{
    std::string host;
    int port = 0;
    std::string calledAE;  // the peer's AE title
    std::string callingAE; // our own
};
// "SERVERAE at host:port", for messages and the log.
std::string Describe(const DicomPeer& peer);

// A UID fit to be used in a path: digits and dots, 1 to 64 characters, no empty component.
bool IsValidUid(const std::string& uid);
// A short string (SH): at most 16 characters, no backslash and no control characters.
bool IsValidShortString(const std::string& text);
// An AE title: 1 to 16 characters, not only blanks, no backslash and no control characters.
bool IsValidAeTitle(const std::string& title);
// The C library's atoi of the text, in the range of an int.
int PortNumber(const std::string& text);
// "0xA700 (Out of resources)" and the like.
std::string StatusText(Uint16 status);

// Writes the text to the daily log (level 1) and shows it in a box.
void LogAndShow(const std::string& text);

// What the user sees while a send, query or retrieve runs: a busy display with the step reached
// and, where the service can stop, a Cancel. The program installs one; without it nothing is shown.
class NetProgress
{
public:
    virtual ~NetProgress() = default;
    // canCancel: the service stops when a Step answers false.
    virtual void Begin(const std::string& title, bool canCancel) = 0;
    // False when the user asked to cancel.
    virtual bool Step(const std::string& text) = 0;
    virtual void End() = 0;
    // Keeps the window alive for about the milliseconds while network work runs elsewhere; false when
    // there is no window to keep.
    virtual bool Idle(int milliseconds)
    {
        (void)milliseconds;
        return false;
    }
};
void SetNetProgress(NetProgress* progress);

// Begin on construction, End on destruction.
class BusyScope
{
public:
    explicit BusyScope(const std::string& title, bool canCancel = false);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    bool Step(const std::string& text);
    bool Idle(int milliseconds);

private:
    NetProgress* m_progress;
};

// Runs the network part of a service on a thread of its own, so the window keeps painting: this (the GUI)
// thread shows the busy display with Cancel, ticking while the work waits, and afterwards the boxes the
// work raised, in their order. Cancel shuts the work's connections down at once, so a blocked wait ends
// within a tick; work that stops by itself (NetWorkStopsItself) gets its own limit first. The work
// touches neither the database nor the view. Its result is returned; called from network work it
// simply runs the work.
bool RunNetWork(const std::string& title, const std::function<bool()>& work);
// On the work's thread: true once the user asked to cancel.
bool NetWorkCancelled();
// On the work's thread: from now on Cancel is left to the work for the given seconds (it sends a
// C-CANCEL and waits for the end) before its connections are shut down; 0 takes that back.
void NetWorkStopsItself(int seconds);

// Aborts the association without waiting for the peer to close its end: an A-ABORT is sent and the
// connection closed at once, so a silent peer costs no second time-out.
void AbortNow(T_ASC_Association* assoc);
// The socket of the association's connection; -1 for none.
int SocketOf(T_ASC_Association* assoc);

// One network and at most one association, taken down on every road: an association still open at
// destruction is aborted, then freed, and the network dropped, so no port stays bound.
class ScuAssociation
{
public:
    explicit ScuAssociation(const NetTimeouts& timeouts);
    ~ScuAssociation();
    ScuAssociation(const ScuAssociation&) = delete;
    ScuAssociation& operator=(const ScuAssociation&) = delete;

    // As requester only (acceptPort 0) or also as acceptor on the port.
    OFCondition InitNetwork(int acceptPort = 0);
    // One context to propose, by its odd id.
    struct Context
    {
        T_ASC_PresentationContextID id;
        std::string abstractSyntax;
        std::vector<std::string> transferSyntaxes;
    };
    // Proposes the contexts and requests the association. On failure rejected tells whether the
    // peer rejected it.
    OFCondition Request(const DicomPeer& peer, const std::vector<Context>& contexts, bool& rejected);
    OFCondition Release();
    void Abort();

    T_ASC_Network* Network() const { return m_net; }
    T_ASC_Association* Assoc() const { return m_assoc; }
    const NetTimeouts& Timeouts() const { return m_timeouts; }
    // The accepted context for the class (and syntax when given); 0 for none.
    T_ASC_PresentationContextID AcceptedContext(const std::string& sopClass,
                                                const std::string& syntax = {}) const;
    bool AnyContextAccepted() const;

private:
    NetTimeouts m_timeouts;
    T_ASC_Network* m_net = nullptr;
    T_ASC_Association* m_assoc = nullptr;
    bool m_open = false;
};

// The three uncompressed syntaxes, the local byte order's explicit one first.
std::vector<std::string> UncompressedSyntaxes();

} // namespace dicom
