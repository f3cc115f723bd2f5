// Whole-buffer positional reads and writes on a POSIX file descriptor.
#pragma once

#include "platform/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sys/types.h>

namespace mv
{

// Reads up to n bytes at off, retrying interrupted and short reads; returns the bytes read
// (fewer than n only at the end of the file) or -1 on an error.
ssize_t ReadFullAt(int fd, void* buf, size_t n, int64_t off);
// Replaces pread(2) under ReadFullAt for the whole process, so tests can make reads fail; an
// empty function restores it. Tests only.
void SetPreadHook(std::function<ssize_t(int fd, void* buf, size_t n, off_t off)> hook);
// Writes all n bytes at off; false on any error.
bool WriteFullAt(int fd, const void* buf, size_t n, int64_t off);

} // namespace mv
