// One request of the telemedicine web service: an HTTPS POST through libcurl, and what the caller
// takes from the answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace telemed
{

enum SoapRequestKind
{
    Test = 0,
    InitiateCase = 1,
    AddFile = 2,
    GetCaseURL = 3,
};

// What is kept of one answer. Real answers are a few kilobytes; a peer that sends more is cut off
// rather than allowed to fill the memory.
inline constexpr size_t kMaxAnswerBytes = 4 * 1024 * 1024;

// The answer as it arrives; data is always terminated by a NUL that size does not count.
struct ResponseBuffer
{
    char* data = nullptr;
    size_t size = 0;
    size_t limit = kMaxAnswerBytes;
    // Set when the peer sent more than limit: the transfer was stopped.
    bool overflowed = false;
};

void InitResponseBuffer(ResponseBuffer& buffer);
size_t SoapWriteCallback(const char* data, size_t size, size_t count, ResponseBuffer* buffer);
int SoapProgressCallback(void* clientData, int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow);

// A fault text as a message box can show it: at most a screenful, cut at a character boundary
// and marked as cut.
std::string FaultBoxText(const std::string& fault);

std::string XmlEscape(const std::string& text);
void XmlUnescape(std::string& text);

// The request text as it may be logged: the content of the password element left out.
std::string WithoutPassword(const std::string& message);

// How requests are sent; read from the settings by the caller.
struct TransportSettings
{
    // PEM bundle of the authorities the service's certificate must chain to; empty: the system's.
    std::string caBundle;
    long connectTimeoutSeconds = 30;
    long totalTimeoutSeconds = 600;
    // Domain of the root part's Content-ID; the message's own Content-ID line must use the same.
    std::string contentIdDomain;
};

// Settings section "Options" values: "CA Bundle", "Service Connect Timeout", "Service Timeout",
// "ContentIdDomain".
TransportSettings ReadTransportSettings();

// Sends one message. 0 success, -1 failure; result is written only when a request of kind 1 or 3
// succeeds. Only https URLs are sent, the server's certificate and host name are verified, and an
// HTTP status outside 2xx is a failure whatever the body holds. An answer longer than
// kMaxAnswerBytes is broken off and fails as no answer; a fault box shows FaultBoxText.
int PostSoapRequest(SoapRequestKind kind, const std::string& boundary, const std::string& message,
                    const std::string& url, std::string& result, const TransportSettings& settings);

} // namespace telemed
