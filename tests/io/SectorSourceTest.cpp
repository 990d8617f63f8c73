/*
 * Tests the sector readers that VolumeInfo and ImageInfo create: a fake volume with bad sectors or
 * a short end, raw image files with a partial sector or none, and the path rule that picks an
 * image format. The volume fixture lists one volume, E on a fake device path, and each test
 * attaches its fake disk to that path through a FaultyDeviceScope before opening. Read takes a
 * first sector, buffer and size, an error out-parameter, a sector count, the sector size as a
 * power of two (9 for 512 bytes, 8 for 256) and a zero-fill flag, and returns the sectors
 * delivered.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "io/DiskSource.h"
#include "io/ImageInfo.h"
#include "io/RawImageSource.h"
#include "io/VolumeInfo.h"
#include "platform/DiskNamespace.h"
#include "platform/VolumeNamespace.h"
#include "tests/support/FaultyDevice.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

class VolumeSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::VolumeEntry entry;
    entry.letter = 'E';
    entry.devicePath = "/dev/fake-volume";
    platform::setVolumesForTests(std::vector<platform::VolumeEntry>{entry});
  }
  // Passing nullopt undoes the volume list installed in SetUp.
  void TearDown() override { platform::setVolumesForTests(std::nullopt); }

  Ref<SectorSource> openVolume() {
    // The lowercase 'e' still finds the volume listed as 'E'.
    auto info = makeRef<VolumeInfo>('e', "E:", false, 0);
    Ref<SectorSource> source = info->CreateSource();
    EXPECT_TRUE(source->Open(true));
    return source;
  }
};

TEST_F(VolumeSourceTest, CrcErrorWithZeroFillDeliversTheRunWithOnlyBadSectorsZeroed) {
  test::FaultyDisk disk = test::patternedDisk(16);
  // patternedDisk fills sector s with the byte s + 1, which the loop below checks; sectors 5 and 7
  // fail when read.
  disk.badSectors = {5, 7};
  test::FaultyDeviceScope scope("/dev/fake-volume", disk);
  Ref<SectorSource> source = openVolume();
  std::vector<std::uint8_t> buffer(10 * 512);
  // Starts at 99 so the check below shows that a successful read sets it to 0.
  ResultCode error = 99;
  EXPECT_EQ(source->Read(2, buffer.data(), buffer.size(), error, 10, 9, true), 10u);
  EXPECT_EQ(error, 0u);
  for (std::uint32_t i = 0; i < 10; ++i) {
    const std::uint32_t sector = 2 + i;
    const bool bad = sector == 5 || sector == 7;
    EXPECT_TRUE(test::sectorIs(buffer, i, bad ? 0 : static_cast<std::uint8_t>(sector + 1))) << sector;
  }
  // Without zero filling the data error aborts the read.
  EXPECT_EQ(source->Read(2, buffer.data(), buffer.size(), error, 10, 9, false), 0u);
  EXPECT_EQ(error, rc::WinDataError);
}

TEST_F(VolumeSourceTest, ShortFinalReadIsPaddedWithZerosAndCountedWhole) {
  test::FaultyDisk disk = test::patternedDisk(4);
  test::FaultyDeviceScope scope("/dev/fake-volume", disk);
  Ref<SectorSource> source = openVolume();
  // Filled with 0xEE so the zeros past the disk's end are visible.
  std::vector<std::uint8_t> buffer(4 * 512, 0xEE);
  ResultCode error = 0;
  EXPECT_EQ(source->Read(2, buffer.data(), buffer.size(), error, 4, 9, false), 4u);
  EXPECT_EQ(error, 0u);
  // Four sectors from sector 2 of a four-sector disk: buffer sectors 0 and 1 hold disk sectors 2
  // and 3 (bytes 3 and 4), the last two are zeros, and all four are counted.
  EXPECT_TRUE(test::sectorIs(buffer, 1, 4));
  EXPECT_TRUE(test::sectorIs(buffer, 2, 0));
  EXPECT_TRUE(test::sectorIs(buffer, 3, 0));
}

TEST_F(VolumeSourceTest, RefusesUnopenedReadersSmallBuffersAndUnknownLetters) {
  test::FaultyDisk disk = test::patternedDisk(4);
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

  // Q is not in the test volume list, so opening fails with a nonzero code and reads deliver
  // nothing.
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
  // Byte i of the file holds i mod 256, so byte 511 reads as 255.
  EXPECT_EQ(buffer[511], static_cast<std::uint8_t>(511));
  // Sector 2 starts at byte 1024, past the file's 1000 bytes.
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
  // The cases show that .cdsk wins over .sdsk, that .sdsk counts even in a folder name, and that
  // sdsk without a dot before it gives a raw image.
  for (const auto& c : cases) EXPECT_EQ(imageFormatOf(c.path), c.format) << c.path;
}

}  // namespace
}  // namespace bravik
