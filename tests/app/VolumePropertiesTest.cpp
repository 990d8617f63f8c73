#include "app/VolumeProperties.h"

#include <gtest/gtest.h>

#include "io/ImageInfo.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

TEST(VolumeProperties, SectorAndClusterSizes) {
  // Below 1024 the exact count is followed by "bytes". From 1024 up the size is in KB, with a
  // decimal only when the division is not whole, e.g. 1536 / 1024 = 1.5.
  struct Case {
    std::uint32_t bytes;
    const char* want;
  } cases[] = {
      {0, "0 bytes"}, {512, "512 bytes"}, {1023, "1023 bytes"}, {1024, "1KB"},
      {4096, "4KB"},  {65536, "64KB"},    {1536, "1.5KB"},      {2560, "2.5KB"},
  };
  for (const auto& c : cases) EXPECT_EQ(unitSizeText(c.bytes), c.want) << c.bytes;
}

// FAT shows its bit width only for 12, 16 or 32, and HFS becomes HFS+ only for variant 2. A kind
// outside the list, such as 9, is Unknown whatever its variant.
TEST(VolumeProperties, FileSystemNames) {
  struct Case {
    std::uint32_t kind;
    std::int32_t variant;
    const char* want;
  } cases[] = {
      {FsNtfs, 0, "NTFS"},  {FsFat, 0, "FAT"}, {FsFat, 12, "FAT12"},      {FsFat, 16, "FAT16"},
      {FsFat, 32, "FAT32"}, {FsFat, 7, "FAT"}, {FsHfs, 0, "HFS"},         {FsHfs, 1, "HFS"},
      {FsHfs, 2, "HFS+"},   {FsRaw, 0, "RAW"}, {FsUnknown, 0, "Unknown"}, {9, 2, "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(fileSystemName(c.kind, c.variant), c.want);
}

// In these cases a partition drops the trailing parenthesised size. A disk keeps the text before
// its second-to-last colon and stays whole with fewer than two colons. A volume name is never
// changed.
TEST(VolumeProperties, ShortNames) {
  struct Case {
    const char* name;
    SourceKind kind;
    const char* want;
  } cases[] = {
      {"NTFS partition [1.0MB - 2.0MB] (1.0MB)", SourceKind::Partition,
       "NTFS partition [1.0MB - 2.0MB]"},
      {"no bracket", SourceKind::Partition, "no bracket"},
      {"Disk 0: ST3200: 186.3GB", SourceKind::Disk, "Disk 0"},
      {"a:b:c:d", SourceKind::Disk, "a:b"},
      {"Disk 1: model", SourceKind::Disk, "Disk 1: model"},
      {":x", SourceKind::Disk, ":x"},
      {"Disk 0 (QEMU HARDDISK)", SourceKind::Disk, "Disk 0 (QEMU HARDDISK)"},
      {"C: [x] y: z:", SourceKind::Volume, "C: [x] y: z:"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortVolumeName(c.name, c.kind), c.want) << c.name;
}

// Without facts the name is still shortened, here to "Disk 0".
TEST(VolumeProperties, WithoutAnAnalyserEveryNumberIsUnknown) {
  const VolumeProperties p = volumeProperties("Disk 0: a: b", SourceKind::Disk, std::nullopt);
  EXPECT_EQ(p.name, "Disk 0");
  EXPECT_EQ(p.totalSize, "??");
  EXPECT_EQ(p.sectorSize, "??");
  EXPECT_EQ(p.clusterSize, "??");
  EXPECT_EQ(p.fileSystem, "Unknown");
}

// Every fixture reports 512-byte sectors, and total sizes are shown in MB with two decimals.
TEST(VolumeProperties, FactsComeFromTheVolumesAnalyser) {
  struct Case {
    const char* fixture;
    const char* total;
    const char* cluster;
    const char* fileSystem;
  } cases[] = {
      {"fat12-files", "1.41MB", "512 bytes", "FAT12"},
      {"fat16-files", "8.00MB", "512 bytes", "FAT16"},
      {"fat32-files", "40.00MB", "512 bytes", "FAT32"},
      {"ntfs-files", "16.00MB", "4KB", "NTFS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    test::TempDir dir;
    const std::filesystem::path image = test::unpackFixture(c.fixture, dir);
    ASSERT_FALSE(image.empty());
    auto volume = makeRef<ImageInfo>(image.string(), "image");
    const std::optional<VolumeFacts> facts = probeVolumeFacts(*volume);
    ASSERT_TRUE(facts.has_value());
    const VolumeProperties p = volumeProperties("image", SourceKind::Image, facts);
    EXPECT_EQ(p.totalSize, c.total);
    EXPECT_EQ(p.sectorSize, "512 bytes");
    EXPECT_EQ(p.clusterSize, c.cluster);
    EXPECT_EQ(p.fileSystem, c.fileSystem);
  }
}

TEST(VolumeProperties, VolumeWithoutFileSystemHasNoFacts) {
  test::TempDir dir;
  // Sixty-four zero sectors hold no file system it recognises. A path that does not exist also
  // gives no facts.
  test::writeFile(dir / "zeros.img", std::vector<std::uint8_t>(64 * 512, 0));
  auto volume = makeRef<ImageInfo>((dir / "zeros.img").string(), "zeros");
  EXPECT_FALSE(probeVolumeFacts(*volume).has_value());
  auto missing = makeRef<ImageInfo>((dir / "missing.img").string(), "missing");
  EXPECT_FALSE(probeVolumeFacts(*missing).has_value());
}

}  // namespace
}  // namespace bravik
