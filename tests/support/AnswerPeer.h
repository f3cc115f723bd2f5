// The answer-table DICOM peer (AnswerPeerMain.cpp) run as a test peer: a C-STORE, C-FIND or C-MOVE
// provider whose every answer the test chooses.
#pragma once

#include "support/DicomPeers.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace mvtest
{

class AnswerPeer
{
public:
    // The peer's AE title, also the calling title of its storage sub-associations.
    static constexpr const char* kAE = "ANSWERS";
    // rows: lines of the answer table, as AnswerPeerMain.cpp describes them.
    AnswerPeer(const std::filesystem::path& folder, const std::vector<std::string>& rows);
    bool Started() const { return m_process && m_process->Started(); }
    int Port() const { return m_port; }
    // What the peer wrote: one line per store of a C-MOVE.
    std::string Log() const { return m_process ? m_process->Log() : std::string(); }

private:
    int m_port = 0;
    std::unique_ptr<PeerProcess> m_process;
};

} // namespace mvtest
