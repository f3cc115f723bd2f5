// Whole-file replacement through a temporary file, fsync and rename.
#include "platform/AtomicFile.h"

#include "platform/UniqueFd.h"

#include <cerrno>
#include <cstdio>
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

PlacingOps g_placingOps;

std::string SystemError(const std::string& what, int code)
{
    return what + ": " + std::strerror(code);
}

fs::path FolderOf(const fs::path& target)
{
    const fs::path folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

int Link(const char* from, const char* to)
{
    return g_placingOps.link ? g_placingOps.link(from, to) : ::link(from, to);
}

int RenameNoReplace(const char* from, const char* to)
{
    if (g_placingOps.renameNoReplace)
        return g_placingOps.renameNoReplace(from, to);
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

} // namespace

mode_t UsualFileMode()
{
    // Setting the mask to read it would leave it open for a file another thread creates meanwhile;
    // the kernel shows it without that.
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status)
    {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return 0666 & ~mode_t(mask);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

int SyncFolderOf(const fs::path& file)
{
    UniqueFd dir(::open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.IsOpen() ? Fsync(dir.Get()) : -1;
}

void SetPlacingOpsForTest(PlacingOps ops)
{
    g_placingOps = std::move(ops);
}

// Puts the finished file at its name without ever replacing a file that is there: a link where the
// file system has them, else a rename that refuses to replace, else an exclusive create of the name
// followed by the move over that empty file of our own. 0, or -1 with errno set; the temporary name
// is gone only on success.
int PlaceWithoutReplacing(const fs::path& temp, const fs::path& target)
{
    if (Link(temp.c_str(), target.c_str()) == 0)
    {
        ::unlink(temp.c_str());
        return 0;
    }
    if (errno == EEXIST)
        return -1;
    if (RenameNoReplace(temp.c_str(), target.c_str()) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOTSUP)
        return -1;
    UniqueFd own(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!own.IsOpen())
        return -1;
    own.Close();
    if (::rename(temp.c_str(), target.c_str()) == 0)
        return 0;
    const int code = errno;
    ::unlink(target.c_str());
    errno = code;
    return -1;
}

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

bool SiblingTempFile::Commit(std::string& error, mode_t mode, Placing placing)
{
    return CommitAs(m_target, error, mode, placing);
}

bool SiblingTempFile::CommitAs(const fs::path& target, std::string& error, mode_t mode, Placing placing)
{
    m_target = target;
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
    if (Fsync(fd.Get()) != 0 || ::fchmod(fd.Get(), mode) != 0)
        return fail("cannot write", errno);
    if (!fd.Close())
        return fail("cannot write", errno);
    if (placing == Placing::Replace)
    {
        if (::rename(m_path.c_str(), m_target.c_str()) != 0)
            return fail("cannot replace", errno);
    }
    else if (PlaceWithoutReplacing(m_path, m_target) != 0)
        return fail("cannot create", errno);
    m_path.clear();
    // The new name itself reaches the disk with the folder. The new file is in place by now, so a
    // failure here is no failure of the write.
    SyncFolderOf(m_target);
    return true;
}

bool WriteFileAtomically(const fs::path& target, std::string_view bytes, std::string& error, mode_t mode,
                         Placing placing)
{
    SiblingTempFile temp;
    if (!temp.Create(target, error))
        return false;
    UniqueFd fd(::open(temp.Path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    auto fail = [&](int code)
    {
        error = SystemError("cannot write " + target.string(), code);
        return false;
    };
    if (!fd.IsOpen())
        return fail(errno);
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : ENOSPC);
        done += size_t(n);
    }
    if (!fd.Close())
        return fail(errno);
    return temp.Commit(error, mode, placing);
}

} // namespace mv
