// C-MOVE with the storage service of the retrieve.
#include "dicom/MoveScu.h"

#include "dicom/DicomFile.h"
#include "dicom/NetCommon.h"
#include "dicom/WvfExportPluginPandrel.h"
#include "platform/AtomicFile.h"
#include "platform/LogFile.h"

#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/dcmtrans.h>
#include <dcmtk/dcmnet/dul.h>

#include <chrono>
#include <filesystem>
#include <poll.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace
{

// Retrieves one study: a C-MOVE asks the PACS to send it, and the same thread receives the objects
// on a second association that the PACS opens to us. MoveStudy runs one loop that waits on both
// connections and hands each event on: AcceptSub takes the storage association, ServeSub one
// command on it, StoreReceived writes an object to the folder. They share a Retrieve and the
// pointer to the storage association, which is null whenever none is open. Time limits and Cancel
// are handled in the loop, so each event must return to it.
std::string ConditionText(const OFCondition& cond)
{
    return cond.text() ? cond.text() : "unknown error";
}

// The limit of a whole retrieve, in DIMSE time-outs: pending answers and stored objects keep a retrieve
// going only this long.
constexpr int kRetrieveLimitInMessages = 10;

using dicom::SocketOf;

// Ends the storage association and sets the caller's pointer to null, which makes WaitReadable
// listen for a new one. Null is accepted, so it may be called again after the association has
// gone. abort is for an association still open at the peer; after a release, a rejection or the
// peer's own abort it is false.
void DropSub(T_ASC_Association*& sub, bool abort)
{
    if (!sub)
        return;
    if (abort)
        dicom::AbortNow(sub);
    ASC_dropSCPAssociation(sub);
    ASC_destroyAssociation(&sub);
    sub = nullptr;
}

// One retrieve: the state the storage service works on.
struct Retrieve
{
    // The title the PACS is called by, and the only calling title AcceptSub admits.
    std::string pacsAE;
    fs::path folder;
    // In seconds, for each wait inside ServeSub.
    int dimseTimeout;
    // The caller's result; stored files are added to it as they arrive.
    MoveOutcome* outcome;
    dicom::BusyScope* busy;
    // Set by AcceptSub once an association stands, and written into each stored file as its
    // source.
    std::string subCallingAE;
};

// Accepts a storage association from the PACS; refuses any other caller.
void AcceptSub(Retrieve& r, T_ASC_Network* net, T_ASC_Association*& sub, int acseTimeout)
{
    OFCondition cond = ASC_receiveAssociation(net, &sub, ASC_DEFAULTMAXPDU, nullptr, nullptr, OFFalse,
                                              DUL_NOBLOCK, acseTimeout);
    // The toolkit may have made an association object although receiving failed, so it is dropped
    // here as well. No request waiting is an ordinary outcome and is not logged.
    if (cond.bad())
    {
        if (cond != DUL_NOASSOCIATIONREQUEST)
            mv::AppLog(1, "Receiving a storage association failed: " + ConditionText(cond));
        DropSub(sub, false);
        return;
    }
    char calling[64] = {0}, called[64] = {0}, responding[64] = {0};
    ASC_getAPTitles(sub->params, calling, sizeof calling, called, sizeof called, responding,
                    sizeof responding);
    // The comparison is exact, case included: "pacs1" is refused when the PACS is set up as
    // "PACS1".
    if (r.pacsAE != calling)
    {
        mv::AppLog(1, "Storage association refused: calling AE title \"" + std::string(calling) +
                          "\" is not the PACS " + r.pacsAE);
        T_ASC_RejectParameters reject = {ASC_RESULT_REJECTEDPERMANENT, ASC_SOURCE_SERVICEUSER,
                                         ASC_REASON_SU_CALLINGAETITLENOTRECOGNIZED};
        ASC_rejectAssociation(sub, &reject);
        DropSub(sub, false);
        return;
    }
    const std::vector<std::string> syntaxes = dicom::UncompressedSyntaxes();
    // The pointers lead into syntaxes, which has to outlive the accept calls. Three entries are
    // read, so UncompressedSyntaxes must return at least three.
    const char* ts[3] = {syntaxes[0].c_str(), syntaxes[1].c_str(), syntaxes[2].c_str()};
    const char* verification[] = {UID_VerificationSOPClass};
    // Lets the PACS send a C-ECHO on this association; ServeSub answers it.
    cond = ASC_acceptContextsWithPreferredTransferSyntaxes(sub->params, verification, 1, ts, 3);
    if (cond.good())
    {
        // Every class the conversion into a recording reads.
        std::array<const char*, 4> classes = WvfExportPluginPandrel::kWaveformClasses;
        cond = ASC_acceptContextsWithPreferredTransferSyntaxes(sub->params, classes.data(),
                                                               int(classes.size()), ts, 3);
    }
    // Sent only when both groups of contexts were processed without error; until then the PACS
    // waits for our answer.
    if (cond.good())
        cond = ASC_acknowledgeAssociation(sub);
    if (cond.bad())
    {
        mv::AppLog(1, "Storage association failed: " + ConditionText(cond));
        DropSub(sub, true);
        return;
    }
    r.subCallingAE = calling;
}

// Passed through the toolkit's void pointer; it lives in ServeSub while DIMSE_storeProvider runs.
struct StoreContext
{
    Retrieve* r;
    T_DIMSE_C_StoreRQ* request;
};

// Called several times per object. Earlier calls only update the display; the one with
// DIMSE_StoreEnd checks and writes the object. The outcome goes back to the PACS through
// response->DimseStatus, so a return that leaves it alone keeps the status the toolkit has set.
void StoreReceived(void* data, T_DIMSE_StoreProgress* progress, T_DIMSE_C_StoreRQ* request,
                   DcmDataset** dataset, T_DIMSE_C_StoreRSP* response)
{
    auto* c = static_cast<StoreContext*>(data);
    if (progress->state != DIMSE_StoreEnd)
    {
        // The result of Step is not used here; Cancel is acted on when the loop of MoveStudy asks
        // next.
        c->r->busy->Step("Receiving the study: " + std::to_string(progress->progressBytes / 1024) + " KB");
        return;
    }
    // Reception already failed, so there is nothing whole to write.
    if (response->DimseStatus != STATUS_Success || !dataset || !*dataset)
        return;
    const std::string instance = request->AffectedSOPInstanceUID;
    OFString sopClass, sopInstance;
    (*dataset)->findAndGetOFString(DCM_SOPClassUID, sopClass);
    (*dataset)->findAndGetOFString(DCM_SOPInstanceUID, sopInstance);
    if (sopClass.empty() || sopInstance.empty())
    {
        mv::AppLog(1, "bad DICOM file : " + instance);
        response->DimseStatus = STATUS_STORE_Error_CannotUnderstand;
        return;
    }
    // ServeSub has checked the UIDs of the command, not those inside the dataset. Only when both
    // agree does that check hold for the object being written.
    if (sopClass != request->AffectedSOPClassUID || sopInstance != request->AffectedSOPInstanceUID)
    {
        response->DimseStatus = STATUS_STORE_Error_DataSetDoesNotMatchSOPClass;
        return;
    }
    const char* modality = dcmSOPClassUIDToModality(request->AffectedSOPClassUID);
    // For instance "1.2.3" of a class without a known modality the name is "OT.1.2.3". The
    // instance UID passed IsValidUid in ServeSub, so it adds no path separator.
    const fs::path target = c->r->folder / (std::string(modality ? modality : "OT") + "." + instance);
    // The file takes a copy of the dataset; the received one stays with ServeSub, which deletes
    // it.
    DcmFileFormat file(*dataset);
    file.getMetaInfo()->putAndInsertString(DCM_SourceApplicationEntityTitle, c->r->subCallingAE.c_str());
    // The object is saved under the temporary path and reaches its target only through Commit,
    // which runs only after a good save.
    mv::SiblingTempFile temp;
    std::string error;
    bool saved = temp.Create(target, error);
    if (saved)
    {
        E_TransferSyntax xfer = (*dataset)->getOriginalXfer();
        // The object keeps the transfer syntax it arrived in. Saving needs a definite one, so an
        // unknown syntax becomes explicit little endian.
        if (xfer == EXS_Unknown)
            xfer = EXS_LittleEndianExplicit;
        saved =
            file.saveFile(temp.Path().c_str(), xfer, EET_ExplicitLength, EGL_recalcGL, EPD_noChange).good() &&
            temp.Commit(error);
    }
    if (!saved)
    {
        mv::AppLog(1, "cannot write DICOM file: ");
        mv::AppLog(2, target.string() + " " + error);
        // Tells the PACS that this object was not kept, so it can count the sub-operation as
        // failed.
        response->DimseStatus = STATUS_STORE_Refused_OutOfResources;
        return;
    }
    auto& received = c->r->outcome->received;
    // The same instance sent twice goes to the same path and is listed once.
    if (std::find(received.begin(), received.end(), target.string()) == received.end())
        received.push_back(target.string());
}

// What a peer sends never ends the program: an object that cannot be stored is answered as such.
void OnStoreData(void* data, T_DIMSE_StoreProgress* progress, T_DIMSE_C_StoreRQ* request, char*,
                 DcmDataset** dataset, T_DIMSE_C_StoreRSP* response, DcmDataset**)
{
    try
    {
        StoreReceived(data, progress, request, dataset, response);
    }
    catch (const std::exception& e)
    {
        mv::AppLog(1, std::string("cannot write DICOM file: ") + e.what());
        response->DimseStatus = STATUS_STORE_Refused_OutOfResources;
    }
}

// Serves one command on the storage association; false when the association has ended.
bool ServeSub(Retrieve& r, T_ASC_Association*& sub)
{
    T_ASC_PresentationContextID presId = 0;
    T_DIMSE_Message msg{};
    OFCondition cond = DIMSE_receiveCommand(sub, DIMSE_NONBLOCKING, r.dimseTimeout, &presId, &msg, nullptr);
    // The normal end: the PACS has sent what it wanted and asks to close.
    if (cond == DUL_PEERREQUESTEDRELEASE)
    {
        ASC_acknowledgeRelease(sub);
        DropSub(sub, false);
        return false;
    }
    if (cond.bad())
    {
        if (cond != DUL_PEERABORTEDASSOCIATION)
            mv::AppLog(1, "DIMSE failure (aborting sub-association): " + ConditionText(cond));
        // A peer that aborted is gone, so no abort is sent back; on any other failure it is.
        DropSub(sub, cond != DUL_PEERABORTEDASSOCIATION);
        return false;
    }
    if (msg.CommandField == DIMSE_C_ECHO_RQ)
    {
        cond = DIMSE_sendEchoResponse(sub, presId, &msg.msg.CEchoRQ, STATUS_Success, nullptr);
    }
    else if (msg.CommandField == DIMSE_C_STORE_RQ)
    {
        T_DIMSE_C_StoreRQ& request = msg.msg.CStoreRQ;
        mv::AppLog(3, "Received Store Request: MsgID " + std::to_string(request.MessageID));
        StoreContext context{&r, &request};
        // Filled by DIMSE_storeProvider, which receives into memory because no file name is given.
        // It is deleted below on each path, and is still null when the object was refused.
        DcmDataset* dataset = nullptr;
        if (!IsEcgWaveformClass(request.AffectedSOPClassUID) ||
            !dicom::IsValidUid(request.AffectedSOPInstanceUID))
        {
            // Read and drop the object: its UID or class never reaches a path.
            mv::AppLog(1, std::string("Refused a stored object: class ") + request.AffectedSOPClassUID +
                              ", instance \"" + request.AffectedSOPInstanceUID + "\"");
            DcmDataset* ignored = nullptr;
            T_ASC_PresentationContextID dataPres = 0;
            // The dataset follows the command on the connection and has to be read even when
            // unwanted, or the next receive would meet its data instead of a command. After the
            // refusal the association stays open for further objects.
            cond = DIMSE_receiveDataSetInMemory(sub, DIMSE_NONBLOCKING, r.dimseTimeout, &dataPres, &ignored,
                                                nullptr, nullptr);
            delete ignored;
            if (cond.good())
            {
                T_DIMSE_Message rsp{};
                rsp.CommandField = DIMSE_C_STORE_RSP;
                T_DIMSE_C_StoreRSP& s = rsp.msg.CStoreRSP;
                // DIMSE_storeProvider is not used on this branch, so the response is put together
                // here. The message ID ties it to the request.
                s.MessageIDBeingRespondedTo = request.MessageID;
                s.DimseStatus = STATUS_STORE_Error_CannotUnderstand;
                s.DataSetType = DIMSE_DATASET_NULL;
                OFStandard::strlcpy(s.AffectedSOPClassUID, request.AffectedSOPClassUID,
                                    sizeof s.AffectedSOPClassUID);
                OFStandard::strlcpy(s.AffectedSOPInstanceUID, request.AffectedSOPInstanceUID,
                                    sizeof s.AffectedSOPInstanceUID);
                // These flags mark the two optional UID fields as present; without them they would
                // not be sent.
                s.opts = O_STORE_AFFECTEDSOPCLASSUID | O_STORE_AFFECTEDSOPINSTANCEUID;
                cond =
                    DIMSE_sendMessageUsingMemoryData(sub, presId, &rsp, nullptr, nullptr, nullptr, nullptr);
            }
        }
        else
        {
            cond = DIMSE_storeProvider(sub, presId, &request, nullptr, OFTrue, &dataset, OnStoreData,
                                       &context, DIMSE_NONBLOCKING, r.dimseTimeout);
        }
        delete dataset;
        if (cond.bad())
            mv::AppLog(1, "Store SCP Failed: " + ConditionText(cond));
    }
    else
    {
        mv::AppLog(1, "cannot handle command: " + std::to_string(unsigned(msg.CommandField)));
        // An unknown command is treated as a failure, so the association is aborted below.
        cond = DIMSE_BADCOMMANDTYPE;
    }
    // After a failed exchange it is unclear what comes next on the connection, so it is not used
    // again.
    if (cond.bad())
    {
        DropSub(sub, true);
        return false;
    }
    return true;
}

// What WaitReadable found: nothing yet, the association carrying the C-MOVE, a caller on the
// listening socket, or the open storage association.
enum class Ready
{
    None,
    Main,
    Listen,
    Sub
};

// Waits at most timeoutMs for the main association, a new storage association or the open one.
Ready WaitReadable(T_ASC_Association* main, T_ASC_Network* net, T_ASC_Association* sub, int timeoutMs)
{
    // Asked before poll, because data the transport layer has already read, as TLS can do, no
    // longer shows on the socket. The storage association comes first, so that waiting objects are
    // taken before the final answer of the PACS.
    if (sub && ASC_dataWaiting(sub, 0))
        return Ready::Sub;
    if (ASC_dataWaiting(main, 0))
        return Ready::Main;
    pollfd fds[2];
    int n = 0;
    fds[n++] = {SocketOf(main), POLLIN, 0};
    // While a storage association is open the listening socket is not watched: there is one at a
    // time, and a second caller waits until it has ended.
    if (sub)
        fds[n++] = {SocketOf(sub), POLLIN, 0};
    else if (net)
        fds[n++] = {int(DUL_networkSocket(net->network)), POLLIN, 0};
    // A time-out and an interrupted or failed poll look the same to the caller, which checks its
    // deadline and waits again.
    if (::poll(fds, nfds_t(n), timeoutMs) <= 0)
        return Ready::None;
    // Any event counts, a hang-up or error included; the receive that follows then reports it.
    if (n > 1 && fds[1].revents)
        return sub ? Ready::Sub : Ready::Listen;
    return fds[0].revents ? Ready::Main : Ready::None;
}

} // namespace

