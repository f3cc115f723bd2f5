// The DICOM network services as the program offers them: the worklist and PACS roads of Open & Manage
// ECG, and the network's busy display shown through the ui's wait cursor and progress window.
#pragma once

// Registers both with the dialog and the network clients; Remove takes them back.
void InstallDicomNetwork();
void RemoveDicomNetwork();
