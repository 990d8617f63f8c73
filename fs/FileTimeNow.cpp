/*
 * Converts the system clock to FILETIME: nanoseconds become 100-ns ticks, and the 11644473600
 * seconds between 1601 and 1970 are added.
 */
#include "fs/FileTimeNow.h"

#include <chrono>

namespace bravik {

namespace {
constexpr std::int64_t kUnixToFileTimeSeconds = 11644473600LL;
constexpr std::int64_t kTicksPerSecond = 10000000LL;
}  // namespace

std::uint64_t fileTimeNow() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
  return static_cast<std::uint64_t>(ticks + kUnixToFileTimeSeconds * kTicksPerSecond);
}

}  // namespace bravik
