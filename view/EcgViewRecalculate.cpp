// Heart rate over speed, the recalculated foetal channel, and the update walk over a popup menu.
#include "view/EcgView.h"

#include "dsp/DSP_RunningMean.h"
#include "platform/LogFile.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// Codes whose value is taken as an RR interval in milliseconds; BuildHeartRateSpeedTable divides
// 60000 by it, so a code added here must carry one too.
bool IsBeatCode(int code)
{
    return code == 1 || code == 5 || code == 6 || code == 8 || code == 10 || code == 13;
}

} // namespace

// Walks the records once, holding the latest speed class and heart rate, and turns each record
// with code 99 into one averaged pair. The bounds may come in either order.
void CEcgView::BuildHeartRateSpeedTable(int from, int to)
{
    m_hrSpeedTable.pairs.fill({-1, -1});
    m_hrSpeedTable.speedBins.fill(0);
    m_hrSpeedTable.count = 0;
    if (!m_bEcgOpen)
        return;
    if (to < from)
        std::swap(from, to);
    // The means start 10000 samples early so the first pairs are already averaged.
    const int start = from > 10000 ? from - 10000 : 0;
    // The sum is formed in 64 bits and capped at the record count. From 25000 to 40000 gives start
    // 15000 and last 40000, or the record count if that is smaller.
    const long long last = std::min<long long>((long long)start + std::llabs((long long)to - start),
                                               (long long)m_ecgFile.GetRecordCount());
    DSP_RunningMean hrMean, speedMean;
    hrMean.Step(0, 0, true);
    speedMean.Step(0, 0, true);
    int speedClass = 0;
    int rate = 0;
    EcgRecord rec;
    for (long long i = (long long)start + 1; i <= last; ++i)
    {
        m_ecgFile.GetRecord(rec, uint32_t(i));
        if (rec.code == -101)
            speedClass = rec.value;
        else if (IsBeatCode(rec.code) && rec.value != 0)
        {
            m_nRrInterval = rec.value;
            // Whole-number division drops the fraction: an interval of 800 gives 75, and 700 gives
            // 85. The zero test above keeps it from dividing by zero.
            rate = 60000 / int(rec.value);
        }
        else if (rec.code == 99 && m_hrSpeedTable.count < HeartRateSpeedTable::kPairs)
        {
            // Both inputs go into the means times ten and come out divided by ten, so 75 enters as
            // 750 and rounding costs less. Once kPairs pairs are stored, later code 99 records add
            // nothing.
            m_hrSpeedTable.pairs[size_t(m_hrSpeedTable.count++)] = {
                hrMean.Step(rate * 10, m_nHrAveraging, false) / 10,
                speedMean.Step(speedClass * 10, m_nSpeedAveraging, false) / 10};
        }
    }
}

// Feeds the records through m_fecg in recording order and patches them in place. A failed write
// stops the loop with the earlier records already changed and the recording info unmarked.
bool CEcgView::RecalculateChannel()
{
    if (!m_bEcgOpen)
        return false;
    m_fecg.Reset();
    const int count = m_ecgFile.GetRecordCount();
    EcgRecord rec;
    for (int i = 1; i <= count; ++i)
    {
        m_ecgFile.GetRecord(rec, uint32_t(i));
        // Records with a negative code neither reach the filter nor get patched, so their contents
        // stay as recorded.
        if (rec.code < 0)
            continue;
        double channel[3] = {rec.Channel(0), rec.Channel(1), 0.0};
        m_fecg.Step(&channel[0], &channel[1], &channel[2]);
        // The patch clears code and value; a beat's code and RR value are put back, so the
        // recalculation never loses the beats of the recording.
        if (m_ecgFile.PatchValue(uint32_t(i), float(channel[2])) < 0 ||
            ((rec.code != 0 || rec.value != 0) && m_ecgFile.PatchCode(uint32_t(i), rec.code, rec.value) < 0))
        {
            mv::AppLog(1,
                       "channel recalculation stopped: record " + std::to_string(i) + " cannot be written");
            return false;
        }
    }
    // This is a reference into the file object, so the marks set here are what WriteRecordingInfo
    // stores. They are set only after every record has been handled.
    RecordingInfo& info = m_ecgFile.GetRecordingInfo();
    info.ecgMode = 4;
    info.recalculated = 1;
    info.recalcMark = 1;
    if (!m_ecgFile.WriteRecordingInfo())
        return false;
    m_bFoetusMode = true;
    return true;
}

// Separators and empty submenus yield no state, so the result can be shorter than the menu and
// must be matched by command id, not by position.
std::vector<ui::CCmdUI> CEcgView::UpdatePopupMenu(const ui::MenuItem& popup)
{
    std::vector<ui::CCmdUI> states;
    for (const ui::MenuItem& item : popup.popup)
    {
        if (item.IsSeparator())
            continue;
        unsigned id = item.id;
        if (item.IsPopup())
        {
            if (item.popup.empty())
                continue;
            // A submenu is asked about through its first entry, whose state then stands for the
            // whole submenu.
            id = item.popup.front().id;
        }
        ui::CCmdUI cmdUI(id);
        if (!OnUpdateCmdMsg(cmdUI))
            cmdUI.Enable(false);
        states.push_back(cmdUI);
    }
    return states;
}
