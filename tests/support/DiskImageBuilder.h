#pragma once
// Builds small whole-disk images in memory, sector by sector: partition-table sectors, boot
// sectors of the recognised file systems and Apple map entries, with only the fields the
// recognisers read. Used where a real tool cannot make the damage a test needs.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace bravik::test {

class DiskImageBuilder {
 public:
  explicit DiskImageBuilder(std::uint64_t sectors, std::uint32_t sectorSize = 512)
      : sectorSize_(sectorSize), bytes_(sectors * sectorSize, 0) {}

  std::uint8_t* sector(std::uint64_t n) { return bytes_.data() + n * sectorSize_; }
  // A table entry (index 0..3) of the table sector at `table`, with the 0xAA55 signature.
  DiskImageBuilder& entry(std::uint64_t table, int index, std::uint8_t type, std::uint32_t start,
                          std::uint32_t length = 0);
  DiskImageBuilder& ntfsBoot(std::uint64_t at, std::uint64_t totalSectors,
                             std::uint64_t mftCluster = 4, std::uint8_t clusterByte = 8,
                             std::uint64_t mirrorCluster = 2);
  // Sectors of a FAT12/16 volume made by fatBoot that hold no clusters: the cluster count is
  // totalSectors - kFatOverhead (4084 or fewer: FAT12).
  static constexpr std::uint32_t kFatOverhead = 18;
  DiskImageBuilder& fatBoot(std::uint64_t at, std::uint32_t totalSectors);
  // A FAT32 boot sector: 32 reserved sectors and two FATs of 600 sectors, one sector per cluster
  // (FAT32 from 66757 sectors on).
  DiskImageBuilder& fat32Boot(std::uint64_t at, std::uint32_t totalSectors,
                              std::uint16_t backup = 6);
  // An HFS+ volume header ("H+") at `at` (the partition's start + 2).
  DiskImageBuilder& hfsPlusHeader(std::uint64_t at, std::uint32_t blockSize,
                                  std::uint32_t totalBlocks);
  // An Apple partition map entry at sector `index`.
  DiskImageBuilder& appleEntry(std::uint32_t index, std::uint32_t mapEntries, std::uint32_t start,
                               std::uint32_t blocks, const std::string& type);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  void writeTo(const std::string& path) const;

 private:
  std::uint32_t sectorSize_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace bravik::test
