// DICOM file services of the commands: loading a file, saving a data set atomically, sibling temporary files.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>

#include <filesystem>
#include <string>

namespace dicom
{

// A new empty file beside the target (same folder, so a rename replaces the target atomically);
// removed on destruction unless committed.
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
    // Flushes the written file to disk, gives it the user's usual file mode and renames it onto the
    // target. False with the reason; the temporary file is then removed.
    bool Commit(std::string& error);

private:
    std::filesystem::path m_path;
    std::filesystem::path m_target;
};

// Loads a DICOM file with or without meta header, transfer syntax detected; large values are read
// when first used.
OFCondition LoadDicomFile(DcmFileFormat& file, const std::filesystem::path& path);

// Saves the data set as a DICOM file in Explicit VR Little Endian (undefined-length sequences, group
// lengths recalculated) through a temporary file in the target's folder; false with the reason.
bool SaveDicomFileAtomically(DcmDataset& dataset, const std::filesystem::path& target, std::string& error);

// Copies a file byte for byte through a temporary file in the target's folder; false with the reason.
bool CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                        std::string& error);

} // namespace dicom
