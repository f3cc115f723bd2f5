// At start-up: recordings that an ended program left unfinished are finished or removed.
#pragma once

namespace RecordingRepair
{

struct Summary
{
    int finished = 0; // made whole recordings, their size stored
    int removed = 0;  // files without records, removed with their row
    int busy = 0;     // still written by another running instance, left alone
    int left = 0;     // no file under the name of the row, or it could not be repaired; left as it is
};

// Goes through the rows of table Ecg without ecg_size. A file that holds records is made a valid
// recording of them and its size written; a file without records is removed with its row; a file whose
// lock another instance holds is left alone. Every case is logged; database errors are logged and end
// the pass without harm.
Summary FinishUnfinishedRecordings();

} // namespace RecordingRepair
