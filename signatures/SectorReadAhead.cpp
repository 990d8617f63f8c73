/*
 * Serves single sectors to a scan from a read-ahead block. The block's size doubles on each block
 * read, from the first size up to the largest, and never runs past the volume end. When a block
 * read returns fewer sectors than asked, the rest of that range is read one sector at a time, and
 * the last single sector read is kept.
 */
#include "signatures/SectorReadAhead.h"

#include <algorithm>

#include "fs/FsAnalyzer.h"

namespace bravik {

SectorReadAhead::SectorReadAhead(FsAnalyzer& analyser, std::uint64_t volumeEnd)
    : analyser_(analyser),
      sectorSize_(analyser.bytesPerSector()),
      volumeEnd_(volumeEnd),
      nextBlockSectors_(std::max<std::uint32_t>(1, kFirstBlockBytes / std::max<std::uint32_t>(1, sectorSize_))),
      largestBlockSectors_(std::max<std::uint32_t>(1, kLargestBlockBytes / std::max<std::uint32_t>(1, sectorSize_))) {}

const std::uint8_t* SectorReadAhead::sector(std::uint64_t sector, ResultCode& error) {
  error = rc::Ok;
  if (sectorSize_ == 0) {
    error = kNoSourceOrCount;
    return nullptr;
  }
  if (sector >= blockFirst_ && sector - blockFirst_ < blockHeld_)
    return block_.data() + (sector - blockFirst_) * sectorSize_;
  if (singleSector_ >= 0 && static_cast<std::uint64_t>(singleSector_) == sector) return single_.data();
  if (sector >= singlesFirst_ && sector < singlesEnd_) return readSingle(sector, error);
  return readBlock(sector, error);
}

const std::uint8_t* SectorReadAhead::readBlock(std::uint64_t first, ResultCode& error) {
  std::uint64_t count = nextBlockSectors_;
  // A volume end of zero means no limit; a start at or past a nonzero end reads just one sector.
  if (volumeEnd_ > first) count = std::min<std::uint64_t>(count, volumeEnd_ - first);
  else if (volumeEnd_ != 0) count = 1;
  nextBlockSectors_ = std::min(largestBlockSectors_, nextBlockSectors_ * 2);
  const std::size_t bytes = static_cast<std::size_t>(count) * sectorSize_;
  if (block_.size() < bytes) block_.resize(bytes);
  blockFirst_ = first;
  blockHeld_ = 0;
  ResultCode blockError = rc::Ok;
  const std::uint32_t got = analyser_.ReadSectors(first, block_.data(), bytes, blockError,
                                                  static_cast<std::uint32_t>(count), false, true);
  blockHeld_ = std::min<std::uint32_t>(got, static_cast<std::uint32_t>(count));
  // The sectors the short block did not return are remembered, so later requests for them go
  // through readSingle instead of another block read.
  if (blockHeld_ < count) {
    singlesFirst_ = first + blockHeld_;
    singlesEnd_ = first + count;
  }
  if (blockHeld_ > 0) return block_.data();
  return readSingle(first, error);
}

const std::uint8_t* SectorReadAhead::readSingle(std::uint64_t sector, ResultCode& error) {
  if (single_.size() < sectorSize_) single_.resize(sectorSize_);
  singleSector_ = -1;
  if (analyser_.ReadSectors(sector, single_.data(), sectorSize_, error, 1, false, true) != 1) {
    if (error == rc::Ok) error = rc::PositionNotReached;
    return nullptr;
  }
  singleSector_ = static_cast<std::int64_t>(sector);
  return single_.data();
}

}  // namespace bravik
