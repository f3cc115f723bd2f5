// C-ECHO.
#include "dicom/EchoScu.h"

#include "platform/ui/MessageBox.h"

#include <dcmtk/dcmdata/dcuid.h>

// Sends one verification request to a peer and reports how far it got. SendEcho runs Echo through
// RunNetWork and carries the condition out in a captured variable, since the work itself returns
// only a bool. Echo sets up the network, requests the association, sends the request and releases,
// in that order; the first step that fails gives the result.
CDIMSECmdSCU::CDIMSECmdSCU() : m_timeouts(dicom::ReadNetTimeouts()) {}

OFCondition CDIMSECmdSCU::SendEcho(const std::string& peerHost, int port, const std::string& calledAE,
                                   const std::string& callingAE)
{
    OFCondition result = EC_Normal;
    dicom::RunNetWork("Verification",
                      [&]
                      {
                          result = Echo({peerHost, port, calledAE, callingAE});
                          return result.good();
                      });
    return result;
}

OFCondition CDIMSECmdSCU::Echo(const dicom::DicomPeer& peer)
{
    dicom::BusyScope busy("Verification", true);
    busy.Step("Connecting to " + dicom::Describe(peer));
    dicom::ScuAssociation association(m_timeouts);
    OFCondition cond = association.InitNetwork();
    if (cond.bad())
    {
        ui::AfxMessageBox("Bad");
        return cond;
    }
    bool rejected = false;
    // Implicit little endian is the default transfer syntax of DICOM, so one proposal is enough.
    cond = association.Request(
        peer, {{1, UID_VerificationSOPClass, {UID_LittleEndianImplicitTransferSyntax}}}, rejected);
    if (cond.bad())
        return cond;
    if (association.AcceptedContext(UID_VerificationSOPClass) == 0)
    {
        association.Abort();
        return makeOFCondition(OFM_dcmnet, DIMSEC_NOVALIDPRESENTATIONCONTEXTID, OF_error,
                               "DIMSE: No Presentation Context for: " UID_VerificationSOPClass);
    }
    busy.Step("Waiting for the echo of " + dicom::Describe(peer));
    // The toolkit checks the answer's command and message id; a silent peer costs the DIMSE limit.
    const DIC_US id = association.Assoc()->nextMsgID++;
    DIC_US status = 0;
    DcmDataset* detail = nullptr;
    cond = DIMSE_echoUser(association.Assoc(), id, DIMSE_NONBLOCKING, m_timeouts.dimse, &status, &detail);
    delete detail;
    if (cond.good())
    {
        // The status is kept but not judged: a peer answering with an error status still yields
        // the condition of the release.
        m_lastStatus = status;
        return association.Release();
    }
    // A peer that aborted has closed its end; any other failure ends with an A-ABORT of ours.
    association.Abort();
    return cond;
}
