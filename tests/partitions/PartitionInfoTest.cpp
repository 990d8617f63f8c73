/*
 * Tests a partition descriptor's confidence score and class, its saved record across archive
 * versions, its display name and its cloning. Each case builds a descriptor with Set, passing at
 * least sector size, kind, start, count, boot sector and evidence flags. It then checks what the
 * descriptor derives from them. Older record versions are produced by writing the newest layout
 * field by field and dropping the fields those versions lack.
 */
#include "partitions/PartitionInfo.h"

#include <gtest/gtest.h>

#include <cstring>

#include "services/ResourceLibrary.h"
#include "tests/support/DiskImageBuilder.h"

namespace bravik {
namespace {

// Builds a 1000-sector partition at sector 63 with 512-byte sectors and an all-zero boot copy, so
// only kind and flags vary.
Ref<PartitionInfo> partition(std::uint32_t kind, std::uint32_t flags) {
  auto p = makeRef<PartitionInfo>();
  std::uint8_t boot[512] = {};
  p->Set(512, kind, 63, 1000, 8, boot, flags, -1);
  return p;
}

TEST(PartitionInfo, ConfidenceScoreAndClassFollowKindAndEvidence) {
  struct Case {
    std::uint32_t kind;
    std::uint32_t flags;
    int score;
    int klass;
  } cases[] = {
      {0, 0x1FF, 0, 7},
      {FsNtfs, 0, 20, 7},
      {FsNtfs, 0x3, 65, 5},
      {FsNtfs, 0xF, 100, 3},
      {FsNtfs, 0x2 | 0x8, 70, 4},
      {FsFat, 0x3, 100, 3},
      {FsFat, 0x0, 45, 5},
      {FsFat, 0x40 | 0x20, 5, 7},           // 45 - 25 - 20 = 0 becomes 5
      {FsFat, 0x80, 15, 7},                 // 45 - 30
      {FsFat, 0x80 | 0x40 | 0x10, 5, 7},    // 20 - 30 stops at 0, - 10 stops at 0, then 5
      {FsFat, 0x1 | 0x10, 65, 5},
      {FsHfs, 0x3 | 0x100, 90, 3},
      {FsHfs, 0x1, 50, 5},
      {FsHfs, 0x0, 30, 7},
      {FsRaw, 0x1FF, 30, 7},
      {FsNtfs, 0x1, 40, 6},
  };
  // In these cases, class 3 goes with scores of 90 and up, 4 with 70, 5 with 45 to 65, 6 with 40,
  // and 7 with 30 and below. Kind 0 scores 0.
  for (const auto& c : cases) {
    const auto p = partition(c.kind, c.flags);
    EXPECT_EQ(p->ConfidenceScore(), c.score) << c.kind << "/" << c.flags;
    EXPECT_EQ(p->ConfidenceClass(), c.klass) << c.kind << "/" << c.flags;
    // The icon index equals the class in every case.
    EXPECT_EQ(p->IconIndex(), c.klass);
  }
}

TEST(PartitionInfo, RecordsOfEveryVersionLoad) {
  PartitionInfo original;
  BootSector boot{};
  // A nonzero pattern, so the masked stored copy and the unmasked loaded copy can be compared byte
  // for byte.
  for (std::size_t i = 0; i < boot.size(); ++i) boot[i] = static_cast<std::uint8_t>(i * 7);
  // A start of 2^33 only survives if the full 64-bit field is stored and loaded.
  original.Set(2048, FsHfs, 1ull << 33, 5000, 4, boot.data(), 0x103, 2);
  original.setDiskNumber(3);
  ArchiveWriter out;
  original.Save(out);
  const auto record = out.bytes();
  // The stored copy is masked: it differs from the boot sector byte for byte.
  ASSERT_EQ(record.size(), 4 + 4 + 4 + 4 + 4 + 4 + 1 + 1 + 8 + 8 + 512u);
  // Boot byte 0 is 0, so the first stored boot byte can differ from it only if masking changed it.
  EXPECT_NE(record[record.size() - 512], boot[0]);

  // Older forms are built from the newest by dropping fields.
  auto older = [&](std::uint32_t version) {
    ArchiveWriter w;
    w.u32(version);
    // Version 303 adds a signed field, here the 2 passed to Set.
    if (version >= 303) w.i32(2);
    // Flags are stored from version 302 on, so records older than that load with flags 0.
    if (version >= 302) w.u32(0x103);
    w.u32(3);
    w.u32(FsHfs);
    w.u32(2048);
    w.str("");
    w.u8(4);
    w.u64(1ull << 33);
    w.u64(5000);
    // From version 301 on, each boot byte is stored XOR-masked. Version 300 stores it plain.
    for (std::uint8_t b : boot) w.u8(version >= 301 ? b ^ kBootCopyMask : b);
    return w.take();
  };
  // The hand-built 303 record matches Save's output byte for byte, which pins down the field order
  // the loader is fed.
  EXPECT_EQ(older(303), record);
  struct Case {
    std::uint32_t version;
    std::uint32_t flags;
  } cases[] = {{303, 0x103}, {302, 0x103}, {301, 0}, {300, 0}};
  for (const auto& c : cases) {
    const auto bytes = older(c.version);
    ArchiveReader in(bytes);
    PartitionInfo loaded;
    ASSERT_EQ(loaded.Load(in), rc::Ok) << c.version;
    EXPECT_EQ(loaded.flags(), c.flags) << c.version;
    // Every version yields the unmasked boot sector.
    EXPECT_EQ(loaded.bootCopy(), boot) << c.version;
    EXPECT_EQ(loaded.start(), 1ull << 33);
    EXPECT_EQ(loaded.diskNumber(), 3u);
  }
  // A version above 303 is refused rather than guessed at.
  const auto bytes = older(304);
  ArchiveReader in(bytes);
  PartitionInfo loaded;
  EXPECT_EQ(loaded.Load(in), rc::UnsupportedVersion);
}

TEST(PartitionInfo, DisplayNameNamesTheFileSystemAndTheByteRange) {
  ASSERT_TRUE(resources().load());
  struct Case {
    std::uint32_t kind;
    const char* head;
    const char* fs;
  } cases[] = {
      {FsNtfs, "", "NTFS"}, {FsFat, "fat12", "FAT12"}, {FsFat, "", "FAT"},
      {FsHfs, "H+", "HFS+"}, {FsHfs, "HX", "HFSX"},    {FsHfs, "BD", "HFS"},
      {FsHfs, "ZZ", "Unknown"}, {FsRaw, "", "RAW"},
  };
  for (const auto& c : cases) {
    test::DiskImageBuilder sector(1);
    if (std::string(c.head) == "fat12")
      sector.fatBoot(0, 3000);
    else
      std::memcpy(sector.sector(0), c.head, std::strlen(c.head));
    PartitionInfo p;
    // Start is 128 × 512 = 65536 bytes (64.0KB). Length is 2048 × 512 = 1048576 bytes (1.0MB). The
    // end is sector 2176, at 1114112 bytes, shown as 1.1MB.
    p.Set(512, c.kind, 128, 2048, 1, sector.sector(0), 3, -1);
    EXPECT_EQ(p.FileSystemName(), c.fs);
    const std::string name = p.DisplayName();
    EXPECT_NE(name.find(c.fs), std::string::npos) << name;
    EXPECT_NE(name.find("64.0KB"), std::string::npos) << name;   // start
    EXPECT_NE(name.find("1.1MB"), std::string::npos) << name;    // end: 2176 sectors
    EXPECT_NE(name.find("1.0MB"), std::string::npos) << name;    // length
    EXPECT_EQ(p.description(), name);
  }
}

TEST(PartitionInfo, ClonesAreIndependentAndSetNeedsABootCopy) {
  const auto p = partition(FsNtfs, 3);
  // The clone has its own flags. Adding 0x8 gives 0xB there and leaves the original at 3.
  Ref<PartitionInfo> copy = p->ClonePartition();
  copy->addFlags(0x8);
  EXPECT_EQ(p->flags(), 3u);
  EXPECT_EQ(copy->flags(), 0xBu);
  PartitionInfo empty;
  // Without a boot sector, Set fails and the boot copy stays all zero.
  EXPECT_FALSE(empty.Set(512, FsNtfs, 1, 2, 8, nullptr, 3, -1));
  EXPECT_EQ(empty.bootCopy(), BootSector{});
}

}  // namespace
}  // namespace bravik
