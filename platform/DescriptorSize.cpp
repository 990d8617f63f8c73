/*
 * Sets an open descriptor's file size with ftruncate, turning bad input into Windows-style result
 * codes and retrying interrupted calls.
 */
#include "platform/DescriptorSize.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/ErrorMapping.h"

namespace bravik::platform {

namespace {
constexpr int kMaxInterruptions = 64;
}  // namespace

ResultCode setDescriptorSize(int fd, std::uint64_t size) {
  if (fd < 0) return rc::WinInvalidHandle;
  // off_t is signed, so no larger size can be passed to ftruncate.
  if (size > static_cast<std::uint64_t>(INT64_MAX)) return rc::WinDiskFull;
  int interruptions = 0;
  while (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    // Any other error, or the 64th interruption, ends the retries.
    if (errno != EINTR || ++interruptions >= kMaxInterruptions) return lastError();
  }
  return rc::Ok;
}

}  // namespace bravik::platform
