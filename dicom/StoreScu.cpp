// C-STORE of one file.
#include "dicom/StoreScu.h"

#include "dicom/DicomFile.h"
#include "platform/LogFile.h"
#include "platform/ui/MessageBox.h"

#include <dcmtk/dcmdata/dcuid.h>

#include <filesystem>
#include <sstream>

using dicom::DicomPeer;
using dicom::LogAndShow;
using dicom::ScuAssociation;

namespace
{

// Sends one DICOM file to a PACS by C-STORE and tells the user how it went. SendFiles hands the
// work to RunNetWork; Send then checks the file, requests an association with the contexts from
// StorageContexts, chooses the one that fits the file and calls DIMSE_storeUser. During the
// transfer that call reports through OnStoreProgress, which reaches the busy display by the
// pointer kept in StoreProgress. The association is a local object of Send, so each early return
// takes it down as well.
struct StoreProgress
{
    dicom::BusyScope* busy;
};

void OnStoreProgress(void* data, T_DIMSE_StoreProgress* progress, T_DIMSE_C_StoreRQ*)
{
    auto* p = static_cast<StoreProgress*>(data);
    // Only reports made during the transfer with a known total are shown; the second test also
    // keeps the division below from dividing by zero.
    if (progress->state != DIMSE_StoreProgressing || progress->totalBytes <= 0)
        return;
    // Computed in double, since 100 times the byte count would overflow a 32-bit long from about
    // 21 MB on. 1500 of 6000 bytes gives 25.
    const long percent = long(100.0 * double(progress->progressBytes) / double(progress->totalBytes));
    p->busy->Step("Sending the ECG: " + std::to_string(percent) + " %");
}

std::string ConditionText(const OFCondition& cond)
{
    return cond.text() ? cond.text() : "unknown error";
}

} // namespace

// The time limits are read once per object, so a setting changed later takes effect only with a
// new CPandrelStoreSCU.
CPandrelStoreSCU::CPandrelStoreSCU() : m_timeouts(dicom::ReadNetTimeouts()) {}

// Proposes two contexts for each storage class, one with the local explicit syntax alone and one
// with the other two. An acceptor picks a single transfer syntax per context, so the split lets it
// accept the preferred one and a fallback side by side.
std::vector<ScuAssociation::Context> CPandrelStoreSCU::StorageContexts()
{
    const std::vector<std::string> all = dicom::UncompressedSyntaxes();
    const std::vector<std::string> preferred{all[0]};
    const std::vector<std::string> fallback{all[1], all[2]};
    std::vector<ScuAssociation::Context> contexts;
    std::vector<std::string> seen;
    // Context ids must be odd and at most 255. Each class takes id and id + 2, so the pairs run 1
    // and 3, 5 and 7, up to 253 and 255: 64 classes, 128 contexts. The counter is an int because
    // the step from 253 to 257 would wrap in the one-byte id type.
    int id = 1;
    for (int i = 0; i < numberOfDcmShortSCUStorageSOPClassUIDs && id <= 253; ++i)
    {
        const std::string sopClass = dcmShortSCUStorageSOPClassUIDs[i];
        // A class listed twice is skipped before it uses up any ids.
        if (std::find(seen.begin(), seen.end(), sopClass) != seen.end())
            continue;
        seen.push_back(sopClass);
        contexts.push_back({T_ASC_PresentationContextID(id), sopClass, preferred});
        contexts.push_back({T_ASC_PresentationContextID(id + 2), sopClass, fallback});
        id += 4;
    }
    return contexts;
}

bool CPandrelStoreSCU::SendFiles(const std::string& file, const std::string& peerHost, int port,
                                 const std::string& calledAE, const std::string& callingAE)
{
    // Capturing by reference works because RunNetWork returns the result of the work, so the
    // arguments outlive it. Boxes raised inside Send are shown afterwards by the GUI thread.
    return dicom::RunNetWork("Send via DICOM",
                             [&] { return Send(file, peerHost, port, calledAE, callingAE); });
}

