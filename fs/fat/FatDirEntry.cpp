/*
 * Checks raw 32-byte entries one by one and decides whether a whole buffer reads as a directory.
 * Every entry up to the first all-zero one must pass isUsable, and nothing may follow that zero
 * entry.
 */
#include "fs/fat/FatDirEntry.h"

#include <cstring>

#include "base/Endian.h"

namespace bravik::fatentry {

namespace {

bool isForbidden(std::uint8_t c) {
  return c < 0x20 || std::strchr("\"*+,/:;<=>?[\\]|", c) != nullptr;
}

bool isDotEntry(const std::uint8_t* e) {
  return std::memcmp(e, ".          ", 11) == 0 || std::memcmp(e, "..         ", 11) == 0;
}

}  // namespace

std::uint32_t firstCluster(const std::uint8_t* e, std::uint32_t mask) {
  // The high word at 20 and the low word at 26 are joined, then the mask cuts the result to the
  // FAT's width.
  return ((static_cast<std::uint32_t>(le16(e + 20)) << 16) | le16(e + 26)) & mask;
}

bool isUsable(const std::uint8_t* e, std::uint32_t highestCluster, std::uint32_t mask) {
  if (e[11] >= 0x40) return false;
  if (isLongName(e)) {
    // Deleted parts and parts with a zero first byte skip the part-number limit.
    if (e[0] != kDeleted && e[0] != 0 && (e[0] & 0x3F) > 21) return false;
    return le16(e + 26) == 0;
  }
  if (e[0] == ' ') return false;
  for (int i = 0; i < 11; ++i) {
    // A leading 0x05 stands for a name whose first byte is 0xE5.
    const std::uint8_t c = (i == 0 && e[0] == 0x05) ? kDeleted : e[i];
    if (isForbidden(c)) return false;
    // A dot is allowed only in the first two name bytes, as in "." and "..".
    if (c == '.' && i >= 2) return false;
  }
  if (firstCluster(e, mask) > highestCluster) return false;
  if (e[13] > 200) return false;
  // Deleted directories may keep a non-zero size; live ones may not.
  if ((e[11] & kAttrDirectory) && !isDeleted(e) && le32(e + 28) != 0) return false;
  return true;
}

bool looksLikeDirectory(const std::uint8_t* data, std::size_t size, std::uint32_t highestCluster,
                        std::uint32_t mask, std::uint32_t* named) {
  bool ended = false;
  std::uint32_t count = 0;
  for (std::size_t at = 0; at + kSize <= size; at += kSize) {
    const std::uint8_t* e = data + at;
    // After an all-zero entry, any non-zero entry makes the buffer fail.
    if (isAllZero(e)) {
      ended = true;
      continue;
    }
    if (ended || !isUsable(e, highestCluster, mask)) return false;
    if (isLongName(e) || (e[11] & kAttrVolumeLabel) || isDotEntry(e)) continue;
    if (firstCluster(e, mask) != 0) ++count;
  }
  if (named) *named = count;
  return count > 0;
}

}  // namespace bravik::fatentry
