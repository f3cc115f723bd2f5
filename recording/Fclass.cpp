// The recording file class and its exports.
#include "recording/Fclass.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"

// Hands file work to m_core, which holds the streams, header blocks and record window, and passes
// its results back unchanged. Two methods add work of their own: the RR export looks up an
// application setting first, and WriteFromDataTable turns table rows into records. The latter runs
// a whole create cycle: Create, one AppendRecord per row, then FinishCreate.
Fclass::Fclass() : m_core("Could not open file !") {}

Fclass::~Fclass() = default;

bool Fclass::OpenForUpdate(const std::filesystem::path& path, int mode)
{
    return m_core.Open(path, mode, false);
}

bool Fclass::OpenForImport(const std::filesystem::path& path, int mode)
{
    return m_core.Open(path, mode, true);
}

void Fclass::Close()
{
    m_core.Close();
}

int Fclass::Create(const std::filesystem::path& path)
{
    return m_core.Create(path);
}

bool Fclass::FinishCreate()
{
    return m_core.FinishCreate();
}

int Fclass::SaveRange(const std::filesystem::path& path, int from, int to)
{
    return m_core.SaveRange(path, from, to);
}

uint32_t Fclass::LoadWindow(uint32_t index)
{
    return m_core.LoadWindow(index);
}

int Fclass::PatchCode(uint32_t index, int16_t code, uint16_t value)
{
    return m_core.PatchCode(index, code, value);
}

int Fclass::PatchValue(uint32_t index, float channel3)
{
    return m_core.PatchValue(index, channel3);
}

int Fclass::ExportRrIntervals(const std::filesystem::path& path, const std::tm& start, bool negateOther,
                              bool intervalsOnly)
{
    // Without an application object the setting counts as off, so the export also runs where no
    // app exists.
    ui::CWinApp* app = ui::AfxGetApp();
    bool mobile = app && app->GetProfileInt("Options", "MobileService", 0) != 0;
    return m_core.ExportRrIntervals(path, start, negateOther, intervalsOnly, mobile);
}

int Fclass::WriteFromDataTable(const std::filesystem::path& path)
{
    ClearHeader();
    if (!Create(path))
        return 0;
    bool ok = true;
    for (int32_t i = 1; i < m_core.m_nRecordCount && ok; ++i)
    {
        double c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = GetData(k + 1, i);
        const double m = c[3];
        // The sign of column 4 picks the record's form: zero or more gives float channels, below
        // zero gives integer channels.
        EcgRecord r;
        if (m >= 0)
        {
            r.code = ecg::CODE_SAMPLE;
            // Limited before the cast, because converting an out-of-range double is undefined:
            // 812.6 becomes 812 and 70000 becomes 65535.
            r.value = static_cast<uint16_t>(m < 65536 ? m : 65535);
            for (int k = 0; k < 3; ++k)
                r.SetChannel(k, static_cast<float>(c[k]));
        }
        else
        {
            if (m == -10000)
                r.code = ecg::CODE_COMMENT;
            else if (m < -0.9)
            {
                // The magnitude becomes the value, so -3 gives code -2 with value 3. Anything
                // between -0.9 and 0, such as -0.5, falls through to the packet error with value
                // 0.
                r.code = ecg::CODE_ORDER_ERROR;
                r.value = static_cast<uint16_t>(-m < 65536 ? -m : 65535);
            }
            else
                r.code = ecg::CODE_PACKET_ERROR;
            for (int k = 0; k < 3; ++k)
            {
                double v = c[k];
                r.SetChannelInt(k, v >= 2147483647.0    ? INT32_MAX
                                   : v <= -2147483648.0 ? INT32_MIN
                                                        : static_cast<int32_t>(v));
            }
        }
        ok = AppendRecord(r);
    }
    // FinishCreate stands first so that the new file is finished and closed even after a failed
    // append.
    return FinishCreate() && ok ? 1 : 0;
}
