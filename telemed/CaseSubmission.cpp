// Case submission: the message layout and the order of the requests.
#include "telemed/CaseSubmission.h"

#include "platform/LogFile.h"
#include "platform/Shell.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "recording/EcgFormat.h"
#include "recording/Fclass.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace telemed
{
namespace
{

// The namespace strings here are identifiers that an XML reader compares character by character,
// so even a changed slash would make the elements unknown to it.
constexpr const char* kSoapEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kSecextNs =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
constexpr const char* kUtilityNs =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
constexpr const char* kPasswordTextType =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText";
constexpr const char* kDefaultServiceNamespace = "http://service.quellorant.talvo-telemedicine.com/";
constexpr const char* kSoftwareVersion = "6.3.0  Build: 022";

// Formats seconds since the epoch in UTC, whatever the local time zone. tm_year counts from 1900
// and tm_mon from 0, hence the additions.
std::string UtcText(std::time_t t)
{
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// Copies a text into a fixed field with room for `room` bytes and a NUL, the rest cleared; a
// longer text is cut at a character boundary so the field stays valid UTF-8.
void PutText(char* field, size_t width, size_t room, const std::string& text)
{
    // text[n] is the first byte left out. If it is a UTF-8 continuation byte, the cut would split
    // a character, so n moves back to that character's lead byte. With room 37 and a two-byte
    // character at bytes 36 and 37, n ends at 36 and the character is dropped whole.
    size_t n = std::min(text.size(), room);
    while (n < text.size() && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    // Clearing the full width first supplies the closing NUL and removes the old text. The field
    // must therefore be wider than room.
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), n);
}

// Splits at either kind of slash, so a path in Windows notation also gives its last part; a path
// without a slash comes back unchanged.
std::string FileName(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads the whole file as it stands through the recording's stream, which is left where it was.
// False when a read failed or fewer bytes came than the file's length.
bool ReadWholeFile(Fclass& file, std::vector<unsigned char>& bytes, std::string& why)
{
    mv::CFileStream& stream = file.UpdateStream();
    int64_t pos = stream.Tell();
    int64_t length = stream.Length();
    if (length < 0)
    {
        why = "its length cannot be read";
        return false;
    }
    bytes.assign(static_cast<size_t>(length), 0);
    stream.Seek(0);
    size_t got = stream.Read(bytes.data(), bytes.size());
    // The error state is fetched before it is cleared, and cleared before the old position is
    // restored, so a failed read does not linger in the recording's stream.
    bool failed = stream.Failed();
    stream.ClearError();
    stream.Seek(pos);
    // A short read counts as a failure even without a stream error, so a truncated recording is
    // not sent.
    if (failed || got != bytes.size())
    {
        why = (failed ? "a read failed after " : "it ended after ") + std::to_string(got) + " of " +
              std::to_string(length) + " bytes";
        return false;
    }
    return true;
}

} // namespace

// The boundary is the UTC time down to the millisecond. The validity window opens 60 seconds
// earlier, which tolerates a receiver whose clock is slightly behind, and closes 240 seconds
// later: a stamp made at 22:13:20.123 ends its boundary in 221320123 and is valid from 22:12:20 to
// 22:17:20.
MessageStamp MakeStamp(int64_t unixMillis)
{
    MessageStamp s;
    std::time_t seconds = static_cast<std::time_t>(unixMillis / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "pd100-%04d%02d%02d%02d%02d%02d%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(unixMillis % 1000));
    s.boundary = text;
    s.created = UtcText(seconds - 60);
    s.expires = UtcText(seconds + 240);
    return s;
}

// Starts the multipart message and leaves the envelope open. One of the body functions must
// follow, then EndPart with the same stamp, since it closes both the envelope and the boundary.
std::string HeadPart(const MessageStamp& stamp, const std::string& contentIdDomain,
                     const ServiceAccount& account)
{
    std::string h;
    h += "--" + stamp.boundary + "\r\n";
    h += "Content-Type: application/xop+xml; charset=UTF-8; type=\"text/xml\"\r\n";
    h += "Content-Transfer-Encoding: binary\r\n";
    // The empty line after this header ends the part's headers; everything after it is content.
    h += "Content-ID: <root.message@" + contentIdDomain + ">\r\n\r\n";
    h += std::string("<soap:Envelope xmlns:soap=\"") + kSoapEnvelopeNs + "\">\n";
    h += std::string("  <soap:Header><wsse:Security xmlns:SOAP-ENV=\"") + kSoapEnvelopeNs +
         "\" xmlns:wsse=\"" + kSecextNs + "\" SOAP-ENV:mustUnderstand=\"1\">\n";
    h += std::string("    <wsu:Timestamp xmlns:wsu=\"") + kUtilityNs + "\" wsu:Id=\"Timestamp\">\n";
    h += "      <wsu:Created>" + stamp.created + "</wsu:Created>\n";
    h += "      <wsu:Expires>" + stamp.expires + "</wsu:Expires></wsu:Timestamp>\n";
    // User and password are escaped because a & or < in them would break the XML.
    h += "    <wsse:UsernameToken><wsse:Username>" + XmlEscape(account.user) + "</wsse:Username>\n";
    h += std::string("      <wsse:Password Type=\"") + kPasswordTextType + "\">" +
         XmlEscape(account.password) + "</wsse:Password>\n";
    h += "    </wsse:UsernameToken></wsse:Security>\n";
    h += "  </soap:Header>\n";
    return h;
}

// The names and the patient id are escaped here, so callers pass plain text; ns is inserted as it
// stands.
std::string InitiateCaseBody(const std::string& ns, const std::string& ownerFirst,
                             const std::string& ownerLast, const std::string& patientId,
                             const std::string& patientName)
{
    std::string b;
    b += "  <soap:Body>\n    <ns2:InitiateCase xmlns:ns2=\"" + ns + "\">\n      <theCase>\n";
    b += "      <ownerFirstName>" + XmlEscape(ownerFirst) + "</ownerFirstName>\n";
    b += "      <ownerLastName>" + XmlEscape(ownerLast) + "</ownerLastName>\n";
    b += "      <patientId>" + XmlEscape(patientId) + "</patientId>\n";
    b += "      <patientName>" + XmlEscape(patientName) + "</patientName>\n";
    b += std::string("      </theCase>\n      <thirdPartySoftwareTitle>Mirovanta PC</thirdPartySoftwareTitle>"
                     "<thirdPartySoftwareVersion>") +
         kSoftwareVersion + "</thirdPartySoftwareVersion>\n    </ns2:InitiateCase>\n  </soap:Body>\n";
    return b;
}

std::string AddFileBody(const std::string& ns, const std::string& caseId, const std::string& fileName,
                        const std::string& base64File)
{
    std::string b;
    // Room for the file text plus the tags around it, so appending a large recording does not keep
    // reallocating the string.
    b.reserve(base64File.size() + 512);
    b += "  <soap:Body>\n    <ns2:AddFile xmlns:ns2=\"" + ns + "\">\n";
    b += "      <caseId>" + XmlEscape(caseId) + "</caseId>\n";
    b += "      <filename>" + XmlEscape(fileName) + "</filename>\n";
    b += "      <file>";
    // Needs no escaping: the Base64 alphabet has no character that is special in XML.
    b += base64File;
    b += "</file>\n";
    b += "      <addendum>true</addendum>\n    </ns2:AddFile>\n  </soap:Body>\n";
    return b;
}

// Expects the plain case id. One that is still escaped, such as A&amp;B, would go out as
// A&amp;amp;B and name a different case.
std::string GetCaseUrlBody(const std::string& ns, const std::string& caseId)
{
    return "  <soap:Body><ns2:GetCaseURL xmlns:ns2=\"" + ns + "\"><caseId>" + XmlEscape(caseId) +
           "</caseId></ns2:GetCaseURL>\n  </soap:Body>\n";
}

std::string TestBody(const std::string& ns)
{
    return "  <soap:Body>\n    <ns2:Test xmlns:ns2=\"" + ns + "\"/>\n  </soap:Body>\n";
}

// The two dashes after the boundary mark the end of the whole multipart message, not the start of
// another part.
std::string EndPart(const MessageStamp& stamp)
{
    return "</soap:Envelope>\r\n--" + stamp.boundary + "--\r\n";
}

// Without an application object there is no profile to read, and the default namespace is used.
SubmissionSettings ReadSubmissionSettings()
{
    SubmissionSettings s;
    s.transport = ReadTransportSettings();
    ui::CWinApp* app = ui::AfxGetApp();
    s.serviceNamespace = app ? app->GetProfileString("Options", "ServiceNamespace", kDefaultServiceNamespace)
                             : kDefaultServiceNamespace;
    return s;
}

// Supplies the system clock and the real transport to the overload below, which gets both as
// arguments and so also runs with another sender or a fixed time. The lambda holds references to
// data and settings, which is enough because it is used only during this call.
void SubmitCase(CaseData& data, int operation, bool completeNow, const SubmissionSettings& settings)
{
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    RequestSender send = [&](SoapRequestKind kind, const std::string& boundary, const std::string& message,
                             std::string& result)
    { return PostSoapRequest(kind, boundary, message, data.url, result, settings.transport); };
    SubmitCase(data, operation, completeNow, settings, send, now);
}

// Operation 0 sends only a test request, operation 1 submits the case, and other values send
// nothing. A submission opens a case, adds the recording to it, marks the recording as uploaded
// and, if completeNow is set, opens the case page. Each step needs the one before, so a failed
// request ends the run. data.file must not be null.
void SubmitCase(CaseData& data, int operation, bool completeNow, const SubmissionSettings& settings,
                const RequestSender& send, int64_t unixMillis)
{
    Fclass& file = *data.file;
    // The question comes before operation is looked at, so it also precedes a test request.
    if (file.GetRecordingInfo().uploadDone == 1 &&
        ui::AfxMessageBox("This file was already submitted. Do you want to continue ?", ui::MB_YESNO) !=
            ui::IDYES)
        return;

    // One stamp and one head serve all requests of this run, so the validity window counts from
    // its start, not from each request.
    MessageStamp stamp = MakeStamp(unixMillis);
    std::string head = HeadPart(stamp, settings.transport.contentIdDomain, data.account);
    std::string end = EndPart(stamp);
    const std::string& ns = settings.serviceNamespace;

    // The rewritten header blocks; they reach the recording only once the file has been accepted.
    PatientInfo patient = file.GetPatientInfo();
    PutText(patient.ofirstname, sizeof patient.ofirstname, 37, data.ownerFirstName);
    PutText(patient.olastname, sizeof patient.olastname, 57, data.ownerLastName);
    PutText(patient.pname, sizeof patient.pname, 57, data.patientName);
    RecordingInfo recording = file.GetRecordingInfo();
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", data.ecgDate.tm_min % 100, data.ecgDate.tm_hour % 100,
                  data.ecgDate.tm_sec % 100);
    std::memset(recording.time, 0, sizeof recording.time);
    std::memcpy(recording.time, text, 6);
    // The remainders keep every number within its digits, so the text has exactly 8 characters:
    // tm_year 99, tm_mon 0 and tm_mday 5 give 19990105. The copy below takes those 8 without the
    // NUL.
    std::snprintf(text, sizeof text, "%04d%02d%02d", (data.ecgDate.tm_year + 1900) % 10000,
                  (data.ecgDate.tm_mon + 1) % 100, data.ecgDate.tm_mday % 100);
    std::memset(recording.date, 0, sizeof recording.date);
    std::memcpy(recording.date, text, 8);

    std::string fileName = FileName(data.path);

    if (operation == 0)
    {
        std::string ignored;
        send(Test, stamp.boundary, head + TestBody(ns) + end, ignored);
        return;
    }
    if (operation != 1)
        return;

    // Filled from the reply to InitiateCase; the later requests use it to name the case.
    std::string caseId;
    int rc = send(
        InitiateCase, stamp.boundary,
        head +
            InitiateCaseBody(ns, data.ownerFirstName, data.ownerLastName, data.patientId, data.patientName) +
            end,
        caseId);
    if (mv::AppLogLevel() >= 3)
        mv::AppLog(3, rc == 0 ? caseId : std::string());
    if (rc != 0)
        return;
    // The service escaped the id for XML; it is escaped once more when it is sent back.
    XmlUnescape(caseId);

    if (!data.ecgOpen || file.Tell() < 0)
    {
        ui::AfxMessageBox(file.GetRecordCount() > 0 ? "Error reading file !"
                                                    : "Error: No data in ECG file !");
        return;
    }
    if (file.GetRecordCount() < 1)
    {
        ui::AfxMessageBox("Error: No data in ECG file !");
        return;
    }

    std::vector<unsigned char> bytes;
    std::string why;
    if (!ReadWholeFile(file, bytes, why))
    {
        // Logged with the case id because the case already exists at the service by now.
        mv::AppLog(1, "Quellorant case " + caseId +
                          " was opened, but the recording could not be read whole (" + why +
                          "); nothing was sent: " + data.path);
        ui::AfxMessageBox("Error reading file !");
        return;
    }
    // The copy sent keeps the file's version: only the blocks that version has are rewritten.
    const bool hasHeader = file.GetVersion() >= 1;
    // The length check keeps Encode from writing past the end of a short file. A block that does
    // not fit is sent as it was read.
    if (hasHeader && bytes.size() >= static_cast<size_t>(ecg::kPatientInfoOffset) + ecg::kPatientInfoSize)
        patient.Encode(bytes.data() + ecg::kPatientInfoOffset);
    if (hasHeader && bytes.size() >= static_cast<size_t>(ecg::kRecordingInfoOffset) + ecg::kRecordingInfoSize)
        recording.Encode(bytes.data() + ecg::kRecordingInfoOffset);

    std::string base64 = Base64(bytes);
    // The raw bytes are given up before the message is built, as the Base64 text is a third larger
    // and is copied again into the body and the message.
    bytes.clear();
    bytes.shrink_to_fit();
    std::string none;
    rc = send(AddFile, stamp.boundary, head + AddFileBody(ns, caseId, fileName, base64) + end, none);
    if (mv::AppLogLevel() >= 3)
        mv::AppLog(3, caseId);
    // Returning here leaves the recording's header and its upload flag untouched.
    if (rc != 0)
    {
        mv::AppLog(1, "Quellorant case " + caseId + " was opened, but the file could not be added");
        return;
    }

    // Accepted: now the header blocks and the upload-done flag are written to the recording. A
    // header-less file has no place for them.
    if (!hasHeader)
        mv::AppLog(1, "The submitted recording has no header to mark as uploaded: " + data.path);
    // The copies in memory are updated even for a recording without a header, so submitting the
    // same open recording again brings up the question at the top.
    recording.uploadDone = 1;
    file.GetPatientInfo() = patient;
    file.GetRecordingInfo() = recording;
    if (hasHeader)
    {
        // The header is rewritten from the start of the file, so the position is saved, the move
        // to 0 is checked through Tell, and the old position is put back afterwards.
        int64_t pos = file.Tell();
        file.Seek(0);
        bool written = file.Tell() == 0 && file.RewriteHeader() == 1;
        // WriteRecordingInfo stands on the left so that it runs even if the header rewrite failed;
        // the other way round, && would skip it.
        written = file.WriteRecordingInfo() && written;
        file.Seek(pos);
        // Only logged: the service already has the file, so the run goes on to the case page.
        if (!written)
            mv::AppLog(1, "The submitted recording's header could not be updated: " + data.path);
    }

    if (!completeNow)
        return;
    std::string url;
    if (send(GetCaseURL, stamp.boundary, head + GetCaseUrlBody(ns, caseId) + end, url) != 0)
    {
        ui::AfxMessageBox("Unable to get Quellorant URL");
        return;
    }
    if (mv::AppLogLevel() >= 3)
        mv::AppLog(3, url);
    // The user sees the same message as when the address could not be fetched; the log entry tells
    // the two apart.
    if (!mv::shell::OpenUrl(url))
    {
        mv::AppLog(1, "The case page is not an https address or could not be opened: " + url);
        ui::AfxMessageBox("Unable to get Quellorant URL");
    }
}

} // namespace telemed
