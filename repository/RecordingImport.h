// Import ECG: a recording from elsewhere (.ecg, an SD card's .dat, a DICOM .dce) becomes a recording of
// the repository and is shown.
#pragma once

#include "platform/DateTime.h"

#include <functional>
#include <optional>
#include <string>

class CEcgView;

namespace repository
{

// The .dce road, given by the caller that can reach the DICOM side, for the picked file. A new recording
// it shows starts at its first page.
using DicomImportRoad = std::function<void(CEcgView& view, const std::string& path)>;

void ImportEcg(CEcgView& view, const DicomImportRoad& dicomRoad);

// The date and time a file title ends with: the last 15 characters as YYYYMMDD?HHMMSS.
std::optional<mv::DateTime> TitleDate(const std::string& title);

} // namespace repository
