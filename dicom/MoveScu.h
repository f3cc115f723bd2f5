// Study retrieval: a study-root C-MOVE of one study to our own AE title, with a storage service on the
// local port that takes the PACS's objects into a folder.
#pragma once

#include <string>
#include <vector>

struct MoveOutcome
{
    std::vector<std::string> received; // files written in this retrieve, in arrival order
    std::string error;                 // why the retrieve failed; empty on success
};

// True on failure (the reason in outcome.error, also logged); false when the C-MOVE ended with a
// success or warning status. The storage service accepts associations only from calledAE (the PACS)
// and only storage of the waveform objects the conversion reads whose SOP Instance UID is a valid UID.
bool PandrelMoveSCU(const std::string& unused, const std::string& peerHost, unsigned peerPort,
                    const std::string& calledAE, const std::string& callingAE, unsigned retrievePort,
                    const std::string& outputFolder, const std::string& studyInstanceUid,
                    MoveOutcome& outcome);

// The waveform classes the storage service accepts: those the conversion into a recording reads.
bool IsEcgWaveformClass(const std::string& sopClass);
