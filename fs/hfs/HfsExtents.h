#pragma once
// Extents of the HFS family: a run of allocation blocks (first block, block count). HFS+ keeps 8
// in a record (32-bit numbers), classic HFS 3 (16-bit numbers). All on-disk numbers are
// big-endian.
#include <array>
#include <cstdint>

#include "base/Endian.h"

namespace bravik::hfs {

struct Extent {
  std::uint32_t start = 0;
  std::uint32_t count = 0;
};

// One extent record: 8 extents (HFS+) or 3 (classic HFS), the rest empty.
struct ExtentRecord {
  std::array<Extent, 8> extents{};
};

inline constexpr std::size_t kPlusExtentRecordBytes = 64;
inline constexpr std::size_t kClassicExtentRecordBytes = 12;

// Decodes a record at `p` (64 bytes for HFS+, 12 for classic HFS).
inline ExtentRecord readExtentRecord(const std::uint8_t* p, bool plus) {
  ExtentRecord record;
  if (plus) {
    for (std::size_t i = 0; i < 8; ++i)
      record.extents[i] = {be32(p + 8 * i), be32(p + 8 * i + 4)};
  } else {
    for (std::size_t i = 0; i < 3; ++i)
      record.extents[i] = {be16(p + 4 * i), be16(p + 4 * i + 2)};
  }
  return record;
}

}  // namespace bravik::hfs
