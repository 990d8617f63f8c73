#pragma once
// The Windows 9x system calls behind the program's two 9x access paths: opening a device of the
// "\\.\" namespace (which loads a dynamic driver such as QXIO.VXD), synchronous DeviceIoControl,
// the short form of a path, the program's own path, and the 32-bit flat addresses a 9x process
// passes inside its requests. Linux has no such system, so nothing is installed and every open
// fails with "file not found"; tests install a simulated system.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ResultCode.h"

namespace bravik::platform {

using Win9xHandle = std::uintptr_t;  // 0: no handle
inline constexpr ResultCode kWinFileNotFound = 2;

class Win9xServices {
 public:
  virtual ~Win9xServices() = default;
  // CreateFile with no access rights, no sharing, creation disposition 0 and
  // FILE_FLAG_DELETE_ON_CLOSE: a handle, or 0 with `error`.
  virtual Win9xHandle openDevice(const std::string& path, ResultCode& error) = 0;
  virtual void closeHandle(Win9xHandle handle) = 0;
  // DeviceIoControl without an overlapped structure; false with `error` on failure.
  virtual bool deviceIoControl(Win9xHandle handle, std::uint32_t code, const void* input, std::uint32_t inputSize,
                               void* output, std::uint32_t outputSize, ResultCode& error) = 0;
  // GetShortPathName; false with `error` when the path cannot be shortened.
  virtual bool shortPathName(const std::string& path, std::string& shortPath, ResultCode& error) = 0;
  // The program file's full path (GetModuleFileName).
  virtual std::string programPath() = 0;
  // The flat address of `size` bytes at `memory` as the process's requests carry it, valid
  // until released.
  virtual std::uint32_t flatAddress(void* memory, std::size_t size) = 0;
  virtual void releaseFlatAddress(std::uint32_t address) = 0;
};

// The installed services, or null.
Win9xServices* win9xServices();
// Installs `services` (null removes them). Set it before the code under test runs.
void setWin9xServicesForTests(Win9xServices* services);

// Opens `path` through the installed services; without any, 0 with "file not found".
Win9xHandle openWin9xDevice(const std::string& path, ResultCode& error);
void closeWin9xHandle(Win9xHandle handle);

}  // namespace bravik::platform
