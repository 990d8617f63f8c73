#pragma once
// Stamping a written file with the times of the entry it was recovered from. Linux keeps no
// creation time that a program may set, so only the last-write time is restored; the access
// time stays as the write left it.
#include <cstdint>
#include <string>

#include "base/ResultCode.h"

namespace bravik::platform {

// Sets the last-write time of `path` (not following a final symbolic link) to `fileTime`
// (FILETIME: 100-ns units since 1601-01-01 UTC). A time of 0 means "unknown" and changes
// nothing. Returns 0 or a Windows error number.
ResultCode setModificationTime(const std::string& path, std::uint64_t fileTime);

}  // namespace bravik::platform
