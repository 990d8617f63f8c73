#include <gtest/gtest.h>

#include <numeric>

#include "io/DiskSource.h"
#include "io/ImageInfo.h"
#include "io/RawImageSource.h"
#include "io/VolumeInfo.h"
#include "partitions/DiskInfo.h"
#include "partitions/PartitionInfo.h"
#include "platform/DiskNamespace.h"
#include "platform/VolumeNamespace.h"
#include "tests/support/FaultyDevice.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

// A medium whose sector i is filled with the byte i + 1, so every sector is recognisable.
test::FaultyDisk patternedDisk(std::uint32_t sectors, std::uint32_t sectorSize = 512) {
  test::FaultyDisk disk;
  disk.sectorSize = sectorSize;
  disk.bytes.resize(static_cast<std::size_t>(sectors) * sectorSize);
  for (std::uint32_t i = 0; i < sectors; ++i)
    std::fill_n(disk.bytes.begin() + static_cast<std::ptrdiff_t>(i) * sectorSize, sectorSize,
                static_cast<std::uint8_t>(i + 1));
  return disk;
}

bool sectorIs(const std::vector<std::uint8_t>& buffer, std::uint32_t index, std::uint8_t value,
              std::uint32_t sectorSize = 512) {
  return std::all_of(buffer.begin() + index * sectorSize, buffer.begin() + (index + 1) * sectorSize,
                     [value](std::uint8_t b) { return b == value; });
}

class VolumeSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::VolumeEntry entry;
    entry.letter = 'E';
    entry.devicePath = "/dev/fake-volume";
    platform::setVolumesForTests(std::vector<platform::VolumeEntry>{entry});
  }
  void TearDown() override { platform::setVolumesForTests(std::nullopt); }

  Ref<SectorSource> openVolume() {
    auto info = makeRef<VolumeInfo>('e', "E:", false, 0);
    Ref<SectorSource> source = info->CreateSource();
    EXPECT_TRUE(source->Open(true));
    return source;
  }
};

TEST_F(VolumeSourceTest, CrcErrorWithZeroFillDeliversTheRunWithOnlyBadSectorsZeroed) {
  test::FaultyDisk disk = patternedDisk(16);
  disk.badSectors = {5, 7};
  test::FaultyDeviceScope scope("/dev/fake-volume", disk);
  Ref<SectorSource> source = openVolume();
  std::vector<std::uint8_t> buffer(10 * 512);
  ResultCode error = 99;
  EXPECT_EQ(source->Read(2, buffer.data(), buffer.size(), error, 10, 9, true), 10u);
  EXPECT_EQ(error, 0u);
  for (std::uint32_t i = 0; i < 10; ++i) {
    const std::uint32_t sector = 2 + i;
    const bool bad = sector == 5 || sector == 7;
    EXPECT_TRUE(sectorIs(buffer, i, bad ? 0 : static_cast<std::uint8_t>(sector + 1))) << sector;
  }
  // Without zero filling the data error aborts the read.
  EXPECT_EQ(source->Read(2, buffer.data(), buffer.size(), error, 10, 9, false), 0u);
  EXPECT_EQ(error, rc::WinDataError);
}

TEST_F(VolumeSourceTest, ShortFinalReadIsPaddedWithZerosAndCountedWhole) {
  test::FaultyDisk disk = patternedDisk(4);
  test::FaultyDeviceScope scope("/dev/fake-volume", disk);
  Ref<SectorSource> source = openVolume();
  std::vector<std::uint8_t> buffer(4 * 512, 0xEE);
  ResultCode error = 0;
  EXPECT_EQ(source->Read(2, buffer.data(), buffer.size(), error, 4, 9, false), 4u);
  EXPECT_EQ(error, 0u);
  EXPECT_TRUE(sectorIs(buffer, 1, 4));
  EXPECT_TRUE(sectorIs(buffer, 2, 0));
  EXPECT_TRUE(sectorIs(buffer, 3, 0));
}

TEST_F(VolumeSourceTest, RefusesUnopenedReadersSmallBuffersAndUnknownLetters) {
  test::FaultyDisk disk = patternedDisk(4);
  test::FaultyDeviceScope scope("/dev/fake-volume", disk);
  auto info = makeRef<VolumeInfo>('E', "E:", false, 0);
  Ref<SectorSource> source = info->CreateSource();
  std::vector<std::uint8_t> buffer(1024);
  ResultCode error = 0;
  EXPECT_EQ(source->Read(0, buffer.data(), buffer.size(), error, 1, 9, false), 0u);
  EXPECT_EQ(error, rc::NotOpen);
  ASSERT_TRUE(source->Open(true));
  EXPECT_EQ(source->Read(0, buffer.data(), 1023, error, 2, 9, false), 0u);
  EXPECT_EQ(error, rc::BufferTooSmall);
  // A failed read leaves the reader open.
  EXPECT_EQ(source->Read(0, buffer.data(), buffer.size(), error, 2, 9, false), 2u);

  auto missing = makeRef<VolumeInfo>('Q', "Q:", false, 0);
  Ref<SectorSource> none = missing->CreateSource();
  EXPECT_FALSE(none->Open(true));
  EXPECT_NE(none->LastOpenError(), 0u);
  EXPECT_EQ(none->Read(0, buffer.data(), buffer.size(), error, 1, 9, false), 0u);
}

