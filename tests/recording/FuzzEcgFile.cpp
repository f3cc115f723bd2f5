// Fuzz target: any bytes as a recording file, opened, paged, patched and copied.
#include "platform/ui/MessageBox.h"
#include "recording/Fclass.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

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
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd); }
    int fd;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Silent silent;
    ui::SetMessageBoxBackend(&silent);
    MemFile src("src");
    MemFile dst("dst");
    if (src.fd < 0 || dst.fd < 0)
        return 0;
    // The header is grown to full size when the input is short, so the record area is reached too.
    size_t at = 0;
    while (at < size)
    {
        ssize_t n = ::write(src.fd, data + at, size - at);
        if (n <= 0)
            return 0;
        at += static_cast<size_t>(n);
    }
    if (size >= 10 && size < 110000 && (data[0] & 1))
    {
        if (::ftruncate(src.fd, 110000 + static_cast<off_t>(data[1]) * 16 + data[2] % 16) != 0)
            return 0;
    }

    Fclass f;
    if (f.OpenForUpdate(src.Path(), 1))
    {
        const uint32_t n = static_cast<uint32_t>(f.GetRecordCount());
        EcgRecord r;
        uint32_t probes[] = {0, 1, 999, 1000, 1001, 2000, n - 1, n, n + 1, 0xFFFFFFFFu};
        for (uint32_t i : probes)
            f.GetRecord(r, i);
        for (uint32_t i = 1; i <= n && i < 3000; ++i)
            f.GetRecord(r, i);
        char text[451];
        for (int i = -1; i < 201; ++i)
            f.GetComment(text, i);
        f.PatchCode(n / 2 + 1, -100, 3);
        f.PatchValue(n, 1.0f);
        f.SaveRange(dst.Path(), static_cast<int>(n) - 3, static_cast<int>(n) + 3);
        if (size > 2 && (data[size - 1] & 1))
        {
            f.OpenForUpdate(src.Path(), 1);
            f.SaveAll(dst.Path(), true);
        }
        f.Seek(size > 4 ? data[3] * 512 : 0);
        for (int i = 0; i < 4096 && f.ReadByte() >= 0; ++i)
        {
        }
        f.Close();
    }
    f.OpenForImport(src.Path(), 1);
    f.Close();
    ui::SetMessageBoxBackend(nullptr);
    return 0;
}
