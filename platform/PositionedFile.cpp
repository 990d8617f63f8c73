/*
 * Owns one write-only descriptor that create opens and close or the destructor releases; writeAt
 * uses pwrite at explicit offsets, retrying partial writes and interruptions.
 */
#include "platform/PositionedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/DescriptorSize.h"
#include "platform/ErrorMapping.h"

namespace bravik::platform {

namespace {
// A call interrupted by signals this many times in a row is given up.
constexpr int kMaxInterruptions = 64;
}  // namespace

PositionedFile::~PositionedFile() { close(); }

ResultCode PositionedFile::create(const std::string& path, bool onlyNew) {
  close();
  // O_EXCL makes creation fail when the path exists; otherwise O_TRUNC empties an existing file.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (onlyNew ? O_EXCL : O_TRUNC);
  fd_ = ::open(path.c_str(), flags, 0644);
  if (fd_ < 0) return lastError();
  struct stat info {};
  // A failed fstat counts as not regular.
  regular_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  return rc::Ok;
}

ResultCode PositionedFile::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (fd_ < 0) return rc::WinInvalidHandle;
  // Refuses a range whose end would pass the largest off_t, reporting it as disk full.
  if (offset > static_cast<std::uint64_t>(INT64_MAX) - size) return rc::WinDiskFull;
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  int interruptions = 0;
  // Every pass either writes at least one byte or counts an interruption, so the loop ends.
  while (done < size) {
    const ssize_t n = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      // Progress resets the count, so only interruptions in a row end the write.
      interruptions = 0;
    } else if (n < 0 && errno == EINTR && ++interruptions < kMaxInterruptions) {
      continue;
    } else {
      // pwrite writing 0 bytes of a nonempty request is taken as no space.
      return n == 0 ? rc::WinDiskFull : lastError();
    }
  }
  return rc::Ok;
}

ResultCode PositionedFile::setSize(std::uint64_t size) { return setDescriptorSize(fd_, size); }

void PositionedFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool removeFile(const std::string& path) {
  struct stat info {};
  // A path where nothing exists already meets the result.
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISREG(info.st_mode)) return true;
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace bravik::platform
