// Worklist and study-root C-FIND.
#include "dicom/FindScu.h"

#include "dcmwave/libsrc/wvfutils.h"
#include "platform/DbException.h"
#include "platform/LogFile.h"
#include "platform/ui/MessageBox.h"
#include "repodata/RepositoryFiles.h"
#include "repodata/RepositoryStore.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcpath.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <cstdio>
#include <exception>
#include <optional>

using dicom::DicomPeer;
using dicom::LogAndShow;
using mv::dao::DbException;

namespace
{

// Queries a DICOM peer for worklist entries or ECG studies and stores the answers in a database
// table. CFindSCU builds the keys and runs Query through RunNetWork; the toolkit then calls
// OnFindResponse for each pending answer, which hands it to the collector's callback as one
// record. Only when Query has returned true are the collected records written, so a failed or
// cancelled query does not touch the table. Records are cleared at the start of a query and stay
// readable after it.
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A missing element and an empty one both give an empty text. Several values come back joined by
// backslashes. With searchIntoSub the element is also found inside sequences, where the scheduled
// step's date lies.
std::string Get(DcmItem& item, const DcmTagKey& tag, bool searchIntoSub = false)
{
    OFString value;
    if (item.findAndGetOFStringArray(tag, value, searchIntoSub).bad())
        return {};
    return value.c_str();
}

// Tells an absent element from an empty one, which Get cannot. It looks at the top level only.
bool Has(DcmItem& item, const DcmTagKey& tag)
{
    return item.tagExists(tag);
}

// True when the text has at least count characters and the first count are decimal digits.
bool LeadingDigits(const std::string& text, size_t count)
{
    if (text.size() < count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Stops at the first character that is no digit or at the end of the text, and gives 0 when there
// is nothing to read. "202403" read from position 6 gives day 0, which the range check in DateText
// then refuses.
int Digits(const std::string& text, size_t from, size_t count)
{
    int value = 0;
    for (size_t i = from; i < from + count && i < text.size(); ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            break;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Cuts a UTF-8 text to at most the bytes a column takes.
std::string Fit(std::string text, size_t width)
{
    if (text.size() <= width)
        return text;
    size_t n = width;
    // text[n] is the first byte to be cut off. While it is a continuation byte the cut would split
    // a character, so it moves back to that character's lead byte. "Zoë" has 4 bytes; at width 3
    // the cut moves from 3 to 2 and "Zo" remains.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    text.resize(n);
    return text;
}

// What OnFindResponse needs, passed through the toolkit's void pointer. The pointers are borrowed
// from Query and need to stay valid until DIMSE_findUser returns.
struct FindContext
{
    DcmFindSCUPandrelCallback* records;
    dicom::BusyScope* busy;
    T_ASC_Association* assoc;
    T_ASC_PresentationContextID presId;
    bool cancelled = false;
    std::string failure; // why an answer could not be taken; the query then fails
};

void OnFindResponse(void* data, T_DIMSE_C_FindRQ* request, int count, T_DIMSE_C_FindRSP*,
                    DcmDataset* identifier)
{
    auto* c = static_cast<FindContext*>(data);
    // Nothing may leave this callback into the toolkit: an answer that cannot be taken ends the query.
    try
    {
        // After a first failure, later answers are let pass unread until the peer ends the query.
        if (identifier && c->failure.empty())
        {
            // Answers are read as UTF-8 whatever character set the peer uses, or fails to name.
            WvfUtils::convertToUTF8(*identifier);
            c->records->callback(*identifier);
        }
    }
    catch (const std::exception& e)
    {
        c->failure = "answer " + std::to_string(count) + " could not be read: " + e.what();
    }
    catch (...)
    {
        c->failure = "answer " + std::to_string(count) + " could not be read";
    }
    // Setting cancelled here too keeps it to one C-CANCEL per query. Query looks at failure before
    // cancelled, so this end is reported as an error and not as the user's cancel.
    if (!c->failure.empty() && !c->cancelled)
    {
        c->cancelled = true;
        DIMSE_sendCancelRequest(c->assoc, c->presId, request->MessageID);
        return;
    }
    // A false Step is the user's Cancel. The toolkit goes on calling for answers already on their
    // way, so Step is no longer asked once the request is out.
    if (!c->cancelled && !c->busy->Step("Answers received: " + std::to_string(count)))
    {
        c->cancelled = true;
        DIMSE_sendCancelRequest(c->assoc, c->presId, request->MessageID);
    }
}

// A null text must not reach std::string, whose constructor does not allow it.
std::string ConditionText(const OFCondition& cond)
{
    return cond.text() ? cond.text() : "unknown error";
}

} // namespace

// Uses the same split as the import of DICOM files, so both cut a name at the same place.
std::string DcmFindSCUPandrelCallback::AfterCaret(const std::string& name)
{
    return repository::SplitPersonName(name).patient;
}

// The presence of Study Date, even empty, chooses the study form; the scheduled date is read only
// when Study Date is absent. StudyKeys asks for Study Date and WorklistKeys does not, which is how
// the two kinds of answer usually part here.
std::string DcmFindSCUPandrelCallback::DateText(DcmDataset& identifier)
{
    if (Has(identifier, DCM_StudyDate))
    {
        if (!Has(identifier, DCM_StudyTime))
            return {};
        const std::string date = Get(identifier, DCM_StudyDate);
        const std::string time = Get(identifier, DCM_StudyTime);
        const std::string joined = date + "-" + time;
        if (joined.size() < 8 || time.size() < 8)
            return joined;
        // Only a whole date and time are taken apart; anything else a peer sends is kept as it came.
        if (!LeadingDigits(date, 8) || !LeadingDigits(time, 6))
            return joined;
        const int month = Digits(date, 4, 2);
        // Also guards the index into kMonths: month 13 would read past its end.
        if (month < 1 || month > 12)
            return joined;
        // "20240315" and "101530.00" give "Mar 15, 2024 10:15:30"; the fraction is dropped.
        return std::string(kMonths[month - 1]) + " " + date.substr(6, 2) + ", " + date.substr(0, 4) + " " +
               time.substr(0, 2) + ":" + time.substr(2, 2) + ":" + time.substr(4, 2);
    }
    const std::string scheduled = Get(identifier, DCM_ScheduledProcedureStepStartDate, true);
    // An absent scheduled date gives an empty text, while one that is present but empty goes on
    // and is reported as invalid.
    if (scheduled.empty() && !identifier.tagExists(DCM_ScheduledProcedureStepStartDate, true))
        return {};
    const int year = Digits(scheduled, 0, 4), month = Digits(scheduled, 4, 2), day = Digits(scheduled, 6, 2);
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The Gregorian rule: 2000 and 2024 are leap years, 1900 and 2023 are not. So "20240229"
    // becomes "Feb 29, 2024" and "20230229" becomes "invalid date 20230229".
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is checked before kDays is indexed with it; the order of these tests matters.
    if (scheduled.size() < 8 || month < 1 || month > 12 || day < 1 ||
        day > (month == 2 && !leap ? 28 : kDays[month - 1]))
        return "invalid date " + scheduled;
    char text[32];
    std::snprintf(text, sizeof text, "%s %02d, %04d", kMonths[month - 1], day, year);
    return text;
}

// Each answer adds one record, in the order of arrival and without a check for duplicates.
// Exceptions may leave this method; OnFindResponse turns them into a failed query.
void DcmFindSCUPandrelCallback::callback(DcmDataset& identifier)
{
    TWorkListRecord r;
    r.patientName = Get(identifier, DCM_PatientName);
    r.patientId = Get(identifier, DCM_PatientID);
    const std::string accession = Get(identifier, DCM_AccessionNumber);
    if (dicom::IsValidShortString(accession))
        r.accessionNumber = accession;
    else
        mv::AppLog(1, "An answer's Accession Number is no valid short string; it is left out: " + accession);
    r.ownerFirstName = AfterCaret(Get(identifier, DCM_ResponsiblePerson));
    r.dateText = DateText(identifier);
    // Peers return the keys they were asked for empty when the entry has no value.
    r.studyKey = Get(identifier, DCM_StudyInstanceUID);
    if (r.studyKey.empty())
        r.studyKey = Get(identifier, DCM_RequestedProcedureDescription);
    m_records.push_back(std::move(r));
}

// The table name only chooses the repository's list. missingTable is the message for a database
// error other than a failed open, whatever its cause; the cause itself goes to the log.
bool DcmFindSCUPandrelCallback::Save(const char* table, const char* missingTable) const
{
    const bool worklist = std::string(table) == "Worklist";
    std::vector<repository::FoundRow> rows;
    // The texts are cut to the width of their columns. The accession number needs no cut, because
    // callback kept it only as a valid short string.
    for (const TWorkListRecord& r : m_records)
        rows.push_back({Fit(r.patientName, 100), Fit(r.ownerFirstName, 100), Fit(r.patientId, 100),
                        Fit(r.dateText, 100), Fit(r.studyKey, 255), r.accessionNumber});
    try
    {
        repository::ReplaceQueryList(
            RepositoryFiles::DatabaseFile(),
            worklist ? repository::QueryList::Worklist : repository::QueryList::PacsList, rows);
    }
    catch (const repository::CannotOpenDatabase& e)
    {
        mv::AppLog(1, std::string("Could not open Database! ") + e.what());
        ui::AfxMessageBox("Could not open Database!");
        return false;
    }
    catch (const DbException& e)
    {
        mv::AppLog(1, std::string(missingTable) + " " + e.what());
        ui::AfxMessageBox(missingTable);
        return false;
    }
    return true;
}

bool DcmFindSCUPandrelCallback::SaveWorklist() const
{
    return Save("Worklist", "Could not find Worklist Table!");
}

bool DcmFindSCUPandrelCallback::SaveFindList() const
{
    return Save("RQFindList", "Could not find RQFindList Table!");
}

// The time-outs are read once per object; a changed setting takes effect with the next CFindSCU.
CFindSCU::CFindSCU() : m_timeouts(dicom::ReadNetTimeouts()) {}

// A key with a value restricts the answers, one without only asks for the attribute back. "[0]" is
// the first item of the scheduled step sequence. The doubled backslash is one backslash in the
// key, which separates the four accepted status values. An attribute that callback reads should be
// listed here, or peers need not send it.
std::list<std::string> CFindSCU::WorklistKeys()
{
    return {"(0040,0100)[0].Modality=ECG",
            "(0040,0100)[0].ScheduledProcedureStepStatus=SCHEDULED\\ARRIVED\\READY\\STARTED",
            "(0040,0100)[0].ScheduledProcedureStepStartDate",
            "(0010,0010)",
            "(0010,0020)",
            "(0008,0050)",
            "(0032,1060)",
            "(0010,2297)",
            "(0020,000D)"};
}

// The trailing "*" makes the patient ID a prefix: "123" also finds "1234". A key without a value
// matches every patient.
std::list<std::string> CFindSCU::StudyKeys(const std::string& patientId)
{
    std::list<std::string> keys{"(0008,0052)=STUDY", "(0010,0010)", "(0008,0050)", "(0020,000D)",
                                "(0008,0020)",       "(0008,0030)", "(0010,2297)", "(0008,0061)=ECG"};
    if (!patientId.empty() && patientId.size() < 2000)
        keys.push_back("(0010,0020)=" + patientId + "*");
    else
        keys.push_back("(0010,0020)");
    return keys;
}

// Runs one query and leaves its answers in m_callback; writing the table is left to the caller.
// True only when the peer ended with the status Success and nobody cancelled.
bool CFindSCU::Query(const DicomPeer& peer, const char* abstractSyntax, const std::list<std::string>& keys,
                     const char* title)
{
    const std::string where = "\nPeer: " + dicom::Describe(peer);
    // A switch of the toolkit for the whole process, not only for this query.
    dcmEnableAutomaticInputDataCorrection.set(OFFalse);
    if (!dcmDataDict.isDictionaryLoaded())
    {
        LogAndShow("no data dictionary loaded, check environment variable: DCMDICTPATH");
        return false;
    }
    DcmDataset query;
    for (const std::string& key : keys)
    {
        DcmPathProcessor proc;
        // A key that cannot be parsed ends the query before anything is sent.
        if (proc.applyPathWithValue(&query, key.c_str()).bad())
        {
            LogAndShow("bad query key: " + key);
            return false;
        }
    }
    // Done before connecting, so that after a failed connection no answers of an earlier query
    // remain.
    m_callback.ClearRecords();

    dicom::BusyScope busy(title, true);
    busy.Step("Connecting to " + dicom::Describe(peer));
    dicom::ScuAssociation association(m_timeouts);
    OFCondition cond = association.InitNetwork();
    if (cond.bad())
    {
        LogAndShow("cannot create network: " + ConditionText(cond));
        return false;
    }
    bool rejected = false;
    cond = association.Request(peer, {{1, abstractSyntax, dicom::UncompressedSyntaxes()}}, rejected);
    if (cond.bad())
    {
        LogAndShow(
            (rejected ? "Association Rejected" : "Association Request Failed: " + ConditionText(cond)) +
            where);
        return false;
    }
    const T_ASC_PresentationContextID presId = association.AcceptedContext(abstractSyntax);
    // Presentation context IDs are odd numbers, so 0 can stand for "not accepted".
    if (presId == 0)
    {
        LogAndShow("No Acceptable Presentation Contexts" + where);
        return false;
    }
    T_DIMSE_C_FindRQ request{};
    request.MessageID = association.Assoc()->nextMsgID++;
    OFStandard::strlcpy(request.AffectedSOPClassUID, abstractSyntax, sizeof request.AffectedSOPClassUID);
    request.DataSetType = DIMSE_DATASET_PRESENT;
    request.Priority = DIMSE_PRIORITY_MEDIUM;
    FindContext context{&m_callback, &busy, association.Assoc(), presId, false, {}};
    T_DIMSE_C_FindRSP response{};
    DcmDataset* statusDetail = nullptr;
    int count = 0;
    cond = DIMSE_findUser(association.Assoc(), presId, &request, &query, count, OnFindResponse, &context,
                          DIMSE_NONBLOCKING, m_timeouts.dimse, &response, &statusDetail);
    // The toolkit allocates the detail and leaves it to the caller; it stays null when the peer
    // sent none.
    delete statusDetail;
    if (!context.failure.empty())
    {
        association.Abort();
        LogAndShow("The query failed: " + context.failure + where);
        return false;
    }
    if (cond.bad())
    {
        association.Abort();
        LogAndShow("The query failed: " + ConditionText(cond) + where);
        return false;
    }
    // The exchange has ended in order here, so the association is released whatever the status
    // says.
    association.Release();
    // Checked before the status, because a cancelled query normally ends with a status other than
    // Success and would be shown as a failure.
    if (context.cancelled)
    {
        mv::AppLog(1, std::string(title) + ": cancelled by the user");
        return false;
    }
    if (response.DimseStatus != STATUS_Success)
    {
        LogAndShow("The query failed: status " + dicom::StatusText(response.DimseStatus) + where);
        return false;
    }
    mv::AppLog(3,
               std::string(title) + ": " + std::to_string(m_callback.Records().size()) + " answers" + where);
    return true;
}

int CFindSCU::GetWorklist(const std::string& peerHost, int port, const std::string& peerAE,
                          const std::string& ownAE)
{
    // The query runs off the GUI thread; the table is written here once it has ended.
    if (!dicom::RunNetWork("Load Worklist",
                           [&]
                           {
                               return Query({peerHost, port, peerAE, ownAE},
                                            UID_FINDModalityWorklistInformationModel, WorklistKeys(),
                                            "Load Worklist");
                           }))
        return 1;
    return m_callback.SaveWorklist() ? 0 : 1;
}

int CFindSCU::GetPacsEcgList(const std::string& peerHost, int port, const std::string& peerAE,
                             const std::string& ownAE, const std::string& patientId)
{
    if (!dicom::RunNetWork("Query PACS",
                           [&]
                           {
                               return Query({peerHost, port, peerAE, ownAE},
                                            UID_FINDStudyRootQueryRetrieveInformationModel,
                                            StudyKeys(patientId), "Query PACS");
                           }))
        return 1;
    return m_callback.SaveFindList() ? 0 : 1;
}
