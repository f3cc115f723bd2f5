// The answer-table peer started by its tests.
#include "support/AnswerPeer.h"

#include <fstream>

namespace fs = std::filesystem;

namespace mvtest
{

// Writes the rows to a table file, then runs the answer peer on a free port with that table,
// waiting for the port to accept connections.
AnswerPeer::AnswerPeer(const fs::path& folder, const std::vector<std::string>& rows)
{
    fs::create_directories(folder);
    const fs::path table = folder / "answers.txt";
    {
        // The inner block closes the stream, so the whole table is written before the peer starts.
        std::ofstream out(table);
        for (const std::string& row : rows)
            out << row << "\n";
    }
    m_port = FreePort();
    m_process = std::make_unique<PeerProcess>(
        std::vector<std::string>{MV_ANSWER_PEER, std::to_string(m_port), table.string()}, folder / "peer.log",
        m_port);
}

} // namespace mvtest
