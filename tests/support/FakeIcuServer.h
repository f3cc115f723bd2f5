// Test support: a fake ICU server on 127.0.0.1 (port requests and one device stream) and a listener
// whose connects never complete.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mvtest
{

// Serves, on free ports of 127.0.0.1, the port request (line "label\n" answered "port=<n>\n", or an HTTP GET
// answered by a short HTTP reply whose body ends in the number) and a stream port that plays device bytes
// and records what the program sends. Runs on its own thread from Start() until Stop() or destruction.
class FakeIcuServer
{
public:
    enum class Variant
    {
        Line,
        Http,
    };

    // How the next port requests are answered.
    struct PortReply
    {
        std::string text;               // whole reply; empty: the default reply for the variant
        std::vector<size_t> splitAt;    // offsets where the reply is cut into pieces
        int pieceDelayMs = 100;         // pause between pieces
        bool stall = false;             // read the request, never answer, keep the connection
        bool closeWithoutReply = false; // read the request and close
        bool closeAfterReply = true;
    };

    FakeIcuServer();
    ~FakeIcuServer();
    FakeIcuServer(const FakeIcuServer&) = delete;
    FakeIcuServer& operator=(const FakeIcuServer&) = delete;

    void Start();
    void Stop();

    uint16_t RequestPort() const { return m_requestPort; }
    uint16_t StreamPort() const { return m_streamPort; }
    std::string RequestPortText() const { return std::to_string(m_requestPort); }

    void SetVariant(Variant variant);
    void SetReply(PortReply reply);
    // The default reply of the variant for a port number.
    std::string DefaultReply(int port) const;
    // Request texts received (a line without its line feed, or the HTTP request head).
    std::vector<std::string> Requests();

    // Queues bytes for the stream client; bytesPerSecond 0 sends them as fast as the socket takes them.
    void Play(const std::string& bytes, double bytesPerSecond = 0);
    // The pace of the device: 500 samples a second per channel in frames of 63 words (129 bytes and more).
    static double DevicePace() { return 500.0 / 31.5 * 132.0; }
    // Stops sending (keeps the connection and the queue) or resumes.
    void StallStream(bool stall);
    // Closes the current stream connection; the queue is dropped.
    void CloseStreamClient();
    // Refuses stream connections from now on (closes them at once after accepting).
    void RefuseStream(bool refuse);
    std::string ReceivedCommands();
    int StreamConnections() const { return m_streamConnections; }
    int RequestConnections() const { return m_requestConnections; }
    size_t QueuedBytes();

private:
    struct RequestClient
    {
        int fd = -1;
        std::string received;
        bool answered = false;
        std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> pieces;
        bool closeWhenSent = true;
    };

    void Run();
    void ServeRequest(RequestClient& client);
    void ServeStream();

    int m_wake[2] = {-1, -1};
    int m_requestListener = -1;
    int m_streamListener = -1;
    uint16_t m_requestPort = 0;
    uint16_t m_streamPort = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_streamConnections{0};
    std::atomic<int> m_requestConnections{0};

    std::mutex m_lock;
    Variant m_variant = Variant::Line;
    PortReply m_reply;
    std::vector<std::string> m_requests;
    std::vector<RequestClient> m_requestClients;
    int m_streamClient = -1;
    std::string m_queue;
    double m_rate = 0;
    double m_credit = 0;
    std::chrono::steady_clock::time_point m_lastSend;
    bool m_stalled = false;
    bool m_refuse = false;
    std::string m_commands;
};

// A listener on 127.0.0.1 whose accept queue is full, so that a new connect stays in progress until
// Release() accepts the waiting ones.
class FullBacklogListener
{
public:
    FullBacklogListener();
    ~FullBacklogListener();
    FullBacklogListener(const FullBacklogListener&) = delete;
    FullBacklogListener& operator=(const FullBacklogListener&) = delete;

    uint16_t Port() const { return m_port; }
    std::string PortText() const { return std::to_string(m_port); }
    // Accepts every queued connection, so the stalled connect can complete.
    void Release();
    // Bytes received on the accepted connections within waitMs.
    std::string ReadAccepted(int waitMs);

private:
    int m_listener = -1;
    uint16_t m_port = 0;
    std::vector<int> m_fillers;
    std::vector<int> m_accepted;
};

// Polls cond every 5 ms until it holds or timeoutMs passed.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs = 3000);

// A port of 127.0.0.1 where nobody listens (bound and closed again).
uint16_t UnusedPort();

} // namespace mvtest
