// Worklist pick and PACS retrieve.
#include "dicom/PacsRoads.h"

#include "dcmwave/libsrc/wvfwave.h"
#include "dicom/DicomFile.h"
#include "dicom/EcgDicomCommands.h"
#include "dicom/FindScu.h"
#include "dicom/MoveScu.h"
#include "dicom/NetCommon.h"
#include "dicom/WvfExportPluginPandrel.h"
#include "platform/AtomicFile.h"
#include "platform/Dao.h"
#include "platform/LogFile.h"
#include "platform/ui/MessageBox.h"
#include "recording/Fclass.h"
#include "repodata/RepositoryFiles.h"
#include "repodata/RepositoryStore.h"
#include "view/EcgAppState.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using mv::dao::Database;
using mv::dao::DbException;

namespace dicom
{

namespace
{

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
    return find.GetPacsEcgList(app->m_strPacsServer, port, app->m_strAESCP, app->m_strAESCU, patientIdFilter);
}

void SplitPersonName(const std::string& pname, std::string& owner, std::string& patient)
{
    owner.clear();
    patient = pname;
    const size_t caret = pname.find('^');
    if (caret == std::string::npos)
        return;
    owner = pname.substr(0, caret);
    if (caret + 1 < pname.size())
        patient = pname.substr(caret + 1);
}

bool PickWorklistEntry(int wlid, int& patientId)
{
    try
    {
        Database db = Database::Open(RepositoryFiles::DatabaseFile());
        auto row = db.Query("SELECT dcmpid, pname, ofirstname, accession FROM Worklist WHERE wlid = ?",
                            {int64_t(wlid)});
        if (row.IsEOF())
        {
            Fail("The worklist entry is no longer in the worklist.");
            return false;
        }
        const std::string dcmpid = row.GetString("dcmpid");
        std::string owner, name;
        SplitPersonName(row.GetString("pname"), owner, name);
        for (char& c : name)
            if (std::string("<>:\"/\\|?*").find(c) != std::string::npos)
                c = ' ';
        const std::string firstName = row.GetString("ofirstname");
        const std::string accession = ExportedAccessionNumber(row.GetString("accession"));

        mv::dao::Transaction t(db);
        int pid = -1;
        if (!dcmpid.empty())
            pid = repository::PatientByDicomId(db, dcmpid);
        else
        {
            auto found = db.Query(
                "SELECT count(*) AS cnt, max(Patient_ID) AS PID FROM Patient WHERE olastname = ? AND "
                "pname = ? AND (dcmpid IS NULL OR dcmpid = '')",
                {owner, name});
            if (found.GetInt("cnt") > 0)
                pid = int(found.GetInt("PID"));
        }
        if (pid < 1)
            pid = int(db.Insert(
                "INSERT INTO Patient (pname, ofirstname, olastname, dcmpid, ascno) VALUES (?, ?, ?, ?, ?)",
                {name, firstName, owner, dcmpid, accession}));
        else
            db.Execute("UPDATE Patient SET ascno = ? WHERE Patient_ID = ?", {accession, int64_t(pid)});
        t.Commit();
        patientId = pid;
        return true;
    }
    catch (const DbException& e)
    {
        Fail(std::string("Error reading from database !\n") + e.what());
        return false;
    }
}

bool RetrievePacsStudy(int rqid, int& patientId, int64_t& ecgId)
{
    CEcgAppState* app = GetAppState();
    if (!app)
        return false;
    std::string uid, owner, listName;
    try
    {
        Database db = Database::Open(RepositoryFiles::DatabaseFile());
        auto row = db.Query("SELECT StudyInstanceUID, pname FROM RQFindList WHERE rqid = ?", {int64_t(rqid)});
        if (row.IsEOF())
        {
            Fail("The study is no longer in the PACS list.");
            return false;
        }
        uid = row.GetString("StudyInstanceUID");
        SplitPersonName(row.GetString("pname"), owner, listName);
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
    fs::create_directories(folder, ec);
    const int port = PortNumber(app->m_strPacsServerPort);
    const int localPort = PortNumber(app->m_strLocalMoveScuPort);
    MoveOutcome outcome;
    if (PandrelMoveSCU("", app->m_strPacsServer, unsigned(port), app->m_strAESCP, app->m_strAESCU,
                       unsigned(localPort < 0 ? 0 : localPort), folder.string(), uid, outcome))
    {
        Fail("Failed to retrieve file from PACS\n" + outcome.error);
        return false;
    }
    if (outcome.received.empty())
    {
        Fail("No file received from PACS");
        return false;
    }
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
    std::string ownerPart, namePart;
    SplitPersonName(patientName.c_str(), ownerPart, namePart);
    const std::string accession = ExportedAccessionNumber(accessionNumber.c_str());

    // The recording is converted into a temporary file first; rows and the named file appear together.
    mv::SiblingTempFile temp;
    std::string error;
    const fs::path placeholder = repository / "retrieve.ecg";
    if (!temp.Create(placeholder, error))
    {
        Fail("Conversion error for file \n" + error);
        return false;
    }
    {
        Fclass file;
        if (file.Create(temp.Path()) != 1)
            return false;
        file.GetRecordingInfo().ecgMode = 3;
        std::string reason;
        if (!ConvertToRecording(waveform, file, reason))
        {
            file.Close();
            Fail(ConversionErrorText(source, reason));
            return false;
        }
    }
    const auto size = fs::file_size(temp.Path(), ec);
    try
    {
        Database db = Database::Open(RepositoryFiles::DatabaseFile());
        mv::dao::Transaction t(db);
        const int64_t newEcg = db.Insert("INSERT INTO Ecg (patient_ID) VALUES (NULL)");
        int pid = repository::PatientByDicomId(db, dicomPatientId.c_str());
        if (pid < 1)
            pid = int(db.Insert(
                "INSERT INTO Patient (pname, olastname, ofirstname, pgender, ascno, dcmpid, pbirthdate) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                {namePart, owner, DcmFindSCUPandrelCallback::AfterCaret(responsible.c_str()),
                 std::string(sex.c_str()), accession, std::string(dicomPatientId.c_str()),
                 mv::DateTime{born.year, born.month, born.day, 0, 0, 0}.Iso()}));
        auto stored = db.Query("SELECT pname FROM Patient WHERE Patient_ID = ?", {int64_t(pid)});
        const std::string storedName = stored.IsEOF() ? namePart : stored.GetString("pname");
        db.Execute("UPDATE Ecg SET Patient_ID = ?, ecg_date = ?, ascno = ?, ecg_size = ? WHERE ecg_ID = ?",
                   {int64_t(pid), recorded.Iso(), accession, int64_t(ec ? 0 : size), newEcg});
        const fs::path target = RepositoryFiles::RecordingPath(storedName, pid, newEcg, recorded);
        if (fs::exists(target, ec))
        {
            Fail("Conversion error for file \nA recording of that name is already in the repository.");
            return false;
        }
        // Checked above for the message; the placing itself never replaces a file that came meanwhile.
        if (!temp.CommitAs(target, error, mv::UsualFileMode(), mv::Placing::NeverReplace))
        {
            Fail("Conversion error for file \n" + error);
            return false;
        }
        try
        {
            t.Commit();
        }
        catch (const DbException&)
        {
            fs::remove(target, ec);
            throw;
        }
        patientId = pid;
        ecgId = newEcg;
        mv::AppLog(3, "Retrieved study " + uid + " as " + target.string());
        return true;
    }
    catch (const DbException& e)
    {
        Fail(std::string("Error reading from database !\n") + e.what());
        return false;
    }
}

} // namespace dicom
