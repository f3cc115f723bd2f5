// The Open & Manage ECG dialog's network roads and the network clients' busy display.
#include "app/DicomNetwork.h"

#include "dicom/NetCommon.h"
#include "dicom/PacsRoads.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Progress.h"
#include "repository/DlgOpen.h"

namespace
{

// Each road reports its own failures; the dialog refills or ends after it.
class CPacsRoads : public COpenDialogNetwork
{
public:
    void LoadWorklist() override
    {
        ui::CWaitCursor wait;
        dicom::LoadWorklist();
    }
    void QueryPacs(const std::string& patientId) override
    {
        ui::CWaitCursor wait;
        dicom::QueryPacs(patientId);
    }
    bool PickWorklist(int wlid, int& patientId) override
    {
        ui::CWaitCursor wait;
        return dicom::PickWorklistEntry(wlid, patientId);
    }
    bool RetrieveStudy(int rqid, int& patientId, int64_t& ecgId) override
    {
        ui::CWaitCursor wait;
        return dicom::RetrievePacsStudy(rqid, patientId, ecgId);
    }
};

// The wait cursor for the whole service, the progress window of the outermost one.
class CNetBusyDisplay : public dicom::NetProgress
{
public:
    void Begin(const std::string& title, bool canCancel) override
    {
        if (m_depth++ > 0)
            return;
        ui::BeginWaitCursor();
        m_backend = ui::GetProgressBackend();
        if (m_backend)
            m_backend->Begin(title, canCancel);
    }
    bool Step(const std::string& text) override
    {
        return m_depth == 0 || !m_backend || m_backend->Step(text);
    }
    bool Idle(int milliseconds) override { return m_depth > 0 && m_backend && m_backend->Idle(milliseconds); }
    void End() override
    {
        if (m_depth == 0 || --m_depth > 0)
            return;
        if (m_backend)
            m_backend->End();
        m_backend = nullptr;
        ui::EndWaitCursor();
    }

private:
    int m_depth = 0;
    ui::ProgressBackend* m_backend = nullptr;
};

CPacsRoads g_roads;
CNetBusyDisplay g_busy;

} // namespace

void InstallDicomNetwork()
{
    SetOpenDialogNetwork(&g_roads);
    dicom::SetNetProgress(&g_busy);
}

void RemoveDicomNetwork()
{
    SetOpenDialogNetwork(nullptr);
    dicom::SetNetProgress(nullptr);
}
