// The reader that sees only the free clusters of an NTFS volume, over a hand-built volume whose
// $Bitmap marks a few clusters after the first data cluster as used.
#include <gtest/gtest.h>

#include "signatures/FreeClusterScanReader.h"
#include "signatures/SectorScanResult.h"
#include "tests/fs/ntfs/NtfsTestVolume.h"

namespace bravik {
namespace {

using test::NtfsVolumeBuilder;

constexpr std::uint64_t kFirst = NtfsVolumeBuilder::kFirstDataCluster;  // 128; 2 sectors each

// Clusters 130, 131 and 135 in use, and the last ones of the volume; every data cluster is
// filled with its own number.
std::unique_ptr<test::OpenedVolume> volumeWithGaps() {
  NtfsVolumeBuilder volume(2048);
  volume.used(kFirst + 2, 2).used(kFirst + 7, 1).used(2040, 7);
  for (std::uint64_t c = kFirst; c < 2048; ++c)
    volume.cluster(c, std::vector<std::uint8_t>(NtfsVolumeBuilder::kClusterSize, static_cast<std::uint8_t>(c)));
  auto v = test::openVolume(volume.bytes());
  if (v && !v->analyser->buildFreeSpaceMap(test::slotOffset(6), nullptr)) return nullptr;
  return v;
}

TEST(FreeClusterScanReader, MapsLogicalSectorsOntoTheFreeClustersInOrder) {
  auto v = volumeWithGaps();
  ASSERT_TRUE(v);
  ntfs::FreeSpaceMap& map = *v->analyser->freeSpaceMap();
  FreeClusterScanReader reader(*v->analyser, map, kFirst * 2, 0);
  // Logical clusters 0..5 are clusters 128, 129, 132, 133, 134, 136.
  struct Case {
    std::uint64_t logical;
    std::int64_t physical;
  } cases[] = {{0, 256}, {1, 257}, {2, 258}, {4, 264}, {9, 269}, {10, 272},
               {3, 259}, {0, 256}, {11, 273}};  // backwards: walked again from the start
  for (const Case& c : cases) EXPECT_EQ(reader.map(c.logical), c.physical) << c.logical;
  EXPECT_TRUE(reader.usable(258));
  EXPECT_FALSE(reader.usable(260));
  EXPECT_FALSE(reader.usable(261));
  EXPECT_TRUE(reader.usable(262 + 2));
  EXPECT_FALSE(reader.contiguous());

  FreeClusterScanReader inside(*v->analyser, map, kFirst * 2 + 1, 0);
  EXPECT_EQ(inside.map(0), 257) << "the start sector's place in its cluster is kept";
  EXPECT_EQ(inside.map(1), 258);
  EXPECT_EQ(inside.map(3), 264);
}

TEST(FreeClusterScanReader, HandsOverAndReadsOnlyFreeClusters) {
  auto v = volumeWithGaps();
  ASSERT_TRUE(v);
  ntfs::FreeSpaceMap& map = *v->analyser->freeSpaceMap();
  FreeClusterScanReader reader(*v->analyser, map, kFirst * 2, 0);
  SectorScanResult result(0);
  EXPECT_TRUE(reader.copyTo(&result, 0, 6 * 1024 - 1));
  EXPECT_EQ(result.sectors().ranges(), (std::vector<SectorRange>{{256, 259}, {264, 269}, {272, 273}}));

  std::vector<std::uint8_t> bytes(6 * 1024);
  std::uint32_t got = 0;
  ASSERT_TRUE(reader.read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &got));
  ASSERT_EQ(got, bytes.size());
  const std::uint8_t clusters[] = {128, 129, 132, 133, 134, 136};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bytes[i * 1024 + 5], clusters[i]) << "logical cluster " << i;
}

TEST(FreeClusterScanReader, StopsWhereTheFreeClustersEnd) {
  auto v = volumeWithGaps();
  ASSERT_TRUE(v);
  ntfs::FreeSpaceMap& map = *v->analyser->freeSpaceMap();
  FreeClusterScanReader nearEnd(*v->analyser, map, 2038 * 2, 0);
  EXPECT_EQ(nearEnd.map(3), 2039 * 2 + 1);
  EXPECT_EQ(nearEnd.map(4), -1) << "clusters 2040 on are used or past the cluster count";
  std::vector<std::uint8_t> bytes(3 * 1024);
  std::uint32_t got = 0;
  EXPECT_TRUE(nearEnd.read(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &got));
  EXPECT_EQ(got, 2u * 1024);
  EXPECT_EQ(nearEnd.lastError(), kUnmappedSector);
  SectorScanResult result(0);
  EXPECT_FALSE(nearEnd.copyTo(&result, 0, 3 * 1024 - 1));
  EXPECT_EQ(result.sectors().ranges(), (std::vector<SectorRange>{{4076, 4079}})) << "what was free";

  // A start in a used cluster leaves nothing to read.
  FreeClusterScanReader used(*v->analyser, map, (kFirst + 2) * 2, 0);
  EXPECT_GT(used.size(), 0u);
  EXPECT_TRUE(used.read(bytes.data(), 100, &got));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(used.size(), 0u);
}

}  // namespace
}  // namespace bravik
