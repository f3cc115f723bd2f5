// The long-term analysis in the results companion: beat lists, templates and statistics after the header.
#include "analysis/HolterAnalysis.h"

#include "recording/ResultFile.h"

#include <cstring>

namespace
{
// Writes a finished analysis into the results companion and reads it back, as one block that
// starts at the version's data offset. The block holds the list lengths, the beat records list by
// list, the classifier's store and the statistics. A flag, the channel and the beat count go into
// the recording header instead, and loading looks at the flag and the channel before it touches
// the block. Saving and loading walk the fields in the same fixed order with no tags between them,
// so a change to one side needs the same change to the other and to kTailSize.
constexpr int kTypes = CBeatClassifier::kMaxTypes;
constexpr int kLists = CBeatList::kLists;
// Everything after the lists' records: templates, counts, widths, classes, five per-type measures,
// statistics.
constexpr size_t kTailSize = kTypes * 100 * 4 + 48 + 44 + 48 + 5 * 44 + HolterStatistics::kSize;

// Appends each value as four bytes. Negative values pass through uint32_t and come back unchanged
// through the int32_t cast in GetInts.
void PutInts(std::vector<unsigned char>& out, const int* v, int n)
{
    for (int i = 0; i < n; ++i)
    {
        unsigned char b[4];
        ecg::Put32(b, static_cast<uint32_t>(v[i]));
        out.insert(out.end(), b, b + 4);
    }
}

// Moves the caller's pointer past what it read, so consecutive calls walk the block. It checks no
// bounds: the caller must have 4 * n bytes left at p.
void GetInts(const unsigned char*& p, int* v, int n)
{
    for (int i = 0; i < n; ++i, p += 4)
        v[i] = static_cast<int32_t>(ecg::Get32(p));
}
} // namespace

// Needs an open companion and a channel of 0 or more; m_channel starts at -1, so an object that
// has neither analysed nor loaded anything saves nothing. The block is built completely in memory
// and written with a single call.
bool CHolterAnalysis::SaveResults(CResultFile* results, const HolterStatistics& statistics)
{
    if (!results || !results->IsOpen() || m_channel < 0)
        return false;
    RecordingInfo& info = results->GetRecordingInfo();
    ecg::Put32(info.reserved0 + kInfoFlagOffset, 1);
    ecg::Put32(info.reserved0 + kInfoChannelOffset, static_cast<uint32_t>(m_channel));
    ecg::Put32(info.reserved0 + kInfoBeatCountOffset, static_cast<uint32_t>(statistics.beatCount));
    if (!results->WriteRecordingInfo())
        return false;

    const CBeatList& lists = m_classifier.Beats();
    std::vector<unsigned char> out;
    int counts[kLists];
    size_t records = 0;
    for (int t = 0; t < kLists; ++t)
    {
        counts[t] = static_cast<int>(lists.Array(t).size());
        records += lists.Array(t).size();
    }
    // The leading 48 bytes are the list lengths, four bytes each, which is room for twelve.
    // LoadResults reads a head of the same size, so kLists cannot change without both.
    out.reserve(48 + records * BeatRecord::kDiskSize + kTailSize);
    PutInts(out, counts, kLists);
    for (int t = 0; t < kLists; ++t)
        for (const BeatRecord& b : lists.Array(t))
        {
            unsigned char bytes[BeatRecord::kDiskSize];
            b.Encode(bytes);
            out.insert(out.end(), bytes, bytes + sizeof bytes);
        }
    CBeatClassifier::Store s;
    m_classifier.SaveStore(s);
    PutInts(out, &s.templates[0][0], kTypes * 100);
    PutInts(out, s.counts, 12);
    PutInts(out, s.widths, kTypes);
    PutInts(out, s.classes, 12);
    PutInts(out, s.beatBegin, kTypes);
    PutInts(out, s.beatEnd, kTypes);
    PutInts(out, s.age, kTypes);
    PutInts(out, s.amplitude, kTypes);
    PutInts(out, s.centre, kTypes);
    // The statistics encode themselves at fixed offsets, so the buffer first grows by their whole
    // size and Encode fills the new end.
    const size_t at = out.size();
    out.resize(at + HolterStatistics::kSize);
    statistics.Encode(out.data() + at);

    mv::CFileStream& stream = results->UpdateStream();
    stream.Seek(ecg::DataOffset(results->GetVersion()));
    // Flush runs only after a successful write, and either failure makes the save report false.
    return stream.Write(out.data(), out.size()) && stream.Flush();
}

