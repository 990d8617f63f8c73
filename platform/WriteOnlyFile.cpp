#include "platform/WriteOnlyFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/DescriptorSize.h"
#include "platform/ErrorMapping.h"

namespace bravik::platform {

namespace {
// A write interrupted by signals this many times in a row is given up.
constexpr int kMaxInterruptions = 64;
}  // namespace

WriteOnlyFile::~WriteOnlyFile() { close(); }

ResultCode WriteOnlyFile::create(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd_ >= 0 ? rc::Ok : lastError();
}

ResultCode WriteOnlyFile::write(std::string_view bytes) {
  if (fd_ < 0) return rc::WinInvalidHandle;
  std::size_t done = 0;
  int interruptions = 0;
  // Every pass either writes at least one byte or counts an interruption, so the loop ends.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      interruptions = 0;
    } else if (n < 0 && errno == EINTR && ++interruptions < kMaxInterruptions) {
      continue;
    } else {
      return n == 0 ? rc::WinDiskFull : lastError();
    }
  }
  return rc::Ok;
}

ResultCode WriteOnlyFile::skip(std::uint64_t count) {
  if (fd_ < 0) return rc::WinInvalidHandle;
  if (count > static_cast<std::uint64_t>(INT64_MAX)) return rc::WinDiskFull;
  return ::lseek(fd_, static_cast<off_t>(count), SEEK_CUR) >= 0 ? rc::Ok : lastError();
}

ResultCode WriteOnlyFile::setSize(std::uint64_t size) { return setDescriptorSize(fd_, size); }

void WriteOnlyFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool folderIsWritable(const std::string& folder) {
  return !folder.empty() && faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace bravik::platform
