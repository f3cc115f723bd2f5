// Client of the ICU server: asks for the stream port of a labelled device, connects and reads its words.
#pragma once

#include "recording/CSocketComm.h"
#include "recording/DeviceWord.h"

#include <cstdint>
#include <string>

// One device stream relayed by the ICU server. Every operation returns at once; the caller's timer
// calls again until a request or connect completes, and starts over when HasError() is true.
class DeviceStreamClient
{
public:
    DeviceStreamClient();
    ~DeviceStreamClient() = default;
    DeviceStreamClient(const DeviceStreamClient&) = delete;
    DeviceStreamClient& operator=(const DeviceStreamClient&) = delete;

    // Port request by a line holding the label: -1 failure (error flag up), 0 still waiting, > 0 the port.
    int RequestStreamPort(const std::string& host, const std::string& port, const std::string& label,
                          bool& pending);
    // The same by an HTTP GET carrying the installation's access value.
    int RequestStreamPortHttp(const std::string& host, const std::string& port, const std::string& label,
                              bool& pending);
    // True once connected. False with pending true while the attempt runs (at most kRequestSeconds), false
    // with pending false once it failed; the error flag is up either way.
    bool ConnectStream(const std::string& host, const std::string& port, bool& pending);
    // Always -1: the link is closed.
    int CloseStream();
    int SendCommandByte(uint8_t byte);
    void SendDeviceCommand(char command);
    uint8_t ReadStreamByte(bool& got);
    uint16_t ReadDeviceWord(bool& got);
    bool HasError() const { return m_bError; }
    // The latest HTTP request failed for want of a usable access value in the settings.
    bool AccessValueMissing() const { return m_bNoAccessValue; }
    // The view clears the flag when it starts connecting.
    void ClearError() { m_bError = false; }

    const std::string& StreamHost() const { return m_strStreamHost; }
    const std::string& StreamPort() const { return m_strStreamPort; }
    const DeviceUnframer& Unframer() const { return m_unframer; }

    // The settings value that holds the ICU server's access value (section "Options").
    static constexpr const char* kAccessValueEntry = "IcuServerAccess";
    static constexpr int kRequestSeconds = 5;
    static constexpr int kMaxReply = 255;

    // The learned stream port: -1 none, 0 request sent and reply awaited, > 0 the port to connect to.
    int m_nStreamPort = -1;

private:
    enum class Variant
    {
        Line,
        Http,
    };

    int Request(Variant variant, const std::string& host, const std::string& port, const std::string& label,
                bool& pending);
    int StartRequest(Variant variant, const std::string& host, const std::string& port,
                     const std::string& label, bool& pending);
    int ContinueRequest(Variant variant, bool& pending);
    bool SendRequest();
    // Collects reply bytes; true when the reply has ended (parsed into port, -1 when unusable).
    bool CollectLine(int& port);
    bool CollectHttp(int& port);
    int Fail(bool& pending);
    int Succeed(int port, bool& pending);
    void ResetBuffer();
    static int64_t NowSeconds();

    // Receive buffer.
    int m_nReadPos = 0;
    int m_nBytes = 0;
    bool m_bBufferEmpty = true;
    uint8_t m_buffer[4096];
    DeviceUnframer m_unframer;

    CSocketComm m_socket;
    std::string m_strStreamHost;
    std::string m_strStreamPort;

    // The port request in progress.
    std::string m_strRequest;
    std::string m_strRequestHost;
    std::string m_strRequestPort;
    bool m_bRequestConnecting = false;
    std::string m_reply;
    size_t m_nHeaderEnd = std::string::npos;
    long m_nContentLength = -1;
    int m_nBreakRun = 0;
    int64_t m_nDeadline = 0;
    int64_t m_nConnectDeadline = 0;
    bool m_bError = false;
    bool m_bNoAccessValue = false;
};
