// Open & Manage ECG: the four lists, their enable rules, the pick of a recording and Delete.
#include "repository/DlgOpen.h"

#include "platform/DbException.h"
#include "platform/LogFile.h"
#include "platform/ui/MessageBox.h"
#include "recording/Fclass.h"
#include "recording/FileLock.h"
#include "repodata/RepositoryDatabase.h"
#include "repodata/RepositoryFiles.h"
#include "repodata/RepositoryStore.h"
#include "res/Resource.h"
#include "view/EcgAppState.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using mv::dao::DbException;

namespace
{

// Fills one list control from four sources and acts on the row picked in it. OnInitDialog is both
// the first set-up and the refill: a mode change, a network query, a filter edit and a completed
// delete end in it, and it chooses the rows by m_nViewMode. A row's item data is an index into
// m_recordings for recordings and a database id for query rows; OnOK and DeleteRecording identify
// their row through it. Worklist and PACS requests go through g_network, which is null until
// SetOpenDialogNetwork registers an object.
COpenDialogNetwork* g_network = nullptr;

constexpr const char* kNoNetwork = "The DICOM network services are not available in this version.";

// The format must take exactly one long long; "%05lld" with 42 gives 00042.
std::string Number(const char* format, long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// True when the recording's file lies directly in the repository folder.
bool InsideRepository(const fs::path& file)
{
    const std::string name = file.filename().string();
    if (name.empty() || name == "." || name == "..")
        return false;
    // Appending "" gives both folders a trailing separator, so /data/repo and /data/repo/ compare
    // equal. A file in a subfolder does not match. The comparison works on the text of the paths
    // alone and does not resolve symbolic links.
    return (file.parent_path().lexically_normal() / "") ==
           (fs::path(RepositoryFiles::RepositoryPath()).lexically_normal() / "");
}

} // namespace

void SetOpenDialogNetwork(COpenDialogNetwork* network)
{
    // The pointer is shared by all dialogs and not owned here: the registered object must outlive
    // its use, or be replaced by nullptr first.
    g_network = network;
}

CDlgOpen::CDlgOpen(const ui::DialogResource& resource) : ui::CDialog(resource)
{
    // The handlers below capture this, so they act on the dialog object itself and not on one
    // particular window of it.
    m_list.Attach(*this, res::IDC_ECG_LIST);
    OnChange(res::IDC_ECG_LIST, [this] { OnItemChangedList(); });
    OnDoubleClick(res::IDC_ECG_LIST, [this](int) { OnOK(); });
    OnCommand(res::IDC_DELETE, [this] { OnDelete(); });
    OnCommand(res::IDC_SHOW_ACTIVE_PATIENT, [this] { OnShowMode(kActivePatient); });
    OnCommand(res::IDC_SHOW_ALL_PATIENTS, [this] { OnShowMode(kAllPatients); });
    OnCommand(res::IDC_SHOW_WORKLIST, [this] { OnShowMode(kWorklist); });
    OnCommand(res::IDC_SHOW_PACS_LIST, [this] { OnShowMode(kPacsList); });
    OnCommand(res::IDC_LOAD_WORKLIST, [this] { OnLoadWorklist(); });
    OnCommand(res::IDC_QUERY_PACS, [this] { OnQueryPacs(); });
    OnChange(res::IDC_PATIENT_ID_FILTER, [this] { OnChangePatientId(); });
}

// Also called directly to refill the list, so it must work on a window that is already set up. It
// reads the mode, adjusts the columns, loads the rows and resets the buttons. The selection is
// lost with the old rows, and OK stays disabled until a row is chosen again.
bool CDlgOpen::OnInitDialog()
{
    CheckRadioButton(res::IDC_SHOW_ALL_PATIENTS, res::IDC_SHOW_PACS_LIST,
                     m_nViewMode == kAllPatients ? res::IDC_SHOW_ALL_PATIENTS
                     : m_nViewMode == kWorklist  ? res::IDC_SHOW_WORKLIST
                     : m_nViewMode == kPacsList  ? res::IDC_SHOW_PACS_LIST
                                                 : res::IDC_SHOW_ACTIVE_PATIENT);
    EnableDlgItem(res::IDC_LOAD_WORKLIST, true);
    EnableDlgItem(res::IDC_QUERY_PACS, true);
    // A new window of the same dialog object starts without columns.
    if (m_bHeadingsSet && ListColumnCount(res::IDC_ECG_LIST) == 0)
    {
        m_list.Reset();
        m_bHeadingsSet = false;
    }
    // A refill keeps the columns and removes just the rows; headings are set once per window.
    if (m_bHeadingsSet)
        m_list.DeleteAllItems();
    else
        m_list.SetHeadings(kHeadings);

    static const char* const kTitles[4][5] = {
        {"ECG#", "Patient#", "Recording Date - Time", "Size", ""},
        {"ECG#", "Patient#", "Recording Date - Time", "Size", ""},
        {"Study Date", "Study Description", "Owner Firstname", "Owner Lastname", ""},
        {"Study Date", "Owner Firstname", "Owner Lastname", "Study UUID", ""},
    };
    // An unknown mode is shown as the active patient's list, which also keeps the index into
    // kTitles in range.
    const int mode = m_nViewMode >= 0 && m_nViewMode <= 3 ? m_nViewMode : 0;
    // Columns 0 and 2, the patient id and the patient name, mean the same in all four modes and
    // keep their headings. Entry i of a kTitles row belongs to column retitled[i], so its fourth
    // title goes to column 5.
    const int retitled[5] = {1, 3, 4, 5, 6};
    for (int i = 0; i < 5; ++i)
        m_list.SetColumnTitle(retitled[i], kTitles[mode][i]);

    const fs::path db = RepositoryFiles::DatabaseFile();
    const bool german = GetAppState() && GetAppState()->m_nLanguage == 1;
    int rows = 0;
    // Cleared before the database is read, so a failed load leaves no old rows behind. Pointers
    // returned by SelectedRecording end here.
    m_recordings.clear();
    try
    {
        if (mode == kActivePatient || mode == kAllPatients)
        {
            if (mode == kActivePatient)
            {
                // The id filter applies to the list of all patients; the other modes drop it when
                // they are filled.
                m_strPatientIdFilter.clear();
                m_recordings = repository::ListPatientRecordings(db, m_nPatientId);
            }
            else
                m_recordings = repository::ListAllRecordings(db, m_strPatientIdFilter);
            for (size_t i = 0; i < m_recordings.size(); ++i)
            {
                const repository::RecordingRow& r = m_recordings[i];
                const int item = m_list.AddItem(
                    {r.dcmpid, Number("%05lld", r.ecgId), r.pname, Number("%04lld", r.patientId),
                     r.date ? repository::RecordingDateText(*r.date, german) : std::string(),
                     repository::SizeText(r.size), ""});
                // The index into m_recordings stays with the row when the list is sorted, while
                // the row's position does not.
                if (item >= 0)
                    m_list.SetItemData(item, uint32_t(i));
                ++rows;
            }
        }
        else
        {
            m_strPatientIdFilter.clear();
            std::vector<repository::QueryRow> list =
                mode == kWorklist ? repository::ListWorklist(db) : repository::ListPacsList(db);
            for (const repository::QueryRow& r : list)
            {
                // The stored name holds patient and owner together; the two parts go to separate
                // columns.
                repository::PersonName n = repository::SplitPersonName(r.pname);
                const int item =
                    mode == kWorklist
                        ? m_list.AddItem({r.dcmpid, r.ascno, n.patient, r.oremark, r.ofirstname, n.owner, ""})
                        : m_list.AddItem(
                              {r.dcmpid, r.ascno, n.patient, r.ofirstname, n.owner, r.studyInstanceUid, ""});
                // The pick reads its row by this number, whatever the list's sort order.
                if (item >= 0)
                    m_list.SetItemData(item, uint32_t(r.id));
                ++rows;
            }
            if (mode == kPacsList && mv::AppLogLevel() > 2)
                mv::AppLog(0, "Number of Items in Pacs List: " + std::to_string(rows));
        }
    }
    catch (const DbException& e)
    {
        // A database that cannot be opened leaves the list empty without a word; a failing statement
        // of the recording lists is reported.
        if ((mode == kActivePatient || mode == kAllPatients) && repository::CanOpenDatabase(db))
            ui::AfxMessageBox(e.what(), ui::MB_OK | ui::MB_ICONERROR);
    }
    // For the worklist and the PACS list Delete clears the whole list and needs no selection. For
    // recordings it stays disabled until OnItemChangedList runs.
    EnableDlgItem(res::IDC_DELETE, mode == kWorklist || mode == kPacsList);
    m_bHeadingsSet = true;
    EnableDlgItem(ui::IDOK, false);
    return true;
}

void CDlgOpen::OnItemChangedList()
{
    EnableDlgItem(res::IDC_DELETE, true);
    EnableDlgItem(ui::IDOK, true);
}

std::vector<std::string> CDlgOpen::SelectedRow() const
{
    // An empty result means that no row is selected; otherwise there is one text per column.
    std::vector<std::string> row;
    int sel = m_list.GetFirstSelected();
    if (sel < 0)
        return row;
    for (int c = 0; c < m_list.GetColumnCount(); ++c)
        row.push_back(m_list.GetItemText(sel, c));
    return row;
}

const repository::RecordingRow* CDlgOpen::SelectedRecording() const
{
    if (m_nViewMode != kActivePatient && m_nViewMode != kAllPatients)
        return nullptr;
    const int sel = m_list.GetFirstSelected();
    if (sel < 0)
        return nullptr;
    // The bounds check turns item data that fits no loaded recording into nullptr. The pointer
    // refers to an element of m_recordings and is valid until the next fill.
    const size_t index = m_list.GetItemData(sel);
    return index < m_recordings.size() ? &m_recordings[index] : nullptr;
}

void CDlgOpen::OnOK()
{
    std::vector<std::string> row = SelectedRow();
    // A selected row has the 7 columns of kHeadings. Without a selection the dialog still ends
    // with IDOK, and patient and ECG number stay as they were. Past this point GetFirstSelected
    // has a row to give.
    if (row.size() < 7)
    {
        EndDialog(ui::IDOK);
        return;
    }
    switch (m_nViewMode)
    {
    case kWorklist:
        if (!g_network)
        {
            ui::AfxMessageBox(kNoNetwork, ui::MB_OK);
            return;
        }
        // The network object gets the row's database id and may change the patient; on false the
        // dialog stays open for another pick.
        if (!g_network->PickWorklist(int(m_list.GetItemData(m_list.GetFirstSelected())), m_nPatientId))
            return;
        break;
    case kPacsList:
        if (!g_network)
        {
            ui::AfxMessageBox(kNoNetwork, ui::MB_OK);
            return;
        }
        // Patient and ECG number are both passed by reference, as a retrieved study becomes a
        // recording with its own number.
        if (!g_network->RetrieveStudy(int(m_list.GetItemData(m_list.GetFirstSelected())), m_nPatientId,
                                      m_nEcgId))
            return;
        break;
    default:
        // Both numbers come from the same record, so the patient always fits the ECG, also when
        // the list shows all patients.
        if (const repository::RecordingRow* r = SelectedRecording())
        {
            m_nEcgId = r->ecgId;
            m_nPatientId = r->patientId;
        }
        break;
    }
    EndDialog(ui::IDOK);
}

void CDlgOpen::OnShowMode(int mode)
{
    // The mode must be set before the refill, which reads it to choose titles, rows and buttons.
    m_nViewMode = mode;
    OnInitDialog();
}

void CDlgOpen::OnLoadWorklist()
{
    if (!g_network)
    {
        ui::AfxMessageBox(kNoNetwork, ui::MB_OK);
        return;
    }
    g_network->LoadWorklist();
    // The list is reloaded from the database whatever the query's outcome, since LoadWorklist
    // returns none. The mode is left alone, so the new rows show when the worklist is the current
    // list.
    OnInitDialog();
}

void CDlgOpen::OnQueryPacs()
{
    // Read from the control before the refill below, which clears the member in each mode except
    // all patients.
    m_strPatientIdFilter = GetDlgItemText(res::IDC_PATIENT_ID_FILTER);
    if (!g_network)
    {
        ui::AfxMessageBox(kNoNetwork, ui::MB_OK);
        return;
    }
    g_network->QueryPacs(m_strPatientIdFilter);
    OnInitDialog();
}

void CDlgOpen::OnChangePatientId()
{
    m_strPatientIdFilter = GetDlgItemText(res::IDC_PATIENT_ID_FILTER);
    // Each change of the field runs the query again; outside the list of all patients the refill
    // discards the text just read.
    OnInitDialog();
}

int64_t CDlgOpen::GetEcg(int64_t ecgId)
{
    // Both results are reset first, so after a return of -1 they hold a default date and a size of
    // -1 instead of the values of an earlier row.
    m_ecgDate = mv::DateTime{};
    m_nEcgSize = -1;
    const fs::path db = RepositoryFiles::DatabaseFile();
    if (!repository::CanOpenDatabase(db))
    {
        mv::AppLog(0, "Failed to open database: GetEcg");
        return -1;
    }
    try
    {
        std::optional<repository::EcgRow> row = repository::GetEcg(db, ecgId);
        if (!row)
        {
            mv::AppLog(0, "Failed to execute: SELECT * FROM Ecg where ecg_ID : GetEcg");
            return -1;
        }
        m_ecgDate = row->date;
        m_nEcgSize = int(row->size);
        return ecgId;
    }
    catch (const DbException&)
    {
        mv::AppLog(0, "Failed to open database: GetEcg");
        return -1;
    }
}

// The same button has two meanings: it empties a query list as a whole, but removes a single
// recording.
void CDlgOpen::OnDelete()
{
    if (m_nViewMode == kWorklist || m_nViewMode == kPacsList)
        ClearQueryList();
    else
        DeleteRecording();
}

void CDlgOpen::ClearQueryList()
{
    const bool worklist = m_nViewMode == kWorklist;
    if (ui::MessageBox(worklist ? "Delete Worklist?" : "Delete PACS Find List?", "Delete", ui::MB_OKCANCEL) !=
        ui::IDOK)
        return;
    const fs::path db = RepositoryFiles::DatabaseFile();
    // Without a usable database the command ends silently and the list stays as shown.
    if (!repository::CanOpenDatabase(db))
        return;
    try
    {
        if (worklist)
            repository::ClearWorklist(db);
        else
            repository::ClearPacsList(db);
    }
    catch (const DbException& e)
    {
        ui::AfxMessageBox(e.what(), ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    OnInitDialog();
}

// Removes the file and then its database row, with the tests that may refuse placed before the
// first change. Each refusal after the path check reports its reason through refuse, which also
// refills the list, and leaves both file and row in place.
void CDlgOpen::DeleteRecording()
{
    if (ui::MessageBox("Delete ECG file?", "Delete", ui::MB_OKCANCEL) != ui::IDOK)
        return;
    int64_t ecgId = 0;
    int patientId = 0;
    std::string name;
    m_ecgDate = mv::DateTime{};
    const repository::RecordingRow* r = SelectedRecording();
    if (r)
    {
        ecgId = r->ecgId;
        // Loads m_ecgDate from the row, which RecordingPath needs below to build the file's path.
        GetEcg(ecgId);
        name = r->pname;
        patientId = r->patientId;
    }
    const fs::path db = RepositoryFiles::DatabaseFile();
    // Tested before the file is touched, because without the database the row could not be deleted
    // after it.
    if (!repository::CanOpenDatabase(db))
        return;

    // The file goes first: a row without its file is harmless, a file without its row is lost to
    // the program.
    const fs::path file = RepositoryFiles::RecordingPath(name, patientId, ecgId, m_ecgDate);
    // The path is built from stored values, so it is checked to lie directly in the repository
    // folder before anything is removed.
    if (!InsideRepository(file))
    {
        ui::MessageBox("The ECG file lies outside the repository folder and is not deleted: " + file.string(),
                       "Warning", ui::MB_OK);
        return;
    }
    auto refuse = [&](const std::string& why)
    {
        ui::MessageBox("The ECG file cannot be deleted (" + why +
                           "), so the recording is kept: " + file.string(),
                       "Warning", ui::MB_OK);
        // The refill ends the use of r, whose record is released with the old rows; callers of
        // refuse must return at once.
        OnInitDialog();
    };
    struct stat st
    {
    };
    // lstat describes a symbolic link itself, as unlink removes the link and not its target. A
    // missing file is no error here and leads on to deleting the row. The write bits need a test
    // of their own below, since unlink depends on the rights of the folder and not on those of the
    // file.
    const bool present = ::lstat(file.c_str(), &st) == 0;
    if (!present && errno != ENOENT)
        return refuse(std::strerror(errno));
    // A read-only recording is protected, as the user meant it to be.
    if (present && S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return refuse(std::strerror(EACCES));
    // A running recording, of this program or another, holds its file's lock until the file is finished.
    mv::CFileLock lock;
    // Only Busy refuses; another outcome of TryLock lets the deletion go on. A lock gained here is
    // held across the unlink and released after it.
    if (present && S_ISREG(st.st_mode) && lock.TryLock(file) == mv::CFileLock::Result::Busy)
        return refuse("a running recording still writes it");
    bool removed = false;
    if (present)
    {
        if (::unlink(file.c_str()) == 0)
            removed = true;
        else if (errno != ENOENT)
            return refuse(std::strerror(errno));
    }
    lock.Release();
    // The shown recording closes only now that its file is gone (an open file may be removed here).
    if (r && m_nEcgId == ecgId)
    {
        // The file object is optional. Setting m_nEcgId to -1 afterwards keeps the dialog from
        // naming a recording that is gone.
        if (m_pEcgFile)
            m_pEcgFile->Close();
        m_nEcgId = -1;
    }
    // A missing file is reported, but its row is still deleted, which clears entries whose file
    // was removed elsewhere.
    if (!removed)
        ui::MessageBox("File not found?", "Warning", ui::MB_OK);
    try
    {
        // If this fails, what remains is a row without a file, and a later Delete on it comes
        // through the missing file path above.
        repository::DeleteEcgRow(db, ecgId);
    }
    catch (const DbException& e)
    {
        ui::AfxMessageBox(e.what(), ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    OnInitDialog();
}
