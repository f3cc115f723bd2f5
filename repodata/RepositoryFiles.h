// Where the repository keeps its database and recordings, and the one rule that names a recording.
#pragma once

#include "platform/DateTime.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace RepositoryFiles
{

// "Repository Path" of section "Options", read afresh.
std::string RepositoryPath();
// The database file of the repository folder.
std::filesystem::path DatabaseFile();

// Replaces each character a file name may not hold (< > : " / \ | ? * and control characters) by a
// blank; with questionAndStar false the question mark and the asterisk stay.
std::string CleanName(const std::string& name, bool questionAndStar = true);

// The name with every "^" (the DICOM name's owner^patient) as "_", as recording file names hold it.
std::string CaretsToUnderscores(std::string name);

// <Repository Path>/<name>_<patient %04d>_<ecg %05d>_<%04d year><%m%d_%H%M%S>.ecg; every "^" of the
// name becomes "_", and the name is cleaned so the path cannot leave the repository folder.
std::string RecordingPath(const std::string& patientName, int patientId, int64_t ecgId,
                          const mv::DateTime& date);

} // namespace RepositoryFiles
