// The worklist and PACS roads of the Open & Manage ECG dialog: loading the worklist, querying the PACS,
// picking a worklist entry and retrieving a PACS study into the repository. Each reads the DICOM
// settings from the application state and shows its own messages.
#pragma once

#include <string>

namespace dicom
{

// Load Worklist: C-FIND of the worklist peer into table Worklist. 0 on success, 1 after a failure.
int LoadWorklist();
// Query PACS: C-FIND of the PACS's ECG studies, the patient id as a prefix, into table RQFindList.
int QueryPacs(const std::string& patientIdFilter);

// Worklist pick of the row wlid of table Worklist: finds or adds its patient and sets the patient's
// Accession Number. True with the patient's number; false after a message, with nothing changed.
bool PickWorklistEntry(int wlid, int& patientId);

// PACS retrieve of the row rqid of table RQFindList: C-MOVE of the study into its folder under the
// repository, the received ECG converted into a new recording with its Ecg row (and its patient when
// new). True with the new numbers; false after a message, with no row or recording added.
bool RetrievePacsStudy(int rqid, int& patientId, int64_t& ecgId);

} // namespace dicom