bool IsEcgWaveformClass(const std::string& sopClass)
{
    return WvfExportPluginPandrel::ConvertsClass(sopClass);
}

static bool MoveStudy(const std::string& peerHost, unsigned peerPort, const std::string& calledAE,
                      const std::string& callingAE, unsigned retrievePort, const std::string& outputFolder,
                      const std::string& studyInstanceUid, MoveOutcome& outcome);

bool PandrelMoveSCU(const std::string&, const std::string& peerHost, unsigned peerPort,
                    const std::string& calledAE, const std::string& callingAE, unsigned retrievePort,
                    const std::string& outputFolder, const std::string& studyInstanceUid,
                    MoveOutcome& outcome)
{
    // Cleared first, so files and error text of an earlier retrieve do not remain.
    outcome = MoveOutcome{};
    // The retrieve runs off the GUI thread; it writes only the received files into the folder.
    return dicom::RunNetWork("Retrieve from PACS",
                             [&]
                             {
                                 return MoveStudy(peerHost, peerPort, calledAE, callingAE, retrievePort,
                                                  outputFolder, studyInstanceUid, outcome);
                             });
}

// Does the whole retrieve. The result is true after a failure and false after success, the reverse
// of Query in the C-FIND client. Objects received before a failure stay in the folder and in
// outcome.received.
static bool MoveStudy(const std::string& peerHost, unsigned peerPort, const std::string& calledAE,
                      const std::string& callingAE, unsigned retrievePort, const std::string& outputFolder,
                      const std::string& studyInstanceUid, MoveOutcome& outcome)
{
    const dicom::DicomPeer peer{peerHost, int(peerPort), calledAE, callingAE};
    const std::string where = "\nPACS: " + dicom::Describe(peer);
    // Each failure leaves through here: the real reason goes to the log, while outcome.error names
    // the cancel if the user had cancelled. It returns true, the failure result of MoveStudy.
    auto fail = [&](const std::string& text)
    {
        outcome.error = dicom::NetWorkCancelled() ? std::string("The retrieve was cancelled.") : text;
        mv::AppLog(1, text);
        return true;
    };
    if (!dcmDataDict.isDictionaryLoaded())
        return fail("no data dictionary loaded, check environment variable: DCMDICTPATH");
    // Checked before connecting, so an invalid study UID is never sent.
    if (!dicom::IsValidUid(studyInstanceUid))
        return fail("Invalid UID");
    std::error_code ec;
    // Port 0 means that no storage association is accepted here, so the folder need not exist.
    if (retrievePort != 0)
    {
        if (!fs::is_directory(outputFolder, ec))
            return fail("specified output directory does not exist");
        if (::access(outputFolder.c_str(), W_OK) != 0)
            return fail("specified output directory is not writeable");
    }
    const dicom::NetTimeouts timeouts = dicom::ReadNetTimeouts();
    dicom::BusyScope busy("Retrieve from PACS", true);
    busy.Step("Connecting to " + dicom::Describe(peer));
    dicom::ScuAssociation association(timeouts);
    OFCondition cond = association.InitNetwork(int(retrievePort));
    if (cond.bad())
        return fail("cannot create network: " + ConditionText(cond) +
                    "\nLocal MoveSCU Port: " + std::to_string(retrievePort));
    const std::vector<std::string> syntaxes = dicom::UncompressedSyntaxes();
    bool rejected = false;
    // Context IDs have to be odd and distinct, hence 1 and 3.
    cond = association.Request(peer,
                               {{1, UID_FINDStudyRootQueryRetrieveInformationModel, syntaxes},
                                {3, UID_MOVEStudyRootQueryRetrieveInformationModel, syntaxes}},
                               rejected);
    if (cond.bad())
        return fail(
            (rejected ? "Association Rejected:" : "Association Request Failed: " + ConditionText(cond)) +
            where);
    const T_ASC_PresentationContextID presId =
        association.AcceptedContext(UID_MOVEStudyRootQueryRetrieveInformationModel);
    if (presId == 0)
        return fail("No Acceptable Presentation Contexts" + where);

    DcmDataset identifier;
    identifier.putAndInsertString(DCM_QueryRetrieveLevel, "STUDY");
    identifier.putAndInsertString(DCM_StudyInstanceUID, studyInstanceUid.c_str());
    T_DIMSE_Message msg{};
    msg.CommandField = DIMSE_C_MOVE_RQ;
    T_DIMSE_C_MoveRQ& request = msg.msg.CMoveRQ;
    request.MessageID = association.Assoc()->nextMsgID++;
    OFStandard::strlcpy(request.AffectedSOPClassUID, UID_MOVEStudyRootQueryRetrieveInformationModel,
                        sizeof request.AffectedSOPClassUID);
    request.Priority = DIMSE_PRIORITY_MEDIUM;
    request.DataSetType = DIMSE_DATASET_PRESENT;
    // The request carries only our AE title, no host or port. The PACS looks the title up in its
    // own configuration, so it must be registered there with the port we listen on.
    OFStandard::strlcpy(request.MoveDestination, callingAE.c_str(), sizeof request.MoveDestination);
    mv::AppLog(3, "Sending Move Request: MsgID " + std::to_string(request.MessageID));
    cond = DIMSE_sendMessageUsingMemoryData(association.Assoc(), presId, &msg, nullptr, &identifier, nullptr,
                                            nullptr);
    if (cond.bad())
    {
        association.Abort();
        return fail("Move Request Failed: " + ConditionText(cond) + where);
    }

    // The called title goes in as pacsAE: the storage association has to come from the PACS that
    // was asked.
    Retrieve r{calledAE, outputFolder, timeouts.dimse, &outcome, &busy, {}};
    T_ASC_Association* sub = nullptr;
    // Ends an open storage association on each way out, early failures included. It holds a
    // reference to the pointer, so it does nothing once DropSub has set it to null. Declared after
    // association, it is destroyed first, while the network still exists.
    struct SubGuard
    {
        T_ASC_Association*& s;
        ~SubGuard() { DropSub(s, true); }
    } subGuard{sub};
    bool finished = false, cancelled = false;
    Uint16 status = 0xFFFF;
    const auto perMessage = std::chrono::seconds(timeouts.dimse);
    // Each answer or stored object gives the PACS another per-message limit, but never beyond the limit
    // of the whole retrieve; after Cancel the limit is one message from then, whatever comes.
    const auto overall = Clock::now() + kRetrieveLimitInMessages * perMessage;
    // With a DIMSE limit of 30 seconds the first answer is due within 30 seconds, and the whole
    // retrieve ends after 300.
    auto deadline = Clock::now() + perMessage;
    // Cancel is ours to handle from here: C-CANCEL, then at most one per-message limit.
    dicom::NetWorkStopsItself(timeouts.dimse + 1);
    while (!finished)
    {
        // Cancel is sent once. The loop goes on afterwards, because the PACS still owes a final
        // answer and may be in the middle of an object.
        if (!cancelled && !busy.Step("Waiting for the PACS"))
        {
            cancelled = true;
            DIMSE_sendCancelRequest(association.Assoc(), presId, request.MessageID);
            deadline = std::min(overall, Clock::now() + perMessage);
        }
        const auto now = Clock::now();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        if (left <= 0)
        {
            association.Abort();
            if (cancelled)
                return fail("The retrieve was cancelled.");
            // The deadline is capped at overall, so reaching it means the limit of the whole
            // retrieve ran out and not that the PACS was silent.
            if (deadline >= overall)
                return fail("The retrieve did not end within " +
                            std::to_string(kRetrieveLimitInMessages * timeouts.dimse) + " seconds" + where);
            return fail("The PACS did not answer within " + std::to_string(timeouts.dimse) + " seconds" +
                        where);
        }
        // At most 200 ms per wait, so that Cancel is noticed soon even when nothing arrives.
        const Ready ready = WaitReadable(association.Assoc(), retrievePort ? association.Network() : nullptr,
                                         sub, int(std::min<long long>(left, 200)));
        if (ready == Ready::None)
            continue;
        // Not moved after Cancel, or a PACS that keeps sending could hold the retrieve open.
        if (!cancelled)
            deadline = std::min(overall, Clock::now() + perMessage);
        if (ready == Ready::Listen)
        {
            AcceptSub(r, association.Network(), sub, timeouts.acse);
            continue;
        }
        if (ready == Ready::Sub)
        {
            // The result can be ignored: when the association has ended, sub is null and the next
            // wait listens again.
            ServeSub(r, sub);
            continue;
        }
        T_ASC_PresentationContextID rspPres = 0;
        T_DIMSE_Message rsp{};
        DcmDataset* detail = nullptr;
        cond = DIMSE_receiveCommand(association.Assoc(), DIMSE_NONBLOCKING, timeouts.dimse, &rspPres, &rsp,
                                    &detail);
        delete detail;
        if (cond.bad())
        {
            if (cond == DUL_PEERABORTEDASSOCIATION)
                return fail("Peer Aborted Association" + where);
            association.Abort();
            return fail("Move SCU Failed: " + ConditionText(cond) + where);
        }
        // Only an answer to our own request counts; anything else means the two sides no longer
        // agree on the exchange.
        if (rsp.CommandField != DIMSE_C_MOVE_RSP ||
            rsp.msg.CMoveRSP.MessageIDBeingRespondedTo != request.MessageID)
        {
            association.Abort();
            return fail("Move SCU Failed: unexpected answer of the PACS" + where);
        }
        const T_DIMSE_C_MoveRSP& m = rsp.msg.CMoveRSP;
        // A response may carry a dataset, such as a list of failed instances. It is not used, but
        // must be read off the connection before the next response.
        if (m.DataSetType != DIMSE_DATASET_NULL)
        {
            DcmDataset* ids = nullptr;
            T_ASC_PresentationContextID dataPres = 0;
            cond = DIMSE_receiveDataSetInMemory(association.Assoc(), DIMSE_NONBLOCKING, timeouts.dimse,
                                                &dataPres, &ids, nullptr, nullptr);
            delete ids;
            if (cond.bad())
            {
                association.Abort();
                return fail("Move SCU Failed: " + ConditionText(cond) + where);
            }
        }
        // Both pending statuses mean more answers will follow; any other status is the final one.
        if (m.DimseStatus != STATUS_Pending &&
            m.DimseStatus != STATUS_MOVE_Pending_SubOperationsAreContinuing)
        {
            status = m.DimseStatus;
            finished = true;
        }
    }
    dicom::NetWorkStopsItself(0);
    // A storage association the PACS still holds is served until it ends.
    while (sub && !cancelled && Clock::now() < overall)
    {
        // Waits up to one DIMSE limit for each command; the limit is in seconds, the wait in
        // milliseconds.
        const Ready ready = WaitReadable(association.Assoc(), nullptr, sub, timeouts.dimse * 1000);
        // Silence, or activity on the main association, ends the wait; the guard then aborts what
        // is still open.
        if (ready != Ready::Sub)
            break;
        ServeSub(r, sub);
    }
    cond = association.Release();
    // Only logged: the files are already stored, so a failed release does not spoil the retrieve.
    if (cond.bad())
        mv::AppLog(1, "Association Release Failed: " + ConditionText(cond));
    if (cancelled)
        return fail("The retrieve was cancelled.");
    // Warnings, 0xB000 to 0xBFFF, count as success, for instance when the PACS could send only
    // some of the objects. 0xB000 passes, 0xA702 fails.
    if (status != STATUS_Success && (status & 0xF000) != 0xB000)
        return fail("The PACS could not send the study: status " + dicom::StatusText(status) + where);
    mv::AppLog(3,
               "Retrieve of " + studyInstanceUid + ": " + std::to_string(outcome.received.size()) + " files");
    return false;
}
