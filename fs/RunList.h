#pragma once
// An ordered list of inclusive ranges of 32-bit numbers: the absolute sectors of a file's content,
// read in list order. Adding merges only with the last range, so the order of the content is kept
// and overlapping ranges stay as they are (they are read twice).
#include <cstdint>
#include <utility>
#include <vector>

#include "base/ResultCode.h"
#include "io/Archive.h"

namespace bravik {

struct SectorRange {
  std::uint32_t first;
  std::uint32_t last;
  bool operator==(const SectorRange&) const = default;
};

class RunList {
 public:
  void add(std::uint32_t value) { add(value, value); }
  // Adds (a, b) (swapped when a > b). Inside the last range: no change. Touching or adjacent to
  // the last range's ends: the last range grows to cover both. Else a new range is appended.
  void add(std::uint32_t a, std::uint32_t b);
  bool contains(std::uint32_t value) const;

  const std::vector<SectorRange>& ranges() const { return ranges_; }
  bool empty() const { return ranges_.empty(); }
  // Sum of the range lengths (counting overlaps twice).
  std::uint64_t sectorCount() const;
  bool operator==(const RunList&) const = default;

  void save(ArchiveWriter& out) const;
  // Appends the stored ranges. 0x85670D04 for another version, 0x85670D03 for a damaged record.
  ResultCode load(ArchiveReader& in);

 private:
  std::vector<SectorRange> ranges_;
};

}  // namespace bravik
