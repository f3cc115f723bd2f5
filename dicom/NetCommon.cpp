// Shared pieces of the DICOM network clients.
#include "dicom/NetCommon.h"

#include "platform/LogFile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"

#include <dcmtk/dcmnet/diutil.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace dicom
{

namespace
{

NetProgress* g_progress = nullptr;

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
            if (uid[i + 1] == '.')
                return false;
        }
        else if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool IsValidShortString(const std::string& text)
{
    if (text.size() > 16)
        return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || c == '\\')
            return false;
    return true;
}

bool IsValidAeTitle(const std::string& title)
{
    return !title.empty() && IsValidShortString(title) && title.find_first_not_of(' ') != std::string::npos;
}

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

void SetNetProgress(NetProgress* progress)
{
    g_progress = progress;
}

BusyScope::BusyScope(const std::string& title, bool canCancel) : m_progress(g_progress)
{
    if (m_progress)
        m_progress->Begin(title, canCancel);
}

BusyScope::~BusyScope()
{
    if (m_progress)
        m_progress->End();
}

bool BusyScope::Step(const std::string& text)
{
    return !m_progress || m_progress->Step(text);
}

std::vector<std::string> UncompressedSyntaxes()
{
    if (gLocalByteOrder == EBO_LittleEndian)
        return {UID_LittleEndianExplicitTransferSyntax, UID_BigEndianExplicitTransferSyntax,
                UID_LittleEndianImplicitTransferSyntax};
    return {UID_BigEndianExplicitTransferSyntax, UID_LittleEndianExplicitTransferSyntax,
            UID_LittleEndianImplicitTransferSyntax};
}

ScuAssociation::ScuAssociation(const NetTimeouts& timeouts) : m_timeouts(timeouts) {}

ScuAssociation::~ScuAssociation()
{
    if (m_assoc)
    {
        if (m_open)
            ASC_abortAssociation(m_assoc);
        ASC_dropSCPAssociation(m_assoc);
        ASC_destroyAssociation(&m_assoc);
    }
    if (m_net)
        ASC_dropNetwork(&m_net);
}

OFCondition ScuAssociation::InitNetwork(int acceptPort)
{
    dcmConnectionTimeout.set(Sint32(m_timeouts.connect));
    return ASC_initializeNetwork(acceptPort > 0 ? NET_ACCEPTORREQUESTOR : NET_REQUESTOR, acceptPort,
                                 m_timeouts.acse, &m_net);
}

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
    std::snprintf(peerHost, sizeof peerHost, "%s:%d", peer.host.c_str(), peer.port);
    if (cond.good())
        cond = ASC_setPresentationAddresses(params, localHost, peerHost);
    for (size_t i = 0; cond.good() && i < contexts.size(); ++i)
    {
        std::vector<const char*> syntaxes;
        for (const std::string& s : contexts[i].transferSyntaxes)
            syntaxes.push_back(s.c_str());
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
        if (!m_assoc)
            ASC_destroyAssociationParameters(&params);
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
    m_open = false;
    OFCondition cond = ASC_releaseAssociation(m_assoc);
    if (cond.bad())
        ASC_abortAssociation(m_assoc);
    return cond;
}

void ScuAssociation::Abort()
{
    if (m_assoc && m_open)
        ASC_abortAssociation(m_assoc);
    m_open = false;
}

T_ASC_PresentationContextID ScuAssociation::AcceptedContext(const std::string& sopClass,
                                                            const std::string& syntax) const
{
    if (!m_assoc)
        return 0;
    if (syntax.empty())
        return ASC_findAcceptedPresentationContextID(m_assoc, sopClass.c_str());
    return ASC_findAcceptedPresentationContextID(m_assoc, sopClass.c_str(), syntax.c_str());
}

bool ScuAssociation::AnyContextAccepted() const
{
    return m_assoc && ASC_countAcceptedPresentationContexts(m_assoc->params) > 0;
}

} // namespace dicom
