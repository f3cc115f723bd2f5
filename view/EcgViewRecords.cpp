// The view's repository records: the active patient, the current ECG row, file names and sizes.
#include "view/EcgView.h"

#include "platform/DbException.h"
#include "platform/LogFile.h"
#include "platform/ui/WinApp.h"
#include "repodata/RepositoryFiles.h"
#include "repodata/RepositoryStore.h"
#include "view/EcgAppState.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

using mv::dao::DbException;

namespace
{

// Copies a text into a fixed-width field, keeping its terminating zero and whole UTF-8 characters.
template <size_t N> void SetField(char (&field)[N], const std::string& text)
{
    // Zeroing the whole field first supplies the terminator and leaves no old bytes behind a
    // shorter text.
    std::memset(field, 0, N);
    size_t n = std::min(text.size(), N - 1);
    // Steps back while the first byte cut off is a UTF-8 continuation byte. With N = 4, "ab"
    // followed by a two-byte character starts at n = 3, finds the cut inside that character and
    // keeps only "ab".
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(field, text.data(), n);
}

// Both month tables are indexed by month minus one. Language 1 selects the German names, any other
// value the English ones.
const char* const kMonthsEnglish[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthsGerman[12] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                       "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

} // namespace

// Loads the texts for the view and the header block together. An unknown id falls back to patient
// 1, so callers must go on with the returned id, which may differ from the one asked for; -1 means
// that nothing was loaded.
int CEcgView::GetPatient(int patientId)
{
    // Shared by both failure paths, so that the previous patient's texts and header block do not
    // stay behind under a failed load.
    auto clearAll = [this]
    {
        for (std::string& t : m_strPatientTexts)
            t.clear();
        m_strDcmPatientId.clear();
        m_patientInfo = PatientInfo{};
    };
    try
    {
        const std::filesystem::path db = RepositoryFiles::DatabaseFile();
        std::optional<repository::PatientRecord> rs = repository::GetPatient(db, patientId);
        if (!rs)
            rs = repository::GetPatient(db, 1);
        if (!rs)
        {
            // Not even the placeholder patient: the repository is not usable.
            clearAll();
            mv::AppLog(0, "Failed to open database: GetPatient");
            return -1;
        }
        int id = rs->id;
        m_patientInfo = PatientInfo{};

        // The order here fixes the meaning of each index in m_strPatientTexts. The SetField calls
        // below and MakeEcgFileName, which takes index 0 as the name, depend on it.
        const std::string* const columns[11] = {&rs->pname,     &rs->pbirthdate, &rs->pgender, &rs->pspecies,
                                                &rs->olastname, &rs->ofirstname, &rs->ostreet, &rs->ozipcode,
                                                &rs->ocity,     &rs->ocountry,   &rs->oremark};
        for (int i = 0; i < 11; ++i)
            m_strPatientTexts[i] = *columns[i];

        // The birth date: "04.03.2015" in the file header, "04. Mar 2015" in the view.
        std::string birthField;
        // The raw database text is dropped before parsing, so a date that cannot be parsed leaves
        // both the view text and the header field empty.
        m_strPatientTexts[1].clear();
        if (auto d = mv::DateTime::Parse(rs->pbirthdate))
        {
            char field[32];
            std::snprintf(field, sizeof field, "%02d.%02d.%04d", d->day, d->month, d->year);
            birthField = field;
            const char* const* months = App().m_nLanguage == 1 ? kMonthsGerman : kMonthsEnglish;
            char text[32];
            std::snprintf(text, sizeof text, "%02d. %s %04d", d->day, months[d->month - 1], d->year);
            m_strPatientTexts[1] = text;
        }

        SetField(m_patientInfo.pname, m_strPatientTexts[0]);
        SetField(m_patientInfo.pbirthdate, birthField);
        SetField(m_patientInfo.pgender, m_strPatientTexts[2]);
        SetField(m_patientInfo.pspecies, m_strPatientTexts[3]);
        SetField(m_patientInfo.olastname, m_strPatientTexts[4]);
        SetField(m_patientInfo.ofirstname, m_strPatientTexts[5]);
        SetField(m_patientInfo.ostreet, m_strPatientTexts[6]);
        SetField(m_patientInfo.ozipcode, m_strPatientTexts[7]);
        SetField(m_patientInfo.ocity, m_strPatientTexts[8]);
        SetField(m_patientInfo.ocountry, m_strPatientTexts[9]);
        SetField(m_patientInfo.oremark, m_strPatientTexts[10]);
        m_strDcmPatientId = rs->dcmpid;
        SetField(m_patientInfo.dcmpid, m_strDcmPatientId);
        m_strAccessionNo = rs->ascno;

        // Only the header block is emptied, apart from dcmpid; the texts in m_strPatientTexts stay
        // available to the view and to the file name.
        if (id == 1)
        {
            // Recordings of the placeholder patient carry no patient data in their header.
            PatientInfo cleared;
            std::memcpy(cleared.dcmpid, m_patientInfo.dcmpid, sizeof cleared.dcmpid);
            m_patientInfo = cleared;
        }
        return id;
    }
    catch (const DbException&)
    {
        clearAll();
        mv::AppLog(0, "Failed to open database: GetPatient");
        return -1;
    }
}

// Returns the id it was given when the row exists, otherwise -1, which MakeEcgFileName understands
// as no recording.
int64_t CEcgView::GetEcgRecord(int64_t ecgId)
{
    // Reset before the lookup, so a missing or undated row cannot leave the previous recording's
    // date to end up in the next path.
    m_ecgDate = mv::DateTime{};
    try
    {
        const std::optional<repository::EcgRow> row =
            repository::GetEcg(RepositoryFiles::DatabaseFile(), ecgId);
        if (!row)
            return -1;
        if (row->dated)
            m_ecgDate = row->date;
        return ecgId;
    }
    catch (const DbException&)
    {
        return -1;
    }
}

// Needs GetPatient and GetEcgRecord to have run first, because the path is built from the name and
// date they leave in the members.
void CEcgView::MakeEcgFileName(int patientId, int64_t ecgId)
{
    if (patientId == -1 || ecgId == -1)
    {
        m_ecgPath.clear();
        m_resultPath.clear();
        return;
    }
    // The converted name is written back, so the view's text changes as well, while
    // m_patientInfo.pname keeps the name as GetPatient loaded it.
    m_strPatientTexts[0] = RepositoryFiles::CaretsToUnderscores(m_strPatientTexts[0]);
    m_ecgPath = RepositoryFiles::RecordingPath(m_strPatientTexts[0], patientId, ecgId, m_ecgDate);
}

int CEcgView::WriteEcgSize(const std::string& path, int64_t ecgId)
{
    return repository::StoreRecordingSize(path, ecgId);
}
