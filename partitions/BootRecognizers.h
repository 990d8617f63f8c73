#pragma once
// Recognisers that decide whether a 512-byte sector starts an NTFS, FAT12/16, FAT32 or HFS-family
// volume, and what it says about the volume. Each takes the sector, its absolute position on the
// disk and the disk's sector count.
#include <cstdint>

namespace bravik {

struct RecognizedVolume {
  std::uint32_t sectorSize = 0;
  // The cluster-size byte as the partition record keeps it: sectors per cluster, 512-byte units
  // per HFS block, or for NTFS clusters above 128 sectors the boot sector's encoded byte.
  std::uint8_t clusterFactor = 0;
  std::uint32_t sectorsPerCluster = 0;  // decoded
  std::uint64_t sectorCount = 0;
  std::uint64_t fat32BackupPosition = 0;  // FAT32 only; 0 when there is none
};

bool isValidSectorSize(std::uint32_t bytes);
bool isValidClusterFactor(std::uint32_t factor);
// Sectors per cluster of an NTFS boot sector's cluster byte: 1 to 128 as they stand, and clusters
// of 256 to 4096 sectors (up to 2 MiB) as 256 - 2^n; 0 when the byte is not valid.
std::uint32_t ntfsSectorsPerCluster(std::uint8_t encoded, std::uint32_t bytesPerSector);

// FAT width (12, 16 or 32) by the cluster count of the boot sector's geometry; 0 when bytes per
// sector or sectors per cluster is 0.
int fatTypeOf(const std::uint8_t* sector);

bool IsNtfsBoot(const std::uint8_t* sector, std::uint64_t position, std::uint64_t diskSectors,
                RecognizedVolume& out);
// The FAT recognisers clip a volume that claims more sectors than remain on the disk, and then
// rewrite the total-sectors field they used inside `sector`.
bool IsFat1216Boot(std::uint8_t* sector, std::uint64_t position, std::uint64_t diskSectors,
                   RecognizedVolume& out);
bool IsFat32Boot(std::uint8_t* sector, std::uint64_t position, std::uint64_t diskSectors,
                 RecognizedVolume& out);
// HFS+ / HFSX volume header or classic HFS master directory block; counts in 512-byte units.
bool IsHfsHeader(const std::uint8_t* sector, std::uint64_t position, std::uint64_t diskSectors,
                 RecognizedVolume& out);

}  // namespace bravik
