/*
 * Parses boot sectors and volume headers at fixed byte offsets into a RecognizedVolume:
 * little-endian fields for NTFS and FAT, big-endian for HFS. Each recogniser checks a signature,
 * then the sizes, then the geometry. It resets and fills `out` only when every check passes, so a
 * rejected sector leaves `out` as it was. The two FAT recognisers share the size check and the
 * count clipping. They tell FAT12/16 from FAT32 by fatTypeOf's cluster count, not only by the type
 * string.
 */
#include "partitions/BootRecognizers.h"

#include <cctype>

#include "base/Endian.h"

namespace bravik {

namespace {

// Only three bytes are compared, in any case, so anything after them is ignored and fatTypeOf
// settles the width.
bool equalsFatIgnoringCase(const std::uint8_t* p) {
  return std::tolower(p[0]) == 'f' && std::tolower(p[1]) == 'a' && std::tolower(p[2]) == 't';
}

// Count and clipping shared by the FAT recognisers: the 16-bit total at 19, or the 32-bit total
// at 32 when that is 0; a count reaching past the disk's end is cut there and written back.
std::uint64_t fatCountClipped(std::uint8_t* sector, std::uint64_t position,
                              std::uint64_t diskSectors) {
  // The field that supplied the count is the one rewritten. Example: position 100, a count of 1000
  // and a 600-sector disk give 1100 > 600, so the count becomes 500 and is stored back. A volume
  // starting at or past the end gets 0.
  const bool small = le16(sector + 19) != 0;
  std::uint64_t count = small ? le16(sector + 19) : le32(sector + 32);
  if (position + count > diskSectors) {
    count = position < diskSectors ? diskSectors - position : 0;
    if (small)
      putLe16(sector + 19, static_cast<std::uint16_t>(count));
    else
      putLe32(sector + 32, static_cast<std::uint32_t>(count));
  }
  return count;
}

bool fatSizesValid(const std::uint8_t* sector) {
  return isValidSectorSize(le16(sector + 11)) && isValidClusterFactor(sector[13]);
}

}  // namespace

bool isValidSectorSize(std::uint32_t bytes) {
  return bytes == 512 || bytes == 1024 || bytes == 2048 || bytes == 4096 || bytes == 8192 ||
         bytes == 16384;
}

bool isValidClusterFactor(std::uint32_t factor) {
  // Powers of two from 1 to 128. factor & (factor - 1) clears the lowest set bit and leaves 0 only
  // for a power of two, so 64 passes and 96 does not.
  return factor != 0 && factor <= 128 && (factor & (factor - 1)) == 0;
}

std::uint32_t ntfsSectorsPerCluster(std::uint8_t encoded, std::uint32_t bytesPerSector) {
  // Example: byte 0xF4 gives shift 12, which is 4096 sectors. With 512-byte sectors that is
  // exactly 2 MiB and is accepted. With 4096-byte sectors it is 16 MiB, so 0 is returned.
  if (isValidClusterFactor(encoded)) return encoded;
  // Volumes formatted with clusters larger than 64 KiB store the negated power of two.
  const std::uint32_t shift = 256u - encoded;
  // After the 1-to-128 case above, only bytes 0xF4 to 0xF8 get through here (shifts 12 down to 8).
  if (encoded < 0x80 || shift < 8 || shift > 12) return 0;
  const std::uint32_t sectors = 1u << shift;
  return static_cast<std::uint64_t>(sectors) * bytesPerSector <= (2u << 20) ? sectors : 0;
}

int fatTypeOf(const std::uint8_t* sector) {
  const std::uint32_t bytesPerSector = le16(sector + 11);
  const std::uint32_t sectorsPerCluster = sector[13];
  // Guards both divisions below.
  if (bytesPerSector == 0 || sectorsPerCluster == 0) return 0;
  std::uint32_t sectorsPerFat = le16(sector + 22);
  if (sectorsPerFat == 0) sectorsPerFat = le32(sector + 36);
  std::uint32_t total = le16(sector + 19);
  if (total == 0) total = le32(sector + 32);
  // Root directory entries are 32 bytes each, rounded up to whole sectors: 512 entries at 512
  // bytes per sector take 32 sectors.
  const std::uint32_t rootSectors = (le16(sector + 17) * 32u + bytesPerSector - 1) / bytesPerSector;
  // Unsigned 32-bit arithmetic throughout, as the published computation does: a geometry whose
  // metadata exceeds the total wraps to a huge count and reads as FAT32.
  const std::uint32_t data = total - le16(sector + 14) - sector[16] * sectorsPerFat - rootSectors;
  const std::uint32_t clusters = data / sectorsPerCluster;
  // Example: a total of 20480, 1 reserved sector, 2 FATs of 20 sectors, 32 root sectors and 4
  // sectors per cluster. Data is 20480 - 1 - 40 - 32 = 20407, giving 5101 clusters, above 4084 and
  // so FAT16.
  if (clusters <= 4084) return 12;
  if (clusters <= 0xFFF4) return 16;
  return 32;
}

bool IsNtfsBoot(const std::uint8_t* sector, std::uint64_t, std::uint64_t, RecognizedVolume& out) {
  // The name field at offset 3 must hold these four letters.
  if (sector[3] != 'N' || sector[4] != 'T' || sector[5] != 'F' || sector[6] != 'S') return false;
  const std::uint32_t bytesPerSector = le16(sector + 11);
  if (!isValidSectorSize(bytesPerSector)) return false;
  const std::uint32_t factor = ntfsSectorsPerCluster(sector[13], bytesPerSector);
  if (factor == 0) return false;
  const std::uint64_t total = le64(sector + 0x28);
  const std::uint64_t mftCluster = le64(sector + 0x30);
  // The MFT cluster must lie inside the volume. The division test comes first, so mftCluster *
  // factor cannot wrap in the second test.
  if (mftCluster > total / factor || mftCluster * factor >= total) return false;
  out = {};
  out.sectorSize = bytesPerSector;
  // Keeps the raw byte, so an encoded large-cluster value such as 0xF4 stays as stored while
  // sectorsPerCluster holds 4096.
  out.clusterFactor = sector[13];
  out.sectorsPerCluster = factor;
  out.sectorCount = total;
  return true;
}

bool IsFat1216Boot(std::uint8_t* sector, std::uint64_t position, std::uint64_t diskSectors,
                   RecognizedVolume& out) {
  // A FAT12/16 boot sector keeps its type string at 54; the FAT32 recogniser looks at 82 instead.
  if (!equalsFatIgnoringCase(sector + 54) || !fatSizesValid(sector)) return false;
  const int type = fatTypeOf(sector);
  if (type != 12 && type != 16) return false;
  out = {};
  out.sectorSize = le16(sector + 11);
  out.clusterFactor = sector[13];
  out.sectorsPerCluster = sector[13];
  // Clipping comes last because it rewrites the sector, which should happen only once the sector
  // is accepted.
  out.sectorCount = fatCountClipped(sector, position, diskSectors);
  return true;
}

bool IsFat32Boot(std::uint8_t* sector, std::uint64_t position, std::uint64_t diskSectors,
                 RecognizedVolume& out) {
  if (!equalsFatIgnoringCase(sector + 82) || !fatSizesValid(sector)) return false;
  if (fatTypeOf(sector) != 32) return false;
  out = {};
  out.sectorSize = le16(sector + 11);
  out.clusterFactor = sector[13];
  out.sectorsPerCluster = sector[13];
  const std::uint16_t backup = le16(sector + 50);
  // The backup offset counts from the volume start and is taken only inside the reserved area
  // (field at 14). Example: a backup at 6, with 32 reserved sectors, on a volume at 2048 gives
  // 2054.
  if (backup != 0 && backup < le16(sector + 14)) out.fat32BackupPosition = position + backup;
  out.sectorCount = fatCountClipped(sector, position, diskSectors);
  return true;
}

bool IsHfsHeader(const std::uint8_t* sector, std::uint64_t, std::uint64_t, RecognizedVolume& out) {
  // The first two bytes select the variant: the HFS+ and HFSX signatures share the first byte, and
  // classic HFS has its own.
  const bool plus = sector[0] == 0x48 && (sector[1] == 0x2B || sector[1] == 0x58);
  const bool classic = sector[0] == 0x42 && sector[1] == 0x44;
  std::uint32_t blockSize = 0;
  std::uint64_t count = 0;
  if (plus) {
    blockSize = be32(sector + 40);
    // The block size must be a whole number of 512-byte units, at most 255, so that it fits the
    // one-byte clusterFactor. Example: 4096-byte blocks give 8 units, so 1000 blocks count 8000
    // sectors.
    if (blockSize == 0 || blockSize % 512 != 0 || blockSize / 512 > 255) return false;
    count = static_cast<std::uint64_t>(be32(sector + 44)) * (blockSize / 512);
  } else if (classic) {
    blockSize = be32(sector + 20);
    if (blockSize == 0 || blockSize % 512 != 0 || blockSize / 512 > 255) return false;
    // Classic HFS multiplies the allocation block count (field at 18) by the units per block, then
    // adds the 16-bit value at 28 as 512-byte units.
    count = be16(sector + 28) + static_cast<std::uint64_t>(be16(sector + 18)) * (blockSize / 512);
  } else {
    return false;
  }
  out = {};
  // Counts here are always in 512-byte units, whatever the device's sector size.
  out.sectorSize = 512;
  out.clusterFactor = static_cast<std::uint8_t>(blockSize / 512);
  out.sectorsPerCluster = blockSize / 512;
  out.sectorCount = count;
  return true;
}

}  // namespace bravik
