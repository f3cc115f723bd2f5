// Known folders from the XDG environment.
#include "Paths.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace mv::paths
{

namespace
{

fs::path FromEnv(const char* var, const fs::path& fallback)
{
    const char* v = std::getenv(var);
    // XDG says relative values are to be ignored.
    if (v && *v == '/')
        return v;
    return fallback;
}

} // namespace

fs::path Home()
{
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

fs::path CommonDocuments()
{
    return FromEnv("XDG_DATA_HOME", Home() / ".local" / "share");
}

fs::path AllUsersProfile()
{
    if (const char* v = std::getenv("ALLUSERSPROFILE"); v && *v)
        return v;
    return FromEnv("XDG_STATE_HOME", Home() / ".local" / "state");
}

fs::path Desktop()
{
    if (const char* v = std::getenv("XDG_DESKTOP_DIR"); v && *v == '/')
        return v;
    fs::path dirs = FromEnv("XDG_CONFIG_HOME", Home() / ".config") / "user-dirs.dirs";
    std::ifstream in(dirs);
    std::string line;
    while (std::getline(in, line))
    {
        const std::string key = "XDG_DESKTOP_DIR=\"";
        if (line.rfind(key, 0) != 0 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0)
            return Home() / value.substr(value.size() > 5 && value[5] == '/' ? 6 : 5);
        if (!value.empty() && value[0] == '/')
            return value;
    }
    return Home() / "Desktop";
}

fs::path Temp()
{
    return FromEnv("TMPDIR", "/tmp");
}

fs::path ProgramFolder()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

bool EnsureFolder(const fs::path& folder)
{
    if (folder.empty())
        return false;
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !EnsureFolder(parent))
        return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && !fs::is_directory(folder, ec))
        return false;
    return true;
}

} // namespace mv::paths
