// DICOM test peers.
#include "support/DicomPeers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace mvtest
{

namespace
{

// Starts helper servers on the loopback address and talks to them. PeerProcess forks a program,
// sends its output to a log file and waits for its port; its destructor stops and reaps the child.
// OrthancPeer builds on it: it picks ports with FreePort, writes its configuration, launches the
// server and then reaches it over HTTP with curl. SilentPeer needs no process, only a listening
// socket.
sockaddr_in Loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns standard output only. The exit status is not passed on, so a command that fails without
// output looks like an empty answer.
std::string Capture(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

} // namespace

// Binding to port 0 makes the kernel choose a free port, which getsockname then reads back. The
// socket is closed before returning so that the peer can bind the number itself.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

bool WaitForPort(int port, int milliseconds)
{
    // The steady clock keeps the deadline right even if the system time is changed. With 0
    // milliseconds no attempt is made.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        // Each attempt uses a new socket, because one whose connect failed cannot portably be used
        // again.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = Loopback(port);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (ok)
            return true;
        // The peer is still starting: look again shortly.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// With port 0, started means only that the fork succeeded. A program that cannot be executed ends
// with 127 in the child; the parent notices this only as a port that never opens.
PeerProcess::PeerProcess(const std::vector<std::string>& argv, const fs::path& log, int port) : m_log(log)
{
    m_pid = ::fork();
    if (m_pid == 0)
    {
        // Both output streams share this one descriptor and its file offset, so they do not
        // overwrite each other. Truncating drops the log of an earlier run.
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execvp finds the end of the arguments by this null pointer.
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    m_started = m_pid > 0 && (port == 0 || WaitForPort(port));
}

PeerProcess::~PeerProcess()
{
    // After a failed fork the pid is -1, and kill with -1 would signal every process the user may
    // signal.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    // Allows about two seconds (400 × 5 ms) for a normal exit before SIGKILL. waitpid also reaps
    // the child, so no zombie remains.
    for (int i = 0; i < 400; ++i)
    {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
}

// Reads the file anew on each call, so while the peer runs it returns what has been written so
// far.
std::string PeerProcess::Log() const
{
    return Slurp(m_log);
}

// Nothing calls accept: the kernel completes connections from the listen queue by itself, so
// clients connect and then wait for an answer.
SilentPeer::SilentPeer()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_fd, 8);
    socklen_t len = sizeof a;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
}

SilentPeer::~SilentPeer()
{
    ::close(m_fd);
}

bool DumpToDicom(const std::string& dump, const fs::path& file)
{
    const fs::path text = file.string() + ".dump";
    // The temporary stream closes at the end of this statement, so dump2dcm reads a complete file.
    std::ofstream(text) << dump;
    // The quotes keep paths with spaces whole; the paths must not contain a single quote
    // themselves.
    const std::string command = "dump2dcm '" + text.string() + "' '" + file.string() + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

OrthancPeer::OrthancPeer(const fs::path& folder, const std::string& ae, int aePort, bool refuseStore)
    : m_folder(folder), m_worklists(folder / "worklists")
{
    // Also creates the parent folder, which the configuration and the log need.
    fs::create_directories(m_worklists);
    m_dicomPort = FreePort();
    m_httpPort = FreePort();
    // Goes into the JSON as text, both for the server-wide store setting and for the modality's
    // own.
    const char* allowStore = refuseStore ? "false" : "true";
    std::ofstream(folder / "orthanc.json")
        << "{ \"Name\": \"test\", \"StorageDirectory\": \"" << (folder / "db").string()
        << "\", \"IndexDirectory\": \"" << (folder / "db").string() << "\", \"DicomAet\": \"ORTHANC\","
        << "\"DicomPort\": " << m_dicomPort << ", \"HttpPort\": " << m_httpPort
        << ", \"RemoteAccessAllowed\": false, \"AuthenticationEnabled\": false, \"HttpServerEnabled\": true,"
        << "\"DicomCheckModalityHost\": false, \"DicomAlwaysAllowFind\": true,"
        << "\"DicomAlwaysAllowMove\": true, \"DicomAlwaysAllowStore\": " << allowStore
        << ", \"DicomScpTimeout\": 5, \"DicomAssociationCloseDelay\": 0,"
        << "\"DicomModalities\": { \"mirovanta\": { \"AET\": \"" << ae
        << "\", \"Host\": \"127.0.0.1\", \"Port\": " << aePort << ", \"AllowStore\": " << allowStore
        << " } },"
        << "\"Plugins\": [\"/usr/share/orthanc/plugins/libModalityWorklists.so\"],"
        << "\"Worklists\": { \"Enable\": true, \"Database\": \"" << m_worklists.string() << "\" } }";
    m_process =
        std::make_unique<PeerProcess>(std::vector<std::string>{"Orthanc", (folder / "orthanc.json").string()},
                                      folder / "orthanc.log", m_httpPort);
    // PeerProcess waited for the HTTP port only, so the DICOM port gets its own wait.
    if (Started())
        WaitForPort(m_dicomPort);
}

std::string OrthancPeer::Get(const std::string& path) const
{
    return Capture("curl -s http://127.0.0.1:" + std::to_string(m_httpPort) + path);
}

std::string OrthancPeer::Upload(const fs::path& file) const
{
    // --data-binary posts the bytes unchanged, where curl's plain -d would strip line breaks from
    // the file.
    return Capture("curl -s -X POST --data-binary @'" + file.string() +
                   "' http://127.0.0.1:" + std::to_string(m_httpPort) + "/instances");
}

} // namespace mvtest
