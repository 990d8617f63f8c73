#pragma once
// The space left for the current user on the file system of a folder (what GetDiskFreeSpaceEx
// gives on Windows), for the check before a disk image is written.
#include <cstdint>
#include <string>

namespace bravik::platform {

// The bytes an unprivileged user may still write on the file system that holds `folder`; false
// when it cannot be asked.
bool freeSpaceOf(const std::string& folder, std::uint64_t& bytes);

}  // namespace bravik::platform
