// Fuzz targets that read DICOM: their start-up adds libFuzzer's raised allocation limit and seeds the
// corpus from the folders given on the command line.
#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace mvtest
{

// DCMTK allocates an element's value by its declared length (up to 4 GB) before it reads it and reports
// a failed allocation as EC_MemoryExhausted; only what the input holds is ever touched. Such a single
// allocation is no leak of ours, so the per-allocation limit is raised above it; the RSS limit stays.
// seed is called with every argument that is not an option.
template <typename Seed> void PrepareDicomFuzzArguments(int* argc, char*** argv, Seed seed)
{
    for (int i = 1; i < *argc; ++i)
    {
        const std::string arg = (*argv)[i];
        if (!arg.empty() && arg[0] != '-')
            seed(arg);
    }
    static std::vector<char*> arguments;
    static char mallocLimit[] = "-malloc_limit_mb=8192";
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, mallocLimit);
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
}

// A file of this process named by the stem and extension, in memory-backed storage where there is one.
inline std::filesystem::path FuzzScratchFile(const std::string& stem, const std::string& ext)
{
    std::error_code error;
    std::filesystem::path folder = "/dev/shm";
    if (!std::filesystem::is_directory(folder, error))
        folder = std::filesystem::temp_directory_path();
    return folder / (stem + "-" + std::to_string(getpid()) + ext);
}

} // namespace mvtest
