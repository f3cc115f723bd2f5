// The view's DICOM network commands: Send via DICOM, the worklist test query and the DICOM settings.
#pragma once

#include <string>

class CEcgView;

namespace dicom
{

// Send via DICOM: the shown recording (at least 10000 records) saved as a .dce file beside it and
// sent by C-STORE to the PACS of the settings. True when the PACS stored it.
bool SendViaDicom(CEcgView& view);

// The .dce name of a send: the recording path without its final ".ecg", then "_" and the accession
// number when there is a valid one, then ".dce"; the accession number's characters that a file name
// may not hold become blanks.
std::string SendFileName(const std::string& recordingPath, const std::string& accessionNumber);

// The length-check text for a recording of n records; empty when it is long enough.
std::string LengthRefusal(int records);

// Test command: a worklist query into table Worklist.
void TestWorklist(CEcgView& view);

} // namespace dicom
