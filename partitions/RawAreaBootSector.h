#pragma once
// The synthetic boot sector that marks a raw area (a region without a file system, file-system
// kind 4) for the readers that expect a boot sector: "QXAW" at offset 3, bytes per sector
// (16-bit) at 11, sectors per cluster at 13, the area's sector count (64-bit) at 40 and 0xAA55 at
// 510; every other byte is 0. The partition search describes the raw partitions it admits with
// it, and a source taken as a raw area on request carries one as its replacement boot sector.
#include <cstdint>

#include "io/SourceInfo.h"

namespace bravik {

// The boot sector of a raw area of `totalSectors` sectors of `bytesPerSector` bytes, with
// clusters of `sectorsPerCluster` sectors.
BootSector rawAreaBootSector(std::uint16_t bytesPerSector, std::uint8_t sectorsPerCluster,
                             std::uint64_t totalSectors);

// The cluster of a raw partition found on a disk: 4096 bytes in sectors of 512 to 4096 bytes,
// 8 sectors for any other sector size.
std::uint8_t rawPartitionSectorsPerCluster(std::uint32_t bytesPerSector);

// Sectors per cluster for clusters of `clusterBytes` in sectors of `bytesPerSector`: the
// quotient when the cluster is a power-of-two multiple of the sector that the boot sector's
// byte can hold (1 to 128 sectors), else 0.
std::uint8_t rawAreaSectorsPerCluster(std::uint32_t clusterBytes, std::uint32_t bytesPerSector);

}  // namespace bravik
