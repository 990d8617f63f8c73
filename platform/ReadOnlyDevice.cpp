/*
 * Opens paths read-only. A plain open is tried first. A block device refused for permission goes
 * to the access request, and the descriptor it returns is checked to be that same device.
 * openPosix wraps the descriptor in PosixDevice, which owns and closes it, takes the size and
 * sector size from block ioctls, and reads with pread so no file offset is shared between readers.
 * openReadOnly goes through a replaceable opener that tests may set.
 */
#include "platform/ReadOnlyDevice.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/DeviceAccessRequest.h"
#include "platform/ErrorMapping.h"

namespace bravik::platform {

namespace {

class PosixDevice final : public ReadOnlyDevice {
 public:
  PosixDevice(int fd, std::uint32_t sectorSize, std::uint64_t size, bool block, std::uint64_t rdev)
      : fd_(fd), sectorSize_(sectorSize), size_(size), block_(block), rdev_(block ? rdev : 0) {}
  ~PosixDevice() override { ::close(fd_); }

  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size,
                      ResultCode& error) override {
    error = 0;
    // Offsets above INT64_MAX cannot become a non-negative signed off_t, so they are refused with
    // EINVAL mapped to a Windows code.
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
      error = windowsErrorFromErrno(EINVAL);
      return -1;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    // pread may deliver less than asked before the end; go on until the end of the medium.
    while (done < size) {
      const ssize_t n = ::pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        // An interrupted call is retried at the same position.
        if (errno == EINTR) continue;
        // A failure after some bytes arrived still returns -1; the partial data in the buffer is
        // not reported.
        error = lastError();
        return -1;
      }
      // Zero bytes marks the end of the medium, so the count so far is returned, possibly fewer
      // than size.
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
  }
  std::uint32_t sectorSize() const override { return sectorSize_; }
  std::uint64_t sizeBytes() const override { return size_; }
  bool isBlockDevice() const override { return block_; }
  std::uint64_t blockDeviceNumber() const override { return rdev_; }

 private:
  int fd_;
  std::uint32_t sectorSize_;
  std::uint64_t size_;
  bool block_;
  std::uint64_t rdev_;
};

// A block device this process may not open: the installed access request may open it for us.
int openDenied(const std::string& path, int openErrno, ResultCode& error) {
  struct stat node {};
  // Only EACCES or EPERM on a path that stat shows to be a block device goes to the access
  // request. Any other failure is mapped from its errno directly.
  if ((openErrno != EACCES && openErrno != EPERM) || ::stat(path.c_str(), &node) != 0 ||
      !S_ISBLK(node.st_mode)) {
    error = windowsErrorFromErrno(openErrno);
    return -1;
  }
  const int fd = requestDeviceAccess(path, error);
  if (fd < 0) return -1;
  // The descriptor must be the device the path names, not whatever the service chose to open.
  struct stat opened {};
  // The device number compared is the one stat saw before the request was made.
  if (::fstat(fd, &opened) != 0 || !S_ISBLK(opened.st_mode) || opened.st_rdev != node.st_rdev) {
    ::close(fd);
    error = windowsErrorFromErrno(EACCES);
    return -1;
  }
  return fd;
}

std::unique_ptr<ReadOnlyDevice> openPosix(const std::string& path, ResultCode& error) {
  const int fd = openReadOnlyDescriptor(path, error);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = lastError();
    ::close(fd);
    return nullptr;
  }
  // Opening a directory read-only succeeds on POSIX systems, so it has to be refused after fstat.
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    error = windowsErrorFromErrno(EACCES);  // a folder is not a readable source
    return nullptr;
  }
  const bool block = S_ISBLK(st.st_mode);
  // Defaults fit a plain file: 512-byte sectors and st_size. For a block device each successful
  // ioctl replaces one default, and a failed ioctl leaves it.
  std::uint32_t sectorSize = 512;
  std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  if (block) {
    int logical = 0;
    if (::ioctl(fd, BLKSSZGET, &logical) == 0 && logical > 0)
      sectorSize = static_cast<std::uint32_t>(logical);
    std::uint64_t bytes = 0;
    if (::ioctl(fd, BLKGETSIZE64, &bytes) == 0) size = bytes;
  }
  return std::make_unique<PosixDevice>(fd, sectorSize, size, block, static_cast<std::uint64_t>(st.st_rdev));
}

// A function-local static, so a replacement set by tests stays in force for later calls.
DeviceOpener& opener() {
  static DeviceOpener current;
  return current;
}

}  // namespace

int openReadOnlyDescriptor(const std::string& path, ResultCode& error) {
  error = 0;
  // O_CLOEXEC keeps the descriptor out of child processes; O_NOCTTY keeps a terminal device from
  // becoming the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  return fd >= 0 ? fd : openDenied(path, errno, error);
}

std::unique_ptr<ReadOnlyDevice> openReadOnly(const std::string& path, ResultCode& error) {
  // An empty std::function tests false, so the real opener runs unless tests installed one.
  if (opener()) return opener()(path, error);
  return openPosix(path, error);
}

void setDeviceOpenerForTests(DeviceOpener replacement) { opener() = std::move(replacement); }

}  // namespace bravik::platform
