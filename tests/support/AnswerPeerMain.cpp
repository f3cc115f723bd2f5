// A DICOM peer that answers from a table, so the tests can play a PACS or worklist provider that
// refuses, warns or fails where DCMTK's own servers only succeed or abort.
//
//   dicom_answer_peer <port> <table file>
//
// Each line of the table is one answer: "<STORE|FIND|MOVE> <n> <status>" and what it sends along,
// for the n-th request of that kind (counted from 1 over the peer's whole run):
//   STORE n status [detail]          the C-STORE response; "detail" adds an error comment
//   FIND n status file...            the files' data sets as pending answers, then the status
//   MOVE n status port file...       the files stored to 127.0.0.1:port (the called AE title is the
//                                    move destination), then the final status
// A request without a line is answered with success (C-FIND and C-MOVE with nothing sent). Each
// status the peer receives for a store of a C-MOVE is written to standard output as
// "sub-store <file> 0x<status>" (or "sub-store <file> not sent: <why>").
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>
#include <dcmtk/dcmnet/scu.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

struct Answer
{
    Uint16 status = STATUS_Success;
    std::vector<std::string> words; // what follows the status
};

std::map<std::string, std::map<int, Answer>> g_table;
std::map<std::string, int> g_counts;

Answer Next(const std::string& kind)
{
    const int n = ++g_counts[kind];
    auto it = g_table[kind].find(n);
    return it == g_table[kind].end() ? Answer{} : it->second;
}

bool ReadTable(const char* file)
{
    std::ifstream in(file);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string kind, status;
        int n = 0;
        if (!(words >> kind >> n >> status) || kind[0] == '#')
            continue;
        Answer a;
        a.status = Uint16(std::strtoul(status.c_str(), nullptr, 0));
        for (std::string w; words >> w;)
            a.words.push_back(w);
        g_table[kind][n] = a;
    }
    return true;
}

void Say(const std::string& text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

std::string Hex(Uint16 status)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(status));
    return text;
}

void OnStore(void* data, T_DIMSE_StoreProgress* progress, T_DIMSE_C_StoreRQ*, char*, DcmDataset**,
             T_DIMSE_C_StoreRSP* response, DcmDataset** statusDetail)
{
    if (progress->state != DIMSE_StoreEnd)
        return;
    const Answer& a = *static_cast<const Answer*>(data);
    response->DimseStatus = a.status;
    if (!a.words.empty() && a.words[0] == "detail")
    {
        *statusDetail = new DcmDataset;
        (*statusDetail)->putAndInsertString(DCM_ErrorComment, "Stored with a changed patient name");
    }
}

struct FindState
{
    Answer answer;
    size_t sent = 0;
};

void OnFind(void* data, OFBool cancelled, T_DIMSE_C_FindRQ*, DcmDataset*, int, T_DIMSE_C_FindRSP* response,
            DcmDataset** identifiers, DcmDataset**)
{
    auto& s = *static_cast<FindState*>(data);
    if (cancelled)
    {
        response->DimseStatus = STATUS_FIND_Cancel_MatchingTerminatedDueToCancelRequest;
        return;
    }
    if (s.sent < s.answer.words.size())
    {
        DcmFileFormat file;
        if (file.loadFile(s.answer.words[s.sent++].c_str()).good())
            *identifiers = new DcmDataset(*file.getDataset());
        response->DimseStatus = STATUS_Pending;
        return;
    }
    response->DimseStatus = s.answer.status;
}

// Stores the files to the move destination over a sub-association of their own.
void SendSubOperations(const Answer& a, const std::string& destination)
{
    if (a.words.empty())
        return;
    DcmSCU scu;
    scu.setAETitle("ANSWERS");
    scu.setPeerAETitle(destination.c_str());
    scu.setPeerHostName("127.0.0.1");
    scu.setPeerPort(Uint16(std::atoi(a.words[0].c_str())));
    scu.setACSETimeout(5);
    scu.setDIMSETimeout(5);
    scu.setDIMSEBlockingMode(DIMSE_NONBLOCKING);
    OFList<OFString> syntaxes;
    syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    std::vector<std::string> classes;
    for (size_t i = 1; i < a.words.size(); ++i)
    {
        DcmFileFormat file;
        OFString sopClass;
        if (file.loadFile(a.words[i].c_str()).good() &&
            file.getDataset()->findAndGetOFString(DCM_SOPClassUID, sopClass).good())
            classes.push_back(sopClass.c_str());
    }
    for (size_t i = 0; i < classes.size(); ++i)
        scu.addPresentationContext(classes[i].c_str(), syntaxes);
    OFCondition cond = scu.initNetwork();
    if (cond.good())
        cond = scu.negotiateAssociation();
    for (size_t i = 1; i < a.words.size(); ++i)
    {
        if (cond.bad())
        {
            Say("sub-store " + a.words[i] + " not sent: " + cond.text());
            continue;
        }
        DcmFileFormat file;
        OFString sopClass;
        file.loadFile(a.words[i].c_str());
        file.getDataset()->findAndGetOFString(DCM_SOPClassUID, sopClass);
        const T_ASC_PresentationContextID id = scu.findAnyPresentationContextID(sopClass, "");
        if (id == 0)
        {
            Say("sub-store " + a.words[i] + " not sent: the program refused the class " + sopClass.c_str());
            continue;
        }
        Uint16 status = 0xFFFF;
        const OFCondition sent = scu.sendSTORERequest(id, a.words[i].c_str(), nullptr, status);
        Say("sub-store " + a.words[i] +
            (sent.good() ? " " + Hex(status) : std::string(" failed: ") + sent.text()));
    }
    if (scu.isConnected())
        scu.releaseAssociation();
}

