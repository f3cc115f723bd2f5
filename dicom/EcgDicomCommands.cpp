// Export ECG and the DICOM file named on the command line.
#include "dicom/EcgDicomCommands.h"

#include "dicom/DicomFile.h"
#include "dicom/NetCommon.h"
#include "dicom/WvfExportPluginPandrel.h"
#include "dicom/WvfImportPluginPandrel.h"
#include "platform/AtomicFile.h"
#include "platform/DbException.h"
#include "platform/LogFile.h"
#include "platform/Paths.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "repodata/RepositoryFiles.h"
#include "repodata/RepositoryStore.h"
#include "view/EcgAppState.h"
#include "view/EcgView.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using mv::dao::DbException;

namespace dicom
{

namespace
{

// The characters pass through unsigned char because toupper is undefined for negative values,
// which bytes outside ASCII can have.
std::string Upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// The leading decimal digits of a part of a text; 0 when there are none.
int Number(const std::string& text, size_t from, size_t count)
{
    // For "20240315" from 4 with a count of 2 the digits 0 and 3 give 3. A text that ends before
    // the start position gives 0, and a character that is no digit ends the number.
    int value = 0;
    for (size_t i = from;
         i < text.size() && i < from + count && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// Record numbers start at 1. One record with a code of 0 or more is enough, so the search ends at
// the first; records with negative codes do not count as samples.
bool HasSampleRecords(Fclass& file)
{
    EcgRecord r;
    for (int32_t i = 1; i <= file.GetRecordCount(); ++i)
        if (file.GetRecord(r, uint32_t(i)).code >= 0)
            return true;
    return false;
}

// The file actually shown: the temporary recording of a command-line DICOM file, else the repository's.
std::string ShownPath(const CEcgView& view)
{
    return view.m_strDicomTempPath.empty() ? view.m_ecgPath : view.m_strDicomTempPath;
}

// For a DICOM file from the command line the name comes from the source file, since the temporary
// recording has a random one. The extension is dropped, so "/data/x.dcm" is proposed as "x" on the
// desktop.
std::string ProposedName(const CEcgView& view)
{
    std::string source = view.m_strDicomTempPath.empty() ? view.m_ecgPath : view.m_strDicomSourcePath;
    return (mv::paths::Desktop() / fs::path(source).stem()).string();
}

// For patient id 1 the shown file is copied byte for byte. Otherwise the open recording is saved
// anew, so that the file carries the patient data of the view.
void ExportCopy(CEcgView& view, const fs::path& chosen)
{
    if (view.m_patientId == 1)
    {
        std::string error;
        if (!CopyFileAtomically(ShownPath(view), chosen, error))
        {
            view.ShowFileError(-3);
            return;
        }
        return;
    }
    // This changes the open recording itself, not just the exported file.
    view.m_ecgFile.GetPatientInfo() = view.m_patientInfo;
    std::string error;
    mv::SiblingTempFile temp;
    if (!temp.Create(chosen, error))
    {
        ui::AfxMessageBox("Could not open file !\n" + error);
        return;
    }
    // SaveAll reports its own failure.
    if (view.m_ecgFile.SaveAll(temp.Path(), true) && !temp.Commit(error))
        ui::AfxMessageBox("Failed to export file!\n" + error);
}

} // namespace

// Turns the open recording into a waveform object, adds the patient and study values from the
// repository, writes the object into a dataset and saves that. Each failure shows its own message
// before false is returned, so a caller need not report it again.
bool WriteDicomFile(CEcgView& view, const fs::path& chosen, const std::string& conversionError)
{
    EcgWaveForm waveform;
    WvfImportPluginPandrel plugin;
    plugin.setRecordingInfo(view.m_patientInfo);
    if (!dcmDataDict.isDictionaryLoaded())
    {
        ui::AfxMessageBox("no Dictionary loaded");
        return false;
    }
    if (waveform.importWaveform(&plugin, &view.m_ecgFile).bad())
    {
        ui::AfxMessageBox(conversionError);
        return false;
    }
    DcmDataset dataset;

    std::string patientName, patientId, firstName, accession, studyDate, studyTime;
    try
    {
        const std::filesystem::path db = RepositoryFiles::DatabaseFile();
        // The inner try keeps a failed patient lookup from ending the export; a failure while
        // reading the ECG goes to the outer handler and does end it. A patient or ECG that is
        // simply not found leaves its values empty.
        try
        {
            if (const auto patient = repository::GetPatient(db, view.m_patientId))
            {
                // DICOM separates the parts of a person name with "^", family name first, so "A"
                // and "B" become "A^B".
                patientName = patient->olastname + "^" + patient->pname;
                patientId = patient->dcmpid;
                firstName = patient->ofirstname;
            }
        }
        catch (const DbException&)
        {
            // The patient values stay empty; the export goes on.
        }
        if (const auto ecg = repository::GetEcg(db, view.m_ecgId))
        {
            accession = ExportedAccessionNumber(ecg->ascno);
            studyDate.clear();
            studyTime.clear();
            if (ecg->dated)
            {
                const mv::DateTime& d = ecg->date;
                char text[32];
                // DICOM dates and times have fixed places, hence the leading zeros: 5 March 2024,
                // 9:07:02 gives "20240305" and "090702.0000".
                std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
                studyDate = text;
                std::snprintf(text, sizeof text, "%02d%02d%02d.0000", d.hour, d.minute, d.second);
                studyTime = text;
            }
        }
    }
    catch (const DbException&)
    {
        ui::AfxMessageBox("Error reading from database !");
        return false;
    }

    waveform.setPatientID(patientId.c_str());
    waveform.setPatientName(patientName.c_str());
    waveform.setAccessionNumber(accession.c_str());
    waveform.setStudyDate(studyDate.c_str());
    waveform.setStudyTime(studyTime.c_str());
    // The leading "^" leaves the family name empty, so that the text counts as a given name.
    waveform.setResponsiblePerson(firstName.empty() ? "" : ("^" + firstName).c_str());
    waveform.setResponsiblePersonRole("OWNER");
    waveform.setPatientBirthDate("");
    waveform.setPatientSex("");
    waveform.setReferringPhysicianName("");
    waveform.setStudyID("");
    waveform.setManufacturer("Talvo Telemedicine");
    const CEcgAppState* app = GetAppState();
    waveform.setInstitutionName(app ? app->m_strInstitutionName.c_str() : "");

    // The object is checked and may complete missing values itself; the dataset is used further
    // only after a good result.
    if (waveform.write(&dataset, true, true).bad())
    {
        ui::AfxMessageBox("Error assembling waveform object");
        plugin.removeFourthChannel(&waveform);
        return false;
    }
    copyElementsIntoDataset(NULL, &dataset);
    std::string error;
    if (!SaveDicomFileAtomically(dataset, chosen, error))
    {
        ui::AfxMessageBox("Conversion error: Cannot save to output file\n" + error);
        plugin.removeFourthChannel(&waveform);
        return false;
    }
    plugin.removeFourthChannel(&waveform);
    return true;
}

// A text that is no valid short string gives an empty number and a log entry, and the export goes
// on.
std::string ExportedAccessionNumber(const std::string& stored)
{
    if (IsValidShortString(stored))
        return stored;
    // Older repositories hold a date text here; it is no accession number.
    mv::AppLog(1, "The stored accession number \"" + stored +
                      "\" is no valid DICOM short string; it is left out.");
    return {};
}

namespace
{

// False after its message: the command ends without redraw.
bool ExportDicom(CEcgView& view, const fs::path& chosen)
{
    return WriteDicomFile(view, chosen, "Error loading Mirovanta File");
}

} // namespace

// Takes the parts from fixed places: "20240315" and "101530.25" give 15 March 2024, 10:15:30, and
// the fraction is ignored. An empty text leaves its parts at their defaults.
mv::DateTime StudyDateTime(const std::string& date, const std::string& time)
{
    mv::DateTime t;
    if (!date.empty())
    {
        t.year = Number(date, 0, 4);
        t.month = Number(date, 4, 2);
        t.day = Number(date, 6, 2);
    }
    if (!time.empty())
    {
        t.hour = Number(time, 0, 2);
        t.minute = Number(time, 2, 2);
        t.second = Number(time, 4, 2);
    }
    // One part out of range discards the whole value, so a caller never gets a date that is half
    // right.
    if (!t.IsValid())
        return mv::DateTime{};
    return t;
}

// Removes all quotation marks at both ends and keeps those inside. With a quoted "/a/b.dcm" first
// is 1 and last is 8, which leaves the 8 characters between the marks. A text of nothing but marks
// gives an empty path.
std::string CommandLinePath(const std::string& commandLine)
{
    const size_t first = commandLine.find_first_not_of('"');
    if (first == std::string::npos)
        return {};
    const size_t last = commandLine.find_last_not_of('"');
    return commandLine.substr(first, last - first + 1);
}

void ExportEcg(CEcgView& view)
{
    // Nothing to export from a recording without samples; the user learns it before choosing a file.
    if (!view.m_bEcgOpen || !HasSampleRecords(view.m_ecgFile))
    {
        ui::AfxMessageBox("This ECG holds no samples: there is nothing to export.");
        return;
    }
    ui::CFileDialog dialog(false, "ecg", ProposedName(view), ui::OFN_OVERWRITEPROMPT,
                           "Mirovanta ECG files (*.ecg)|*.ecg|Mirovanta DICOM-ECG files (*.dce)|*.dce|");
    if (dialog.DoModal() != ui::IDOK)
        return;
    const fs::path chosen = dialog.GetPathName();
    // Upper case makes the comparison independent of how the user typed the extension. With any
    // other extension nothing is written and the view is only redrawn.
    const std::string ext = Upper(dialog.GetFileExt());
    if (ext == "ECG")
        ExportCopy(view, chosen);
    else if (ext == "DCE")
    {
        if (!ExportDicom(view, chosen))
            return;
    }
    view.Invalidate(true);
}

// Converts the DICOM file into a temporary recording and shows that. The steps build on each
// other: reserve a file name, create the recording, load the dataset, read the waveform, convert
// it and reopen the result. Each failure removes the temporary file.
void OpenCommandLineDicom(CEcgView& view)
{
    CEcgAppState* app = GetAppState();
    const std::string source = CommandLinePath(app ? app->m_strCommandLine : std::string());
    // An earlier temporary recording goes first, because the view keeps just one such path.
    view.RemoveDicomTempFile();

    std::error_code ec;
    const fs::path folder = mv::paths::Temp();
    if (folder.empty() || !fs::is_directory(folder, ec))
    {
        ui::AfxMessageBox("GetTempPath failed");
        return;
    }
    std::string pattern = (folder / "PDIMPXXXXXX.ecg").string();
    // mkstemps writes the final name over the six X, so it needs a writable buffer that ends in a
    // zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // The 4 is the length of ".ecg", which must stay behind the random part. The call also creates
    // the file, so no other process can take the name.
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0)
    {
        ui::AfxMessageBox("GetTempFileName failed");
        return;
    }
    ::close(fd);
    const std::string temp = name.data();
    // The temporary recording belongs to the view from here on: closing it removes the file.
    view.AdoptDicomTempFile(temp, source);

    Fclass& file = view.m_ecgFile;
    if (file.Create(temp) != 1)
    {
        view.RemoveDicomTempFile();
        return;
    }
    DcmFileFormat dicomFile;
    if (const OFCondition loaded = LoadDicomFile(dicomFile, source); loaded.bad())
    {
        // On each failing road from here on the recording is closed before its file is removed.
        file.Close();
        view.RemoveDicomTempFile();
        mv::AppLog(1, "Cannot load the DICOM file " + source + ": " + loaded.text());
        ui::AfxMessageBox("Error loading DICOM file");
        return;
    }
    EcgWaveForm waveform;
    // The result is tested only after the study values have been passed to the view: read() goes
    // on past a failing module, so those values can be there even when the waveform is not.
    const OFCondition readResult = ReadWaveform(waveform, dicomFile.getDataset());
    OFString studyDate, studyTime, patientName, birthDate, patientId;
    waveform.getStudyDate(studyDate);
    waveform.getStudyTime(studyTime);
    waveform.getPatientName(patientName);
    waveform.getPatientBirthDate(birthDate);
    waveform.getPatientID(patientId);
    view.SetDicomStudy(StudyDateTime(studyDate.c_str(), studyTime.c_str()), patientName.c_str(),
                       birthDate.c_str(), patientId.c_str());
    if (readResult.bad())
    {
        file.Close();
        view.RemoveDicomTempFile();
        mv::AppLog(1, "Cannot read the waveform of " + source + ": " + readResult.text());
        ui::AfxMessageBox("Error initializing waveform");
        return;
    }
    std::string reason;
    if (!ConvertToRecording(waveform, file, reason))
    {
        file.Close();
        view.RemoveDicomTempFile();
        ui::AfxMessageBox(ConversionErrorText(source, reason));
        return;
    }
    // The converted recording is opened again from its path, and the view shows it only if that
    // works.
    if (file.OpenForUpdate(temp, 1))
    {
        view.ShowDicomRecording();
        return;
    }
    // Reached only when the reopening failed. The view must then no longer count as open, and
    // bookmarks and playback are cleared before the file is removed.
    view.m_bEcgOpen = false;
    view.EmptyBookmarks();
    view.StopPlayback();
    view.RemoveDicomTempFile();
    view.ShowFileError(-2);
}

} // namespace dicom
