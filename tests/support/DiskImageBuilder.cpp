/*
 * Writes the fields of partition tables and volume headers into sectors of an in-memory disk
 * image. Each method takes one sector through sector(), which indexes bytes_ by sectorSize_, sets
 * only its own fields and returns the builder so calls chain. Fields are little-endian through the
 * Endian helpers, or big-endian through putBe32 for Apple and HFS+ structures. Fields not set keep
 * what the sector held, which is zero in a fresh image. writeTo puts the whole image in a file.
 */
#include "tests/support/DiskImageBuilder.h"

#include <cstring>
#include <fstream>

#include "base/Endian.h"

namespace bravik::test {

namespace {
void putBe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
}  // namespace

DiskImageBuilder& DiskImageBuilder::entry(std::uint64_t table, int index, std::uint8_t type,
                                          std::uint32_t start, std::uint32_t length) {
  std::uint8_t* s = sector(table);
  // Entries are 16 bytes each from byte 446, so index 3 sits at 494. Only the type (+4), start
  // (+8) and length (+12) are written, and the 0xAA55 signature at 510 is set again on every call.
  std::uint8_t* e = s + 446 + 16 * index;
  e[4] = type;
  putLe32(e + 8, start);
  putLe32(e + 12, length);
  putLe16(s + 510, 0xAA55);
  return *this;
}

DiskImageBuilder& DiskImageBuilder::ntfsBoot(std::uint64_t at, std::uint64_t totalSectors,
                                             std::uint64_t mftCluster, std::uint8_t clusterByte,
                                             std::uint64_t mirrorCluster) {
  std::uint8_t* s = sector(at);
  std::memcpy(s + 3, "NTFS    ", 8);
  putLe16(s + 11, 512);
  s[13] = clusterByte;
  putLe64(s + 0x28, totalSectors);
  putLe64(s + 0x30, mftCluster);
  putLe64(s + 0x38, mirrorCluster);
  putLe16(s + 510, 0xAA55);
  return *this;
}

DiskImageBuilder& DiskImageBuilder::fatBoot(std::uint64_t at, std::uint32_t totalSectors) {
  std::uint8_t* s = sector(at);
  putLe16(s + 11, 512);
  s[13] = 1;            // one sector per cluster
  putLe16(s + 14, 1);   // reserved sectors
  s[16] = 2;            // FAT copies
  putLe16(s + 17, 16);  // root entries: one sector
  putLe16(s + 22, 8);   // sectors per FAT
  // Volumes under 65536 sectors use the 16-bit total at 19 and larger ones the 32-bit total at 32;
  // the other field keeps what the sector held.
  if (totalSectors < 0x10000)
    putLe16(s + 19, static_cast<std::uint16_t>(totalSectors));
  else
    putLe32(s + 32, totalSectors);
  // 1 reserved + 2 × 8 FAT sectors + 1 root-directory sector = 18. So 4102 sectors give 4084
  // clusters and the label FAT12, and 4103 give FAT16.
  const std::uint32_t clusters = totalSectors - kFatOverhead;
  std::memcpy(s + 54, clusters <= 4084 ? "FAT12   " : "FAT16   ", 8);
  putLe16(s + 510, 0xAA55);
  return *this;
}

DiskImageBuilder& DiskImageBuilder::fat32Boot(std::uint64_t at, std::uint32_t totalSectors,
                                              std::uint16_t backup) {
  std::uint8_t* s = sector(at);
  putLe16(s + 11, 512);
  s[13] = 1;
  putLe16(s + 14, 32);
  s[16] = 2;
  putLe32(s + 36, 600);  // sectors per FAT
  putLe32(s + 32, totalSectors);
  putLe16(s + 50, backup);
  std::memcpy(s + 82, "FAT32   ", 8);
  putLe16(s + 510, 0xAA55);
  return *this;
}

DiskImageBuilder& DiskImageBuilder::hfsPlusHeader(std::uint64_t at, std::uint32_t blockSize,
                                                  std::uint32_t totalBlocks) {
  std::uint8_t* s = sector(at);
  s[0] = 'H';
  s[1] = '+';
  // These fields are big-endian, at 40 and 44 of the given sector. No 0xAA55 signature is written.
  putBe32(s + 40, blockSize);
  putBe32(s + 44, totalBlocks);
  return *this;
}

DiskImageBuilder& DiskImageBuilder::appleEntry(std::uint32_t index, std::uint32_t mapEntries,
                                               std::uint32_t start, std::uint32_t blocks,
                                               const std::string& type) {
  std::uint8_t* s = sector(index);
  s[0] = 'P';
  s[1] = 'M';
  putBe32(s + 4, mapEntries);
  putBe32(s + 8, start);
  putBe32(s + 12, blocks);
  // Type names are cut at 32 bytes. A shorter name is ended only by the zero bytes already in the
  // sector.
  std::memcpy(s + 48, type.data(), std::min<std::size_t>(type.size(), 32));
  return *this;
}

void DiskImageBuilder::writeTo(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
}

}  // namespace bravik::test
