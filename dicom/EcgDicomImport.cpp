// Import ECG of a DICOM ECG file: its patient found by Patient ID or made, a new recording of its samples.
#include "dicom/DicomFile.h"
#include "dicom/EcgDicomCommands.h"
#include "dicom/WvfExportPluginPandrel.h"
#include "platform/DbException.h"
#include "platform/LogFile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "repodata/RepositoryFiles.h"
#include "repodata/RepositoryStore.h"
#include "view/EcgView.h"

using mv::dao::DbException;

namespace dicom
{

namespace
{

// Turns a DICOM ECG file into a new recording in the repository and shows it. The file is loaded
// and its waveform read before anything is stored, so a failure there needs only a message. After
// that the patient row, the new recording, the conversion and the commit follow in this order, and
// each step relies on the one before. A failure after the patient step goes through one undo,
// which puts the view's former patient back and deletes a patient made just for this file.
const char* const kWhat = "The DICOM ECG cannot be imported";

// Runs on the undo path, so a database error ends in the log instead of leaving the function.
void DeletePatient(int id)
{
    try
    {
        // The qualifier is needed: the plain name would find this one-argument function.
        repository::DeletePatient(RepositoryFiles::DatabaseFile(), id);
    }
    catch (const DbException& e)
    {
        mv::AppLog(0, "Import ECG: the patient made for a file not imported stays: " + std::string(e.what()));
    }
}

} // namespace

void ImportDicomEcg(CEcgView& view, const std::string& path)
{
    DcmFileFormat file;
    if (const OFCondition loaded = LoadDicomFile(file, path); loaded.bad())
    {
        mv::AppLog(1, "Import ECG: cannot load the DICOM file " + path + ": " + loaded.text());
        ui::AfxMessageBox("Error loading DICOM file");
        return;
    }
    EcgWaveForm waveform;
    if (const OFCondition read = ReadWaveform(waveform, file.getDataset()); read.bad())
    {
        mv::AppLog(1, "Import ECG: cannot read the waveform of " + path + ": " + read.text());
        ui::AfxMessageBox("Error initializing waveform");
        return;
    }
    OFString name, id, birth, sex, responsible, accession, studyDate, studyTime;
    waveform.getPatientName(name);
    waveform.getPatientID(id);
    waveform.getPatientBirthDate(birth);
    waveform.getPatientSex(sex);
    waveform.getResponsiblePerson(responsible);
    waveform.getAccessionNumber(accession);
    waveform.getStudyDate(studyDate);
    waveform.getStudyTime(studyTime);

    // Owner^patient; a name ending in its first "^" stays whole. The name is cleaned as every
    // patient name is, so that it cannot lead the recording's file out of the repository folder.
    const repository::PersonName split =
        repository::SplitPersonName(RepositoryFiles::CleanName(name.c_str()));
    repository::DicomPatient p;
    p.pname = split.patient;
    p.olastname = split.owner;
    p.dcmpid = id.c_str();
    p.pgender = sex.c_str();
    p.ofirstname = responsible.c_str();
    p.ascno = accession.c_str();
    // With the time empty, "19800517" becomes 1980-05-17 00:00:00, and an empty birth date
    // 1900-01-01.
    p.pbirthdate = StudyDateTime(birth.c_str(), std::string()).Iso();
    const mv::DateTime date = StudyDateTime(studyDate.c_str(), studyTime.c_str());

    const int previousPatient = view.m_patientId;
    int patientId = -1;
    bool newPatient = false;
    try
    {
        const std::filesystem::path db = RepositoryFiles::DatabaseFile();
        patientId = repository::PatientByDicomId(db, p.dcmpid);
        // A patient already known keeps the stored values; the file's name, sex and birth date are
        // used only for a new row.
        if (patientId <= 0)
        {
            patientId = repository::AddDicomPatient(db, p);
            // Set after the insert has returned, so undo deletes only a row that exists.
            newPatient = true;
        }
    }
    catch (const DbException& e)
    {
        mv::AppLog(0, std::string("Import ECG: ") + e.what());
        ui::AfxMessageBox(std::string(kWhat) + ": its patient cannot be stored in the repository database (" +
                              e.what() + "). Nothing was stored.",
                          ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    auto undo = [&]
    {
        if (newPatient)
            DeletePatient(patientId);
        view.m_patientId = previousPatient;
        view.GetPatient(previousPatient);
    };
    view.m_patientId = patientId;
    if (!view.BeginNewRecording(date, p.ascno, path, kWhat))
    {
        undo();
        return;
    }

    // The new file starts from a cleared recording block in the lead mode Goldberger II.
    Fclass target;
    target.ClearHeader();
    target.GetRecordingInfo().ecgMode = 3;
    std::string reason = "the new recording cannot be created";
    // When Create fails the conversion is not tried, and the reason set above is the one shown.
    if (target.Create(view.m_ecgPath) != 1 || !ConvertToRecording(waveform, target, reason))
    {
        // Closed first, so that the view does not abandon a file this object still has open.
        target.Close();
        view.AbandonNewRecording();
        undo();
        ui::AfxMessageBox(ConversionErrorText(path, reason));
        return;
    }
    target.Close();
    if (!view.CommitNewRecording(kWhat))
    {
        undo();
        return;
    }
    // Stored only after the commit, so a failed import leaves the remembered patient alone.
    if (ui::CWinApp* app = ui::AfxGetApp())
        app->WriteProfileInt(view.m_pszSection, "Patient ID", view.m_patientId);
    view.ShowImportedRecording(CEcgView::kImportDce);
    view.FinishImport(0);
}

} // namespace dicom
