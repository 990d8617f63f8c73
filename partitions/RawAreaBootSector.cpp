/*
 * Builds the synthetic boot sector of a raw area and chooses the cluster size written into it.
 */
#include "partitions/RawAreaBootSector.h"

#include <cstring>

#include "base/Endian.h"

namespace bravik {

BootSector rawAreaBootSector(std::uint16_t bytesPerSector, std::uint8_t sectorsPerCluster,
                             std::uint64_t totalSectors) {
  BootSector boot{};
  std::memcpy(boot.data() + 3, "QXAW", 4);
  putLe16(boot.data() + 11, bytesPerSector);
  boot[13] = sectorsPerCluster;
  putLe64(boot.data() + 40, totalSectors);
  putLe16(boot.data() + 510, 0xAA55);
  return boot;
}

std::uint8_t rawPartitionSectorsPerCluster(std::uint32_t bytesPerSector) {
  switch (bytesPerSector) {
    // Each case keeps clusters at 4096 bytes: 1024 × 4, 2048 × 2, 4096 × 1. The default of 512 × 8
    // gives 4096 too.
    case 1024: return 4;
    case 2048: return 2;
    case 4096: return 1;
    default: return 8;
  }
}

std::uint8_t rawAreaSectorsPerCluster(std::uint32_t clusterBytes, std::uint32_t bytesPerSector) {
  // For example, 4096 / 512 gives 8, while 3000 bytes in 512-byte sectors gives 0.
  if (bytesPerSector == 0 || clusterBytes < bytesPerSector || clusterBytes % bytesPerSector != 0)
    return 0;
  const std::uint32_t sectors = clusterBytes / bytesPerSector;
  // After the previous check `sectors` is at least 1. So 65536 / 512 = 128 passes, but 256 or a
  // non-power such as 6 gives 0.
  if (sectors > 128 || (sectors & (sectors - 1)) != 0) return 0;
  return static_cast<std::uint8_t>(sectors);
}

}  // namespace bravik
