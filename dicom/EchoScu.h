// The verification client: a C-ECHO to a peer, to learn whether it answers DICOM at all.
#pragma once

#include "dicom/NetCommon.h"

#include <string>

class CDIMSECmdSCU
{
public:
    CDIMSECmdSCU();
    virtual ~CDIMSECmdSCU() = default;

    // One C-ECHO over an association of its own, off the GUI thread with the busy display and Cancel.
    // The normal condition when the peer answered and the association was closed; otherwise the
    // condition of the step that failed. Shows a box only when the network, the association
    // parameters or the transport layer cannot be set up.
    OFCondition SendEcho(const std::string& peerHost, int port, const std::string& calledAE,
                         const std::string& callingAE);

    // The status of the last echo response (0xFFFF before any).
    Uint16 LastStatus() const { return m_lastStatus; }

private:
    OFCondition Echo(const dicom::DicomPeer& peer);
    dicom::NetTimeouts m_timeouts;
    Uint16 m_lastStatus = 0xFFFF;
};
