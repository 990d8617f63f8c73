#pragma once
// The layout of a FAT volume as its boot sector describes it: where the FATs, the fixed root
// directory (FAT12/16) and the data clusters lie, how many clusters there are and how wide a
// FAT entry is. Every value is derived with 64-bit arithmetic and checked, so a hostile boot
// sector gives a small or empty volume, never an overflow.
#include <cstdint>

namespace bravik {

struct FatGeometry {
  std::uint32_t bytesPerSector = 512;
  std::uint32_t sectorsPerCluster = 1;
  std::uint32_t fatBits = 32;  // 12, 16 or 32
  std::uint32_t reservedSectors = 0;
  std::uint32_t fatCount = 0;
  std::uint32_t sectorsPerFat = 0;
  std::uint32_t rootEntries = 0;
  std::uint32_t rootDirSectors = 0;  // the fixed root of FAT12/16; 0 on FAT32
  std::uint32_t rootCluster = 0;     // FAT32
  std::uint64_t totalSectors = 0;
  std::uint64_t firstDataSector = 0;
  std::uint64_t dataSectors = 0;
  // ceil(data sectors / sectors per cluster). Data clusters are numbered 2 .. clusterCount + 1.
  std::uint32_t clusterCount = 0;

  // Cluster numbers are masked to 12, 16 or 28 bits.
  std::uint32_t mask() const {
    return fatBits == 12 ? 0xFFFu : fatBits == 16 ? 0xFFFFu : 0x0FFFFFFFu;
  }
  std::uint32_t highestCluster() const { return clusterCount + 1; }
  // A FAT value (or a cluster number) that ends a chain, and the bad-cluster mark.
  bool isEnd(std::uint32_t value) const { return value > (mask() & 0x0FFFFFF7u); }
  bool isBad(std::uint32_t value) const { return value == (mask() & 0x0FFFFFF7u); }
  // The first sector of a cluster; clusters 0 and 1 stand for the start of the data area.
  std::uint64_t sectorOf(std::uint32_t cluster) const {
    if (cluster < 2) return firstDataSector;
    return firstDataSector + static_cast<std::uint64_t>(cluster - 2) * sectorsPerCluster;
  }
  // The first sector of the fixed root directory (and of the data area on FAT32).
  std::uint64_t rootDirSector() const {
    return reservedSectors + static_cast<std::uint64_t>(fatCount) * sectorsPerFat;
  }
};

enum class FatGeometryError { None, SectorSize, ClusterSize };

// Reads the geometry from a 512-byte boot sector. Fails for a sector size of 0 or other than a
// power of two from 128 to 4096, and for 0 sectors per cluster.
FatGeometryError readFatGeometry(const std::uint8_t* bootSector, FatGeometry& geometry);

}  // namespace bravik
