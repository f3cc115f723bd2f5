// Writing a whole file so that readers, and the disk after a crash, hold the old file or the complete
// new one, never a part. Every whole-file write of the program goes through here.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace mv
{

// How a commit puts the new file at the target's name.
enum class Placing
{
    Replace,      // the target, if any, is replaced in one step
    NeverReplace, // a file at the target stays as it is and the commit fails
};

// The permission bits a committed file gets when the caller names none: 0666 less the umask.
mode_t UsualFileMode();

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
    // Flushes the written file to disk (mv::Fsync), gives it the mode, puts it at the target as placing
    // says and flushes the folder, so that the new name lasts too. False with the reason; the temporary
    // file is then removed and the target is as it was.
    bool Commit(std::string& error, mode_t mode = UsualFileMode(), Placing placing = Placing::Replace);
    // The same for a target whose name is known only once the file is written; it must lie in the
    // folder given to Create.
    bool CommitAs(const std::filesystem::path& target, std::string& error, mode_t mode = UsualFileMode(),
                  Placing placing = Placing::Replace);

private:
    std::filesystem::path m_path;
    std::filesystem::path m_target;
};

// Writes the bytes as the whole new content of the target through a SiblingTempFile. False with the
// reason; the target is then as it was and no temporary file is left.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string& error,
                         mode_t mode = UsualFileMode(), Placing placing = Placing::Replace);

// Flushes the folder that holds file, so that a name made or changed in it lasts (through mv::Fsync).
// 0, or -1 with errno set.
int SyncFolderOf(const std::filesystem::path& file);

// Puts the file at temp at target without ever replacing a file that is there (see Placing::NeverReplace);
// open descriptors of the file stay valid. 0, or -1 with errno set; temp is gone only on success.
int PlaceWithoutReplacing(const std::filesystem::path& temp, const std::filesystem::path& target);

// Stand-ins for link(2) and renameat2(RENAME_NOREPLACE), which Placing::NeverReplace relies on, so tests
// can play a file system without them; an empty function is the real call. Same contract: 0, or -1 with
// errno set.
struct PlacingOps
{
    std::function<int(const char*, const char*)> link;
    std::function<int(const char*, const char*)> renameNoReplace;
};
void SetPlacingOpsForTest(PlacingOps ops);

} // namespace mv
