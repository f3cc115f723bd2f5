// Send via DICOM and the worklist test query.
#include "dicom/NetCommands.h"

#include "dicom/EcgDicomCommands.h"
#include "dicom/FindScu.h"
#include "dicom/NetCommon.h"
#include "dicom/StoreScu.h"
#include "platform/LogFile.h"
#include "platform/ui/MessageBox.h"
#include "repodata/RepositoryFiles.h"
#include "view/EcgAppState.h"
#include "view/EcgView.h"

#include <cstdio>
#include <memory>

namespace dicom
{

// Each record counts as 0.002 s, so the limit of 10000 records is 20 seconds. The seconds in the
// text are cut, not rounded: 9999 records give 19.998 and the user reads 19 sec.
std::string LengthRefusal(int records)
{
    if (records >= 10000)
        return {};
    const int seconds = int(double(float(records)) * 0.002);
    char text[200];
    std::snprintf(
        text, sizeof text,
        "Error: the length of this ECG (%d sec.) is insufficient for a diagnostic read. Please upload an "
        "alternate ECG for this patient.",
        seconds);
    return text;
}

// For example, "/rec/a.ecg" with accession "X7" gives "/rec/a_X7.dce", and without an accession
// "/rec/a.dce". The suffix match is case-sensitive, so "a.ECG" keeps its ending and becomes
// "a.ECG.dce".
std::string SendFileName(const std::string& recordingPath, const std::string& accessionNumber)
{
    std::string name = recordingPath;
    const std::string ext = ".ecg";
    if (name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
        name.resize(name.size() - ext.size());
    const std::string accession = ExportedAccessionNumber(accessionNumber);
    if (!accession.empty())
        name += "_" + RepositoryFiles::CleanName(accession);
    return name + ".dce";
}

// The length check comes first, so a recording that is too short is refused before any file is
// written or the PACS contacted. A false return covers refusal, a failed write, missing
// application state and a failed send alike.
bool SendViaDicom(CEcgView& view)
{
    const std::string refusal = LengthRefusal(view.m_ecgFile.GetRecordCount());
    if (!refusal.empty())
    {
        ui::AfxMessageBox(refusal);
        return false;
    }
    const std::string target = SendFileName(view.m_ecgPath, view.m_strAccessionNo);
    // WriteDicomFile shows its own messages.
    if (!WriteDicomFile(view, target, "Error loading ECG File"))
        return false;

    CEcgAppState* app = GetAppState();
    if (!app)
        return false;
    const int port = PortNumber(app->m_strPacsServerPort);
    // The parsed number replaces the setting's text, so the setting shows the port really used:
    // "104 x" becomes "104", and text without leading digits becomes "0".
    app->m_strPacsServerPort = std::to_string(port);
    auto store = std::make_unique<CPandrelStoreSCU>();
    const bool stored =
        store->SendFiles(target, app->m_strPacsServer, port, app->m_strAESCP, app->m_strAESCU);
    store.reset();
    view.Invalidate(true);
    return stored;
}

// The view is not used; everything comes from the application state. The query has its own server,
// port and called AE title, but shares the calling AE title with the C-STORE send.
void TestWorklist(CEcgView&)
{
    CEcgAppState* app = GetAppState();
    if (!app)
        return;
    const int port = PortNumber(app->m_strWorklistServerPort);
    app->m_strWorklistServerPort = std::to_string(port);
    auto find = std::make_unique<CFindSCU>();
    find->GetWorklist(app->m_strWorklistServer, port, app->m_strWLAESCP, app->m_strAESCU);
}

} // namespace dicom
