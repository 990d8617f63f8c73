/*
 * Reads one partition's sectors through the disk device it opens. Read converts the caller's
 * sector count and first sector into the partition's sector size, offsets by the partition's
 * start, and converts the count read back into caller sectors. Open has to succeed before Read,
 * and it keeps the device's last error.
 */
#include "partitions/PartitionSource.h"

#include "io/SectorRun.h"

namespace bravik {

bool PartitionSource::Open(bool quiet) {
  const bool ok = device_.Open(descriptor_->diskNumber(), quiet);
  openError_ = device_.LastError();
  return ok;
}

std::uint32_t PartitionSource::Read(std::uint64_t first, void* buffer, std::size_t bufferSize,
                                    ResultCode& error, std::uint32_t count,
                                    std::uint32_t sectorShift, bool zeroFillUnreadable) {
  const std::uint64_t partitionSector = descriptor_->sectorSize();
  // A zero request, or a partition with no sector size, yields 0 sectors before `error` is reset.
  if (partitionSector == 0 || count == 0) return 0;
  error = 0;
  // Shifts above 16 are refused, so the caller's sector is at most 65536 bytes and the shift below
  // cannot overflow.
  if (sectorShift > 16) {
    error = rc::PositionNotReached;
    return 0;
  }
  const std::uint64_t callerSector = 1u << sectorShift;
  if (!runFits(count, callerSector, bufferSize)) {
    error = rc::BufferTooSmall;
    return 0;
  }
  // With 8 caller sectors of 512 bytes (shift 9) on a 4096-byte partition sector, 8 × 512 / 4096
  // gives 1 disk sector. A request smaller than one disk sector gives 0 and reads nothing.
  const std::uint64_t diskSectors64 = count * callerSector / partitionSector;
  if (diskSectors64 == 0) return 0;
  const auto diskSectors = static_cast<std::uint32_t>(std::min<std::uint64_t>(diskSectors64, UINT32_MAX));
  // The caller's first sector counts in the caller's size; the partition start in the disk's.
  const std::uint64_t position = descriptor_->start() + first * callerSector / partitionSector;
  std::uint32_t got = device_.Read(position, buffer, bufferSize, error, diskSectors);
  // Only a data error with the fill requested falls back to single-sector reads. The error is then
  // cleared and the whole run is reported as read.
  if (got < diskSectors && zeroFillUnreadable && error == rc::WinDataError) {
    readSectorsOneByOne(diskSectors, static_cast<std::uint32_t>(partitionSector), buffer,
                        [&](std::uint32_t i, std::uint8_t* at) {
                          ResultCode ignored = 0;
                          return device_.Read(position + i, at, partitionSector, ignored, 1) == 1;
                        });
    error = 0;
    got = diskSectors;
  }
  // For example, 1 disk sector of 4096 bytes becomes 8 sectors of 512 bytes for the caller.
  return static_cast<std::uint32_t>(got * partitionSector / callerSector);
}

}  // namespace bravik
