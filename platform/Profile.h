// The program's settings store: registry-shaped sections and values kept in one INI file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mv
{

// Case-insensitive ordering, since registry section and value names are.
struct NoCaseLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};

// One settings file. Reads see changes other processes made; every write is saved at once,
// atomically, with mode 0600, and a write that fails leaves the value as it was. A line that
// cannot be read is skipped; a file that is not text is moved aside and reads as empty.
class Profile
{
public:
    explicit Profile(std::filesystem::path file);

    // The file for a company key and application name under $XDG_CONFIG_HOME (default ~/.config).
    static std::filesystem::path DefaultFile(const std::string& company, const std::string& app);

    int GetInt(const std::string& section, const std::string& name, int def);
    std::string GetString(const std::string& section, const std::string& name, const std::string& def);
    std::optional<std::vector<uint8_t>> GetBinary(const std::string& section, const std::string& name);

    bool WriteInt(const std::string& section, const std::string& name, int value);
    bool WriteString(const std::string& section, const std::string& name, const std::string& value);
    bool WriteBinary(const std::string& section, const std::string& name, const std::vector<uint8_t>& value);

    const std::filesystem::path& File() const { return m_file; }
    // Where a file that was not text was moved, empty when none was.
    const std::filesystem::path& SetAside() const { return m_setAside; }
    // What loading found wrong while no log was open yet (once the log is open it goes there).
    std::vector<std::string> TakeReports();

private:
    using Values = std::map<std::string, std::string, NoCaseLess>;
    using Sections = std::map<std::string, Values, NoCaseLess>;

    void Reload();
    const std::string* Find(const std::string& section, const std::string& name);
    bool Store(const std::string& section, const std::string& name, const std::string& raw);
    bool Save() const;
    void Report(const std::string& text);

    std::filesystem::path m_file;
    std::filesystem::path m_setAside;
    std::vector<std::string> m_reports;
    Sections m_sections;
    std::vector<std::string> m_sectionOrder;
    bool m_loaded = false;
    int64_t m_stamp = -1;
    uintmax_t m_size = 0;
};

} // namespace mv
