#include "platform/PathLimits.h"

#include <unistd.h>

namespace bravik::platform {

PathLimits pathLimits(const std::string& folder) {
  PathLimits limits;
  // pathconf answers -1 both for an error and for "no limit"; the defaults stand in either case.
  const long name = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (name > 0) limits.longestName = static_cast<std::size_t>(name);
  const long path = ::pathconf(folder.c_str(), _PC_PATH_MAX);
  if (path > 1) limits.longestPath = static_cast<std::size_t>(path) - 1;
  return limits;
}

}  // namespace bravik::platform
