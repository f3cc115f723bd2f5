// posix_spawnp with an argument vector; URLs other than https are refused.
#include "platform/Shell.h"

#include "platform/LogFile.h"
#include "platform/ui/WinApp.h"

#include <cctype>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace mv::shell
{

bool IsAllowedUrl(const std::string& url)
{
    const std::string scheme = "https://";
    if (url.size() <= scheme.size())
        return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F)
            return false;
    // A host must follow the scheme.
    char first = url[scheme.size()];
    return first != '/' && first != '?' && first != '#' && first != '@' && first != ':';
}

bool StartProgram(const std::vector<std::string>& argv)
{
    if (argv.empty() || argv[0].empty())
        return false;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
    {
        AppLog(1, "Cannot start " + argv[0]);
        return false;
    }
    // Reaped by its own waiter so no zombie is left, whatever the child does.
    std::thread(
        [pid]
        {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        })
        .detach();
    return true;
}

bool OpenUrl(const std::string& url, const std::string& opener)
{
    if (!IsAllowedUrl(url))
    {
        AppLog(1, "Refused to open " + url);
        return false;
    }
    return StartProgram({opener.empty() ? std::string(kDefaultOpener) : opener, url});
}

bool OpenUrl(const std::string& url)
{
    std::string opener = kDefaultOpener;
    if (ui::CWinApp* app = ui::AfxGetApp())
        opener = app->GetProfileString(kOpenerSection, kOpenerEntry, kDefaultOpener);
    return OpenUrl(url, opener);
}

} // namespace mv::shell