TEST(RawImageSource, ReadsWholeSectorsAndStopsAtTheEndWithoutPadding) {
  test::TempDir dir;
  std::vector<std::uint8_t> bytes(1000);
  std::iota(bytes.begin(), bytes.end(), 0);
  test::writeFile(dir / "odd.img", bytes);
  auto info = makeRef<ImageInfo>((dir / "odd.img").string(), "odd");
  Ref<SectorSource> source = info->CreateSource();
  ASSERT_TRUE(source->Open(true));
  std::vector<std::uint8_t> buffer(4 * 512);
  ResultCode error = 0;
  // 1000 bytes hold one whole sector; the partial second one is not delivered.
  EXPECT_EQ(source->Read(0, buffer.data(), buffer.size(), error, 4, 9, true), 1u);
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(buffer[511], static_cast<std::uint8_t>(511));
  EXPECT_EQ(source->Read(2, buffer.data(), buffer.size(), error, 1, 9, true), 0u);
  EXPECT_EQ(error, 0u);
  // The same file in 256-byte sectors.
  EXPECT_EQ(source->Read(1, buffer.data(), buffer.size(), error, 4, 8, false), 2u);
  EXPECT_EQ(buffer[0], 0u);
  EXPECT_EQ(buffer[1], 1u);
}

TEST(RawImageSource, MissingFilesAndEmptyFilesAreHandled) {
  test::TempDir dir;
  auto missing = makeRef<ImageInfo>((dir / "absent.img").string(), "absent");
  Ref<SectorSource> none = missing->CreateSource();
  EXPECT_FALSE(none->Open(true));
  EXPECT_EQ(none->LastOpenError(), 2u);

  test::writeFile(dir / "empty.img", {});
  auto empty = makeRef<ImageInfo>((dir / "empty.img").string(), "empty");
  Ref<SectorSource> source = empty->CreateSource();
  ASSERT_TRUE(source->Open(true));
  std::vector<std::uint8_t> buffer(512);
  ResultCode error = 0;
  EXPECT_EQ(source->Read(0, buffer.data(), buffer.size(), error, 1, 9, true), 0u);
  EXPECT_EQ(error, 0u);
}

TEST(ImageInfo, ReaderIsChosenByACaseInsensitiveSubstringOfThePath) {
  struct Case {
    const char* path;
    ImageFormat format;
  } cases[] = {
      {"/images/disk.cdsk", ImageFormat::Compressed},
      {"/images/DISK.CDSK", ImageFormat::Compressed},
      {"/backup.SDSK/part.img", ImageFormat::Split},
      {"/x/disk.sdsk.cdsk", ImageFormat::Compressed},
      {"/x/disk.img", ImageFormat::Raw},
      {"/x/sdsk.img", ImageFormat::Raw},
  };
  for (const auto& c : cases) EXPECT_EQ(imageFormatOf(c.path), c.format) << c.path;
}

class DiskSourceTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::detachAllDiskImages(); }
  std::uint32_t attach(const std::string& path) {
    platform::attachDiskImage(path);
    return static_cast<std::uint32_t>(platform::physicalDisks().size() - 1);
  }
};

TEST_F(DiskSourceTest, ReadsPastTheEndDeliverWhatExistsAndReadsAtTheEndFail) {
  test::FaultyDisk disk = patternedDisk(8);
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
  EXPECT_EQ(source->Read(6, buffer.data(), buffer.size(), error, 4, 9, false), 2u);
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(source->Read(8, buffer.data(), buffer.size(), error, 1, 9, false), 0u);
  EXPECT_EQ(error, rc::PositionNotReached);
}

TEST_F(DiskSourceTest, DiskCountsInItsOwnSectorsAndZeroFillsBadOnes) {
  test::FaultyDisk disk = patternedDisk(8, 4096);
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
  EXPECT_TRUE(sectorIs(buffer, 0, 3, 4096));
  EXPECT_TRUE(sectorIs(buffer, 1, 0, 4096));
  EXPECT_TRUE(sectorIs(buffer, 2, 5, 4096));
  EXPECT_EQ(source->Read(2, buffer.data(), 4096, error, 4, 9, true), 0u);
  EXPECT_EQ(error, rc::BufferTooSmall);
}

TEST_F(DiskSourceTest, PartitionReadsConvertSectorSizesFromThePartitionStart) {
  test::FaultyDisk disk = patternedDisk(16, 4096);
  disk.badSectors = {12};
  test::FaultyDeviceScope scope("fake-part", disk);
  const std::uint32_t number = attach("fake-part");
  auto partition = makeRef<PartitionInfo>();
  std::uint8_t boot[512] = {};
  partition->Set(4096, FsNtfs, 10, 4, 1, boot, 3, -1);
  partition->setDiskNumber(number);
  Ref<SectorSource> source = partition->CreateSource();
  ASSERT_TRUE(source->Open(true));
  std::vector<std::uint8_t> buffer(3 * 4096);
  ResultCode error = 77;
  // One 512-byte sector of a disk with 4096-byte sectors is no whole disk sector.
  EXPECT_EQ(source->Read(0, buffer.data(), buffer.size(), error, 1, 9, false), 0u);
  EXPECT_EQ(error, 0u);
  // Sixteen 512-byte sectors from the start are two disk sectors.
  EXPECT_EQ(source->Read(0, buffer.data(), buffer.size(), error, 16, 9, false), 16u);
  EXPECT_TRUE(sectorIs(buffer, 0, 11, 4096));
  EXPECT_TRUE(sectorIs(buffer, 1, 12, 4096));
  // Partition sector 1 onwards holds a bad disk sector (12): zero filled on request.
  EXPECT_EQ(source->Read(1, buffer.data(), buffer.size(), error, 3, 12, true), 3u);
  EXPECT_EQ(error, 0u);
  EXPECT_TRUE(sectorIs(buffer, 0, 12, 4096));
  EXPECT_TRUE(sectorIs(buffer, 1, 0, 4096));
  EXPECT_TRUE(sectorIs(buffer, 2, 14, 4096));
  EXPECT_NE(source->BootCopy(), nullptr);
}

}  // namespace
}  // namespace bravik