void OnMove(void* data, OFBool, T_DIMSE_C_MoveRQ* request, DcmDataset*, int, T_DIMSE_C_MoveRSP* response,
            DcmDataset**, DcmDataset**)
{
    const Answer& a = *static_cast<const Answer*>(data);
    SendSubOperations(a, request->MoveDestination);
    response->DimseStatus = a.status;
}

void Serve(T_ASC_Association* assoc)
{
    for (;;)
    {
        T_ASC_PresentationContextID presId = 0;
        T_DIMSE_Message msg{};
        OFCondition cond = DIMSE_receiveCommand(assoc, DIMSE_BLOCKING, 0, &presId, &msg, nullptr);
        if (cond == DUL_PEERREQUESTEDRELEASE)
        {
            ASC_acknowledgeRelease(assoc);
            return;
        }
        if (cond.bad())
            return;
        switch (msg.CommandField)
        {
        case DIMSE_C_ECHO_RQ:
            cond = DIMSE_sendEchoResponse(assoc, presId, &msg.msg.CEchoRQ, STATUS_Success, nullptr);
            break;
        case DIMSE_C_STORE_RQ:
        {
            Answer a = Next("STORE");
            DcmDataset* dataset = nullptr;
            cond = DIMSE_storeProvider(assoc, presId, &msg.msg.CStoreRQ, nullptr, OFTrue, &dataset, OnStore,
                                       &a, DIMSE_BLOCKING, 0);
            delete dataset;
            break;
        }
        case DIMSE_C_FIND_RQ:
        {
            FindState s{Next("FIND")};
            cond = DIMSE_findProvider(assoc, presId, &msg.msg.CFindRQ, OnFind, &s, DIMSE_BLOCKING, 0);
            break;
        }
        case DIMSE_C_MOVE_RQ:
        {
            Answer a = Next("MOVE");
            cond = DIMSE_moveProvider(assoc, presId, &msg.msg.CMoveRQ, OnMove, &a, DIMSE_BLOCKING, 0);
            break;
        }
        default:
            cond = DIMSE_BADCOMMANDTYPE;
        }
        if (cond.bad())
        {
            ASC_abortAssociation(assoc);
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || !ReadTable(argv[2]))
    {
        std::fprintf(stderr, "usage: dicom_answer_peer <port> <table file>\n");
        return 2;
    }
    T_ASC_Network* net = nullptr;
    if (ASC_initializeNetwork(NET_ACCEPTOR, std::atoi(argv[1]), 30, &net).bad())
        return 1;
    std::vector<const char*> classes{UID_VerificationSOPClass, UID_FINDModalityWorklistInformationModel,
                                     UID_FINDStudyRootQueryRetrieveInformationModel,
                                     UID_MOVEStudyRootQueryRetrieveInformationModel};
    for (int i = 0; i < numberOfDcmAllStorageSOPClassUIDs; ++i)
        classes.push_back(dcmAllStorageSOPClassUIDs[i]);
    const char* syntaxes[] = {UID_LittleEndianExplicitTransferSyntax, UID_BigEndianExplicitTransferSyntax,
                              UID_LittleEndianImplicitTransferSyntax};
    // Runs until it is stopped by its pid.
    for (;;)
    {
        T_ASC_Association* assoc = nullptr;
        OFCondition cond = ASC_receiveAssociation(net, &assoc, ASC_DEFAULTMAXPDU);
        if (cond.good())
            cond = ASC_acceptContextsWithPreferredTransferSyntaxes(assoc->params, classes.data(),
                                                                   int(classes.size()), syntaxes, 3);
        if (cond.good())
            cond = ASC_acknowledgeAssociation(assoc);
        if (cond.good())
            Serve(assoc);
        if (assoc)
        {
            ASC_dropSCPAssociation(assoc);
            ASC_destroyAssociation(&assoc);
        }
    }
}
