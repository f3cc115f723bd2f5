// The view's commands on DICOM ECG files: Export ECG, and showing a DICOM file named on the command line.
#pragma once

#include "platform/DateTime.h"

#include <filesystem>
#include <string>

class CEcgView;

namespace dicom
{

// Export ECG: the shown recording as an .ecg copy or as a DICOM General ECG file the user chooses.
void ExportEcg(CEcgView& view);

// Converts the DICOM file named on the command line into a temporary recording and shows it.
void OpenCommandLineDicom(CEcgView& view);

// Writes the shown recording as a DICOM General ECG file with the patient, study and institution values;
// false after its message (conversionError when the recording cannot be converted).
bool WriteDicomFile(CEcgView& view, const std::filesystem::path& target, const std::string& conversionError);

// The stored accession number when it is a valid DICOM short string, else empty (logged).
std::string ExportedAccessionNumber(const std::string& stored);

// The .dce road of Import ECG: the DICOM file becomes a recording of the patient of its Patient ID (or
// of a new patient) and is shown from its first page.
void ImportDicomEcg(CEcgView& view, const std::string& path);

// Study Date "YYYYMMDD" and Study Time "HHMMSS[.f]" as a recording date; 1900-01-01 00:00:00 for what
// makes no valid moment, missing parts counting as 1900, 01, 01 and 00.
mv::DateTime StudyDateTime(const std::string& date, const std::string& time);

// The command-line path without the double quotes around it.
std::string CommandLinePath(const std::string& commandLine);

} // namespace dicom
