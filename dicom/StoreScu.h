// The storage client: one DICOM file sent to a storage peer by C-STORE.
#pragma once

#include "dicom/NetCommon.h"

#include <string>

class CPandrelStoreSCU
{
public:
    CPandrelStoreSCU();
    virtual ~CPandrelStoreSCU() = default;

    // Sends the file; true when the peer stored it (success or a warning status). Every failure is
    // logged and shown with the peer and, where there is one, the status.
    bool SendFiles(const std::string& file, const std::string& peerHost, int port,
                   const std::string& calledAE, const std::string& callingAE);

    // The status of the last store response (0xFFFF before any).
    Uint16 LastStatus() const { return m_lastStatus; }

    // The storage classes proposed, each twice (preferred syntax alone, then the two others).
    static std::vector<dicom::ScuAssociation::Context> StorageContexts();

private:
    // SendFiles on the thread of the network work.
    bool Send(const std::string& file, const std::string& peerHost, int port, const std::string& calledAE,
              const std::string& callingAE);
    dicom::NetTimeouts m_timeouts;
    Uint16 m_lastStatus = 0xFFFF;
};
