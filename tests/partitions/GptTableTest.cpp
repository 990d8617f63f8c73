// GUID partition tables in the table walk: sfdisk's table as written, with its primary header or
// entry array damaged (the backup at the disk's end stands in), and with both copies damaged.
#include <gtest/gtest.h>

#include <tuple>

#include "partitions/AdmissionProbe.h"
#include "partitions/GptTable.h"
#include "partitions/PartitionTableScan.h"
#include "platform/DiskNamespace.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

using Listed = std::tuple<std::uint32_t, std::uint64_t, std::uint64_t, std::uint32_t>;  // kind, start, count, flags

struct Damage {
  const char* what;
  std::vector<std::uint64_t> bytes;  // byte offsets whose bits are flipped
  bool listed;                       // whether the table can still be read
};

class GptTableTest : public ::testing::TestWithParam<Damage> {
 protected:
  void TearDown() override { platform::detachAllDiskImages(); }
};

// gpt-disk: 16384 sectors; FAT16 at 2048 and NTFS at 10240 (basic data), Linux at 14336.
TEST_P(GptTableTest, EntriesAreExaminedAsMbrEntriesAre) {
  test::TempDir dir;
  const auto path = test::unpackFixture("gpt-disk", dir);
  ASSERT_FALSE(path.empty());
  std::vector<std::uint8_t> bytes = test::readFile(path);
  for (std::uint64_t at : GetParam().bytes) bytes.at(at) ^= 0x01;
  test::writeFile(path, bytes);
  platform::attachDiskImage(path.string());
  auto disk = makeRef<DiskInfo>(static_cast<std::uint32_t>(platform::physicalDisks().size() - 1), "gpt");
  Ref<SectorSource> source = disk->CreateSource();
  ASSERT_TRUE(source->Open(true));
  TableScanOptions options;
  options.flags = 0x801F;
  ASSERT_EQ(ScanTables(static_cast<DiskSource&>(*source), *disk, options), rc::Ok);
  disk->SortFound();
  std::vector<Listed> listed;
  for (const auto& p : disk->Found()) listed.emplace_back(p->fsKind(), p->start(), p->count(), p->flags());
  std::vector<Listed> expected = {{FsFat, 2048, 8192, 3}, {FsNtfs, 10240, 4095, 3}, {FsRaw, 14336, 1024, 0}};
  if (!GetParam().listed) expected.clear();
  EXPECT_EQ(listed, expected);

  // The basic-data type may hold NTFS or FAT: either family opens both entries to the
  // recognisers, which then say what each holds. HFS alone opens neither.
  for (const auto& [flags, count] : {std::pair(std::uint32_t{kScanNtfs}, 2u), std::pair(std::uint32_t{kScanHfs}, 0u)}) {
    options.flags = flags;
    auto gated = makeRef<DiskInfo>(disk->number(), "gpt");
    ASSERT_EQ(ScanTables(static_cast<DiskSource&>(*source), *gated, options), rc::Ok);
    EXPECT_EQ(gated->Found().size(), GetParam().listed ? count : 0u) << flags;
  }
}

constexpr std::uint64_t kLastSector = 16383;
INSTANTIATE_TEST_SUITE_P(
    Copies, GptTableTest,
    ::testing::Values(Damage{"intact", {}, true},
                      Damage{"primary header", {512 + 60}, true},
                      Damage{"primary entries", {1024 + 40}, true},
                      Damage{"primary header signature", {512}, true},
                      Damage{"both headers", {512 + 60, kLastSector * 512 + 60}, false},
                      Damage{"primary header, backup entries", {512 + 60, (kLastSector - 32) * 512 + 40}, false}),
    [](const auto& param) {
      std::string name = param.param.what;
      for (char& c : name) if (c == ' ' || c == ',') c = '_';
      return name;
    });

TEST(GptTypeTest, TypesGateTheFamiliesTheyMayHold) {
  std::array<std::uint8_t, 16> basic = {0xA2, 0xA0, 0xD0, 0xEB, 0xE5, 0xB9, 0x33, 0x44,
                                        0x87, 0xC0, 0x68, 0xB6, 0xB7, 0x26, 0x99, 0xC7};
  std::array<std::uint8_t, 16> efi = {0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11,
                                      0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B};
  std::array<std::uint8_t, 16> hfs = {0x00, 0x53, 0x46, 0x48, 0x00, 0x00, 0xAA, 0x11,
                                      0xAA, 0x11, 0x00, 0x30, 0x65, 0x43, 0xEC, 0xAC};
  std::array<std::uint8_t, 16> linuxData = {0xAF, 0x3D, 0xC6, 0x0F, 0x83, 0x84, 0x72, 0x47,
                                        0x8E, 0x79, 0x3D, 0x69, 0xD8, 0x47, 0x7D, 0xE4};
  EXPECT_EQ(gptTypeSelection(basic), kScanNtfs | kScanFat32 | kScanFat16 | kScanFat12);
  EXPECT_EQ(gptTypeSelection(efi), kScanFat32 | kScanFat16 | kScanFat12);
  EXPECT_EQ(gptTypeSelection(hfs), kScanHfs);
  EXPECT_TRUE(gptTypeIsHfs(hfs));
  EXPECT_EQ(gptTypeSelection(linuxData), 0u);
}

}  // namespace
}  // namespace bravik
