/*
 * Keeps one process-wide access request and checks each descriptor it returns, refusing any
 * descriptor not opened read-only.
 */
#include "platform/DeviceAccessRequest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrorMapping.h"

namespace bravik::platform {

namespace {

// A function-local static, so the request exists on first use, whichever caller comes first.
DeviceAccessRequest& installed() {
  static DeviceAccessRequest request;
  return request;
}

}  // namespace

void setDeviceAccessRequest(DeviceAccessRequest request) { installed() = std::move(request); }

bool isReadOnlyDescriptor(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) == O_RDONLY;
}

int requestDeviceAccess(const std::string& path, ResultCode& error) {
  error = 0;
  if (!installed()) {
    error = windowsErrorFromErrno(EACCES);
    return -1;
  }
  const int fd = installed()(path, error);
  if (fd < 0) {
    // A request that fails without naming an error is reported as access denied.
    if (error == 0) error = windowsErrorFromErrno(EACCES);
    return -1;
  }
  if (!isReadOnlyDescriptor(fd)) {
    ::close(fd);
    error = windowsErrorFromErrno(EACCES);
    return -1;
  }
  return fd;
}

}  // namespace bravik::platform
