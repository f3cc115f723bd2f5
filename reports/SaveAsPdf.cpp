// The Save As PDF command.
#include "reports/SaveAsPdf.h"

#include "platform/LogFile.h"
#include "platform/Paths.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "reports/PdfEcgReport.h"

#include <cstdio>

namespace fs = std::filesystem;

namespace reports
{

// Turns the view's state into a PDF on disk. SaveAsPdf proposes a file named after the recording,
// lets the user confirm it, copies the display steps into a fresh PdfEcgReport and has it written
// with the formatted date. A missing report, a cancelled dialog and a failed write all return
// false, but a message box appears just for the failed write.
std::string ReportDateText(const mv::DateTime& d)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char date[32];
    // Month 1 gives (1 + 11) % 12 = 0, Jan, and month 12 gives 11, Dec; a month of 0 wraps to Dec
    // instead of indexing before the table.
    std::snprintf(date, sizeof date, "%02d. %s %04d", d.day, months[(d.month + 11) % 12], d.year);
    char text[64];
    std::snprintf(text, sizeof text, " %s, %02d:%02d:%02d", date, d.hour, d.minute, d.second);
    return text;
}

fs::path ProposedReportPath(const std::string& ecgPath)
{
    // The name after the last folder separator, cut before its last dot.
    std::string name = ecgPath.substr(
        ecgPath.find_last_of("/\\") == std::string::npos ? 0 : ecgPath.find_last_of("/\\") + 1);
    // A name such as run.2.ecg keeps its inner dot and becomes run.2.
    if (size_t dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return mv::paths::Desktop() / name;
}

bool SaveAsPdf(const PdfCommandInput& input)
{
    if (!input.report)
        return false;
    ui::CFileDialog dialog(false, "pdf", ProposedReportPath(input.ecgPath).string(), ui::OFN_OVERWRITEPROMPT,
                           "Mirovanta Report files (*.pdf)|*.pdf|");
    if (dialog.DoModal() != ui::IDOK)
        return false;

    PdfEcgReport report;
    report.SetPaperSpeed(input.feedStep);
    report.SetAmplitude(input.gainStep);
    report.SetLeadMode(input.traceCount);
    if (!input.logoFile.empty())
        report.SetLogoFile(input.logoFile);
    std::string error;
    if (!report.WritePdf(*input.report, input.patient, input.ecg, dialog.GetPathName(),
                         ReportDateText(input.ecgDate), input.institution, error))
    {
        mv::AppLog(1, "PDF report " + dialog.GetPathName() + " not written: " + error);
        ui::AfxMessageBox("The PDF report could not be written: " + error, ui::MB_OK | ui::MB_ICONERROR);
        return false;
    }
    return true;
}

} // namespace reports
