#pragma once
// The index file INFO2 of the bins RECYCLED (Windows 9x) and RECYCLER (Windows NT up to XP): a
// 20-byte header whose uint32 at offset 12 is the record size (800), then one 800-byte record per
// entry the bin held:
//
//   0    260  former path in the system code page; its first byte is 0 once the entry left the bin
//   260  4    record number          264  4  drive number (0 = A)
//   268  8    deletion time          276  4  size
//   280  520  former path in UTF-16; its last 4 bytes (796) double as the kind word (bit 0x10:
//             the entry is a folder; 0: not known)
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ResultCode.h"

namespace bravik::recycle {

inline constexpr std::size_t kInfo2HeaderBytes = 20;
inline constexpr std::uint32_t kInfo2RecordBytes = 800;
// Kind-word bit of a folder.
inline constexpr std::uint32_t kInfo2FolderBit = 0x10;

// What one record says, read from its bytes as they stand.
struct Info2Record {
  std::uint32_t number = 0;
  std::uint32_t drive = 0;
  std::uint64_t deletionTime = 0;
  std::uint32_t size = 0;
  std::uint32_t kind = 0;
  // The drive letter ('A' + drive; meaningful for drives below 32).
  char letter = 0;
  // The former path: the UTF-16 one as UTF-8 (at most 1023 bytes), or, when that one is empty,
  // the code-page one with its first character restored from the drive letter when the entry
  // left the bin.
  std::string path;
};

// rc::Ok for a header of 800-byte records; kBadInfo2RecordSize with the size in `recordSize`
// otherwise; kShortRecycleIndex when fewer than 20 bytes are given.
ResultCode checkInfo2Header(const std::uint8_t* bytes, std::size_t size, std::uint32_t& recordSize);

// Reads the 800 bytes at `record`. False for a drive number of 32 or more (no letter), which
// gives nothing.
bool readInfo2Record(const std::uint8_t* record, Info2Record& out);

// Whether 800 bytes in a free cluster look like an INFO2 record: record number at most 4096,
// drive number at most 26, kind word below 256, and both paths starting with the drive's letter
// and ":" (the code-page one may start with 0 instead of the letter).
bool looksLikeInfo2Record(const std::uint8_t* record);

}  // namespace bravik::recycle
