#pragma once
// The limits of the file system that holds a folder, as pathconf(3) states them: the longest name
// of one folder entry and the longest path the system calls accept, both in bytes. They replace
// the fixed Windows limit (MAX_PATH): an output file system may allow far more.
#include <cstddef>
#include <string>

namespace bravik::platform {

struct PathLimits {
  std::size_t longestName = 255;   // NAME_MAX
  std::size_t longestPath = 4095;  // PATH_MAX less its terminating zero
};

// The limits for entries below `folder` (an existing folder). A limit that the file system does
// not state, or a folder that cannot be asked, keeps the default above.
PathLimits pathLimits(const std::string& folder);

}  // namespace bravik::platform
