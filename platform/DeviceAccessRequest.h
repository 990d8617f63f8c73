#pragma once
// A block device this process may not open itself can still be read when a privileged service
// opens it on the user's behalf and hands over a file descriptor (the windowed program asks
// UDisks2, which asks polkit for the user's consent). The front end that has such a service
// installs a request here; openReadOnly makes it when opening a block device is denied. The
// command line installs none: it runs as root when it must.
//
// A received descriptor is trusted no further than this: it must be open for reading only, or
// it is closed and refused, so that a source is never held writable.
#include <functional>
#include <string>

#include "base/ResultCode.h"

namespace bravik::platform {

// Asks for a read-only descriptor of the block device `path`. Returns it (the caller owns it),
// or -1 with `error` set to a Windows error number (5 when the user or the service refused).
using DeviceAccessRequest = std::function<int(const std::string& path, ResultCode& error)>;

// Installs the request; an empty function removes it. Not thread-safe: install it before any
// worker starts, and keep the request itself safe to call from any thread.
void setDeviceAccessRequest(DeviceAccessRequest request);

// Asks the installed request for `path`. Returns -1 with `error` set to access denied when none
// is installed, and when the descriptor received is writable (it is closed then).
int requestDeviceAccess(const std::string& path, ResultCode& error);

// True when `fd` is open for reading only (O_RDONLY), as every source must be.
bool isReadOnlyDescriptor(int fd);

}  // namespace bravik::platform
