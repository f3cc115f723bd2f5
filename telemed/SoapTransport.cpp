// The telemedicine request transport on libcurl's easy interface.
#include "telemed/SoapTransport.h"

#include "platform/LogFile.h"
#include "platform/TextEncoding.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <memory>

namespace telemed
{
namespace
{

constexpr const char* kNoResponse = "No response from Quellorant";
constexpr const char* kDefaultContentIdDomain = "mirovanta.talvo-telemedicine.com";
// A screenful of a fault text; a message box lays out longer texts for a long time.
constexpr size_t kFaultBoxChars = 1500;
constexpr size_t kFaultBoxLines = 25;

struct CurlDeleter
{
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Owns the answer's heap text for one request.
class ResponseOwner
{
public:
    ResponseOwner() { InitResponseBuffer(buffer); }
    ~ResponseOwner() { std::free(buffer.data); }
    ResponseOwner(const ResponseOwner&) = delete;
    ResponseOwner& operator=(const ResponseOwner&) = delete;
    ResponseBuffer buffer;
};

int XferInfo(void* clientData, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)
{
    return SoapProgressCallback(clientData, dlTotal, dlNow, ulTotal, ulNow);
}

size_t WriteThunk(char* data, size_t size, size_t count, void* user)
{
    return SoapWriteCallback(data, size, count, static_cast<ResponseBuffer*>(user));
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

std::atomic<bool> g_firstProgress{true};
std::atomic<int64_t> g_progressCalls{0};

} // namespace

void InitResponseBuffer(ResponseBuffer& buffer)
{
    std::free(buffer.data);
    buffer.data = static_cast<char*>(std::malloc(1));
    if (!buffer.data)
    {
        std::fputs("malloc() failed\n", stderr);
        std::exit(1);
    }
    buffer.data[0] = '\0';
    buffer.size = 0;
}

size_t SoapWriteCallback(const char* data, size_t size, size_t count, ResponseBuffer* buffer)
{
    size_t n = size * count;
    if (n > buffer->limit - std::min(buffer->size, buffer->limit))
    {
        // Anything other than n stops the transfer with a write error.
        buffer->overflowed = true;
        return 0;
    }
    char* grown = static_cast<char*>(std::realloc(buffer->data, buffer->size + n + 1));
    if (!grown)
    {
        std::fputs("realloc() failed\n", stderr);
        std::exit(1);
    }
    buffer->data = grown;
    std::memcpy(buffer->data + buffer->size, data, n);
    buffer->size += n;
    buffer->data[buffer->size] = '\0';
    return n;
}

int SoapProgressCallback(void*, int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow)
{
    if (g_firstProgress.exchange(false))
        std::fputs("\nUploading now:\n", stdout);
    int64_t calls = ++g_progressCalls;
    std::printf("\rCall count: %" PRId64 ", dltotal: %" PRId64 ", dlnow: %" PRId64 ", ultotal: %" PRId64
                ",ulnow: %" PRId64,
                calls, dlTotal, dlNow, ulTotal, ulNow);
    std::fflush(stdout);
    return 0;
}

std::string FaultBoxText(const std::string& fault)
{
    std::string shown = ui::TruncateChars(fault, kFaultBoxChars);
    size_t lines = 0;
    for (size_t pos = shown.find('\n'); pos != std::string::npos; pos = shown.find('\n', pos + 1))
        if (++lines == kFaultBoxLines)
        {
            shown.resize(pos);
            break;
        }
    if (shown.size() < fault.size())
        shown += " \u2026";
    return shown;
}

std::string XmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        switch (c)
        {
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void XmlUnescape(std::string& text)
{
    ReplaceAll(text, "&quot;", "\"");
    ReplaceAll(text, "&apos;", "'");
    ReplaceAll(text, "&lt;", "<");
    ReplaceAll(text, "&gt;", ">");
    ReplaceAll(text, "&amp;", "&");
}

std::string WithoutPassword(const std::string& message)
{
    std::string out = message;
    size_t open = 0;
    while ((open = out.find("<wsse:Password", open)) != std::string::npos)
    {
        size_t start = out.find('>', open);
        if (start == std::string::npos)
            break;
        ++start;
        size_t end = out.find("</wsse:Password", start);
        if (end == std::string::npos)
        {
            out.erase(start);
            break;
        }
        out.erase(start, end - start);
        open = start;
    }
    return out;
}

TransportSettings ReadTransportSettings()
{
    TransportSettings s;
    ui::CWinApp* app = ui::AfxGetApp();
    s.contentIdDomain = kDefaultContentIdDomain;
    if (!app)
        return s;
    s.caBundle = app->GetProfileString("Options", "CA Bundle", "");
    s.connectTimeoutSeconds = app->GetProfileInt("Options", "Service Connect Timeout", 30);
    s.totalTimeoutSeconds = app->GetProfileInt("Options", "Service Timeout", 600);
    s.contentIdDomain = app->GetProfileString("Options", "ContentIdDomain", kDefaultContentIdDomain);
    return s;
}

int PostSoapRequest(SoapRequestKind kind, const std::string& boundary, const std::string& message,
                    const std::string& url, std::string& result, const TransportSettings& settings)
{
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return -1;
    ResponseOwner response;

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    auto add = [&headers](const std::string& line)
    {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (grown)
        {
            (void)headers.release();
            headers.reset(grown);
        }
        return grown != nullptr;
    };
    bool headersOk =
        add("User-Agent: Mirovanta_W_native") &&
        add("Content-Type: multipart/related; type=\"application/xop+xml\"; boundary=\"" + boundary +
            "\"; start=\"<root.message@" + settings.contentIdDomain + ">\"; start-info=\"text/xml\"") &&
        add("Connection: close") && add("SOAPACTION: \"\"") && add("HTTP_CONTENT_ENCODING: binary");
    if (!headersOk)
        return -1;

    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caBundle.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, settings.caBundle.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, settings.totalTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, message.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteThunk);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &response.buffer);
    if (kind == AddFile)
    {
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, XferInfo);
    }