bool CPandrelStoreSCU::Send(const std::string& file, const std::string& peerHost, int port,
                            const std::string& calledAE, const std::string& callingAE)
{
    const DicomPeer peer{peerHost, port, calledAE, callingAE};
    const std::string where = "\nPACS: " + dicom::Describe(peer);
    std::error_code ec;
    // With the error code a failed lookup counts as "not a regular file" and does not throw.
    if (!std::filesystem::is_regular_file(file, ec))
    {
        mv::AppLog(1, "cannot access file: ");
        mv::AppLog(1, "cannot access file: " + file);
        ui::AfxMessageBox("cannot access file: ");
        return false;
    }
    // The file is read before any network traffic: a file that is no DICOM object never opens an
    // association.
    DcmFileFormat dcm;
    if (dicom::LoadDicomFile(dcm, file).bad())
    {
        mv::AppLog(1, "Bad DICOM file: ");
        mv::AppLog(1, file);
        ui::AfxMessageBox("Bad DICOM file: ");
        return false;
    }
    DcmDataset* dataset = dcm.getDataset();
    OFString sopClass, sopInstance;
    // Both UIDs are required: the class selects the presentation context, and both are named in
    // the store request.
    if (dataset->findAndGetOFString(DCM_SOPClassUID, sopClass).bad() || sopClass.empty() ||
        dataset->findAndGetOFString(DCM_SOPInstanceUID, sopInstance).bad() || sopInstance.empty())
    {
        mv::AppLog(1, "No SOP Class or Instance UID in file: ");
        mv::AppLog(1, file);
        ui::AfxMessageBox("No SOP Class or Instance UID in file: ");
        return false;
    }

    // Declared before the association and therefore destroyed after it, so the busy display lasts
    // until the connection is down.
    dicom::BusyScope busy("Send via DICOM");
    busy.Step("Connecting to " + dicom::Describe(peer));
    ScuAssociation association(m_timeouts);
    OFCondition cond = association.InitNetwork();
    if (cond.bad())
    {
        LogAndShow("initialize network failure: " + ConditionText(cond));
        return false;
    }
    bool rejected = false;
    cond = association.Request(peer, StorageContexts(), rejected);
    if (cond.bad())
    {
        LogAndShow(
            (rejected ? "Association Rejected" : "Association Request Failed: " + ConditionText(cond)) +
            where);
        return false;
    }
    // A peer can accept the association and still refuse every context in it, which Request does
    // not count as a failure.
    if (!association.AnyContextAccepted())
    {
        LogAndShow("No Acceptable Presentation Contexts" + where);
        return false;
    }
    const E_TransferSyntax xfer = dataset->getOriginalXfer();
    T_ASC_PresentationContextID presId = 0;
    // The syntax the file was read in is tried first, so the data can go out without conversion.
    // If the peer took only the other context of the pair, this gives 0 and the next lookup
    // settles for any accepted context of the class.
    if (xfer != EXS_Unknown)
        presId = association.AcceptedContext(sopClass.c_str(), DcmXfer(xfer).getXferID());
    if (presId == 0)
        presId = association.AcceptedContext(sopClass.c_str());
    if (presId == 0)
    {
        LogAndShow("No presentation context" + where);
        return false;
    }

    T_DIMSE_C_StoreRQ request{};
    request.MessageID = association.Assoc()->nextMsgID++;
    // strlcpy always terminates the text and cuts what exceeds the fixed field.
    OFStandard::strlcpy(request.AffectedSOPClassUID, sopClass.c_str(), sizeof request.AffectedSOPClassUID);
    OFStandard::strlcpy(request.AffectedSOPInstanceUID, sopInstance.c_str(),
                        sizeof request.AffectedSOPInstanceUID);
    request.DataSetType = DIMSE_DATASET_PRESENT;
    request.Priority = DIMSE_PRIORITY_LOW;
    mv::AppLog(3, "Sending Store Request: MsgID ");
    mv::AppLog(3, std::to_string(request.MessageID));

    T_DIMSE_C_StoreRSP response{};
    DcmDataset* statusDetail = nullptr;
    StoreProgress progress{&busy};
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(file, sizeError);
    // The DIMSE time limit applies only in non-blocking mode; with DIMSE_BLOCKING the wait would
    // have no end. If the size could not be read, 0 is passed and the send goes on.
    cond = DIMSE_storeUser(association.Assoc(), presId, &request, nullptr, dataset, OnStoreProgress,
                           &progress, DIMSE_NONBLOCKING, m_timeouts.dimse, &response, &statusDetail, nullptr,
                           sizeError ? 0 : long(size));
    std::string detail;
    // The status detail belongs to the caller. It is copied to text and freed before the result is
    // examined, so the failure and success paths both release it.
    if (statusDetail)
    {
        std::ostringstream text;
        statusDetail->print(text);
        detail = text.str();
        delete statusDetail;
    }
    // A bad condition means the exchange itself broke down; a refusal by the PACS arrives as a
    // good condition with a failure status and is handled further down.
    if (cond.bad())
    {
        mv::AppLog(1, "Store Failed, file: ");
        mv::AppLog(1, file);
        if (cond == DUL_PEERABORTEDASSOCIATION)
            LogAndShow("Peer Aborted Association" + where);
        else if (cond == DUL_PEERREQUESTEDRELEASE)
            LogAndShow("Protocol Error: Peer requested release - Aborting Association" + where);
        else
            LogAndShow("Store Failed: " + ConditionText(cond) + where);
        association.Abort();
        return false;
    }
    // Written only when a response arrived, so after an earlier failure it keeps its previous
    // value.
    m_lastStatus = response.DimseStatus;
    // Warnings count as stored: 0xB007 masked with 0xF000 gives 0xB000, while 0xA700 gives 0xA000
    // and is a refusal.
    const bool stored = response.DimseStatus == STATUS_Success || (response.DimseStatus & 0xF000) == 0xB000;
    if (!detail.empty())
        mv::AppLog(3, "Status Detail:\n" + detail);
    cond = association.Release();
    if (!stored)
    {
        std::string text =
            "The PACS did not store the ECG: status " + dicom::StatusText(response.DimseStatus) + where;
        if (!detail.empty())
            text += "\nStatus Detail:" + detail;
        LogAndShow(text);
        return false;
    }
    // A failed release is only logged, because the PACS has already confirmed the object and the
    // send remains a success.
    if (cond.bad())
        mv::AppLog(1, "Association Release Failed: " + ConditionText(cond));
    mv::AppLog(3, "ECG successfully stored !");
    if (response.DimseStatus == STATUS_Success)
        ui::AfxMessageBox("ECG successfully stored !");
    else
        ui::AfxMessageBox("ECG successfully stored !\nThe PACS answered with the warning status " +
                          dicom::StatusText(response.DimseStatus) + ".");
    // What the PACS said about the stored object (a changed value, say) is shown as it came.
    if (!detail.empty())
        ui::AfxMessageBox("Status Detail:" + detail);
    return true;
}
