// The questions of Import ECG: the recording's date and time, its patient, the SD-card filters.
#pragma once

#include "platform/DateTime.h"
#include "platform/TextEncoding.h"
#include "platform/ui/Dialog.h"
#include "recording/EcgFormat.h"

#include <string>
#include <vector>

// Import ECG (162): the date and time the imported recording was made.
class CDlgImport : public ui::CDialog
{
public:
    CDlgImport();
    bool OnInitDialog() override;
    void OnOK() override;

    // In: the preset (shown when m_bPreset). Out: the recording's date and time; the preset itself,
    // seconds included, when the pickers still show it, else the picked minute with second 0.
    mv::DateTime m_dtRecording = mv::DateTime::Now();
    bool m_bPreset = false;
};

// Import ECG: Select patient (161): an existing patient, or a new one made from the file's header.
class CDlgImportECG : public ui::CDialog
{
public:
    CDlgImportECG();
    bool OnInitDialog() override;
    void OnOK() override;

    // In: the active patient. Out: the chosen patient, or the number of the row made for a new one.
    int m_nPatientId = 1;
    // In: the patient block of the file being imported.
    PatientInfo m_patientInfo;
    // The patient number of each combo entry, at the entry's position.
    std::vector<int> m_patientIds;

private:
    void TakeSelectedPatient();
};

// Import Filter (176): the mains filter (0 none, 1 50 Hz, 2 60 Hz) and the artefact filter.
class CDlgImportFilter : public ui::CDialog
{
public:
    CDlgImportFilter();
    bool OnInitDialog() override;
    void OnOK() override;

    int m_nPowerFilter = 0;
    bool m_bArtefactFilter = false;
};

// A fixed-width text field of a recording header as a string (up to its first zero byte), in UTF-8:
// the older program wrote these texts in CP1252.
template <size_t N> std::string HeaderText(const char (&field)[N])
{
    return mv::ToUtf8(ecg::Text(field));
}
