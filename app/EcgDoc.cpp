// A new ECG document is titled with the firm's name.
#include "app/EcgDoc.h"

bool CEcgDoc::OnNewDocument()
{
    if (!ui::CDocument::OnNewDocument())
        return false;
    SetTitle("Talvo-Telemedicine");
    return true;
}

void CEcgDoc::Serialize(ui::CArchive&) {}
