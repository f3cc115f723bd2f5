// ICU-server stream client: port request (line or HTTP), stream connection, buffered reads and unframing.
#include "recording/DeviceStreamClient.h"

#include "platform/ui/WinApp.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <sys/socket.h>

namespace
{

// The label as the request carries it: blanks become underscores. Empty when the label holds a character
// the request cannot carry (a line break or other control character; in the URL also what would end or
// change its query).
bool RequestLabel(const std::string& label, bool inUrl, std::string& out)
{
    out.clear();
    for (const char ch : label)
    {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ')
        {
            out += '_';
            continue;
        }
        if (c < 0x20 || c == 0x7F)
            return false;
        if (inUrl && (c >= 0x80 || c == '&' || c == '#' || c == '%' || c == '+' || c == '?' || c == '='))
            return false;
        out += ch;
    }
    return true;
}

bool AccessValueUsable(const std::string& value)
{
    if (value.empty())
        return false;
    for (const char ch : value)
    {
        const auto c = static_cast<unsigned char>(ch);
        if (!std::isalnum(c) && c != '-' && c != '.' && c != '_' && c != '~')
            return false;
    }
    return true;
}

// 1..65535 from a text of decimal digits only.
int PortNumber(const std::string& digits)
{
    if (digits.empty() || digits.size() > 5)
        return -1;
    for (const char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return -1;
    const long n = std::strtol(digits.c_str(), nullptr, 10);
    return n >= 1 && n <= 65535 ? static_cast<int>(n) : -1;
}

// "port=" and the number, up to the first blank.
int ParseLineReply(std::string reply)
{
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\0' || reply.back() == '\r'))
        reply.pop_back();
    const std::string key = "port=";
    if (reply.compare(0, key.size(), key) != 0)
        return -1;
    std::string value = reply.substr(key.size());
    const size_t blank = value.find_first_of(" \t\r");
    if (blank != std::string::npos)
        value.resize(blank);
    return PortNumber(value);
}

// The run of decimal digits with which the reply ends.
int ParseHttpReply(const std::string& reply)
{
    size_t start = reply.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(reply[start - 1])))
        --start;
    return PortNumber(reply.substr(start));
}

// Content-Length of the header block, -1 when absent or unreadable.
long ContentLength(const std::string& headers)
{
    const std::string key = "content-length:";
    size_t lineStart = 0;
    while (lineStart < headers.size())
    {
        size_t lineEnd = headers.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = headers.size();
        std::string line = headers.substr(lineStart, lineEnd - lineStart);
        for (char& c : line)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (line.compare(0, key.size(), key) == 0)
        {
            size_t i = key.size();
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            size_t j = i;
            while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j])))
                ++j;
            if (j == i || j - i > 6)
                return -1;
            return std::strtol(line.c_str() + i, nullptr, 10);
        }
        lineStart = lineEnd + 1;
    }
    return -1;
}

} // namespace

DeviceStreamClient::DeviceStreamClient() = default;

