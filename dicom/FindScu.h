// The C-FIND client: the modality worklist into table Worklist, the PACS's ECG studies into table
// RQFindList.
#pragma once

#include "dicom/NetCommon.h"

#include <dcmtk/dcmdata/dcdatset.h>

#include <list>
#include <string>
#include <vector>

// One answer of a worklist or study query.
struct TWorkListRecord
{
    std::string patientName;
    std::string patientId;
    std::string accessionNumber; // only when it is a valid short string
    std::string studyKey;        // Study Instance UID, else Requested Procedure Description
    std::string dateText;
    std::string ownerFirstName;
};

// Collects the answers of one query and writes them into their table.
class DcmFindSCUPandrelCallback
{
public:
    virtual ~DcmFindSCUPandrelCallback() = default;
    // One pending answer's identifier.
    virtual void callback(DcmDataset& identifier);
    void ClearRecords() { m_records.clear(); }
    const std::vector<TWorkListRecord>& Records() const { return m_records; }
    // Replace all rows of the table in one transaction; false after the message.
    bool SaveWorklist() const;
    bool SaveFindList() const;

    // The date text of an answer (study date and time, else the scheduled start date).
    static std::string DateText(DcmDataset& identifier);
    // The part of a person name after its first "^" when something follows it, else the whole name.
    static std::string AfterCaret(const std::string& name);

private:
    bool Save(const char* table, const char* missingTable) const;
    std::vector<TWorkListRecord> m_records;
};

class CFindSCU
{
public:
    CFindSCU();

    // 0 when the query ended normally and its table was rewritten; 1 after a failure, which is logged
    // and shown with the peer (the table is then left as it was).
    int GetWorklist(const std::string& peerHost, int port, const std::string& peerAE,
                    const std::string& ownAE);
    int GetPacsEcgList(const std::string& peerHost, int port, const std::string& peerAE,
                       const std::string& ownAE, const std::string& patientId);

    // The keys of the two queries, in DCMTK's override-key syntax.
    static std::list<std::string> WorklistKeys();
    static std::list<std::string> StudyKeys(const std::string& patientId);
    // The answers of the last query.
    const DcmFindSCUPandrelCallback& Answers() const { return m_callback; }

private:
    // False after the message.
    bool Query(const dicom::DicomPeer& peer, const char* abstractSyntax, const std::list<std::string>& keys,
               const char* title);
    dicom::NetTimeouts m_timeouts;
    DcmFindSCUPandrelCallback m_callback;
};
