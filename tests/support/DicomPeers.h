// Test peers of the DICOM network clients: DCMTK's servers and Orthanc, started on 127.0.0.1 with
// free ports and stopped by their own pid, and a plain socket that never answers.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace mvtest
{

// A port nothing listens on right now.
int FreePort();
// True once a TCP connection to the port succeeds, within the milliseconds given.
bool WaitForPort(int port, int milliseconds = 5000);

// A program run in the background, its output in a log file; stopped (SIGTERM, then SIGKILL) by pid.
class PeerProcess
{
public:
    // Waits until the port accepts connections when it is not 0.
    PeerProcess(const std::vector<std::string>& argv, const std::filesystem::path& log, int port);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    bool Started() const { return m_started; }
    std::string Log() const;

private:
    pid_t m_pid = -1;
    bool m_started = false;
    std::filesystem::path m_log;
};

// Listens on a free port and accepts connections, but never sends a byte.
class SilentPeer
{
public:
    SilentPeer();
    ~SilentPeer();
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// dump2dcm of the dump text into the file; false when it fails.
bool DumpToDicom(const std::string& dump, const std::filesystem::path& file);

// Orthanc with the worklist plug-in, the program registered as modality (ae, 127.0.0.1, aePort); with
// refuseStore that modality may not store.
class OrthancPeer
{
public:
    OrthancPeer(const std::filesystem::path& folder, const std::string& ae, int aePort,
                bool refuseStore = false);
    bool Started() const { return m_process && m_process->Started(); }
    int DicomPort() const { return m_dicomPort; }
    const std::filesystem::path& WorklistFolder() const { return m_worklists; }
    // GET of a REST path ("/instances"); the body.
    std::string Get(const std::string& path) const;
    // POST of a file to /instances; the body.
    std::string Upload(const std::filesystem::path& file) const;
    std::string Log() const { return m_process ? m_process->Log() : std::string(); }

private:
    std::filesystem::path m_folder, m_worklists;
    int m_dicomPort = 0, m_httpPort = 0;
    std::unique_ptr<PeerProcess> m_process;
};

} // namespace mvtest
