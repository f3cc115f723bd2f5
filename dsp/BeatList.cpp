// Beat lists and their records' disk layout.
#include "dsp/BeatList.h"

#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <new>

namespace
{
// Writes the low byte first on any host, so 300 (0x12C) is stored as 2C 01 00 00.
void Put32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
// Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t Get32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

// The caller provides kDiskSize bytes. Clearing them first gives bytes 14, 15 and 21 to 23, which
// no field fills, a fixed value of 0.
void BeatRecord::Encode(unsigned char* out) const
{
    std::fill(out, out + kDiskSize, 0);
    Put32(out, static_cast<uint32_t>(index));
    Put32(out + 4, static_cast<uint32_t>(width));
    Put32(out + 8, static_cast<uint32_t>(width2));
    out[12] = flag;
    out[13] = intervalType;
    Put32(out + 16, static_cast<uint32_t>(rrMs));
    out[20] = selected; // a list's link is never stored
    Put32(out + 24, static_cast<uint32_t>(number));
}

BeatRecord BeatRecord::Decode(const unsigned char* in)
{
    BeatRecord r;
    r.index = static_cast<int32_t>(Get32(in));
    r.width = static_cast<int32_t>(Get32(in + 4));
    r.width2 = static_cast<int32_t>(Get32(in + 8));
    r.flag = in[12];
    r.intervalType = in[13];
    r.rrMs = static_cast<int32_t>(Get32(in + 16));
    // Any non-zero byte becomes 1, because ToggleSelection flips only the lowest bit and would
    // turn a 2 into 3 instead of 0.
    r.selected = in[20] != 0 ? 1 : 0;
    r.number = static_cast<int32_t>(Get32(in + 24));
    return r;
}

bool CBeatList::Add(int type, const BeatRecord& record, int code)
{
    try
    {
        m_lists[Slot(type)].push_back(record);
    }
    catch (const std::bad_alloc&)
    {
        ui::MessageBox("Memory Allocation Error", "");
        return false;
    }
    // Reached only once the record is stored, so a failed Add leaves the count unchanged.
    if (code == 13)
        ++m_code13[Slot(type)];
    return true;
}

bool CBeatList::GetNext(int type, BeatRecord& out)
{
    const int s = Slot(type);
    // The cursor is an index, so it survives growth of the vector, and a beat added after the list
    // was exhausted is delivered by the next call.
    if (m_cursor[s] >= m_lists[s].size())
    {
        out = BeatRecord{};
        return false;
    }
    out = m_lists[s][m_cursor[s]++];
    return true;
}

// An empty kept list stops the merge before anything changes. If the kept type lies above the
// removed one, its own number drops by one as well.
void CBeatList::Merge(int kept, int removed, int typeCount)
{
    if (kept < 0 || kept > 10 || removed < 0 || removed > 10 || kept == removed)
        return;
    if (m_lists[kept].empty())
    {
        ui::MessageBox("Memory Combine Error", "");
        return;
    }
    auto& to = m_lists[kept];
    auto& from = m_lists[removed];
    to.insert(to.end(), from.begin(), from.end());
    m_code13[kept] += m_code13[removed];
    // Ascending order reads each list before it is overwritten. With removed = 5, lists 6 to 10
    // become 5 to 9; list 11 stays where it is.
    for (int t = removed; t < 10; ++t)
    {
        m_lists[t] = std::move(m_lists[t + 1]);
        m_cursor[t] = m_cursor[t + 1];
        m_code13[t] = m_code13[t + 1];
    }
    // typeCount is the number of types before the merge.
    for (int t = std::max(typeCount - 1, removed); t <= 10; ++t)
    {
        // With 8 types before the merge, 7 remain and lists 7 to 10 are emptied, including list
        // 10, into which nothing was moved.
        m_lists[t].clear();
        m_cursor[t] = 0;
        m_code13[t] = 0;
    }
}

// Unlike Merge, this leaves the other types' numbers alone. List 11 is refused as a source because
// it is the destination.
void CBeatList::MoveToUnassigned(int type)
{
    if (type < 0 || type > 10)
        return;
    auto& to = m_lists[11];
    to.insert(to.end(), m_lists[type].begin(), m_lists[type].end());
    m_code13[11] += m_code13[type];
    Free(type);
}

void CBeatList::Free(int type)
{
    const int s = Slot(type);
    // Swapping with a temporary gives the storage back; clear() would keep the capacity.
    std::vector<BeatRecord>().swap(m_lists[s]);
    m_cursor[s] = 0;
    m_code13[s] = 0;
}

void CBeatList::FreeAll()
{
    for (int t = 0; t < kLists; ++t)
        Free(t);
}

void CBeatList::FreeArrays()
{
    for (auto& a : m_arrays)
        std::vector<BeatRecord>().swap(a);
    m_selected = 0;
}

void CBeatList::Clear()
{
    FreeAll();
    FreeArrays();
}

void CBeatList::CopyToArrays()
{
    for (int t = 0; t < kLists; ++t)
    {
        m_arrays[t] = m_lists[t];
        // Merge appends whole lists, which can break the index order. Records with equal indices
        // keep their list order.
        std::stable_sort(m_arrays[t].begin(), m_arrays[t].end(),
                         [](const BeatRecord& a, const BeatRecord& b) { return a.index < b.index; });
    }
}

void CBeatList::MoveToArrays()
{
    for (int t = 0; t < kLists; ++t)
    {
        m_arrays[t] = std::move(m_lists[t]);
        m_lists[t].clear();
        m_cursor[t] = 0;
        std::stable_sort(m_arrays[t].begin(), m_arrays[t].end(),
                         [](const BeatRecord& a, const BeatRecord& b) { return a.index < b.index; });
    }
}

void CBeatList::ClearSelection(int list)
{
    for (BeatRecord& r : m_arrays[Slot(list)])
        r.selected = 0;
    m_selected = 0;
}

void CBeatList::ToggleSelection(int list, int index)
{
    auto& a = m_arrays[Slot(list)];
    if (index < 0 || index >= static_cast<int>(a.size()))
        return;
    a[size_t(index)].selected ^= 1;
    // The flag is already flipped here, so its new value picks +1 or -1. The floor of 0 matters
    // when a flag that was never counted, such as a decoded one, is switched off.
    m_selected = std::max(m_selected + (a[size_t(index)].selected ? 1 : -1), 0);
}

int CBeatList::CountInHour(const std::vector<BeatRecord>& array, int hour)
{
    int n = 0;
    // The division truncates, so hour 0 covers indices 0 to 1,799,999. The whole array is scanned,
    // so it need not be sorted.
    for (const BeatRecord& r : array)
        if (r.index / 1800000 == hour)
            ++n;
    return n;
}
