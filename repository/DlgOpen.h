// Open & Manage ECG: the active patient's recordings, all recordings by patient id, the worklist and
// the PACS list; open, pick or delete.
#pragma once

#include "platform/DateTime.h"
#include "platform/ui/Dialog.h"
#include "repodata/RepositoryStore.h"
#include "repository/SortListCtrl.h"

#include <cstdint>
#include <string>
#include <vector>

class Fclass;

// What the dialog needs of the DICOM network services. The program registers them once they exist;
// until then the worklist and PACS buttons and picks say so and change nothing.
class COpenDialogNetwork
{
public:
    virtual ~COpenDialogNetwork() = default;
    // The modality worklist query; on success the rows of table Worklist are replaced.
    virtual void LoadWorklist() = 0;
    // The PACS study query for a patient id prefix (empty: all); on success RQFindList is replaced.
    virtual void QueryPacs(const std::string& patientId) = 0;
    // A confirmed worklist row, by its wlid: sets the patient; false keeps the dialog open.
    virtual bool PickWorklist(int wlid, int& patientId) = 0;
    // A confirmed PACS row, by its rqid: retrieves and converts the study, sets patient and ECG; false
    // keeps the dialog open.
    virtual bool RetrieveStudy(int rqid, int& patientId, int64_t& ecgId) = 0;
};

// nullptr: no network services (the default).
void SetOpenDialogNetwork(COpenDialogNetwork* network);

class CDlgOpen : public ui::CDialog
{
public:
    enum ViewMode
    {
        kActivePatient = 0,
        kAllPatients = 1,
        kWorklist = 2,
        kPacsList = 3,
    };

    explicit CDlgOpen(const ui::DialogResource& resource);

    bool OnInitDialog() override;
    void OnOK() override;

    void OnItemChangedList();
    void OnDelete();
    void OnShowMode(int mode);
    void OnLoadWorklist();
    void OnQueryPacs();
    void OnChangePatientId();
    // Date and size of one Ecg row into m_ecgDate and m_nEcgSize; the ECG number, or -1.
    int64_t GetEcg(int64_t ecgId);

    CSortListCtrl m_list;
    int m_nViewMode = kActivePatient;
    int m_nPatientId = 0;
    int64_t m_nEcgId = 0;
    Fclass* m_pEcgFile = nullptr;
    std::string m_strPatientIdFilter;
    bool m_bHeadingsSet = false;
    mv::DateTime m_ecgDate;
    int m_nEcgSize = 0;

    static constexpr const char* kHeadings =
        "Patient Id#,80;ECG#,130;Patient Name,140;Patient#,100;Recording Date - Time,150;Size,100; , 90";

private:
    std::vector<std::string> SelectedRow() const;
    // The recording of the selected row, by the row's own item data (its texts may be cut, sorted or
    // alike for two rows); nullptr when no recording row is selected.
    const repository::RecordingRow* SelectedRecording() const;
    void DeleteRecording();
    void ClearQueryList();

    // The rows of the last fill of a recording list; a row's item data is its index here.
    std::vector<repository::RecordingRow> m_recordings;
};
