#pragma once
// The read steps shared by the readers: one operating-system read of a whole run, and the
// per-sector pass that replaces unreadable sectors by zeros.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "base/ResultCode.h"
#include "platform/ReadOnlyDevice.h"

namespace bravik {

// Reads `count` sectors of `sectorSize` bytes at sector `first` of `device` in one request.
// Returns the bytes read, or -1 with `error` set: 0x85670A04 when the byte position cannot be
// reached, else the device's error.
std::int64_t readRun(platform::ReadOnlyDevice& device, std::uint64_t first, void* buffer,
                     std::uint32_t count, std::uint32_t sectorSize, ResultCode& error);

// The bad-sector policy: reads each of `count` sectors again on its own through `readOne`
// (sector index within the run, destination); sectors it cannot deliver become zeros.
void readSectorsOneByOne(std::uint32_t count, std::uint32_t sectorSize, void* buffer,
                         const std::function<bool(std::uint32_t, std::uint8_t*)>& readOne);

// count × sectorSize, or false when it does not fit the buffer (or overflows).
bool runFits(std::uint32_t count, std::uint64_t sectorSize, std::size_t bufferSize);

// The checks before a read in the caller's sector size (1 << sectorShift): an open device, a
// sector size the readers support, a buffer that holds the run. Returns the sector size, or 0
// with `error` set.
std::uint32_t checkedRunSectorSize(const platform::ReadOnlyDevice* device, std::uint32_t sectorShift,
                                   std::uint32_t count, std::size_t bufferSize, ResultCode& error);

// A read of `count` sectors of the caller's size (1 << sectorShift) from sector `first` of
// `device`, which may be null: the checks above, one request, and the whole sectors delivered
// (fewer at the end of the medium, 0 with `error` set on failure).
std::uint32_t readWholeSectors(platform::ReadOnlyDevice* device, std::uint64_t first, void* buffer,
                               std::size_t bufferSize, ResultCode& error, std::uint32_t count,
                               std::uint32_t sectorShift);

}  // namespace bravik
