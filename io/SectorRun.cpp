/*
 * Holds the read steps shared by the sector readers. readWholeSectors runs checkedRunSectorSize,
 * which checks for an open device, a shift of at most 16 and a run that fits the buffer. It then
 * calls readRun, which issues one positioned read of count × sectorSize bytes. Finally it turns
 * the byte count back into whole sectors. readSectorsOneByOne is a separate pass through a
 * callback supplied by the caller, zeroing each sector the callback fails to deliver.
 */
#include "io/SectorRun.h"

#include <cstring>
#include <limits>

namespace bravik {

std::int64_t readRun(platform::ReadOnlyDevice& device, std::uint64_t first, void* buffer,
                     std::uint32_t count, std::uint32_t sectorSize, ResultCode& error) {
  error = 0;
  const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // Refuses a zero sector size and any first sector whose byte position would exceed INT64_MAX.
  // Dividing the limit instead of multiplying keeps this check itself from overflowing.
  if (sectorSize == 0 || first > limit / sectorSize) {
    error = rc::PositionNotReached;
    return -1;
  }
  // Within readWholeSectors, runFits has already checked this product against the buffer size.
  const std::size_t bytes = static_cast<std::size_t>(count) * sectorSize;
  return device.readAt(first * sectorSize, buffer, bytes, error);
}

void readSectorsOneByOne(std::uint32_t count, std::uint32_t sectorSize, void* buffer,
                         const std::function<bool(std::uint32_t, std::uint8_t*)>& readOne) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Sector i lands at i × sectorSize, so the buffer must hold count whole sectors.
    std::uint8_t* at = out + static_cast<std::size_t>(i) * sectorSize;
    if (!readOne(i, at)) std::memset(at, 0, sectorSize);
  }
}

bool runFits(std::uint32_t count, std::uint64_t sectorSize, std::size_t bufferSize) {
  // Dividing before multiplying keeps a huge count × sectorSize from wrapping around and passing
  // the size check.
  if (sectorSize != 0 && count > std::numeric_limits<std::uint64_t>::max() / sectorSize) return false;
  return static_cast<std::uint64_t>(count) * sectorSize <= bufferSize;
}

std::uint32_t checkedRunSectorSize(const platform::ReadOnlyDevice* device, std::uint32_t sectorShift,
                                   std::uint32_t count, std::size_t bufferSize, ResultCode& error) {
  error = 0;
  if (!device) {
    error = rc::NotOpen;
    return 0;
  }
  // Shifts above 16 (sectors over 64 KiB) are refused, which also keeps 1u << sectorShift well
  // defined.
  if (sectorShift > 16) {
    error = rc::PositionNotReached;
    return 0;
  }
  const std::uint32_t sectorSize = 1u << sectorShift;
  if (!runFits(count, sectorSize, bufferSize)) {
    error = rc::BufferTooSmall;
    return 0;
  }
  return sectorSize;
}

std::uint32_t readWholeSectors(platform::ReadOnlyDevice* device, std::uint64_t first, void* buffer,
                               std::size_t bufferSize, ResultCode& error, std::uint32_t count,
                               std::uint32_t sectorShift) {
  const std::uint32_t sectorSize = checkedRunSectorSize(device, sectorShift, count, bufferSize, error);
  if (sectorSize == 0) return 0;
  const std::int64_t got = readRun(*device, first, buffer, count, sectorSize, error);
  // Bytes of a partial trailing sector are dropped: 1300 bytes read with 512-byte sectors give 2
  // sectors.
  return got < 0 ? 0 : static_cast<std::uint32_t>(static_cast<std::uint64_t>(got) / sectorSize);
}

}  // namespace bravik
