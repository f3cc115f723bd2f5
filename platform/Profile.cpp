// INI-file settings store with atomic saves.
#include "Profile.h"

#include "platform/AtomicFile.h"
#include "platform/LogFile.h"
#include "platform/TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace mv
{

bool NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

namespace
{

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

const char kHexPrefix[] = "hex:";

} // namespace

Profile::Profile(fs::path file) : m_file(std::move(file)) {}

fs::path Profile::DefaultFile(const std::string& company, const std::string& app)
{
    fs::path base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = fs::path(h) / ".config";
    else
        base = fs::temp_directory_path();
    return base / company / (app + ".ini");
}

void Profile::Reload()
{
    struct stat st
    {
    };
    if (::stat(m_file.c_str(), &st) != 0)
    {
        m_sections.clear();
        m_sectionOrder.clear();
        m_loaded = true;
        m_stamp = -1;
        m_size = 0;
        return;
    }
    int64_t stamp = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (m_loaded && stamp == m_stamp && uintmax_t(st.st_size) == m_size)
        return;

    std::ifstream in(m_file, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    std::string text = buf.str();
    // A hand edit in some editors starts the file with a byte order mark.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);

    Sections sections;
    std::vector<std::string> order;
    // A file with bytes no text holds is not a settings file at all: keep it aside whole.
    bool isText =
        std::none_of(text.begin(), text.end(),
                     [](char c)
                     {
                         unsigned char u = static_cast<unsigned char>(c);
                         return (u < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || u == 0x7f;
                     });
    // A line that cannot be read (a hand edit, a torn line) costs only itself; the file is
    // rewritten without it by the next write of the program, never by a read.
    std::vector<int> skipped;
    bool inSection = false;
    std::string current;
    std::istringstream lines(isText ? text : std::string());
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#')
            continue;
        if (t.front() == '[')
        {
            // The values under a header that cannot be read belong to no known section.
            inSection = t.back() == ']' && t.size() >= 3;
            if (!inSection)
            {
                skipped.push_back(number);
                continue;
            }
            current = t.substr(1, t.size() - 2);
            if (!sections.count(current))
                order.push_back(current);
            sections[current];
            continue;
        }
        size_t eq = line.find('=');
        if (!inSection || eq == std::string::npos || Trim(line.substr(0, eq)).empty())
        {
            skipped.push_back(number);
            continue;
        }
        // Everything after the first "=" is the value, as it stands.
        sections[current][Trim(line.substr(0, eq))] = line.substr(eq + 1);
    }

    for (int number : skipped)
        Report("Settings file " + m_file.string() + ": line " + std::to_string(number) +
               " cannot be read and is skipped");
    if (!isText)
    {
        // Keep the file for inspection and start on defaults.
        char stampText[32];
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        std::strftime(stampText, sizeof stampText, "%Y%m%d-%H%M%S", &tm);
        fs::path aside = m_file;
        aside += std::string(".damaged-") + stampText;
        for (int n = 1; fs::exists(aside); ++n)
        {
            aside = m_file;
            aside += std::string(".damaged-") + stampText + "-" + std::to_string(n);
        }
        std::error_code ec;
        fs::rename(m_file, aside, ec);
        if (!ec)
        {
            m_setAside = aside;
            Report("Settings file " + m_file.string() + " is not a text file; it was moved to " +
                   aside.string());
        }
        sections.clear();
        order.clear();
        stamp = -1;
        st.st_size = 0;
    }
    m_sections = std::move(sections);
    m_sectionOrder = std::move(order);
    m_loaded = true;
    m_stamp = stamp;
    m_size = uintmax_t(st.st_size);
}

const std::string* Profile::Find(const std::string& section, const std::string& name)
{
    Reload();
    auto s = m_sections.find(section);
    if (s == m_sections.end())
        return nullptr;
    auto v = s->second.find(name);
    return v == s->second.end() ? nullptr : &v->second;
}

int Profile::GetInt(const std::string& section, const std::string& name, int def)
{
    const std::string* v = Find(section, name);
    if (!v || v->empty())
        return def;
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(v->c_str(), &end, 10);
    if (errno || *end != '\0' || n < INT32_MIN || n > UINT32_MAX)
        return def;
    // Stored as a double word: values above INT_MAX come back as their signed reading.
    return int(int32_t(uint32_t(n)));
}

std::string Profile::GetString(const std::string& section, const std::string& name, const std::string& def)
{
    const std::string* v = Find(section, name);
    // A hand edit or an older writer may have saved the file in CP1252.
    return v ? mv::ToUtf8(*v) : def;
}

std::optional<std::vector<uint8_t>> Profile::GetBinary(const std::string& section, const std::string& name)
{
    const std::string* v = Find(section, name);
    if (!v || v->rfind(kHexPrefix, 0) != 0)
        return std::nullopt;
    std::string hex = v->substr(sizeof kHexPrefix - 1);
    if (hex.size() % 2)
        return std::nullopt;
    std::vector<uint8_t> out;
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        char pair[3] = {hex[i], hex[i + 1], 0};
        char* end = nullptr;
        long b = std::strtol(pair, &end, 16);
        if (*end != '\0' || !isxdigit(uint8_t(pair[0])))
            return std::nullopt;
        out.push_back(uint8_t(b));
    }
    return out;
}

bool Profile::WriteInt(const std::string& section, const std::string& name, int value)
{
    return Store(section, name, std::to_string(value));
}

bool Profile::WriteString(const std::string& section, const std::string& name, const std::string& value)
{
    return Store(section, name, value);
}

bool Profile::WriteBinary(const std::string& section, const std::string& name,
                          const std::vector<uint8_t>& value)
{
    static const char digits[] = "0123456789abcdef";
    std::string raw = kHexPrefix;
    for (uint8_t b : value)
    {
        raw += digits[b >> 4];
        raw += digits[b & 15];
    }
    return Store(section, name, raw);
}

bool Profile::Store(const std::string& section, const std::string& name, const std::string& raw)
{
    // A value is kept on one line as it stands, so it cannot hold a line break.
    if (section.empty() || name.empty() || section.find_first_of("[]\r\n") != std::string::npos ||
        name.find_first_of("=\r\n") != std::string::npos || Trim(name) != name ||
        raw.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return false;
    Reload();
    bool newSection = !m_sections.count(section);
    Values& values = m_sections[section];
    std::optional<std::string> old;
    if (auto it = values.find(name); it != values.end())
        old = it->second;
    values[name] = raw;
    if (!Save())
    {
        // What the program reads must stay what the file holds.
        if (old)
            values[name] = *old;
        else
            values.erase(name);
        if (newSection)
            m_sections.erase(section);
        return false;
    }
    if (newSection)
        m_sectionOrder.push_back(section);
    struct stat st
    {
    };
    if (::stat(m_file.c_str(), &st) == 0)
    {
        m_stamp = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        m_size = uintmax_t(st.st_size);
    }
    return true;
}

void Profile::Report(const std::string& text)
{
    if (AppLogIsSet())
        AppLog(1, text);
    else
        m_reports.push_back(text);
}

std::vector<std::string> Profile::TakeReports()
{
    std::vector<std::string> out;
    out.swap(m_reports);
    return out;
}

bool Profile::Save() const
{
    std::string text;
    std::vector<std::string> order = m_sectionOrder;
    for (const auto& [sec, values] : m_sections)
        if (std::find(order.begin(), order.end(), sec) == order.end())
            order.push_back(sec);
    for (const std::string& sec : order)
    {
        auto s = m_sections.find(sec);
        if (s == m_sections.end())
            continue;
        text += "[" + s->first + "]\n";
        for (const auto& [name, value] : s->second)
            text += name + "=" + value + "\n";
        text += "\n";
    }

    std::error_code ec;
    fs::create_directories(m_file.parent_path(), ec);
    // The settings may hold what only their user should read.
    std::string error;
    return WriteFileAtomically(m_file, text, error, 0600);
}

} // namespace mv
