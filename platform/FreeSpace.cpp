/*
 * Asks statvfs for the blocks free to unprivileged users and multiplies them by the fragment size.
 */
#include "platform/FreeSpace.h"

#include <sys/statvfs.h>

#include <limits>

namespace bravik::platform {

bool freeSpaceOf(const std::string& folder, std::uint64_t& bytes) {
  struct statvfs info {};
  if (::statvfs(folder.empty() ? "." : folder.c_str(), &info) != 0) return false;
  const std::uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
  const std::uint64_t blocks = info.f_bavail;
  // A product past 64 bits is held at the largest value rather than wrapping.
  bytes = unit != 0 && blocks > std::numeric_limits<std::uint64_t>::max() / unit
              ? std::numeric_limits<std::uint64_t>::max()
              : blocks * unit;
  return true;
}

}  // namespace bravik::platform
