#include "fs/fat/FatGeometry.h"

#include <algorithm>

#include "base/Endian.h"

namespace bravik {

namespace {

// The highest cluster a FAT32 entry can name is 0x0FFFFFF6, so no volume has more clusters.
constexpr std::uint64_t kMaxClusterCount = 0x0FFFFFF5;

// First data sector, data sectors and cluster count from the fields found so far.
void derive(FatGeometry& g) {
  g.firstDataSector = g.rootDirSector() + g.rootDirSectors;
  g.dataSectors = g.totalSectors > g.firstDataSector ? g.totalSectors - g.firstDataSector : 0;
  const std::uint64_t clusters = (g.dataSectors + g.sectorsPerCluster - 1) / g.sectorsPerCluster;
  g.clusterCount = static_cast<std::uint32_t>(std::min(clusters, kMaxClusterCount));
}

}  // namespace

FatGeometryError readFatGeometry(const std::uint8_t* boot, FatGeometry& g) {
  g = FatGeometry{};
  g.bytesPerSector = le16(boot + 11);
  g.sectorsPerCluster = boot[13];
  const std::uint32_t bps = g.bytesPerSector;
  if (bps < 128 || bps > 4096 || (bps & (bps - 1)) != 0) return FatGeometryError::SectorSize;
  if (g.sectorsPerCluster == 0) return FatGeometryError::ClusterSize;
  g.reservedSectors = le16(boot + 14);
  g.fatCount = boot[16];
  g.rootEntries = le16(boot + 17);
  g.totalSectors = le16(boot + 19) != 0 ? le16(boot + 19) : le32(boot + 32);
  const std::uint16_t fat16Size = le16(boot + 22);
  g.sectorsPerFat = fat16Size != 0 ? fat16Size : le32(boot + 36);
  g.rootDirSectors = static_cast<std::uint32_t>(
      (static_cast<std::uint64_t>(g.rootEntries) * 32 + bps - 1) / bps);
  derive(g);
  const std::uint64_t clusters = g.dataSectors / g.sectorsPerCluster;
  g.fatBits = clusters <= 4084 ? 12 : clusters <= 65524 ? 16 : 32;
  // Now that the width is known: FAT12/16 take the FAT size from the 16-bit field only, FAT32
  // has its root directory in the data area.
  if (g.fatBits == 32) {
    g.rootDirSectors = 0;
    g.rootCluster = le32(boot + 44) & 0x0FFFFFFFu;
  } else {
    g.sectorsPerFat = fat16Size;
  }
  derive(g);
  return FatGeometryError::None;
}

}  // namespace bravik
