// Lists the partitions of the fixture disks and of the sample Windows disks through bravik-cli
// and checks each listing exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "tests/cli/TablesListing.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {
namespace {

// Every file-system family (NTFS, FAT32, FAT16, FAT12, HFS), and the same with entries of
// other types listed as raw partitions.
const char* const kEveryFamily = "0x1F";
const char* const kWithRaw = "0x801F";

int kindOf(const std::string& fs) {
  if (fs == "NTFS") return 2;
  if (fs == "FAT12" || fs == "FAT16" || fs == "FAT32") return 1;
  if (fs == "HFS" || fs == "HFS+" || fs == "HFSX") return 3;
  if (fs == "RAW") return 4;
  return 0;
}

// What holds for every listing of partition tables on 512-byte-sector disks, whatever it
// contains: kinds agree with file-system names, a file system was proved by its boot sector in
// a table entry (raw partitions prove nothing), names carry the file-system name, and the order
// is by descending confidence, then start, then count.
void expectWellFormed(const std::vector<ListedPartition>& listing) {
  for (const auto& p : listing) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.kind, kindOf(p.fs)) << p.fs;
    EXPECT_EQ(p.sectorSize, 512u);
    if (p.kind == 4) {
      EXPECT_EQ(p.flags, 0u);
    } else {
      EXPECT_EQ(p.flags & 3u, 3u);
    }
    EXPECT_GE(p.confidence, 0);
    EXPECT_LE(p.confidence, 100);
    EXPECT_NE(p.name.find(p.fs), std::string::npos) << "name without \"" << p.fs << "\"";
  }
  EXPECT_TRUE(std::is_sorted(listing.begin(), listing.end(),
                             [](const ListedPartition& a, const ListedPartition& b) {
                               return std::tuple(-a.confidence, a.start, a.count) <
                                      std::tuple(-b.confidence, b.start, b.count);
                             }))
      << "not ordered by descending confidence, then start, then count";
}

struct FixtureCase {
  const char* image;
  const char* fsFlags;
  std::vector<Placement> partitions;  // sorted by start
};

void PrintTo(const FixtureCase& c, std::ostream* out) { *out << c.image << " " << c.fsFlags; }

// The images and their listings are described in tests/data/README.md.
const FixtureCase kFixtures[] = {
    {"mbr-primaries",
     kEveryFamily,
     {{"FAT12", 64, 2048}, {"FAT16", 2112, 6144}, {"FAT32", 8256, 67584}, {"NTFS", 75840, 4095}}},
    {"ebr-chain",
     kEveryFamily,
     {{"FAT12", 128, 2048}, {"FAT16", 2240, 6144}, {"FAT16", 8448, 6144}}},
    {"ebr-loop",
     kEveryFamily,
     {{"FAT12", 128, 2048}, {"FAT16", 2240, 6144}, {"FAT16", 8448, 6144}}},
    {"fat16-overlong", kEveryFamily, {{"FAT16", 64, 6144}}},
    {"fat12-in-ntfs-entry", kEveryFamily, {{"FAT12", 64, 2048}}},
    // The Linux entry, the last one in use, becomes a raw partition up to the end of the disk.
    {"fat12-in-ntfs-entry", kWithRaw, {{"FAT12", 64, 2048}, {"RAW", 2112, 2048}}},
    {"ntfs-twice", kEveryFamily, {{"NTFS", 64, 4095}}},
    {"apple-map", kEveryFamily, {{"HFS+", 128, 44}, {"HFS", 772, 1600}}},
    {"hfs-in-mbr", kEveryFamily, {{"HFS", 64, 1598}}},
};

class FixtureTables : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureTables, ListsExactlyTheExpectedPartitions) {
  TempDir dir;
  const auto image = unpackFixture(GetParam().image, dir);
  ASSERT_FALSE(image.empty()) << "cannot unpack " << GetParam().image;
  const auto listing = listTables(image, GetParam().fsFlags);
  ASSERT_TRUE(listing.has_value());
  EXPECT_EQ(placementsOf(*listing), GetParam().partitions);
  expectWellFormed(*listing);
}

INSTANTIATE_TEST_SUITE_P(Images, FixtureTables, ::testing::ValuesIn(kFixtures),
                         [](const auto& instance) {
                           std::string name =
                               std::string(instance.param.image) + "_" + instance.param.fsFlags;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

class SampleTables : public ::testing::TestWithParam<std::string> {};

// Disks written by Windows: one MBR entry, one NTFS volume at sector 128, listed with the
// program's default selection of file systems.
TEST_P(SampleTables, ListOneNtfsPartitionAt128) {
  TempDir dir;
  const auto image = dir / "disk.raw";
  ASSERT_TRUE(gunzipTo(samplesDir() / "windows-ntfs" / GetParam(), image));
  const std::uint64_t diskSectors = std::filesystem::file_size(image) / 512;
  const auto listing = listTables(image, "");
  ASSERT_TRUE(listing.has_value());
  ASSERT_EQ(listing->size(), 1u);
  const auto& p = listing->front();
  EXPECT_EQ(p.fs, "NTFS");
  EXPECT_EQ(p.start, 128u);
  EXPECT_GT(p.count, 0u);
  EXPECT_LE(p.start + p.count, diskSectors);
  expectWellFormed(*listing);
}

// A missing samples folder leaves this suite without instances, which GoogleTest reports as a
// failure of its own.
INSTANTIATE_TEST_SUITE_P(WindowsNtfs, SampleTables, ::testing::ValuesIn(sampleDisks()),
                         [](const auto& instance) {
                           std::string name = instance.param.substr(0, instance.param.find('.'));
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace bravik::test