int64_t DeviceStreamClient::NowSeconds()
{
    // A monotonic clock: a change of the wall clock must not end or extend a request.
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

void DeviceStreamClient::ResetBuffer()
{
    m_bBufferEmpty = true;
    m_nReadPos = 0;
    m_nBytes = 0;
}

int DeviceStreamClient::RequestStreamPort(const std::string& host, const std::string& port,
                                          const std::string& label, bool& pending)
{
    return Request(Variant::Line, host, port, label, pending);
}

int DeviceStreamClient::RequestStreamPortHttp(const std::string& host, const std::string& port,
                                              const std::string& label, bool& pending)
{
    return Request(Variant::Http, host, port, label, pending);
}

int DeviceStreamClient::Request(Variant variant, const std::string& host, const std::string& port,
                                const std::string& label, bool& pending)
{
    if (m_nStreamPort < 0)
        return StartRequest(variant, host, port, label, pending);
    if (m_nStreamPort > 0)
        return m_nStreamPort;
    return ContinueRequest(variant, pending);
}

int DeviceStreamClient::Fail(bool& pending)
{
    m_bError = true;
    m_bRequestConnecting = false;
    CloseStream();
    pending = false;
    return m_nStreamPort = -1;
}

int DeviceStreamClient::Succeed(int port, bool& pending)
{
    m_bError = false;
    CloseStream();
    // The caller goes on with the stream connect.
    pending = true;
    return m_nStreamPort = port;
}

int DeviceStreamClient::StartRequest(Variant variant, const std::string& host, const std::string& port,
                                     const std::string& label, bool& pending)
{
    m_nDeadline = NowSeconds() + kRequestSeconds;
    m_bRequestConnecting = false;
    m_bNoAccessValue = false;
    std::string carried;
    if (!RequestLabel(label, variant == Variant::Http, carried))
        return Fail(pending);
    if (variant == Variant::Line)
    {
        m_strRequest = carried + "\n";
    }
    else
    {
        std::string access;
        if (ui::CWinApp* app = ui::AfxGetApp())
            access = app->GetProfileString("Options", kAccessValueEntry, "");
        m_bNoAccessValue = !AccessValueUsable(access);
        if (m_bNoAccessValue)
            return Fail(pending);
        m_strRequest = "GET /?magic=" + access + "&cmd=get_stream&did=" + carried + " HTTP/1.1\r\n\r\n";
    }

    m_strRequestHost = host;
    m_strRequestPort = port;
    bool connecting = false;
    const bool connected = m_socket.Connect(host.c_str(), port.c_str(), AF_INET, SOCK_STREAM, connecting);
    if (!connected && !connecting)
        return Fail(pending);
    ResetBuffer();
    m_reply.clear();
    m_nHeaderEnd = std::string::npos;
    m_nContentLength = -1;
    m_nBreakRun = 0;
    m_bError = false;
    if (connected)
    {
        if (!SendRequest())
            return Fail(pending);
    }
    else
    {
        // Still connecting: the request goes out once the connection stands.
        m_bRequestConnecting = true;
    }
    pending = true;
    return m_nStreamPort = 0;
}

bool DeviceStreamClient::SendRequest()
{
    // A new connection has room for the request; a peer that takes nothing must not hold the GUI thread.
    const int n = m_socket.Write(m_strRequest.data(), m_strRequest.size(), 0);
    return n == static_cast<int>(m_strRequest.size());
}

int DeviceStreamClient::ContinueRequest(Variant variant, bool& pending)
{
    if (m_bRequestConnecting)
    {
        bool connecting = true;
        if (m_socket.Connect(m_strRequestHost.c_str(), m_strRequestPort.c_str(), AF_INET, SOCK_STREAM,
                             connecting))
        {
            m_bRequestConnecting = false;
            if (!SendRequest())
                return Fail(pending);
        }
        else if (!connecting || NowSeconds() > m_nDeadline)
        {
            return Fail(pending);
        }
        else
        {
            pending = true;
            return m_nStreamPort;
        }
    }

    int port = -1;
    const bool ended = variant == Variant::Line ? CollectLine(port) : CollectHttp(port);
    if (ended)
        return port > 0 ? Succeed(port, pending) : Fail(pending);
    if (NowSeconds() > m_nDeadline)
        return Fail(pending);
    pending = true;
    return m_nStreamPort;
}

bool DeviceStreamClient::CollectLine(int& port)
{
    port = -1;
    for (;;)
    {
        if (static_cast<int>(m_reply.size()) >= kMaxReply)
            return true;
        bool got = false;
        const uint8_t byte = ReadStreamByte(got);
        if (m_bError)
            return true;
        if (!got)
            return false;
        m_reply += static_cast<char>(byte);
        if (byte == '\n' || byte == '\0')
        {
            port = ParseLineReply(m_reply);
            return true;
        }
        if (NowSeconds() > m_nDeadline)
            return false;
    }
}

bool DeviceStreamClient::CollectHttp(int& port)
{
    port = -1;
    for (;;)
    {
        const bool headersDone = m_nHeaderEnd != std::string::npos;
        if (headersDone && m_nContentLength >= 0 &&
            m_reply.size() - m_nHeaderEnd >= static_cast<size_t>(m_nContentLength))
        {
            port = ParseHttpReply(m_reply.substr(m_nHeaderEnd, static_cast<size_t>(m_nContentLength)));
            return true;
        }
        if (static_cast<int>(m_reply.size()) >= kMaxReply)
            return true;
        bool got = false;
        const uint8_t byte = ReadStreamByte(got);
        if (m_bError)
        {
            // A peer that closes after the headers has ended the body.
            if (headersDone)
                port = ParseHttpReply(m_reply.substr(m_nHeaderEnd));
            return true;
        }
        if (!got)
            return false;
        if (byte == '\0')
        {
            if (headersDone)
                port = ParseHttpReply(m_reply.substr(m_nHeaderEnd));
            return true;
        }
        m_reply += static_cast<char>(byte);
        if (!headersDone)
        {
            m_nBreakRun = (byte == '\r' || byte == '\n') ? m_nBreakRun + 1 : 0;
            const bool blankLine = m_reply.size() >= 2 && m_reply.compare(m_reply.size() - 2, 2, "\n\n") == 0;
            if (m_nBreakRun >= 4 || blankLine)
            {
                m_nHeaderEnd = m_reply.size();
                m_nContentLength = ContentLength(m_reply);
                m_nBreakRun = 0;
            }
        }
        if (NowSeconds() > m_nDeadline)
            return false;
    }
}

bool DeviceStreamClient::ConnectStream(const std::string& host, const std::string& port, bool& pending)
{
    if (!(m_socket.IsOpen() && pending))
        m_nConnectDeadline = NowSeconds() + kRequestSeconds;
    m_strStreamHost = host;
    m_strStreamPort = port;
    if (m_socket.Connect(host.c_str(), port.c_str(), AF_INET, SOCK_STREAM, pending))
    {
        ResetBuffer();
        m_unframer.Reset();
        m_bError = false;
        return true;
    }
    m_bError = true;
    // pending stays as the socket left it: true while the attempt runs, false once it failed, so that
    // the caller's next tick starts over with a new port request instead of retrying a dead port forever.
    if (pending && NowSeconds() > m_nConnectDeadline)
    {
        m_socket.Close();
        pending = false;
    }
    return false;
}

int DeviceStreamClient::CloseStream()
{
    m_socket.Close();
    return -1;
}

// Without waiting for room: a device command is two bytes, and a peer that reads nothing must not
// freeze the window.
int DeviceStreamClient::SendCommandByte(uint8_t byte)
{
    return m_socket.Write(&byte, 1, 0);
}

void DeviceStreamClient::SendDeviceCommand(char command)
{
    ::SendDeviceCommand(command, [this](uint8_t b) { SendCommandByte(b); });
}

uint8_t DeviceStreamClient::ReadStreamByte(bool& got)
{
    got = false;
    if (m_bBufferEmpty)
    {
        const int n = m_socket.Read(m_buffer, sizeof m_buffer, 5);
        if (n > 0)
        {
            m_nBytes = n;
            m_nReadPos = 0;
            m_bBufferEmpty = false;
        }
        else if (n < 0)
        {
            m_bError = true;
        }
    }
    if (m_bBufferEmpty)
        return 0;
    got = true;
    const uint8_t byte = m_buffer[m_nReadPos++];
    if (m_nReadPos >= m_nBytes)
        ResetBuffer();
    return byte;
}

uint16_t DeviceStreamClient::ReadDeviceWord(bool& got)
{
    return m_unframer.ReadDeviceWord(got, [this](bool& have) { return ReadStreamByte(have); });
}
