/*
 * Exercises ScanTables, which walks a disk's MBR, extended and Apple partition tables and records
 * the volumes it finds in a DiskInfo. Each test builds an image with DiskImageBuilder. The
 * fixture's scan writes that image to a file, attaches it as the newest physical disk, opens a
 * source on it, runs the walk and reduces the found partitions to Listed tuples for comparison.
 * Options choose which entry types are examined, a start range, raw listing, a target callback and
 * cancellation. The file also covers the DiskInfo duplicate merging and sorting the walk relies
 * on.
 */
#include "partitions/PartitionTableScan.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/Endian.h"
#include "partitions/AdmissionProbe.h"
#include "platform/DiskNamespace.h"
#include "tests/support/DiskImageBuilder.h"
#include "tests/support/FaultyDevice.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

// Keeps only the fields the tests compare. The defaulted == lets whole lists be compared, and
// operator<< lets gtest print them on a mismatch.
struct Listed {
  std::uint32_t kind;
  std::uint64_t start;
  std::uint64_t count;
  std::uint32_t flags;
  bool operator==(const Listed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Listed& p) {
  return out << "{kind " << p.kind << ", start " << p.start << ", count " << p.count
             << ", flags " << p.flags << "}";
}

class TableScanTest : public ::testing::Test {
 protected:
  // Images stay attached until here, so several scans in one test each add a disk. Detaching them
  // all and clearing the admission probe keeps one test's disks and probe out of the next.
  void TearDown() override {
    platform::detachAllDiskImages();
    setAdmissionProbe({});
  }

  // Writes the image, attaches it as a disk and walks its tables.
  std::vector<Listed> scan(const test::DiskImageBuilder& image, TableScanOptions options = {},
                           TableScanFindings* findings = nullptr) {
    // serial_ gives each scan its own image file, because earlier images are still attached.
    const auto path = dir_ / ("disk" + std::to_string(serial_++) + ".img");
    image.writeTo(path.string());
    platform::attachDiskImage(path.string());
    // The image just attached is taken to be the last physical disk, so its number is the disk
    // count minus one.
    disk_ = makeRef<DiskInfo>(static_cast<std::uint32_t>(platform::physicalDisks().size() - 1), "test");
    Ref<SectorSource> source = disk_->CreateSource();
    EXPECT_TRUE(source->Open(true));
    EXPECT_EQ(ScanTables(static_cast<DiskSource&>(*source), *disk_, options, findings), rc::Ok);
    std::vector<Listed> listed;
    for (const auto& p : disk_->Found()) listed.push_back({p->fsKind(), p->start(), p->count(), p->flags()});
    return listed;
  }