// Everything is read and checked before the first result is replaced: on false, the classifier,
// the channel and the caller's statistics are as they were. On success and on failures after the
// stream was taken, the stream's former position is restored.
bool CHolterAnalysis::LoadResults(CResultFile* results, HolterStatistics* statistics)
{
    if (!results || !results->IsOpen() || !statistics)
        return false;
    const RecordingInfo& info = results->GetRecordingInfo();
    const int flag = static_cast<int32_t>(ecg::Get32(info.reserved0 + kInfoFlagOffset));
    const int channel = static_cast<int32_t>(ecg::Get32(info.reserved0 + kInfoChannelOffset));
    if (flag == 0 || channel < 0 || channel > 2)
        return false;

    mv::CFileStream& stream = results->UpdateStream();
    const int64_t keep = stream.Tell();
    // The error state is cleared before the seek so that a short read does not stay on the shared
    // stream. A position that could not be read (negative) becomes the file's start.
    auto fail = [&]
    {
        stream.ClearError();
        stream.Seek(keep < 0 ? 0 : keep);
        return false;
    };
    const int64_t length = stream.Length();
    const int64_t offset = ecg::DataOffset(results->GetVersion());
    if (length < 0 || length - offset < 48)
        return fail();
    const int64_t available = length - offset - 48;

    unsigned char head[48];
    stream.Seek(offset);
    if (stream.Read(head, sizeof head) != sizeof head)
        return fail();
    const unsigned char* p = head;
    int counts[kLists];
    GetInts(p, counts, kLists);
    // Every count must fit in what the file holds before anything is allocated.
    int64_t records = 0;
    // The sum is 64 bits wide and tested after each list, so damaged counts can neither overflow
    // it nor ask for a huge buffer. Counts of 3 and 2, for example, need room for five records
    // plus the tail. Extra bytes behind the block are accepted.
    for (int c : counts)
    {
        if (c < 0)
            return fail();
        records += c;
        if (records * static_cast<int64_t>(BeatRecord::kDiskSize) + static_cast<int64_t>(kTailSize) >
            available)
            return fail();
    }
    std::vector<unsigned char> body(static_cast<size_t>(records) * BeatRecord::kDiskSize + kTailSize);
    if (stream.Read(body.data(), body.size()) != body.size())
        return fail();

    std::vector<BeatRecord> arrays[kLists];
    p = body.data();
    for (int t = 0; t < kLists; ++t)
    {
        arrays[t].reserve(static_cast<size_t>(counts[t]));
        for (int k = 0; k < counts[t]; ++k, p += BeatRecord::kDiskSize)
            arrays[t].push_back(BeatRecord::Decode(p));
    }
    CBeatClassifier::Store s;
    GetInts(p, &s.templates[0][0], kTypes * 100);
    GetInts(p, s.counts, 12);
    GetInts(p, s.widths, kTypes);
    GetInts(p, s.classes, 12);
    GetInts(p, s.beatBegin, kTypes);
    GetInts(p, s.beatEnd, kTypes);
    GetInts(p, s.age, kTypes);
    GetInts(p, s.amplitude, kTypes);
    GetInts(p, s.centre, kTypes);
    *statistics = HolterStatistics::Decode(p);

    CBeatList& lists = m_classifier.Beats();
    lists.Clear();
    int types = 0;
    // The number of types in use is not stored; it is counted from the non-empty lists below
    // kTypes. Lengths 5, 0, 2 and then zeros give 2. A list at kTypes or above is restored but not
    // counted.
    for (int t = 0; t < kLists; ++t)
    {
        if (t < kTypes && !arrays[t].empty())
            ++types;
        lists.Array(t) = std::move(arrays[t]);
    }
    m_classifier.LoadStore(s);
    m_classifier.SetTypeCountInUse(types);
    m_channel = channel;
    stream.Seek(keep < 0 ? 0 : keep);
    return true;
}
