// Worklist pick and PACS retrieve.
#include "dicom/PacsRoads.h"

#include "dcmwave/libsrc/wvfwave.h"
#include "dicom/DicomFile.h"
#include "dicom/EcgDicomCommands.h"
#include "dicom/FindScu.h"
#include "dicom/MoveScu.h"
#include "dicom/NetCommon.h"
#include "dicom/WvfExportPluginPandrel.h"
#include "platform/DbException.h"
#include "platform/LogFile.h"
#include "platform/ui/MessageBox.h"
#include "recording/Fclass.h"
#include "repodata/NewRecording.h"
#include "repodata/RepositoryFiles.h"
#include "repodata/RepositoryStore.h"
#include "view/EcgAppState.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using mv::dao::DbException;

namespace dicom
{

namespace
{

// Connects the DICOM network clients with the repository database and reports failures to the
// user. The two list loaders take the peer from the application state and hand it to a CFindSCU,
// while the other two start from one stored row. A retrieve runs in a fixed order: check the UID,
// move the files, read the waveform, find or add the patient, begin a recording, fill it, commit
// it. Nothing here spans these steps as one transaction, so a failure once the recording has begun
// is rolled back by hand.
void Fail(const std::string& text)
{
    mv::AppLog(1, text);
    ui::AfxMessageBox(text);
}

std::string OwnAE()
{
    CEcgAppState* app = GetAppState();
    return app ? app->m_strAESCU : std::string();
}

} // namespace

int LoadWorklist()
{
    CEcgAppState* app = GetAppState();
    if (!app)
        return 1;
    const int port = PortNumber(app->m_strWorklistServerPort);
    // The port setting is text, and the number it parses to is written back, so the state then
    // holds the port really used: "104 " becomes "104", and text without leading digits becomes
    // "0".
    app->m_strWorklistServerPort = std::to_string(port);
    CFindSCU find;
    return find.GetWorklist(app->m_strWorklistServer, port, app->m_strWLAESCP, app->m_strAESCU);
}

int QueryPacs(const std::string& patientIdFilter)
{
    CEcgAppState* app = GetAppState();
    if (!app)
        return 1;
    const int port = PortNumber(app->m_strPacsServerPort);
    app->m_strPacsServerPort = std::to_string(port);
    CFindSCU find;
    // The called title here is m_strAESCP, while the worklist uses m_strWLAESCP; our own title is
    // the same for both. The filter is passed on unchanged.
    return find.GetPacsEcgList(app->m_strPacsServer, port, app->m_strAESCP, app->m_strAESCU, patientIdFilter);
}

// Works on the database alone, without network traffic. patientId is assigned only once
// FileWorklistPatient has returned, so the caller's value stays as it was whenever the answer is
// false.
bool PickWorklistEntry(int wlid, int& patientId)
{
    try
    {
        const fs::path db = RepositoryFiles::DatabaseFile();
        const std::optional<repository::WorklistEntry> row = repository::GetWorklistEntry(db, wlid);
        // A missing row is an ordinary outcome and not an exception: it can vanish between the
        // display of the list and the pick.
        if (!row)
        {
            Fail("The worklist entry is no longer in the worklist.");
            return false;
        }
        const repository::PersonName person = repository::SplitPersonName(row->pname);
        std::string name = person.patient;
        // Characters that Windows forbids in file names become blanks one for one, so the length
        // stays: "A/B:C" turns into "A B C".
        for (char& c : name)
            if (std::string("<>:\"/\\|?*").find(c) != std::string::npos)
                c = ' ';
        const std::string accession = ExportedAccessionNumber(row->accession);
        patientId =
            repository::FileWorklistPatient(db, row->dcmpid, person.owner, name, row->ofirstname, accession);
        return true;
    }
    catch (const DbException& e)
    {
        Fail(std::string("Error reading from database !\n") + e.what());
        return false;
    }
}

// Both output numbers are written only after the commit, so a caller must not read them when the
// answer is false.
bool RetrievePacsStudy(int rqid, int& patientId, int64_t& ecgId)
{
    CEcgAppState* app = GetAppState();
    if (!app)
        return false;
    std::string uid, owner;
    try
    {
        const std::optional<repository::PacsEntry> row =
            repository::GetPacsEntry(RepositoryFiles::DatabaseFile(), rqid);
        if (!row)
        {
            Fail("The study is no longer in the PACS list.");
            return false;
        }
        uid = row->studyInstanceUid;
        // Only the owner part is kept from the list row; it becomes olastname if a new patient has
        // to be added. The patient part is taken later from the received object itself.
        owner = repository::SplitPersonName(row->pname).owner;
    }
    catch (const DbException& e)
    {
        Fail(std::string("Error reading from database !\n") + e.what());
        return false;
    }
    // The UID names a folder: anything but a valid UID is refused before it reaches a path.
    if (!IsValidUid(uid))
    {
        Fail("Failed to retrieve file from PACS\nThe study has no valid Study Instance UID: \"" + uid + "\"");
        return false;
    }
    const fs::path repository = RepositoryFiles::RepositoryPath();
    const fs::path folder = repository / uid;
    std::error_code ec;
    // A folder that already exists is no error for this call, so a study can be retrieved again
    // into the same place.
    fs::create_directories(folder, ec);
    const int port = PortNumber(app->m_strPacsServerPort);
    const int localPort = PortNumber(app->m_strLocalMoveScuPort);
    MoveOutcome outcome;
    // True means failure here, the reverse of the functions around it. A negative local port is
    // raised to 0 first, because the cast to unsigned would turn -1 into 4294967295.
    if (PandrelMoveSCU("", app->m_strPacsServer, unsigned(port), app->m_strAESCP, app->m_strAESCU,
                       unsigned(localPort < 0 ? 0 : localPort), folder.string(), uid, outcome))
    {
        Fail("Failed to retrieve file from PACS\n" + outcome.error);
        return false;
    }
    // A move can end without an error and still deliver nothing, so the list is checked before
    // back() is called, which is undefined on an empty vector.
    if (outcome.received.empty())
    {
        Fail("No file received from PACS");
        return false;
    }
    // One recording is made per retrieve, from the last file received, even when the study brought
    // several.
    const std::string source = outcome.received.back();
    DcmFileFormat dcm;
    if (const OFCondition loaded = LoadDicomFile(dcm, source); loaded.bad())
    {
        mv::AppLog(1, "Cannot load the retrieved file " + source + ": " + loaded.text());
        Fail("Error loading DICOM file");
        return false;
    }
    EcgWaveForm waveform;
    if (const OFCondition read = ReadWaveform(waveform, dcm.getDataset()); read.bad())
    {
        mv::AppLog(1, "Cannot read the waveform of the retrieved file " + source + ": " + read.text());
        Fail("Error initializing waveform");
        return false;
    }
    OFString studyDate, studyTime, responsible, sex, patientName, dicomPatientId, birthDate, accessionNumber;
    waveform.getStudyDate(studyDate);
    waveform.getStudyTime(studyTime);
    waveform.getResponsiblePerson(responsible);
    waveform.getPatientSex(sex);
    waveform.getPatientName(patientName);
    waveform.getPatientID(dicomPatientId);
    waveform.getPatientBirthDate(birthDate);
    waveform.getAccessionNumber(accessionNumber);
    const mv::DateTime recorded = StudyDateTime(studyDate.c_str(), studyTime.c_str());
    const mv::DateTime born = StudyDateTime(birthDate.c_str(), "");
    const std::string namePart = repository::SplitPersonName(patientName.c_str()).patient;
    const std::string accession = ExportedAccessionNumber(accessionNumber.c_str());

    // The patient of the object's Patient ID, made when there is none (and removed again when the
    // recording is not made).
    const fs::path db = RepositoryFiles::DatabaseFile();
    int pid = -1;
    bool newPatient = false;
    // The object's name serves for a new patient; for a known one the name stored in the database
    // replaces it below, so the recording follows the repository's spelling.
    std::string storedName = namePart;
    try
    {
        pid = repository::PatientByDicomId(db, dicomPatientId.c_str());
        // Numbers below 1 stand for "no such patient".
        if (pid < 1)
        {
            repository::DicomPatient p;
            p.pname = namePart;
            p.olastname = owner;
            p.ofirstname = DcmFindSCUPandrelCallback::AfterCaret(responsible.c_str());
            p.pgender = sex.c_str();
            p.ascno = accession;
            p.dcmpid = dicomPatientId.c_str();
            // Only the day of birth counts, so the time fields are set to 0 whatever StudyDateTime
            // gave for the empty time.
            p.pbirthdate = mv::DateTime{born.year, born.month, born.day, 0, 0, 0}.Iso();
            pid = repository::AddDicomPatient(db, p);
            // Set after the add has returned, so the flag stands only for a patient that this call
            // really created.
            newPatient = true;
        }
        if (const auto stored = repository::GetPatient(db, pid))
            storedName = stored->pname;
    }
    catch (const DbException& e)
    {
        Fail(std::string("Error reading from database !\n") + e.what());
        return false;
    }
    // Captures by reference and so sees the current pid and newPatient. A patient who was there
    // before is left alone. A failed delete is logged and not thrown on, so the caller can still
    // report the failure that led here.
    auto undo = [&]
    {
        if (!newPatient)
            return;
        try
        {
            repository::DeletePatient(db, pid);
        }
        catch (const DbException& e)
        {
            mv::AppLog(0, std::string("Retrieve: the patient made for a study not kept stays: ") + e.what());
        }
    };

    repository::NewRecording recording;
    if (!recording.Begin(pid, storedName, recorded, accession))
    {
        undo();
        // This Fail is the recording's member that gives the kind of failure, not the function
        // above that shows a message.
        switch (recording.Fail())
        {
        case repository::NewRecording::Failure::Database:
            Fail("Error reading from database !\n" + recording.Reason());
            break;
        case repository::NewRecording::Failure::NameTaken:
        case repository::NewRecording::Failure::SourceItself:
            Fail("Conversion error for file \nA recording of that name is already in the repository.");
            break;
        default:
            Fail("Conversion error for file \n" + recording.Reason());
            break;
        }
        return false;
    }
    const std::string target = recording.Path();
    {
        // The block ends the life of the Fclass object before Commit is called, so the commit does
        // not run while this object still holds the recording.
        Fclass file;
        if (file.Create(target) != 1)
        {
            // The recording is dropped before its patient, since it was begun under that patient's
            // number; keep this order on the other failure paths too.
            recording.Abandon();
            undo();
            return false;
        }
        file.GetRecordingInfo().ecgMode = 3;
        std::string reason;
        if (!ConvertToRecording(waveform, file, reason))
        {
            // Closed by hand because the destructor would run only at the return, after Abandon.
            file.Close();
            recording.Abandon();
            undo();
            Fail(ConversionErrorText(source, reason));
            return false;
        }
    }
    const int64_t newEcg = recording.EcgId();
    if (!recording.Commit())
    {
        recording.Abandon();
        undo();
        Fail("Error reading from database !\nthe size of the new recording cannot be stored");
        return false;
    }
    patientId = pid;
    ecgId = newEcg;
    mv::AppLog(3, "Retrieved study " + uid + " as " + target);
    return true;
}

} // namespace dicom
