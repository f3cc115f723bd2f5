// Whole-buffer positional reads and writes on a POSIX file descriptor.
#pragma once

#include "platform/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace mv
{

// Reads up to n bytes at off, retrying interrupted and short reads; returns the bytes read
// (fewer than n only at the end of the file) or -1 on an error.
ssize_t ReadFullAt(int fd, void* buf, size_t n, int64_t off);
// Writes all n bytes at off; false on any error.
bool WriteFullAt(int fd, const void* buf, size_t n, int64_t off);

} // namespace mv
