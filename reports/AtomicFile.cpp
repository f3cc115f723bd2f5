// The atomic whole-file write of the reports.
#include "reports/AtomicFile.h"

#include "platform/AtomicFile.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace reports
{

bool WriteFileAtomically(const std::filesystem::path& target, const std::vector<unsigned char>& bytes,
                         std::string& error)
{
    // Declared before fd, so on an early return fd closes first and the temporary file is given up
    // last.
    mv::SiblingTempFile temp;
    if (!temp.Create(target, error))
        return false;
    mv::UniqueFd fd(::open(temp.Path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    auto fail = [&](int code)
    {
        error = "cannot write " + target.string() + ": " + std::strerror(code);
        return false;
    };
    if (!fd.IsOpen())
        return fail(errno);
    size_t done = 0;
    while (done < bytes.size())
    {
        // One call may take only a part: of 1000 bytes perhaps 600, and the next round offers the
        // remaining 400.
        const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero count sets no errno, so it is reported as a full disk.
        if (n <= 0)
            return fail(n < 0 ? errno : ENOSPC);
        done += size_t(n);
    }
    // Closed before the commit because close can still report a failed write, and the target must
    // not be replaced then.
    if (!fd.Close())
        return fail(errno);
    return temp.Commit(error);
}

} // namespace reports
