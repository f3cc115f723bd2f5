// The atomic whole-file write of the reports.
#include "reports/AtomicFile.h"

#include "platform/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace reports
{

namespace
{

std::string SystemError(const std::string& what, int code)
{
    return what + ": " + std::strerror(code);
}

mode_t UsualFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool WriteFileAtomically(const fs::path& target, const std::vector<unsigned char>& bytes, std::string& error)
{
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    mv::UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd.IsOpen())
    {
        error = SystemError("cannot create a file in " + folder.string(), errno);
        return false;
    }
    const std::string temp = name.data();
    auto fail = [&](const std::string& what, int code)
    {
        error = SystemError(what, code);
        fd.Reset();
        ::unlink(temp.c_str());
        return false;
    };
    size_t done = 0;
    while (done < bytes.size())
    {
        ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail("cannot write " + target.string(), n < 0 ? errno : ENOSPC);
        done += size_t(n);
    }
    if (mv::Fsync(fd.Get()) != 0)
        return fail("cannot write " + target.string(), errno);
    if (::fchmod(fd.Get(), UsualFileMode()) != 0)
        return fail("cannot write " + target.string(), errno);
    if (!fd.Close())
        return fail("cannot write " + target.string(), errno);
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return fail("cannot replace " + target.string(), errno);
    // The new name itself reaches the disk with the folder.
    mv::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsOpen())
        mv::Fsync(dir.Get());
    return true;
}

} // namespace reports
