// The Save As PDF command: what the view hands over, the file dialog and the report.
#pragma once

#include "platform/DateTime.h"
#include "recording/EcgFormat.h"

#include <filesystem>
#include <string>

class Fclass;
struct ReportInfo;

namespace reports
{

// The view's state the report is made from.
struct PdfCommandInput
{
    const ReportInfo* report = nullptr;
    PatientInfo patient;
    Fclass* ecg = nullptr;
    // The shown recording's file, whose name the proposed report takes.
    std::string ecgPath;
    mv::DateTime ecgDate;
    int feedStep = 5;
    int gainStep = 2;
    int traceCount = 3;
    std::string institution;
    // The logo file; empty for the one beside the program.
    std::filesystem::path logoFile;
};

// " 02. Mar 2024, 14:05:09": the recording's date as the report's footer shows it.
std::string ReportDateText(const mv::DateTime& date);
// The recording's file name without its extension, in the desktop folder.
std::filesystem::path ProposedReportPath(const std::string& ecgPath);

// Asks for the file and writes the report; a failure is told to the user. True when a report was written.
bool SaveAsPdf(const PdfCommandInput& input);

} // namespace reports
