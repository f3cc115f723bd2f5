// Fuzz target for the SD-card converter: any bytes (or words framed from them) as a card stream, the same
// bytes as an older float file, and a diagnostics run.
#include "platform/ui/MessageBox.h"
#include "recording/SDCard.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

class Silent : public ui::MessageBoxBackend
{
public:
    int Show(const std::string&, const std::string&, unsigned) override { return ui::IDOK; }
};

// A file in memory reachable by path, so the target touches no disk.
struct MemFile
{
    explicit MemFile(const char* name) : fd(::memfd_create(name, MFD_CLOEXEC)) {}
    ~MemFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd); }
    std::vector<unsigned char> Bytes() const
    {
        struct stat st
        {
        };
        if (::fstat(fd, &st) != 0)
            std::abort();
        std::vector<unsigned char> out(static_cast<size_t>(st.st_size));
        if (!out.empty() && ::pread(fd, out.data(), out.size(), 0) != static_cast<ssize_t>(out.size()))
            std::abort();
        return out;
    }
    int fd;
};

// The destination must be a whole recording: the header, then whole records of known codes only.
// Gives the number of records.
size_t CheckRecording(const MemFile& file, bool floatSource)
{
    const std::vector<unsigned char> bytes = file.Bytes();
    if (ecg::DetectVersion(bytes.data(), bytes.size()) != 2)
        std::abort();
    // Without records the file ends after the comment table: the gap before the records is never written.
    if (bytes.size() == ecg::kCommentTableOffset + ecg::kCommentTableSize)
        return 0;
    if (bytes.size() < static_cast<size_t>(ecg::kDataOffsetV2) ||
        (bytes.size() - ecg::kDataOffsetV2) % 16 != 0)
        std::abort();
    const size_t n = (bytes.size() - ecg::kDataOffsetV2) / 16;
    for (size_t i = 0; i < n; ++i)
    {
        const EcgRecord r = EcgRecord::Decode(bytes.data() + ecg::kDataOffsetV2 + 16 * i);
        const int c = r.code;
        const bool known = floatSource
                               ? (c == 0 || c == -2 || c == -3 || c == -100)
                               : (c == 0 || c == -1 || c == -2 || c == -3 || (c <= -101 && c >= -105));
        if (!known)
            std::abort();
    }
    return n;
}

// The rest of the input as device words, escaped and framed the way a card stores them, so that short
// inputs reach the frame and session rules; a frame ends after every frame-end word.
std::vector<uint8_t> FramedWords(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < size; i += 2)
    {
        for (const uint8_t b : {data[i], data[i + 1]})
        {
            if (b == DeviceStream::kFrameEnd || b == DeviceStream::kEscape || b == DeviceStream::kPlus)
            {
                out.push_back(DeviceStream::kEscape);
                out.push_back(b == DeviceStream::kFrameEnd ? DeviceStream::kEscapedFrameEnd
                              : b == DeviceStream::kEscape ? DeviceStream::kEscapedEscape
                                                           : DeviceStream::kEscapedPlus);
            }
            else
                out.push_back(b);
        }
        if ((data[i] >> 6) == kFrameEndWord)
            out.push_back(DeviceStream::kFrameEnd);
    }
    return out;
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    size_t at = 0;
    while (at < size)
    {
        const ssize_t n = ::write(fd, data + at, size - at);
        if (n <= 0)
            return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Silent silent;
    ui::SetMessageBoxBackend(&silent);
    MemFile src("src");
    MemFile card("card");
    MemFile dst("dst");
    if (src.fd < 0 || card.fd < 0 || dst.fd < 0)
        return 0;
    const bool framed = size > 0 && (data[0] & 2) != 0;
    const std::vector<uint8_t> words = framed ? FramedWords(data + 1, size - 1) : std::vector<uint8_t>{};
    if (!WriteAll(src.fd, data, size) ||
        !WriteAll(card.fd, framed ? words.data() : data, framed ? words.size() : size))
        return 0;

    TSDCard converter;
    if (converter.OpenSource(card.Path(), dst.Path(), size > 0 ? data[0] & 1 : 0, 50) != 0)
        std::abort();
    if (!converter.ConvertRawStream() || !converter.CloseBoth())
        std::abort();
    CheckRecording(dst, false);

    if (converter.ConvertFloatRecords(src.Path(), dst.Path()) != 1)
        std::abort();
    if (CheckRecording(dst, true) != size / 16)
        std::abort();

    if (converter.WriteDiagnostics(card.Path(), dst.Path()) != 0)
        std::abort();

    ui::SetMessageBoxBackend(nullptr);
    return 0;
}
