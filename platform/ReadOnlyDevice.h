#pragma once
// Read-only access to a block device or a file: the only way the system reads a source. There
// is no write operation, so a source can never be modified through it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/ResultCode.h"

namespace bravik::platform {

class ReadOnlyDevice {
 public:
  virtual ~ReadOnlyDevice() = default;
  // Reads up to `size` bytes at byte `offset` into `buffer`. Returns the bytes read (fewer at the
  // end of the medium) or -1 with `error` set to a Windows error number. A request that fails
  // anywhere fails as a whole, as one read call of the operating system would.
  virtual std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size,
                              ResultCode& error) = 0;
  // Logical sector size in bytes (512 for plain files).
  virtual std::uint32_t sectorSize() const = 0;
  // Size in bytes.
  virtual std::uint64_t sizeBytes() const = 0;
  virtual bool isBlockDevice() const = 0;
  // The device number of a block device (st_rdev), 0 for a plain file.
  virtual std::uint64_t blockDeviceNumber() const { return 0; }
};

// Opens `path` read-only. A block device this process may not open is asked of the installed
// access request (platform/DeviceAccessRequest). On failure returns null with `error` set.
std::unique_ptr<ReadOnlyDevice> openReadOnly(const std::string& path, ResultCode& error);

// The descriptor beneath openReadOnly, for readers that take one (libblkid): opened read-only,
// or through the access request as above. Returns -1 with `error` set on failure.
int openReadOnlyDescriptor(const std::string& path, ResultCode& error);

// Replaces how paths are opened, for tests that inject faults; an empty function restores the
// real opener. Not thread-safe: set it before the code under test runs.
using DeviceOpener =
    std::function<std::unique_ptr<ReadOnlyDevice>(const std::string& path, ResultCode& error)>;
void setDeviceOpenerForTests(DeviceOpener opener);

}  // namespace bravik::platform
