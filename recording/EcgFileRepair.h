// Finishing a recording file whose writer ended before it could finish it (a crash, a power cut).
#pragma once

#include <cstdint>

namespace ecg
{

struct FinishedFile
{
    bool ok = false;        // false: a read, write or sync failed; the file may be left as it was
    int64_t records = 0;    // whole records the file holds
    int64_t length = 0;     // the file's length afterwards
    bool newHeader = false; // the header had not reached the file and was written anew
};

// Makes the recording open on fd, whose lock the caller holds, a valid recording of the records it
// holds: live recording writes the header before any record, so a file with records keeps its header
// unless the header itself was lost, which is then written anew with cleared blocks; a partial last
// record is cut off; the file is synced. A file without a whole record is left untouched.
FinishedFile FinishInterruptedRecording(int fd);

} // namespace ecg
