/*
 * Parses the bytes of a $Recycle.Bin index file into its version, size, deletion time and former
 * path, turning the UTF-16 path into UTF-8.
 */
#include "fs/recycle/RecycleIndexFile.h"

#include <algorithm>

#include "base/Endian.h"
#include "base/Utf16Text.h"

namespace bravik::recycle {

namespace {

constexpr std::size_t kVersion1Header = 24;
constexpr std::size_t kVersion2Header = 28;
constexpr std::size_t kVersion1Units = 260;

// The path of `units` units at `bytes`, up to its first 0.
std::string pathOf(const std::uint8_t* bytes, std::size_t units) {
  std::size_t length = 0;
  while (length < units && le16(bytes + 2 * length) != 0) ++length;
  return utf16LeToUtf8(bytes, length);
}

}  // namespace

ResultCode readRecycleIndex(const std::uint8_t* bytes, std::size_t size, RecycleIndex& out) {
  out = RecycleIndex();
  if (size < kVersion1Header) return kShortRecycleIndex;
  out.version = le64(bytes);
  out.size = le64(bytes + 8);
  out.deletionTime = le64(bytes + 16);
  if (out.version != 2) {
    // Version 1 has no length field, so the path is read up to its first 0 within 260 units and
    // the bytes given; 100 bytes allow (100 - 24) / 2 = 38 units.
    const std::size_t units = std::min(kVersion1Units, (size - kVersion1Header) / 2);
    out.path = pathOf(bytes + kVersion1Header, units);
    return rc::Ok;
  }
  if (size < kVersion2Header) return kShortRecycleIndex;
  const std::uint64_t units = le32(bytes + 24);
  // The length counts the ending 0, and pathOf stops at the first 0 anyway.
  if (units > (size - kVersion2Header) / 2) return kRecycleNameBeyondFile;
  out.path = pathOf(bytes + kVersion2Header, static_cast<std::size_t>(units));
  return rc::Ok;
}

}  // namespace bravik::recycle
