// Loading and atomic saving of DICOM files and copies.
#include "dicom/DicomFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace dicom
{

namespace
{

std::string SystemError(const char* what, int code)
{
    return std::string(what) + ": " + std::strerror(code);
}

mode_t UsualFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

SiblingTempFile::~SiblingTempFile()
{
    if (!m_path.empty())
    {
        std::error_code ec;
        fs::remove(m_path, ec);
    }
}

bool SiblingTempFile::Create(const fs::path& target, std::string& error)
{
    m_target = target;
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
    {
        error = SystemError("Cannot create a file in the chosen folder", errno);
        return false;
    }
    ::close(fd);
    m_path = name.data();
    return true;
}

bool SiblingTempFile::Commit(std::string& error)
{
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0 || ::fchmod(fd, UsualFileMode()) != 0)
    {
        error = SystemError("Cannot write the file", errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    if (::rename(m_path.c_str(), m_target.c_str()) != 0)
    {
        error = SystemError("Cannot replace the chosen file", errno);
        return false;
    }
    m_path.clear();
    return true;
}

OFCondition LoadDicomFile(DcmFileFormat& file, const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return EC_InvalidFilename;
    return file.loadFile(OFFilename(path.c_str()), EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect);
}

bool SaveDicomFileAtomically(DcmDataset& dataset, const fs::path& target, std::string& error)
{
    SiblingTempFile temp;
    if (!temp.Create(target, error))
        return false;
    // The file format borrows the caller's dataset instead of copying it (a long recording's samples
    // are tens of megabytes) and hands it back on every road out.
    DcmFileFormat file(&dataset, OFFalse);
    struct GiveBack
    {
        DcmFileFormat& file;
        ~GiveBack()
        {
            if (DcmDataset* borrowed = file.getAndRemoveDataset())
                borrowed->setParent(NULL);
        }
    } giveBack{file};
    OFCondition cond = file.saveFile(OFFilename(temp.Path().c_str()), EXS_LittleEndianExplicit,
                                     EET_UndefinedLength, EGL_recalcGL, EPD_noChange, 0, 0, EWM_fileformat);
    if (cond.bad())
    {
        error = cond.text();
        return false;
    }
    return temp.Commit(error);
}

bool CopyFileAtomically(const fs::path& source, const fs::path& target, std::string& error)
{
    SiblingTempFile temp;
    if (!temp.Create(target, error))
        return false;
    std::error_code ec;
    fs::copy_file(source, temp.Path(), fs::copy_options::overwrite_existing, ec);
    if (ec)
    {
        error = "Cannot copy the recording: " + ec.message();
        return false;
    }
    return temp.Commit(error);
}

} // namespace dicom
