/*
 * Converts a FILETIME into a Unix timespec and sets only the modification time with utimensat.
 */
#include "platform/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/ErrorMapping.h"

namespace bravik::platform {

namespace {
constexpr std::uint64_t kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochSeconds = 11'644'473'600;
}  // namespace

ResultCode setModificationTime(const std::string& path, std::uint64_t fileTime) {
  if (fileTime == 0) return rc::Ok;
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  // Whole seconds since 1601 less the epoch gap: 116444736000000000 ticks give 11644473600 s, so
  // tv_sec is 0.
  times[1].tv_sec = static_cast<time_t>(static_cast<std::int64_t>(fileTime / kTicksPerSecond) -
                                        kUnixEpochSeconds);
  // Each leftover 100-ns tick is 100 ns, so a remainder of 5 ticks gives 500.
  times[1].tv_nsec = static_cast<long>((fileTime % kTicksPerSecond) * 100);
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? rc::Ok
                                                                              : lastError();
}

}  // namespace bravik::platform
