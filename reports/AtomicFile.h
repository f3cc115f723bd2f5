// Writing a whole file so that readers see the old file or the complete new one, never a part.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace reports
{

// Writes the bytes to a temporary file beside the target, flushes it to disk, gives it the user's usual
// file mode and renames it onto the target (mv::SiblingTempFile). False with the reason; the temporary
// file is then removed.
bool WriteFileAtomically(const std::filesystem::path& target, const std::vector<unsigned char>& bytes,
                         std::string& error);

} // namespace reports
