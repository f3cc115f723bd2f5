// Select & Manage Patient: pick the active patient, make a new one, change or delete one.
#pragma once

#include "platform/ui/Dialog.h"

#include <vector>

class CDlgPatient : public ui::CDialog
{
public:
    explicit CDlgPatient(const ui::DialogResource& resource);

    bool OnInitDialog() override;
    void OnOK() override;

    void Fill();
    void OnSelChangePatient();
    void OnChangeOwnerOrId();
    void OnNew();
    void OnSave();
    void OnDelete();

    // The patient the dialog works on: set by the caller, read by it after OK.
    int m_nPatientId = 1;
    std::vector<int> m_patientIds;
    bool m_bInitialized = false;
    bool m_bNewPatient = false;
};
