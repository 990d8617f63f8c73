#pragma once
// Sets the size of an open file, shared by the platform's file writers.
#include <cstdint>

#include "base/ResultCode.h"

namespace bravik::platform {

// Truncates or extends the file open as `fd` to `size` bytes, retrying interrupted calls a
// bounded number of times. WinInvalidHandle for no descriptor, WinDiskFull for a size no file
// can have.
ResultCode setDescriptorSize(int fd, std::uint64_t size);

}  // namespace bravik::platform
