/*
 * Wraps one memfd descriptor: create opens it, write appends, path names it under /proc, and the
 * destructor closes it.
 */
#include "platform/MemoryFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace bravik::platform {

MemoryFile::~MemoryFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool MemoryFile::create(const std::string& name) {
  // A second create closes the earlier file, so its /proc path stops working.
  if (fd_ >= 0) ::close(fd_);
  // Close-on-exec: other programs reach it by its /proc path, never by inheritance.
  fd_ = ::memfd_create(name.c_str(), MFD_CLOEXEC);
  return fd_ >= 0;
}

bool MemoryFile::write(const void* bytes, std::size_t size) {
  if (fd_ < 0) return false;
  const auto* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t written = ::write(fd_, at, size);
    if (written < 0 && errno == EINTR) continue;
    // A zero-byte write would never advance, so it fails instead of looping.
    if (written <= 0) return false;
    at += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::string MemoryFile::path() const {
  if (fd_ < 0) return {};
  return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd_);
}

}  // namespace bravik::platform
