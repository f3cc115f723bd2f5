// Fuzz target for the SD-card converter: any bytes as a card stream, an older float file and a diagnostics run.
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
        struct stat st{};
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
size_t CheckRecording(const MemFile& file, bool floatSource)
{
    const std::vector<unsigned char> bytes = file.Bytes();
    if (bytes.size() < static_cast<size_t>(ecg::kDataOffsetV2) || (bytes.size() - ecg::kDataOffsetV2) % 16 != 0)
        std::abort();
    if (ecg::DetectVersion(bytes.data(), bytes.size()) != 2)
        std::abort();
    const size_t n = (bytes.size() - ecg::kDataOffsetV2) / 16;
    for (size_t i = 0; i < n; ++i)
    {
        const EcgRecord r = EcgRecord::Decode(bytes.data() + ecg::kDataOffsetV2 + 16 * i);
        const int c = r.code;
        const bool known = floatSource ? (c == 0 || c == -2 || c == -3 || c == -100)
                                       : (c == 0 || c == -1 || c == -2 || c == -3 || (c <= -101 && c >= -105));
        if (!known)
            std::abort();
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Silent silent;
    ui::SetMessageBoxBackend(&silent);
    MemFile src("src");
    MemFile dst("dst");
    if (src.fd < 0 || dst.fd < 0)
        return 0;
    size_t at = 0;
    while (at < size)
    {
        const ssize_t n = ::write(src.fd, data + at, size - at);
        if (n <= 0)
            return 0;
        at += static_cast<size_t>(n);
    }

    TSDCard card;
    if (card.OpenSource(src.Path(), dst.Path(), size > 0 ? data[0] & 1 : 0, 50) != 0)
        std::abort();
    if (!card.ConvertRawStream() || !card.CloseBoth())
        std::abort();
    CheckRecording(dst, false);

    if (card.ConvertFloatRecords(src.Path(), dst.Path()) != 1)
        std::abort();
    if (CheckRecording(dst, true) != size / 16)
        std::abort();

    if (card.WriteDiagnostics(src.Path(), dst.Path()) != 0)
        std::abort();

    ui::SetMessageBoxBackend(nullptr);
    return 0;
}
