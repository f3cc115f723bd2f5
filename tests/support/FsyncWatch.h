// Watches the syncs of a save through the program's fsync seam: which file each sync flushed, what the
// target held at that moment, and makes the syncs of files fail on request.
#pragma once

#include "platform/UniqueFd.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mvtest
{

class FsyncWatch
{
public:
    struct Sync
    {
        std::filesystem::path file; // what the descriptor names
        bool folder = false;
        long long size = -1; // the flushed file's length
        std::string target;  // the target's bytes when the sync came
    };

    // The syncs of the target's folder and of files in it, in their order.
    std::vector<Sync> Near() const
    {
        std::vector<Sync> out;
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::canonical(m_target.parent_path(), ec);
        for (const Sync& s : syncs)
            if (s.file == folder || s.file.parent_path() == folder)
                out.push_back(s);
        return out;
    }

    explicit FsyncWatch(std::filesystem::path target) : m_target(std::move(target))
    {
        mv::SetFsyncHook(
            [this](int fd)
            {
                Sync s;
                char name[4096];
                const ssize_t n =
                    ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name - 1);
                s.file = n > 0 ? std::string(name, size_t(n)) : std::string();
                std::error_code ec;
                s.folder = std::filesystem::is_directory(s.file, ec);
                struct stat st
                {
                };
                if (::fstat(fd, &st) == 0)
                    s.size = st.st_size;
                std::ifstream in(m_target, std::ios::binary);
                s.target.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                syncs.push_back(s);
                if (failFiles && !s.folder)
                {
                    errno = EIO;
                    return -1;
                }
                return 0;
            });
    }
    ~FsyncWatch() { mv::SetFsyncHook({}); }
    FsyncWatch(const FsyncWatch&) = delete;
    FsyncWatch& operator=(const FsyncWatch&) = delete;

    std::vector<Sync> syncs;
    bool failFiles = false;

private:
    std::filesystem::path m_target;
};

} // namespace mvtest
