#pragma once
// The 32-byte FAT directory entry: its fields, the test that an entry is usable at all, and the
// test that a cluster holds directory entries.
//
// Short entry: 0 name (8), 8 extension (3), 11 attributes, 12 case flags, 13 creation
// hundredths, 14 creation time, 16 creation date, 20 first cluster high 16 bits, 22 modification
// time, 24 modification date, 26 first cluster low 16 bits, 28 size. First name byte 0x00: no
// entries follow; 0xE5: deleted; 0x05: a name starting with the byte 0xE5.
// Long-name entry (attributes & 0x3F == 0x0F): 0 sequence (0x40 last part, low 6 bits part
// number), 1 five characters, 13 checksum, 14 six characters, 26 zero, 28 two characters.
#include <cstddef>
#include <cstdint>

namespace bravik::fatentry {

inline constexpr std::size_t kSize = 32;
inline constexpr std::uint8_t kDeleted = 0xE5;
inline constexpr std::uint8_t kAttrVolumeLabel = 0x08;
inline constexpr std::uint8_t kAttrDirectory = 0x10;

inline bool isLongName(const std::uint8_t* e) { return (e[11] & 0x3F) == 0x0F; }
inline bool isDeleted(const std::uint8_t* e) { return e[0] == kDeleted; }
inline bool isAllZero(const std::uint8_t* e) {
  for (std::size_t i = 0; i < kSize; ++i)
    if (e[i]) return false;
  return true;
}
// The first cluster (high and low words), masked to the FAT's width.
std::uint32_t firstCluster(const std::uint8_t* e, std::uint32_t mask);

// True when the entry can be taken at all; an unusable entry ends its directory. Long-name
// entries need a part number of at most 21 and a zero word at 26; short entries a name of
// allowed characters, a first cluster no higher than `highestCluster`, hundredths of at most
// 200 and, for a live directory, size 0. Both need attributes below 0x40.
bool isUsable(const std::uint8_t* e, std::uint32_t highestCluster, std::uint32_t mask);

// True when `data` reads as a directory: no entry after an all-zero one, every other entry
// usable, and at least one short entry that is a file or subdirectory with a cluster, other
// than "." and "..". `named` (when given) receives how many such entries there are.
bool looksLikeDirectory(const std::uint8_t* data, std::size_t size, std::uint32_t highestCluster,
                        std::uint32_t mask, std::uint32_t* named = nullptr);

}  // namespace bravik::fatentry
