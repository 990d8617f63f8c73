// The partitions file: written and read back, the older record versions, disks that are not
// there, duplicates, and files that are not partitions files or are cut short.
#include "partitions/PartitionsFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "base/Endian.h"
#include "io/Archive.h"
#include "partitions/DeviceList.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

// Fills each byte with seed + 7·i, wrapping at 256 (seed 9 gives byte 2 = 23), then writes "NTFS"
// at offset 3. Boot copies made from different seeds therefore differ, so each partition can be
// told apart after loading.
BootSector patternedBoot(std::uint8_t seed) {
  BootSector boot{};
  for (std::size_t i = 0; i < boot.size(); ++i) boot[i] = static_cast<std::uint8_t>(seed + i * 7);
  std::memcpy(boot.data() + 3, "NTFS", 4);
  return boot;
}

// Partition i is NTFS for even i and FAT for odd i, starts at 1000·(i+1), counts 500+i, has flags
// 0x0F and a boot copy made from seed i. For example, i = 2 gives an NTFS entry at 3000 with count
// 502.
Ref<DiskInfo> diskWith(std::uint32_t number, std::uint32_t partitions) {
  auto disk = makeRef<DiskInfo>(number, "disk");
  for (std::uint32_t i = 0; i < partitions; ++i) {
    PartitionInfo p;
    const BootSector boot = patternedBoot(static_cast<std::uint8_t>(i));
    p.Set(512, i % 2 ? FsFat : FsNtfs, 1000 * (i + 1), 500 + i, 8, boot.data(), 0x0F, -1);
    disk->MergeFound(p);
  }
  return disk;
}

// Reads `bytes` into disks numbered as the file says (all present).
std::map<std::uint32_t, Ref<DiskInfo>> decode(const std::vector<std::uint8_t>& bytes,
                                              ResultCode& result, std::uint32_t& added) {
  std::map<std::uint32_t, Ref<DiskInfo>> disks;
  // The callback makes a disk the first time a number is asked for and returns that same disk
  // afterwards, so every record in the file has somewhere to go.
  result = decodePartitionsFile(bytes.data(), bytes.size(), [&](std::uint32_t number) {
    auto& disk = disks[number];
    if (!disk) disk = makeRef<DiskInfo>(number, "");
    return disk.get();
  }, added);
  return disks;
}

TEST(PartitionsFileTest, SavedPartitionsLoadBackAsTheyWere) {
  test::TempDir dir;
  const auto path = (dir / "found.qxp").string();
  // Disk 4 holds no partitions, yet loaded.at(4) below throws std::out_of_range unless the loader
  // asks for it anyway. The records add up to 3 + 0 + 2 = 5.
  const std::vector<Ref<DiskInfo>> saved = {diskWith(0, 3), diskWith(4, 0), diskWith(2, 2)};
  ASSERT_EQ(SavePartitionsFile(path, saved), rc::Ok);

  std::map<std::uint32_t, Ref<DiskInfo>> loaded;
  auto target = [&](std::uint32_t number) {
    auto& disk = loaded[number];
    if (!disk) disk = makeRef<DiskInfo>(number, "");
    return disk.get();
  };
  std::uint32_t added = 0;
  ASSERT_EQ(LoadPartitionsFile(path, target, added), rc::Ok);
  EXPECT_EQ(added, 5u);
  for (const Ref<DiskInfo>& disk : saved) {
    const auto want = disk->Found();
    const auto got = loaded.at(disk->number())->Found();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i]->diskNumber(), disk->number());
      EXPECT_EQ(got[i]->fsKind(), want[i]->fsKind());
      EXPECT_EQ(got[i]->start(), want[i]->start());
      EXPECT_EQ(got[i]->count(), want[i]->count());
      EXPECT_EQ(got[i]->sectorSize(), 512u);
      EXPECT_EQ(got[i]->clusterFactor(), 8u);
      EXPECT_EQ(got[i]->flags(), 0x0Fu);
      EXPECT_EQ(got[i]->bootCopy(), want[i]->bootCopy());
    }
  }
  // The second load reuses the same disks, so each record matches one that was already found.
  // added counts only this call's new records, not a running total.
  ASSERT_EQ(LoadPartitionsFile(path, target, added), rc::Ok);
  EXPECT_EQ(added, 0u) << "loading the same file again adds nothing";
  EXPECT_EQ(loaded.at(0)->Found().size(), 3u);
}

TEST(PartitionsFileTest, RecordsOfDisksThatAreNotThereAreSkipped) {
  // Disk 7's two records get nullptr from the callback and are skipped, so only disk 1's three are
  // counted.
  const auto bytes = encodePartitionsFile({diskWith(7, 2), diskWith(1, 3)});
  auto one = makeRef<DiskInfo>(1, "");
  std::uint32_t added = 0;
  EXPECT_EQ(decodePartitionsFile(bytes.data(), bytes.size(),
                                 [&](std::uint32_t n) { return n == 1 ? one.get() : nullptr; }, added),
            rc::Ok);
  EXPECT_EQ(added, 3u);
  EXPECT_EQ(one->Found().size(), 3u);
}

// A file of one disk (number 3) holding one record written by `record`.
std::vector<std::uint8_t> oneRecordFile(const std::function<void(ArchiveWriter&)>& record) {
  // Writes the 12-byte magic, a u16 1024 and a u32 1. Then comes a 14-byte block header that
  // starts with disk number 3, holds block version 1024 and ends in a u32 1. The single record
  // from `record` follows.
  ArchiveWriter out;
  out.raw("QXPARTITIONS", 12);
  out.u16(1024);
  out.u32(1);
  out.u32(3);
  out.u16(1024);
  out.u32(3);
  out.u32(1);
  record(out);
  return out.take();
}