  test::TempDir dir_;
  int serial_ = 0;
  Ref<DiskInfo> disk_;
};

TEST_F(TableScanTest, PrimaryEntriesAreExaminedByTheirBootSectorsNotTheirTypes) {
  test::DiskImageBuilder image(20000);
  image.entry(0, 0, 0x07, 100).ntfsBoot(100, 4000)   // NTFS
      .entry(0, 1, 0x06, 5000).fatBoot(5000, 5000)   // FAT16
      .entry(0, 2, 0x07, 11000).fatBoot(11000, 3000) // an NTFS type holding FAT12
      .entry(0, 3, 0x83, 15000);                     // Linux: not examined
  TableScanOptions options;
  // With the 0x1F selection, the type 0x07 entry at 11000 is listed as FsFat, because the kind
  // comes from what its boot sector holds.
  options.flags = 0x1F;
  const std::vector<Listed> expected = {
      {FsNtfs, 100, 4000, 3}, {FsFat, 5000, 5000, 3}, {FsFat, 11000, 3000, 3}};
  EXPECT_EQ(scan(image, options), expected);
}

TEST_F(TableScanTest, SelectionFlagsGateEntriesByType) {
  test::DiskImageBuilder image(20000);
  image.entry(0, 0, 0x01, 100).fatBoot(100, 3000)   // FAT12 type
      .entry(0, 1, 0x07, 5000).ntfsBoot(5000, 4000);
  EXPECT_EQ(scan(image, {}).size(), 1u) << "the default selection leaves FAT12 out";
  TableScanOptions ntfsOff;
  ntfsOff.flags = kScanFat12;
  const std::vector<Listed> fatOnly = {{FsFat, 100, 3000, 3}};
  EXPECT_EQ(scan(image, ntfsOff), fatOnly);
  TableScanOptions range;
  range.flags = 0x1F;
  // firstStart and lastStart bound the entry start: 100 is below 1000 and is dropped, while 5000
  // lies within 1000..6000 and is kept.
  range.firstStart = 1000;
  range.lastStart = 6000;
  const std::vector<Listed> inRange = {{FsNtfs, 5000, 4000, 3}};
  EXPECT_EQ(scan(image, range), inRange);
}

TEST_F(TableScanTest, ExtendedChainsAreWalkedAndBackwardLinksStop) {
  // MBR -> extended at 1000; EBRs at 1000, 3000, 5000, each with a logical FAT16 volume 100
  // sectors after it; the last links back to the first.
  test::DiskImageBuilder image(8000);
  image.entry(0, 0, 0x0F, 1000);
  const std::uint64_t ebrs[] = {1000, 3000, 5000};
  for (int i = 0; i < 3; ++i) {
    image.entry(ebrs[i], 0, 0x06, 100).fatBoot(ebrs[i] + 100, 4500 + 1000 * i);
    // Link values are relative to the extended partition at 1000: 3000 − 1000 = 2000 and 5000 −
    // 1000 = 4000 reach the next EBRs, and the third EBR's link is 0.
    image.entry(ebrs[i], 1, 0x05, i < 2 ? static_cast<std::uint32_t>(ebrs[i + 1] - 1000) : 0);
  }
  // The later volumes claim more than the disk holds and are clipped to its end.
  const std::vector<Listed> expected = {
      {FsFat, 1100, 4500, 3}, {FsFat, 3100, 4900, 3}, {FsFat, 5100, 2900, 3}};
  // On the 8000-sector disk, 1100 + 4500 = 5600 fits. The volume at 3100 claiming 5500 is cut to
  // 4900, and the one at 5100 claiming 6500 is cut to 2900.
  EXPECT_EQ(scan(image), expected);

  // The last EBR links back to the first one (base 1000 + 1 lands before it): not followed.
  image.entry(5000, 1, 0x05, 1);
  // The rewritten link still yields the same three volumes, so the walk neither loops nor lists
  // any volume twice.
  EXPECT_EQ(scan(image), expected);
}

TEST_F(TableScanTest, TablesReachedTwiceAreReadOnce) {
  // Every table links to every later one four times over: without remembering the tables
  // already read the walk would take 4^depth steps.
  const int depth = 40;
  // Tables sit at sectors 10, 20, …, 400. Each link value t·10 is relative to the extended base
  // 10, so all four entries of table t lead to table t+1. No volume exists, so the list is empty,
  // and the test only finishes in time because each table is read once.
  test::DiskImageBuilder image(2 + depth * 10 + 10);
  image.entry(0, 0, 0x05, 10);
  for (int t = 1; t <= depth; ++t) {
    const std::uint64_t table = static_cast<std::uint64_t>(t) * 10;
    for (int k = 0; k < 4; ++k) image.entry(table, k, 0x05, static_cast<std::uint32_t>(table));
  }
  EXPECT_TRUE(scan(image).empty());
}

TEST_F(TableScanTest, RawPartitionsReachToTheNextEntryOrTheDiskEnd) {
  test::DiskImageBuilder image(10000);
  image.entry(0, 0, 0x83, 100).entry(0, 1, 0x82, 3000).entry(0, 2, 0x07, 6000)
      .ntfsBoot(6000, 1000).entry(0, 3, 0x8E, 8000);
  TableScanOptions options;
  // Raw entries reach the next entry's start or the disk end: 3000 − 100 = 2900, 6000 − 3000 =
  // 3000 and 10000 − 8000 = 2000. The NTFS entry takes its count of 1000 from its boot sector and
  // keeps flags 3, while raw entries get 0.
  options.flags = 0x1F | kScanRawPartitions;
  auto listed = scan(image, options);
  const std::vector<Listed> expected = {{FsRaw, 100, 2900, 0},
                                        {FsRaw, 3000, 3000, 0},
                                        {FsNtfs, 6000, 1000, 3},
                                        {FsRaw, 8000, 2000, 0}};
  EXPECT_EQ(listed, expected);
  const auto raw = disk_->Found()[0];
  // A raw partition gets a made-up boot copy with the marker "QXAW" at 3, 512 at 11, 8 at 13, its
  // count of 2900 at 40 and 0xAA55 at 510. Offsets 11, 13 and 40 are where an NTFS boot sector
  // keeps bytes per sector, sectors per cluster and total sectors.
  EXPECT_EQ(std::memcmp(raw->bootCopy().data() + 3, "QXAW", 4), 0);
  EXPECT_EQ(le16(raw->bootCopy().data() + 11), 512u);
  EXPECT_EQ(raw->bootCopy()[13], 8u);
  EXPECT_EQ(le64(raw->bootCopy().data() + 40), 2900u);
  EXPECT_EQ(le16(raw->bootCopy().data() + 510), 0xAA55u);
}

TEST_F(TableScanTest, DuplicateEntriesAreStoredOnceAndFlagsMerge) {
  test::DiskImageBuilder image(10000);
  // Two table entries with the same start and one boot sector give a single partition.
  image.entry(0, 0, 0x07, 100).entry(0, 1, 0x07, 100).ntfsBoot(100, 4000);
  auto listed = scan(image);
  ASSERT_EQ(listed.size(), 1u);
  // A search hit of the same volume with other flags only merges them.
  const PartitionInfo& hit = *disk_->Found()[0];
  PartitionInfo searchHit;
  searchHit.Set(512, FsNtfs, 100, 4000, 8, hit.bootCopy().data(), 0x2 | 0x8, -1);
  // AddFound returns false when it merges into an existing entry, and the flags combine: 3 | 0x2 |
  // 0x8 = 0xB. The next AddFound returns true because the changed boot copy no longer matches.
  EXPECT_FALSE(disk_->AddFound(searchHit, false));
  EXPECT_EQ(disk_->Found().size(), 1u);
  EXPECT_EQ(disk_->Found()[0]->flags(), 0xBu);
  // Another MFT position makes it another volume.
  BootSector other = hit.bootCopy();
  putLe64(other.data() + 0x30, 5);
  searchHit.Set(512, FsNtfs, 100, 4000, 8, other.data(), 2, -1);
  EXPECT_TRUE(disk_->AddFound(searchHit, false));
}

TEST_F(TableScanTest, HfsEntriesAndTheAppleMapAreRecognised) {
  test::DiskImageBuilder image(12000);
  // The HFS+ headers sit 2 sectors into each volume, and their values agree with the expected
  // counts. 4096-byte blocks × 500 gives 4000 sectors. 2048 × 1000 gives 4000, with cluster factor
  // 2048 / 512 = 4. 512 × 2000 gives 2000.
  image.entry(0, 0, 0xAF, 100).hfsPlusHeader(102, 4096, 500);
  image.appleEntry(1, 3, 1, 3, "Apple_partition_map")
      .appleEntry(2, 3, 6000, 4000, "Apple_HFS")
      .appleEntry(3, 3, 10000, 2000, "apple_hfsx")
      .hfsPlusHeader(6002, 2048, 1000)
      .hfsPlusHeader(10002, 512, 2000);
  const std::vector<Listed> expected = {
      {FsHfs, 100, 4000, 3}, {FsHfs, 6000, 4000, 3}, {FsHfs, 10000, 2000, 3}};
  EXPECT_EQ(scan(image), expected);
  EXPECT_EQ(disk_->Found()[1]->clusterFactor(), 4u);
  EXPECT_EQ(disk_->Found()[1]->FileSystemName(), "HFS+");

  TableScanOptions noHfs;
  // 0x0F lacks a bit that both 0x1F and the default selection have, and with it no HFS volume is
  // listed.
  noHfs.flags = 0x0F;
  EXPECT_TRUE(scan(image, noHfs).empty());
  // A map that claims no entries ends at once.
  image.appleEntry(1, 0, 1, 3, "Apple_partition_map");
  // Clearing the MBR entry as well leaves only the map as a source of volumes, and that map claims
  // none.
  image.entry(0, 0, 0, 0);
  EXPECT_TRUE(scan(image).empty());
}

TEST_F(TableScanTest, WalkReportsMirrorAndBackupPositions) {
  test::DiskImageBuilder image(100000);
  image.entry(0, 0, 0x07, 100).ntfsBoot(100, 4000, 4, 8, 250)
      .entry(0, 1, 0x0C, 5000).fat32Boot(5000, 80000, 6);
  TableScanFindings findings;
  EXPECT_EQ(scan(image, {}, &findings).size(), 2u);
  // The NTFS mirror lies at start 100 plus cluster 250 × 8 sectors, which gives 2100. The FAT32
  // backup lies at start 5000 + 6 = 5006.
  EXPECT_EQ(findings.mftMirrors, std::vector<std::uint64_t>{100 + 250 * 8});
  EXPECT_EQ(findings.fat32Backups, std::vector<std::uint64_t>{5006});
}

TEST_F(TableScanTest, AdmissionProbeDropsOrQualifiesAndTheTargetHearsOfAdmissions) {
  test::DiskImageBuilder image(20000);
  image.entry(0, 0, 0x07, 100).ntfsBoot(100, 4000).entry(0, 1, 0x06, 5000).fatBoot(5000, 5000);
  // The probe admits only NTFS and sets quality 0x8, which ends up in the flags as 3 | 0x8 = 0xB.
  // The FAT volume is dropped.
  setAdmissionProbe([](PartitionInfo& candidate, std::uint32_t& quality) {
    quality = 0x8;
    return candidate.fsKind() == FsNtfs;
  });
  std::vector<std::uint64_t> told;
  TableScanOptions options;
  // target is called for each admitted partition; here that is only the NTFS volume at 100.
  options.target = [&](const Ref<PartitionInfo>& p) { told.push_back(p->start()); };
  const std::vector<Listed> expected = {{FsNtfs, 100, 4000, 0xB}};
  EXPECT_EQ(scan(image, options), expected);
  EXPECT_EQ(told, std::vector<std::uint64_t>{100});

  std::atomic<bool> cancel{true};
  // With cancel already set, the partition is still listed but target is never called.
  options.cancel = &cancel;
  told.clear();
  EXPECT_EQ(scan(image, options).size(), 1u);
  EXPECT_TRUE(told.empty());
}

TEST_F(TableScanTest, SortPutsSurerPartitionsFirstThenByPosition) {
  auto disk = makeRef<DiskInfo>(0, "d");
  std::uint8_t boot[512] = {};
  struct Row {
    std::uint32_t kind;
    std::uint64_t start;
    std::uint64_t count;
    std::uint32_t flags;
  } rows[] = {{FsRaw, 10, 5, 0}, {FsNtfs, 900, 5, 3}, {FsNtfs, 50, 9, 3}, {FsNtfs, 50, 7, 3},
              {FsFat, 70, 5, 3}};
  for (const auto& r : rows) {
    PartitionInfo p;
    p.Set(512, r.kind, r.start, r.count, static_cast<std::uint8_t>(r.count), boot, r.flags, -1);
    disk->AddFound(p, true);
  }
  disk->SortFound();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> order;
  for (const auto& p : disk->Found()) order.emplace_back(p->start(), p->count());
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected = {
      {70, 5}, {50, 7}, {50, 9}, {900, 5}, {10, 5}};
  EXPECT_EQ(order, expected);
}

TEST_F(TableScanTest, DisksWithSectorsSmallerThan512AreRefused) {
  test::FaultyDisk small;
  // The device has 256-byte sectors over 64 sectors and is registered under "tiny-sectors", so it
  // attaches like an image file. Opening it still succeeds; ScanTables itself refuses it with
  // SectorSizeTooSmall.
  small.sectorSize = 256;
  small.bytes.resize(256 * 64);
  test::FaultyDeviceScope scope("tiny-sectors", small);
  platform::attachDiskImage("tiny-sectors");
  auto disk = makeRef<DiskInfo>(static_cast<std::uint32_t>(platform::physicalDisks().size() - 1), "tiny");
  Ref<SectorSource> source = disk->CreateSource();
  ASSERT_TRUE(source->Open(true));
  EXPECT_EQ(ScanTables(static_cast<DiskSource&>(*source), *disk, {}), rc::SectorSizeTooSmall);
}

}  // namespace
}  // namespace bravik
