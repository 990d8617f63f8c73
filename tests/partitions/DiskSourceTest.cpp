/*
 * Checks how disk and partition sources read a patterned fake disk that is registered under a name
 * and attached as a platform disk. Reads that run past the end return what exists, and reads that
 * start at the end fail. A disk counts in its own sector size and zero-fills bad sectors when
 * asked. A partition converts the caller's sector units into disk sectors counted from its start.
 * In these patterned disks each sector's value is one more than its number, so 0 marks a
 * zero-filled sector.
 */
#include <gtest/gtest.h>

#include "io/DiskSource.h"
#include "partitions/DiskInfo.h"
#include "partitions/PartitionInfo.h"
#include "platform/DiskNamespace.h"
#include "tests/support/FaultyDevice.h"

namespace bravik {
namespace {

// Whole disks and partitions of them, read through their descriptors.
class DiskSourceTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::detachAllDiskImages(); }
  // Returns the new disk's number, taken as the last index of physicalDisks() after the attach.
  std::uint32_t attach(const std::string& path) {
    platform::attachDiskImage(path);
    return static_cast<std::uint32_t>(platform::physicalDisks().size() - 1);
  }
};

TEST_F(DiskSourceTest, ReadsPastTheEndDeliverWhatExistsAndReadsAtTheEndFail) {
  test::FaultyDisk disk = test::patternedDisk(8);
  test::FaultyDeviceScope scope("fake-disk", disk);
  auto info = makeRef<DiskInfo>(attach("fake-disk"), "fake");
  Ref<SectorSource> source = info->CreateSource();
  ASSERT_TRUE(source->Open(true));
  auto& device = static_cast<DiskSource&>(*source).Device();
  EXPECT_EQ(device.SectorCount(), 8u);
  EXPECT_EQ(device.Geometry().cylinders * device.Geometry().tracksPerCylinder *
                device.Geometry().sectorsPerTrack,
            8u);
  std::vector<std::uint8_t> buffer(4 * 512);
  ResultCode error = 0;
  // Starting at sector 6 of an 8-sector disk, only sectors 6 and 7 exist. So 2 of the 4 requested
  // sectors come back, with no error.
  EXPECT_EQ(source->Read(6, buffer.data(), buffer.size(), error, 4, 9, false), 2u);
  EXPECT_EQ(error, 0u);
  // Sector 8 is the first past the end, so nothing is read and the error is set.
  EXPECT_EQ(source->Read(8, buffer.data(), buffer.size(), error, 1, 9, false), 0u);
  EXPECT_EQ(error, rc::PositionNotReached);
}

TEST_F(DiskSourceTest, DiskCountsInItsOwnSectorsAndZeroFillsBadOnes) {
  test::FaultyDisk disk = test::patternedDisk(8, 4096);
  disk.badSectors = {3};
  test::FaultyDeviceScope scope("fake-4k", disk);
  auto info = makeRef<DiskInfo>(attach("fake-4k"), "fake");
  Ref<SectorSource> source = info->CreateSource();
  ASSERT_TRUE(source->Open(true));
  std::vector<std::uint8_t> buffer(4 * 4096);
  ResultCode error = 0;
  // The caller's shift of 9 is ignored: a disk counts its own 4096-byte sectors.
  EXPECT_EQ(source->Read(2, buffer.data(), buffer.size(), error, 4, 9, true), 4u);
  EXPECT_EQ(error, 0u);
  EXPECT_TRUE(test::sectorIs(buffer, 0, 3, 4096));
  // Disk sector 3 is bad, so its slot reads as zeros. The sectors on either side carry values 3
  // and 5.
  EXPECT_TRUE(test::sectorIs(buffer, 1, 0, 4096));
  EXPECT_TRUE(test::sectorIs(buffer, 2, 5, 4096));
  // Four 4096-byte sectors need 16384 bytes, so a 4096-byte buffer yields 0 sectors and
  // BufferTooSmall.
  EXPECT_EQ(source->Read(2, buffer.data(), 4096, error, 4, 9, true), 0u);
  EXPECT_EQ(error, rc::BufferTooSmall);
}

TEST_F(DiskSourceTest, PartitionReadsConvertSectorSizesFromThePartitionStart) {
  test::FaultyDisk disk = test::patternedDisk(16, 4096);
  disk.badSectors = {12};
  test::FaultyDeviceScope scope("fake-part", disk);
  const std::uint32_t number = attach("fake-part");
  auto partition = makeRef<PartitionInfo>();
  std::uint8_t boot[512] = {};
  // The partition has 4096-byte sectors and covers disk sectors 10 to 13. Its buffer slots
  // therefore carry values 11 upward.
  partition->Set(4096, FsNtfs, 10, 4, 1, boot, 3, -1);
  partition->setDiskNumber(number);
  Ref<SectorSource> source = partition->CreateSource();
  ASSERT_TRUE(source->Open(true));
  std::vector<std::uint8_t> buffer(3 * 4096);
  // Preset to a nonzero value, so the read below must clear it.
  ResultCode error = 77;
  // One 512-byte sector of a disk with 4096-byte sectors is no whole disk sector.
  EXPECT_EQ(source->Read(0, buffer.data(), buffer.size(), error, 1, 9, false), 0u);
  EXPECT_EQ(error, 0u);
  // Sixteen 512-byte sectors from the start are two disk sectors.
  EXPECT_EQ(source->Read(0, buffer.data(), buffer.size(), error, 16, 9, false), 16u);
  EXPECT_TRUE(test::sectorIs(buffer, 0, 11, 4096));
  EXPECT_TRUE(test::sectorIs(buffer, 1, 12, 4096));
  // Partition sector 1 onwards holds a bad disk sector (12): zero filled on request.
  EXPECT_EQ(source->Read(1, buffer.data(), buffer.size(), error, 3, 12, true), 3u);
  EXPECT_EQ(error, 0u);
  EXPECT_TRUE(test::sectorIs(buffer, 0, 12, 4096));
  EXPECT_TRUE(test::sectorIs(buffer, 1, 0, 4096));
  EXPECT_TRUE(test::sectorIs(buffer, 2, 14, 4096));
  EXPECT_NE(source->BootCopy(), nullptr);
}

}  // namespace
}  // namespace bravik
