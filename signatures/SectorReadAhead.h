#pragma once
// The sectors a scan reader asks for, read through the analyser in blocks rather than one by one.
// A block starts at the sector asked for and reaches ahead: 64 KiB at first, twice as far with
// every further block, at most 1 MiB, never past the end of the volume. Each sector's answer is
// what a read of that one sector (ReadSectors: raw, unreadable sectors not zero-filled) gives:
// the sectors of a block that could not be read whole are read again one by one when asked for,
// so an unreadable sector fails where it lies and its neighbours still arrive.
#include <cstdint>
#include <vector>

#include "base/ResultCode.h"

namespace bravik {

class FsAnalyzer;

class SectorReadAhead {
 public:
  static constexpr std::uint32_t kFirstBlockBytes = 64 * 1024;
  static constexpr std::uint32_t kLargestBlockBytes = 1024 * 1024;

  // `volumeEnd`: the number of sectors of the volume (0: unknown, blocks are not cut).
  SectorReadAhead(FsAnalyzer& analyser, std::uint64_t volumeEnd);

  // The bytes of `sector` (valid until the next call), or null with the read's error code.
  const std::uint8_t* sector(std::uint64_t sector, ResultCode& error);

 private:
  const std::uint8_t* readBlock(std::uint64_t first, ResultCode& error);
  const std::uint8_t* readSingle(std::uint64_t sector, ResultCode& error);

  FsAnalyzer& analyser_;
  std::uint32_t sectorSize_;
  std::uint64_t volumeEnd_;
  std::uint32_t nextBlockSectors_;
  std::uint32_t largestBlockSectors_;
  // The block: sectors [blockFirst_, blockFirst_ + blockHeld_) are in block_.
  std::vector<std::uint8_t> block_;
  std::uint64_t blockFirst_ = 0;
  std::uint32_t blockHeld_ = 0;
  // The sectors of the last block that did not arrive, which are read one at a time.
  std::uint64_t singlesFirst_ = 0;
  std::uint64_t singlesEnd_ = 0;
  std::vector<std::uint8_t> single_;
  std::int64_t singleSector_ = -1;
};

}  // namespace bravik
