// Loading and atomic saving of DICOM files and copies.
#include "dicom/DicomFile.h"

#include "platform/AtomicFile.h"

#include <new>

namespace fs = std::filesystem;

namespace dicom
{

// A missing file, a folder or another special file is refused before DCMTK opens anything; the
// error code keeps that test from throwing.
OFCondition LoadDicomFile(DcmFileFormat& file, const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return EC_InvalidFilename;
    try
    {
        // Values longer than 4096 bytes stay in the file until they are used, so the file must
        // remain in place and unchanged as long as the dataset is in use.
        return file.loadFile(OFFilename(path.c_str()), EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect);
    }
    catch (const std::bad_alloc&)
    {
        return EC_MemoryExhausted;
    }
    catch (const std::exception& e)
    {
        return makeOFCondition(OFM_dcmdata, 1, OF_error, e.what());
    }
}

OFCondition ReadWaveform(WvfWaveform& waveform, DcmDataset* dataset)
{
    if (dataset == NULL)
        return EC_IllegalParameter;
    try
    {
        return waveform.read(dataset);
    }
    catch (const std::bad_alloc&)
    {
        return EC_MemoryExhausted;
    }
    catch (const std::exception& e)
    {
        return makeOFCondition(OFM_dcmdata, 1, OF_error, e.what());
    }
}

bool SaveDicomFileAtomically(DcmDataset& dataset, const fs::path& target, std::string& error)
{
    mv::SiblingTempFile temp;
    if (!temp.Create(target, error))
        return false;
    // The file format borrows the caller's dataset instead of copying it (a long recording's samples
    // are tens of megabytes) and hands it back on every road out.
    DcmFileFormat file(&dataset, OFFalse);
    // Declared after the file format and therefore destroyed before it. The dataset is thus taken
    // out in time; otherwise the file format would delete an object that belongs to the caller.
    struct GiveBack
    {
        DcmFileFormat& file;
        ~GiveBack()
        {
            // The dataset still names the file format as its parent; the link is cut because that
            // object is about to go.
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
    mv::SiblingTempFile temp;
    if (!temp.Create(target, error))
        return false;
    std::error_code ec;
    // Without overwrite_existing, copy_file reports an error when its target already exists, as a
    // temporary file made beforehand does.
    fs::copy_file(source, temp.Path(), fs::copy_options::overwrite_existing, ec);
    if (ec)
    {
        error = "Cannot copy the recording: " + ec.message();
        return false;
    }
    return temp.Commit(error);
}

} // namespace dicom
