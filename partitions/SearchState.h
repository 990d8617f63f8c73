#pragma once
// What the partition search remembers between searches: the disk and the file-system selection
// it searched with, and the interval of sectors it already read. A later search of the same disk
// with the same selection skips that interval.
#include <cstdint>

namespace bravik {

struct SearchState {
  std::uint32_t flags = 0;
  std::int32_t disk = -1;
  std::uint64_t scannedStart = 0;  // first sector already searched
  std::uint64_t scannedEnd = 0;    // the sector after the interval

  void reset() { *this = SearchState{}; }
  // True when `sector` lies in the interval already searched.
  bool covers(std::uint64_t sector) const { return sector >= scannedStart && sector < scannedEnd; }
  // Takes in a search that went over [first, end) (skipping what was already searched): the
  // interval becomes their union when the two overlap or touch, else the new one; a search that
  // read nothing changes nothing.
  void remember(std::uint64_t first, std::uint64_t end);
};

}  // namespace bravik
