#pragma once
// The index file of one item of a $Recycle.Bin (Windows Vista and later): "$I" and the item's
// code, beside the item itself, "$R" and the same code. Two versions exist:
//
//   version 1 (Vista to 8.1): 0 uint64 version 1, 8 uint64 size, 16 deletion time,
//                             24 the former path in UTF-16, up to 260 units, ended by 0
//   version 2 (Windows 10 on): 0 uint64 version 2, 8 size, 16 deletion time,
//                             24 uint32 path length in units (its ending 0 included),
//                             28 the former path in UTF-16
//
// A version word other than 2 is read as version 1, the only layout older bins know.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ResultCode.h"

namespace bravik::recycle {

// Bytes worth reading of an index file: a version-1 file whole, and a version-2 path of the
// longest length Windows writes (32767 units).
inline constexpr std::size_t kRecycleIndexReadBytes = 28 + 2 * 32768;

struct RecycleIndex {
  std::uint64_t version = 0;
  std::uint64_t size = 0;
  std::uint64_t deletionTime = 0;
  std::string path;  // UTF-8
};

// Reads the `size` bytes of an index file. kShortRecycleIndex when they end inside the header
// (24 bytes for version 1, 28 for version 2); kRecycleNameBeyondFile when a version-2 path length
// reaches past the bytes given.
ResultCode readRecycleIndex(const std::uint8_t* bytes, std::size_t size, RecycleIndex& out);

}  // namespace bravik::recycle
