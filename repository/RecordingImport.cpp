// Import ECG: the file dialog, the choice of road, the .ecg copy or conversion and the .dat conversion.
#include "repository/RecordingImport.h"

#include "platform/LogFile.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "repository/DlgImport.h"
#include "view/EcgAppState.h"
#include "view/EcgView.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace repository
{

namespace
{

const char* const kWhat = "The ECG cannot be imported";

std::string Upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

void WritePatientId(const CEcgView& view)
{
    if (ui::CWinApp* app = ui::AfxGetApp())
        app->WriteProfileInt(view.m_pszSection, "Patient ID", view.m_patientId);
}

// The date dialog; false on Cancel.
bool AskDate(const std::string& source, mv::DateTime& date)
{
    CDlgImport dlg;
    if (auto preset = TitleDate(fs::path(source).stem().string()))
    {
        dlg.m_dtRecording = *preset;
        dlg.m_bPreset = true;
    }
    if (dlg.DoModal() != ui::IDOK)
        return false;
    date = dlg.m_dtRecording;
    return true;
}

// The row and file steps that the .ecg and .dat roads share; false when nothing could be made.
bool BeginRow(CEcgView& view, const mv::DateTime& date, const std::string& source)
{
    view.HideOverviewAndMarks();
    if (!view.BeginNewRecording(date, std::string(), source, kWhat))
        return false;
    view.DisableScrollingAndCursors();
    return true;
}

void Failed(CEcgView& view)
{
    view.AbandonNewRecording();
    view.ShowFileError(-2);
}

// The made file goes into its row and is shown from its start: the offset of the page shown before is
// not the new recording's.
void ShowNewRecording(CEcgView& view, CEcgView::ImportKind kind)
{
    if (view.CommitNewRecording(kWhat))
        view.ShowImportedRecording(kind);
    else
        view.ShowFileError(-2);
    view.FinishImport(0);
}

void ImportEcgFile(CEcgView& view, const std::string& source, int pageOffset)
{
    bool carriesPatient = false;
    PatientInfo patient{};
    {
        // A first look at the source: its version and whether it names its patient. A file object of its
        // own, so that the shown recording stays whole when the import goes no further.
        Fclass look;
        if (!look.OpenForImport(source, 1))
        {
            // A file too short to hold records has been reported as empty already.
            if (::access(source.c_str(), R_OK) != 0)
                ui::AfxMessageBox("The file cannot be read:\n" + source, ui::MB_OK | ui::MB_ICONWARNING);
            return;
        }
        carriesPatient = look.ReadVersion() > 0 && look.GetPatientInfo().pname[0] != '\0';
        patient = look.GetPatientInfo();
        look.Close();
    }
    if (carriesPatient && view.m_bHeartRateView)
        view.OnHeartRateView();

    mv::DateTime date;
    if (!AskDate(source, date))
    {
        view.FinishImport(pageOffset);
        return;
    }
    if (carriesPatient)
    {
        CDlgImportECG dlg;
        dlg.m_nPatientId = view.m_patientId;
        dlg.m_patientInfo = patient;
        if (dlg.DoModal() != ui::IDOK)
        {
            view.FinishImport(pageOffset);
            return;
        }
        if (dlg.m_nPatientId != view.m_patientId && dlg.m_nPatientId > 0)
        {
            view.CloseEcg();
            view.m_patientId = dlg.m_nPatientId;
            WritePatientId(view);
            view.m_patientId = view.GetPatient(view.m_patientId);
        }
    }
    if (!BeginRow(view, date, source))
        return;

    view.CloseEcg();
    Fclass& file = view.m_ecgFile;
    if (!file.OpenForImport(source, 1))
    {
        Failed(view);
        view.FinishImport(pageOffset);
        return;
    }
    bool done = false;
    {
        ui::CWaitCursor wait;
        if (file.ReadVersion() > 0)
        {
            // The repository keeps the patient in its database: the copy's patient block is zero.
            done = file.SaveAll(view.m_ecgPath, false);
            file.Close();
        }
        else
        {
            file.Close();
            // The new file's recording block starts cleared.
            view.m_sdCard.ClearHeader();
            done = view.m_sdCard.ConvertFloatRecords(source, view.m_ecgPath) == 1;
        }
    }
    if (!done)
    {
        Failed(view);
        view.FinishImport(pageOffset);
        return;
    }
    ShowNewRecording(view, CEcgView::kImportEcg);
}

void ImportCardFile(CEcgView& view, const std::string& source, int pageOffset)
{
    mv::DateTime date;
    if (!AskDate(source, date))
    {
        view.FinishImport(pageOffset);
        return;
    }
    if (!BeginRow(view, date, source))
        return;
    CDlgImportFilter filter;
    const CEcgAppState* app = GetAppState();
    filter.m_nPowerFilter = (app ? app->m_nPowerFrequency : 0) + 1;
    if (filter.DoModal() != ui::IDOK)
    {
        // No row stays without its file.
        view.AbandonNewRecording();
        view.FinishImport(pageOffset);
        return;
    }
    if (view.m_bHeartRateView)
        view.OnHeartRateView();
    const int mains = filter.m_nPowerFilter == 1 ? 50 : filter.m_nPowerFilter == 2 ? 60 : 0;
    TSDCard& card = view.m_sdCard;
    bool done = false;
    {
        ui::CWaitCursor wait;
        card.ClearHeader();
        done = card.OpenSource(source, view.m_ecgPath, filter.m_bArtefactFilter ? 1 : 0, mains) == 0;
        if (done)
            done = card.ConvertRawStream();
        done = card.CloseBoth() && done;
    }
    view.CloseEcg();
    if (!done)
    {
        Failed(view);
        view.FinishImport(pageOffset);
        return;
    }
    ShowNewRecording(view, CEcgView::kImportDat);
}

} // namespace

std::optional<mv::DateTime> TitleDate(const std::string& title)
{
    if (title.size() < 15)
        return std::nullopt;
    const std::string t = title.substr(title.size() - 15);
    auto digits = [&](size_t from, size_t count)
    {
        int v = 0;
        for (size_t i = from; i < from + count; ++i)
            v = v * 10 + (static_cast<unsigned char>(t[i]) - '0');
        return v;
    };
    mv::DateTime d{digits(0, 4), digits(4, 2), digits(6, 2), digits(9, 2), digits(11, 2), digits(13, 2)};
    if (d.year < 100 || !d.IsValid())
        return std::nullopt;
    return d;
}

void ImportEcg(CEcgView& view, const DicomImportRoad& dicomRoad)
{
    if (CEcgAppState* app = GetAppState())
        app->m_bStartedWithDicomFile = false;
    const int pageOffset = view.m_nPageOffset;
    ui::CFileDialog dialog(true, "dat", std::string(), ui::OFN_HIDEREADONLY | ui::OFN_FILEMUSTEXIST,
                           "Mirovanta ECG files (*.ecg)|*.ecg|Mirovanta DICOM-ECG files (*.dce)|*.dce|");
    if (dialog.DoModal() != ui::IDOK)
    {
        view.FinishImport(pageOffset);
        return;
    }
    view.m_nPageOffset = 0;
    const std::string source = dialog.GetPathName();
    const std::string ext = Upper(dialog.GetFileExt());
    mv::AppLog(2, "Import ECG: " + source);
    if (ext == "DCE")
    {
        if (dicomRoad)
        {
            // Its only dialogs are message boxes, which show the arrow of their own.
            ui::CWaitCursor wait;
            dicomRoad(view, source);
        }
        else
            view.ShowFileError(-2);
        return;
    }
    if (ext == "ECG")
        ImportEcgFile(view, source, pageOffset);
    else if (ext == "DAT")
        ImportCardFile(view, source, pageOffset);
    else
        view.ShowFileError(-2);
}

} // namespace repository
