// Finishing recordings left unfinished.
#include "recording/EcgFileRepair.h"

#include "platform/UniqueFd.h"
#include "recording/EcgFormat.h"
#include "recording/FileDescriptor.h"

#include <array>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ecg
{

FinishedFile FinishInterruptedRecording(int fd)
{
    FinishedFile out;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return out;
    const int64_t length = st.st_size;
    out.length = length;
    out.records = length > kDataOffsetV2 ? (length - kDataOffsetV2) / int64_t(kRecordSize) : 0;
    if (out.records == 0)
    {
        out.ok = true;
        return out;
    }

    unsigned char head[kMagicSize]{};
    if (mv::ReadFullAt(fd, head, sizeof head, 0) < 0)
        return out;
    if (DetectVersion(head, sizeof head) != 2)
    {
        // The records reached the disk but the header did not: the file gets the header of a new
        // recording (zero patient block, cleared recording block and comment table).
        std::vector<unsigned char> header(size_t(kCommentTableOffset) + kCommentTableSize, 0);
        const unsigned char magic[kMagicSize] = {0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55, 0x00, 0x02};
        std::memcpy(header.data(), magic, sizeof magic);
        RecordingInfo info;
        info.Clear();
        info.Encode(header.data() + kRecordingInfoOffset);
        CommentTable comments{};
        EncodeComments(comments, header.data() + kCommentTableOffset);
        if (!mv::WriteFullAt(fd, header.data(), header.size(), 0))
            return out;
        // The gap up to the first record reads as zero, as in every recording.
        std::vector<unsigned char> gap(size_t(kDataOffsetV2) - header.size(), 0);
        if (!mv::WriteFullAt(fd, gap.data(), gap.size(), int64_t(header.size())))
            return out;
        out.newHeader = true;
    }

    const int64_t whole = kDataOffsetV2 + out.records * int64_t(kRecordSize);
    if (whole != length && ::ftruncate(fd, off_t(whole)) != 0)
        return out;
    if (mv::Fsync(fd) != 0)
        return out;
    out.length = whole;
    out.ok = true;
    return out;
}

} // namespace ecg
