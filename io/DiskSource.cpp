/*
 * Reads a whole physical disk through DiskDevice in the disk's own sector size, ignoring the
 * caller's sector shift. After Open, openError_ mirrors the device's last error.
 */
#include "io/DiskSource.h"

#include "io/SectorRun.h"

namespace bravik {

bool DiskSource::Open(bool quiet) {
  const bool ok = device_.Open(diskNumber_, quiet);
  openError_ = device_.LastError();
  return ok;
}

std::uint32_t DiskSource::Read(std::uint64_t first, void* buffer, std::size_t bufferSize,
                               ResultCode& error, std::uint32_t count, std::uint32_t,
                               bool zeroFillUnreadable) {
  error = 0;
  const std::uint32_t sectorSize = device_.BytesPerSector();
  if (!runFits(count, sectorSize, bufferSize)) {
    error = rc::BufferTooSmall;
    return 0;
  }
  const std::uint32_t got = device_.Read(first, buffer, bufferSize, error, count);
  // The sector-by-sector retry runs only when the run came up short with a data error and zero
  // filling was asked for. Any other shortfall is returned as it is.
  if (got >= count || !zeroFillUnreadable || error != rc::WinDataError) return got;
  // Each sector is read alone and its own error is discarded. The run then reports all `count`
  // sectors with no error.
  readSectorsOneByOne(count, sectorSize, buffer, [&](std::uint32_t i, std::uint8_t* at) {
    ResultCode ignored = 0;
    return device_.Read(first + i, at, sectorSize, ignored, 1) == 1;
  });
  error = 0;
  return count;
}

}  // namespace bravik
