// Private test home folders.
#include "TempHome.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace mvtest
{

TempHome::TempHome()
{
    std::string tmpl = (fs::temp_directory_path() / "mvtest-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    m_root = buf.data();
    const std::pair<const char*, fs::path> vars[] = {
        {"HOME", m_root / "home"},
        {"XDG_CONFIG_HOME", m_root / "home" / ".config"},
        {"XDG_DATA_HOME", m_root / "home" / ".local" / "share"},
        {"XDG_STATE_HOME", m_root / "home" / ".local" / "state"},
        {"TMPDIR", m_root / "tmp"},
    };
    for (const auto& [name, value] : vars)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
    fs::create_directories(m_root / "home");
    fs::create_directories(m_root / "tmp");
    const char* old = std::getenv("ALLUSERSPROFILE");
    m_saved.emplace_back("ALLUSERSPROFILE", old ? std::optional<std::string>(old) : std::nullopt);
    ::unsetenv("ALLUSERSPROFILE");
}

TempHome::~TempHome()
{
    for (const auto& [name, value] : m_saved)
    {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::error_code ec;
    fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_root, ec);
}

fs::path TempHome::ConfigFile() const
{
    return m_root / "home" / ".config" / "Talvo-Telemedicine" / "Mirovanta-Ecg.ini";
}

void HomeTest::SetUp()
{
    home = std::make_unique<TempHome>();
    ui::SetMessageBoxBackend(&boxes);
}

void HomeTest::TearDown()
{
    ui::SetMessageBoxBackend(nullptr);
    for (const std::string& t : boxes.Unexpected())
        ADD_FAILURE() << "unexpected message box: " << t;
    for (const std::string& t : boxes.Unconsumed())
        ADD_FAILURE() << "expected message box not shown: " << t;
    home.reset();
}

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& file, const std::string& data)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << data;
}

} // namespace mvtest
