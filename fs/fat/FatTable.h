#pragma once
// Reader of the first FAT, sector by sector on demand: only the sector holding the wanted entry
// is kept (two sectors for FAT12, whose 12-bit entries may straddle a sector boundary).
#include <cstdint>
#include <vector>

#include "fs/fat/FatGeometry.h"

namespace bravik {

class FsAnalyzer;

class FatTable {
 public:
  FatTable(FsAnalyzer& analyser, const FatGeometry& geometry);

  // The entry of `cluster` (FAT32: its low 28 bits). False when the entry lies beyond the FAT
  // or its sector cannot be read.
  bool get(std::uint32_t cluster, std::uint32_t& value);

 private:
  bool load(std::uint64_t sector);

  FsAnalyzer& analyser_;
  std::uint32_t bytesPerSector_;
  std::uint64_t firstSector_;
  std::uint64_t fatBytes_;
  std::uint32_t fatBits_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t bufferedSector_ = UINT64_MAX;
};

}  // namespace bravik
