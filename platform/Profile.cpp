// INI-file settings store with atomic saves.
#include "Profile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace mv
{

bool NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

namespace
{

// Values are kept on one line: backslash, line breaks and a leading blank are escaped.
std::string Escape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
    {
        char c = s[i];
        switch (c)
        {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\0': out += "\\0"; break;
        case ' ':
        case '\t': out += (i == 0 || i + 1 == s.size()) ? (c == ' ' ? "\\s" : "\\t") : std::string(1, c); break;
        default: out += c;
        }
    }
    return out;
}

bool Unescape(const std::string& s, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] != '\\')
        {
            out += s[i];
            continue;
        }
        if (++i == s.size())
            return false;
        switch (s[i])
        {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '0': out += '\0'; break;
        case 's': out += ' '; break;
        case 't': out += '\t'; break;
        default: return false;
        }
    }
    return true;
}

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
    struct stat st{};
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

    Sections sections;
    std::vector<std::string> order;
    bool ok = text.find('\0') == std::string::npos;
    std::string current;
    std::istringstream lines(text);
    std::string line;
    while (ok && std::getline(lines, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#')
            continue;
        if (t.front() == '[')
        {
            if (t.back() != ']' || t.size() < 3)
            {
                ok = false;
                break;
            }
            current = t.substr(1, t.size() - 2);
            if (!sections.count(current))
                order.push_back(current);
            sections[current];
            continue;
        }
        size_t eq = line.find('=');
        std::string value;
        if (current.empty() || eq == std::string::npos || Trim(line.substr(0, eq)).empty() ||
            !Unescape(line.substr(eq + 1), value))
        {
            ok = false;
            break;
        }
        sections[current][Trim(line.substr(0, eq))] = value;
    }

    m_setAside.clear();
    if (!ok)
    {
        // Keep the damaged file for inspection and start on defaults.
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
            m_setAside = aside;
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
    return v ? *v : def;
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

bool Profile::WriteBinary(const std::string& section, const std::string& name, const std::vector<uint8_t>& value)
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
    if (section.empty() || name.empty() || section.find_first_of("[]\r\n") != std::string::npos ||
        name.find_first_of("=\r\n") != std::string::npos || Trim(name) != name)
        return false;
    Reload();
    if (!m_sections.count(section))
        m_sectionOrder.push_back(section);
    m_sections[section][name] = raw;
    if (!Save())
        return false;
    struct stat st{};
    if (::stat(m_file.c_str(), &st) == 0)
    {
        m_stamp = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        m_size = uintmax_t(st.st_size);
    }
    return true;
}

bool Profile::Save() const
{
    std::string text;
    for (const std::string& sec : m_sectionOrder)
    {
        auto s = m_sections.find(sec);
        if (s == m_sections.end())
            continue;
        text += "[" + s->first + "]\n";
        for (const auto& [name, value] : s->second)
            text += name + "=" + Escape(value) + "\n";
        text += "\n";
    }

    std::error_code ec;
    fs::create_directories(m_file.parent_path(), ec);
    std::string tmpl = (m_file.parent_path() / ("." + m_file.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    const char* p = text.data();
    size_t left = text.size();
    while (ok && left)
    {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
        {
            p += n;
            left -= size_t(n);
        }
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(name.data(), m_file.c_str()) == 0;
    if (!ok)
    {
        ::unlink(name.data());
        return false;
    }
    int dir = ::open(m_file.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace mv
