// Per-template lists of the beats found by the long-term analysis, and their sorted array copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One beat as held in the lists, the arrays and the results file (28 bytes on disk).
struct BeatRecord
{
    int32_t index = 0;  // record index of the beat in the recording
    int32_t width = 0;  // beat width as reported by the classifier
    int32_t width2 = 0; // the classifier's second width
    uint8_t flag = 0;
    uint8_t intervalType = 0; // rhythm output; 13 once its template ends as class 13
    int32_t rrMs = 0;
    uint8_t selected = 0; // in the arrays; on disk the lists' link field, written as 0
    int32_t number = 0;   // 1, 2, 3 ... in order of detection

    static constexpr size_t kDiskSize = 28;
    void Encode(unsigned char* out) const;
    static BeatRecord Decode(const unsigned char* in);
    bool operator==(const BeatRecord&) const = default;
};

class CBeatList
{
public:
    static constexpr int kLists = 12; // templates 0..10 and list 11 for beats whose template was replaced

    // false after "Memory Allocation Error"; the beat is then not listed. A beat coded 13 is counted
    // with its list, so the count follows the list when templates are merged or replaced.
    bool Add(int type, const BeatRecord& record, int code = 0);
    int CodedUnclassified(int type) const { return m_code13[Slot(type)]; }
    // Copies the cursor's record and advances; false with a record index 0 when the list is exhausted.
    bool GetNext(int type, BeatRecord& out);
    void Rewind(int type) { m_cursor[Slot(type)] = 0; }
    // Appends the removed type's list to the kept one and moves the lists above it down by one.
    void Merge(int kept, int removed, int typeCount);
    void MoveToUnassigned(int type);
    void Free(int type);
    void FreeAll();
    void FreeArrays();
    void Clear();
    int Count(int type) const { return static_cast<int>(m_lists[Slot(type)].size()); }
    const std::vector<BeatRecord>& List(int type) const { return m_lists[Slot(type)]; }

    // The array copies, sorted by record index, that survive the lists after a pass.
    void CopyToArrays();
    // The same, leaving the lists empty (what a finished pass does, without holding both at once).
    void MoveToArrays();
    std::vector<BeatRecord>& Array(int type) { return m_arrays[Slot(type)]; }
    const std::vector<BeatRecord>& Array(int type) const { return m_arrays[Slot(type)]; }
    void ClearSelection(int list);
    void ToggleSelection(int list, int index);
    int SelectedCount() const { return m_selected; }
    // Beats of an array whose record index lies in the hour (1,800,000 records).
    static int CountInHour(const std::vector<BeatRecord>& array, int hour);

private:
    static int Slot(int type) { return type < 0 || type >= kLists ? kLists - 1 : type; }

    std::vector<BeatRecord> m_lists[kLists];
    size_t m_cursor[kLists] = {};
    int m_code13[kLists] = {};
    std::vector<BeatRecord> m_arrays[kLists];
    int m_selected = 0;
};
