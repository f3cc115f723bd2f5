// File systems without what the never-replace placing prefers (hard links, a rename that refuses to
// replace), played through mv::SetPlacingOpsForTest.
#pragma once

#include "platform/AtomicFile.h"

#include <cerrno>
#include <vector>

namespace mvtest
{

struct PlacingFault
{
    const char* what;
    mv::PlacingOps ops;
};

inline std::vector<PlacingFault> FileSystemsWithoutLinks()
{
    auto fails = [](int code)
    {
        return [code](const char*, const char*)
        {
            errno = code;
            return -1;
        };
    };
    return {
        {"no link", {fails(EPERM), {}}},
        {"no link, no rename without replace", {fails(EPERM), fails(EINVAL)}},
    };
}

} // namespace mvtest
