// Replacing a whole file so that readers, and the disk after a crash, hold the old file or the complete
// new one, never a part.
#pragma once

#include <filesystem>
#include <string>

namespace mv
{

// A new empty file beside the target (same folder, so a rename replaces the target atomically), written
// by the caller through its path; removed on destruction unless committed.
class SiblingTempFile
{
public:
    SiblingTempFile() = default;
    ~SiblingTempFile();
    SiblingTempFile(const SiblingTempFile&) = delete;
    SiblingTempFile& operator=(const SiblingTempFile&) = delete;

    // False with the reason in error.
    bool Create(const std::filesystem::path& target, std::string& error);
    const std::filesystem::path& Path() const { return m_path; }
    // Flushes the written file to disk (mv::Fsync), gives it the user's usual file mode, renames it onto
    // the target and flushes the folder, so that the new name lasts too. False with the reason; the
    // temporary file is then removed and the target is as it was.
    bool Commit(std::string& error);

private:
    std::filesystem::path m_path;
    std::filesystem::path m_target;
};

} // namespace mv
