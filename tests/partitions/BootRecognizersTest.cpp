/*
 * Tests the boot-sector recognizers on sectors built by DiskImageBuilder: the FAT width from a
 * cluster count, NTFS acceptance by sizes and MFT position, FAT totals clipped to the disk and
 * written back into the sector, FAT12/16 told from FAT32, and HFS counts turned into 512-byte
 * units. Each Is…Boot call takes the sector, the volume's start position and the disk's end
 * position, and fills a RecognizedVolume only as far as each case checks. The worked numbers come
 * from the arguments passed to the builder in each case.
 */
#include "partitions/BootRecognizers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/Endian.h"
#include "tests/support/DiskImageBuilder.h"

namespace bravik {
namespace {

// The widths switch exactly at the boundaries: 4084 clusters is still FAT12 and 4085 is FAT16,
// 0xFFF4 is still FAT16 and 0xFFF5 is FAT32. kFatOverhead is added so that the total handed to
// fatBoot leaves exactly c.clusters data clusters.
TEST(FatType, ClusterCountBoundariesDecideTheWidth) {
  struct Case {
    std::uint32_t clusters;
    int type;
  } cases[] = {{1, 12}, {4084, 12}, {4085, 16}, {0xFFF4, 16}, {0xFFF5, 32}};
  for (const auto& c : cases) {
    test::DiskImageBuilder disk(1);
    disk.fatBoot(0, c.clusters + test::DiskImageBuilder::kFatOverhead);
    EXPECT_EQ(fatTypeOf(disk.sector(0)), c.type) << c.clusters;
  }
  std::uint8_t empty[512] = {};
  // A sector with nothing filled in has no FAT type and gives 0.
  EXPECT_EQ(fatTypeOf(empty), 0);
}

// The cluster byte is either a plain sector count (8) or, from 0xF4 on, a negative power of two:
// 0xF4 gives 2^12 = 4096 sectors per cluster (2 MiB), while 0xF3 would give 8192 (4 MiB) and is
// refused. A factor of 3 is not a power of two. An MFT at cluster 12500 with 8 sectors per cluster
// starts at sector 100000, which is the volume's end. 0x4000000000000000 clusters times 8
// overflows 64 bits.
TEST(BootRecognizers, NtfsNeedsValidSizesAndAnMftInsideTheVolume) {
  struct Case {
    const char* what;
    std::uint8_t clusterByte;
    std::uint64_t total;
    std::uint64_t mft;
    bool accepted;
    std::uint32_t sectorsPerCluster;
  } cases[] = {
      {"plain", 8, 100000, 4, true, 8},
      {"2 MiB clusters", 0xF4, 100000, 4, true, 4096},
      {"MFT past the end", 8, 100000, 12500, false, 0},
      {"MFT cluster overflowing", 8, 100000, 0x4000000000000000ull, false, 0},
      {"cluster factor 3", 3, 100000, 4, false, 0},
      {"encoded 4 MiB clusters", 0xF3, 100000, 4, false, 0},
  };
  for (const auto& c : cases) {
    test::DiskImageBuilder disk(1);
    disk.ntfsBoot(0, c.total, c.mft, c.clusterByte);
    RecognizedVolume volume;
    EXPECT_EQ(IsNtfsBoot(disk.sector(0), 0, 200000, volume), c.accepted) << c.what;
    if (c.accepted) {
      EXPECT_EQ(volume.sectorCount, c.total) << c.what;
      // clusterFactor keeps the raw byte, even when sectorsPerCluster is decoded from it.
      EXPECT_EQ(volume.clusterFactor, c.clusterByte) << c.what;
      EXPECT_EQ(volume.sectorsPerCluster, c.sectorsPerCluster) << c.what;
    }
  }
  test::DiskImageBuilder odd(1);
  odd.ntfsBoot(0, 100000);
  // A bytes-per-sector field of 520 at offset 11 is refused, even though the other fields stay
  // valid.
  putLe16(odd.sector(0) + 11, 520);
  RecognizedVolume volume;
  EXPECT_FALSE(IsNtfsBoot(odd.sector(0), 0, 200000, volume));
}

TEST(BootRecognizers, FatCountsAreClippedToTheDiskAndWrittenBack) {
  test::DiskImageBuilder disk(1);
  disk.fatBoot(0, 6000);  // FAT16, 16-bit total
  RecognizedVolume volume;
  // The volume starts at 100 and the disk ends at 4100, so the 6000-sector total is clipped to
  // 4100 - 100 = 4000. The clipped value is also stored in the 16-bit total at offset 19.
  ASSERT_TRUE(IsFat1216Boot(disk.sector(0), 100, 4100, volume));
  EXPECT_EQ(volume.sectorCount, 4000u);
  EXPECT_EQ(le16(disk.sector(0) + 19), 4000u);

  test::DiskImageBuilder big(1);
  big.fatBoot(0, 60000);  // FAT16, its total moved to the 32-bit field
  putLe16(big.sector(0) + 19, 0);
  putLe32(big.sector(0) + 32, 60000);
  // When the 16-bit total is zero, the clip (50000 - 0) goes into the 32-bit total at offset 32,
  // and the 16-bit field stays zero.
  ASSERT_TRUE(IsFat1216Boot(big.sector(0), 0, 50000, volume));
  EXPECT_EQ(volume.sectorCount, 50000u);
  EXPECT_EQ(le32(big.sector(0) + 32), 50000u);
  EXPECT_EQ(le16(big.sector(0) + 19), 0u);

  test::DiskImageBuilder beyond(1);
  beyond.fatBoot(0, 3000);
  // A start of 5000 beyond the disk's end of 4000 is still accepted, with a sector count of 0.
  ASSERT_TRUE(IsFat1216Boot(beyond.sector(0), 5000, 4000, volume));
  EXPECT_EQ(volume.sectorCount, 0u);
}

TEST(BootRecognizers, FatFamiliesAreToldApartByLabelAndClusterCount) {
  test::DiskImageBuilder disk(3);
  // Sector 0 holds a FAT16 boot record of 3000 sectors. Sector 1 holds a FAT32 one of 80000
  // sectors with its backup at reserved-relative sector 6.
  disk.fatBoot(0, 3000).fat32Boot(1, 80000, 6);
  RecognizedVolume volume;
  EXPECT_TRUE(IsFat1216Boot(disk.sector(0), 0, 1 << 20, volume));
  EXPECT_FALSE(IsFat32Boot(disk.sector(0), 0, 1 << 20, volume));
  EXPECT_FALSE(IsFat1216Boot(disk.sector(1), 0, 1 << 20, volume));
  ASSERT_TRUE(IsFat32Boot(disk.sector(1), 2048, 1 << 20, volume));
  // The backup position is absolute: start 2048 plus 6 gives 2054.
  EXPECT_EQ(volume.fat32BackupPosition, 2054u);
  EXPECT_EQ(volume.sectorCount, 80000u);
  // A backup position not below the reserved count is no backup.
  putLe16(disk.sector(1) + 50, 32);
  ASSERT_TRUE(IsFat32Boot(disk.sector(1), 2048, 1 << 20, volume));
  EXPECT_EQ(volume.fat32BackupPosition, 0u);
  // The label is compared ignoring case; a FAT32 label on a small geometry is refused.
  std::memcpy(disk.sector(0) + 54, "fAt", 3);
  EXPECT_TRUE(IsFat1216Boot(disk.sector(0), 0, 1 << 20, volume));
  disk.fat32Boot(2, 3000);
  EXPECT_FALSE(IsFat32Boot(disk.sector(2), 0, 1 << 20, volume));
}

// HFS+ with 4096-byte blocks gives a factor of 4096 / 512 = 8, so 1000 blocks are 8000 sectors.
// The sector size is reported as 512 whatever the block size.
TEST(BootRecognizers, HfsFamilyCountsIn512ByteUnits) {
  test::DiskImageBuilder disk(3);
  disk.hfsPlusHeader(0, 4096, 1000);
  RecognizedVolume volume;
  ASSERT_TRUE(IsHfsHeader(disk.sector(0), 0, 0, volume));
  EXPECT_EQ(volume.sectorSize, 512u);
  EXPECT_EQ(volume.clusterFactor, 8u);
  EXPECT_EQ(volume.sectorCount, 8000u);

  // A block size of 1000 is not a whole number of 512-byte units, so the header is refused.
  disk.hfsPlusHeader(1, 1000, 10);
  EXPECT_FALSE(IsHfsHeader(disk.sector(1), 0, 0, volume));

  // Classic HFS: the allocation block size at 20, block count at 18, first block sector at 28.
  std::uint8_t* mdb = disk.sector(2);
  mdb[0] = 'B';
  mdb[1] = 'D';
  mdb[18] = 0x01;  // 256 blocks
  mdb[22] = 0x04;  // 1024-byte blocks (big-endian 32-bit at 20)
  mdb[29] = 16;    // first allocation block at sector 16
  ASSERT_TRUE(IsHfsHeader(mdb, 0, 0, volume));
  EXPECT_EQ(volume.clusterFactor, 2u);
  // 1024-byte blocks are 2 sectors each, so 256 blocks take 512 sectors and follow the 16 sectors
  // before the first block: 528 in all.
  EXPECT_EQ(volume.sectorCount, 16u + 256u * 2u);
}

}  // namespace
}  // namespace bravik