    if (mv::AppLogLevel() >= 3)
        mv::AppLog(3, WithoutPassword(message));

    CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK || response.buffer.size == 0)
    {
        if (response.buffer.overflowed)
            mv::AppLog(1, "Quellorant request abandoned: the answer exceeded " +
                              std::to_string(response.buffer.limit) + " bytes");
        else if (rc != CURLE_OK)
            mv::AppLog(1, std::string("Quellorant request failed: ") + curl_easy_strerror(rc));
        ui::AfxMessageBox(kNoResponse);
        return -1;
    }

    std::string answer(response.buffer.data); // up to the first NUL
    if (mv::AppLogLevel() >= 3)
        mv::AppLog(3, answer);

    size_t fault = answer.find("<faultstring");
    if (fault != std::string::npos)
    {
        size_t gt = answer.find('>', fault);
        size_t end = gt == std::string::npos ? std::string::npos : answer.find("</faultstring", gt);
        if (end != std::string::npos)
            ui::AfxMessageBox(FaultBoxText(mv::ToUtf8(answer.substr(gt + 1, end - gt - 1))));
        return -1;
    }

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
    {
        mv::AppLog(1, "Quellorant answered with HTTP status " + std::to_string(status));
        ui::AfxMessageBox(kNoResponse);
        return -1;
    }

    if (kind == Test || kind == AddFile)
        return 0;

    size_t ret = answer.find("<return");
    size_t gt = ret == std::string::npos ? std::string::npos : answer.find('>', ret);
    size_t end = gt == std::string::npos ? std::string::npos : answer.find("</return", gt);
    if (end == std::string::npos)
        return -1;
    std::string value = answer.substr(gt + 1, end - gt - 1);
    if (kind == GetCaseURL)
        XmlUnescape(value);
    result = value;
    return 0;
}

} // namespace telemed
