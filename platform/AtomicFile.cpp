// Whole-file replacement through a temporary file, fsync and rename.
#include "platform/AtomicFile.h"

#include "platform/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace mv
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

fs::path FolderOf(const fs::path& target)
{
    const fs::path folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

} // namespace

SiblingTempFile::~SiblingTempFile()
{
    if (!m_path.empty())
        ::unlink(m_path.c_str());
}

bool SiblingTempFile::Create(const fs::path& target, std::string& error)
{
    m_target = target;
    const fs::path folder = FolderOf(target);
    const std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd.IsOpen())
    {
        error = SystemError("cannot create a file in " + folder.string(), errno);
        return false;
    }
    m_path = name.data();
    return true;
}

bool SiblingTempFile::Commit(std::string& error)
{
    auto fail = [&](const std::string& what, int code)
    {
        error = SystemError(what + " " + m_target.string(), code);
        ::unlink(m_path.c_str());
        m_path.clear();
        return false;
    };
    if (m_path.empty())
        return fail("cannot write", ENOENT);
    UniqueFd fd(::open(m_path.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd.IsOpen())
        return fail("cannot write", errno);
    if (Fsync(fd.Get()) != 0 || ::fchmod(fd.Get(), UsualFileMode()) != 0)
        return fail("cannot write", errno);
    if (!fd.Close())
        return fail("cannot write", errno);
    if (::rename(m_path.c_str(), m_target.c_str()) != 0)
        return fail("cannot replace", errno);
    m_path.clear();
    // The new name itself reaches the disk with the folder. The new file is in place by now, so a
    // failure here is no failure of the write.
    UniqueFd dir(::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsOpen())
        Fsync(dir.Get());
    return true;
}

} // namespace mv