TEST(PartitionsFileTest, OlderRecordVersionsAreRead) {
  const BootSector boot = patternedBoot(9);
  BootSector masked = boot;
  for (auto& b : masked) b ^= kBootCopyMask;
  struct Case {
    std::uint32_t version;
    std::uint8_t wantFactor;
    std::uint32_t wantFlags;
    std::int32_t wantVariant;
  } cases[] = {{512, 8, 0, -1}, {768, 4, 0, -1}, {769, 4, 0, -1}, {770, 4, 6, -1}, {771, 4, 6, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const auto bytes = oneRecordFile([&](ArchiveWriter& out) {
      out.u32(c.version);
      if (c.version >= 771) out.i32(16);
      if (c.version >= 770) out.u32(6);
      if (c.version >= 768) out.u8(4);
      out.u32(FsFat);
      out.u32(512);
      out.u64(2048);
      out.u64(4096);
      const BootSector& stored = c.version >= 769 ? masked : boot;
      out.raw(stored.data(), stored.size());
    });
    ResultCode result = 0;
    std::uint32_t added = 0;
    auto disks = decode(bytes, result, added);
    ASSERT_EQ(result, rc::Ok);
    ASSERT_EQ(added, 1u);
    const auto p = disks.at(3)->Found().at(0);
    EXPECT_EQ(p->diskNumber(), 3u);
    EXPECT_EQ(p->clusterFactor(), c.wantFactor);
    EXPECT_EQ(p->flags(), c.wantFlags);
    // A wanted variant of -1 compares the value with itself, so only version 771 actually checks
    // it, against 16.
    EXPECT_EQ(p->Variant(), c.wantVariant == -1 ? p->Variant() : c.wantVariant);
    EXPECT_EQ(p->start(), 2048u);
    EXPECT_EQ(p->count(), 4096u);
    // The reader removes the mask, so every version yields the unmasked boot.
    EXPECT_EQ(p->bootCopy(), boot);
  }
}

TEST(PartitionsFileTest, FilesThatAreNotPartitionsFilesAreRefusedKeepingWhatWasRead) {
  const auto good = encodePartitionsFile({diskWith(0, 2), diskWith(1, 1)});
  auto changed = [&](std::size_t at, std::uint8_t value) {
    auto bytes = good;
    bytes.at(at) = value;
    return bytes;
  };
  // In the good file, the magic (12), the version (2) and a u32 (4) come before the first disk's
  // 14-byte block header. A current record takes 4+4+4+1+4+4+8+8+512 = 549 bytes, and its kind
  // field sits at offset 13.
  const std::size_t firstRecord = 12 + 2 + 4 + 14;
  const std::size_t recordSize = 4 + 4 + 4 + 1 + 4 + 4 + 8 + 8 + 512;
  // Disk 0 has two records, so firstRecord + recordSize is its second one, and breaking it keeps
  // only the first (added 1). Dropping the last byte breaks disk 1's only record and keeps disk
  // 0's two. Every damaged case reports kPartitionsFileFormat but still counts what was read
  // before the fault.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint32_t added;
  } cases[] = {
      {"magic", changed(0, 'X'), 0},
      {"file version", changed(12, 0x01), 0},
      {"block version", changed(12 + 2 + 4 + 4, 0x01), 0},
      {"record version", changed(firstRecord + recordSize, 0x01), 1},
      {"kind 5", changed(firstRecord + recordSize + 13, 5), 1},
      {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1), 2},
      {"empty", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResultCode result = 0;
    std::uint32_t added = 0;
    decode(c.bytes, result, added);
    EXPECT_EQ(result, kPartitionsFileFormat);
    EXPECT_EQ(added, c.added);
  }
  ResultCode result = 0;
  std::uint32_t added = 0;
  decode(good, result, added);
  EXPECT_EQ(result, rc::Ok);
  EXPECT_EQ(added, 3u);
}

TEST(PartitionsFileTest, AFileThatCannotBeCreatedIsAnErrorAndAMissingOneToo) {
  test::TempDir dir;
  // The folder does not exist, so the file can be neither created nor opened. The failed load
  // still resets added from 9 to 0.
  const auto path = (dir / "no-such-folder" / "found.qxp").string();
  EXPECT_NE(SavePartitionsFile(path, {diskWith(0, 1)}), rc::Ok);
  std::uint32_t added = 9;
  EXPECT_NE(LoadPartitionsFile(path, [](std::uint32_t) { return nullptr; }, added), rc::Ok);
  EXPECT_EQ(added, 0u);
}

TEST(PartitionsFileTest, TheDeviceListMergesOnlyIntoPresentDisks) {
  DeviceList devices;  // not built: no disk is present
  test::TempDir dir;
  const auto path = (dir / "found.qxp").string();
  ASSERT_EQ(SavePartitionsFile(path, {diskWith(0, 2)}), rc::Ok);
  // With no present disk, every record is skipped: added drops from 9 to 0 and nothing counts as
  // found.
  std::uint32_t added = 9;
  EXPECT_EQ(devices.LoadPartitions(path, added), rc::Ok);
  EXPECT_EQ(added, 0u);
  EXPECT_FALSE(devices.HasFoundPartitions());
}

}  // namespace
}  // namespace bravik
