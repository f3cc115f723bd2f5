// Submitting the shown recording to the telemedicine service as a case: InitiateCase, AddFile
// with the whole file in base64, and GetCaseURL whose page opens in the browser.
#pragma once

#include "telemed/ServiceAccount.h"
#include "telemed/SoapTransport.h"

#include <ctime>
#include <functional>
#include <string>

class Fclass;

namespace telemed
{

// The texts one submission's messages share: made once, so every request carries the same.
struct MessageStamp
{
    std::string boundary; // "pd100-" and 17 digits of UTC time
    std::string created;  // now - 60 s, UTC
    std::string expires;  // now + 240 s, UTC
};
MessageStamp MakeStamp(int64_t unixMillis);

std::string HeadPart(const MessageStamp& stamp, const std::string& contentIdDomain,
                     const ServiceAccount& account);
std::string InitiateCaseBody(const std::string& ns, const std::string& ownerFirst,
                             const std::string& ownerLast, const std::string& patientId,
                             const std::string& patientName);
std::string AddFileBody(const std::string& ns, const std::string& caseId, const std::string& fileName,
                        const std::string& base64File);
std::string GetCaseUrlBody(const std::string& ns, const std::string& caseId);
std::string TestBody(const std::string& ns);
std::string EndPart(const MessageStamp& stamp);

// What the view hands to one submission.
struct CaseData
{
    Fclass* file = nullptr;
    bool ecgOpen = false;
    std::string path;
    std::tm ecgDate{}; // local time of the recording
    std::string patientName, ownerLastName, ownerFirstName, patientId;
    std::string url;
    ServiceAccount account;
};

struct SubmissionSettings
{
    TransportSettings transport;
    std::string serviceNamespace;
};
// "ServiceNamespace" of section "Options" and the transport's settings.
SubmissionSettings ReadSubmissionSettings();

using RequestSender = std::function<int(SoapRequestKind, const std::string& boundary,
                                        const std::string& message, std::string& result)>;

// Operation 1 submits the recording, 0 sends a Test request, others send nothing. The header
// rewrite and the upload-done flag reach the file only after AddFile succeeded; before that the
// file is left as it was, and the bytes sent carry the rewritten header. Both keep the file's
// version; a file that cannot be read to its length is not sent.
void SubmitCase(CaseData& data, int operation, bool completeNow, const SubmissionSettings& settings);
// The same with the requests sent through the given sender (the view's transport).
void SubmitCase(CaseData& data, int operation, bool completeNow, const SubmissionSettings& settings,
                const RequestSender& send, int64_t unixMillis);

} // namespace telemed
